/*
 * Fills the in-memory result tables from the gathered sub tender data: detail rows for a gathered
 * item, the list of sub tenders, and a name lookup in that list.
 */
#include "gather/subcontract/StgResultTables.h"

#include "gather/subcontract/TstgGatherCacheData.h"
#include "gather/subcontract/TstgStageData.h"

namespace stg
{

// Writes only the six stage values; the caller sets the key fields in the same row callback.
void WriteStage(TndRowWriter& row, const TstgStageData& stage)
{
    row.Float("DealQuantity", stage.DealQuantity);
    row.Float("DealTotalPrice", stage.DealTotalPrice);
    row.Float("QcQuantity", stage.QcQuantity);
    row.Float("QcTotalPrice", stage.QcTotalPrice);
    row.Text("QcBGLCode", stage.QcBGLCode);
    row.Text("QcBGLNum", stage.QcBGLNum);
}

void AppendBillsDetails(TndMemoryTable& details, int billsID, const TstgSubTenderStages& stages)
{
    // A sub tender without details adds no row. Rows store the TenderID, whose name
    // SubTenderNameIn can find.
    for (const auto& entry : stages.Items()) {
        for (const TstgSubTenderDetailData& detail : entry->Details) {
            details.Append([&](TndRowWriter& row) {
                row.Int("BillsID", billsID);
                row.Int("TenderID", entry->TenderID);
                row.Int("SerialNo", detail.SerialNo);
                WriteStage(row, detail.StageData);
            });
        }
    }
}

void AppendSubTenders(TndMemoryTable& subTenders, const std::vector<TstgGatherSubTender>& tenders)
{
    subTenders.Fill([&] {
        for (const TstgGatherSubTender& tender : tenders) {
            subTenders.Append([&](TndRowWriter& row) {
                row.Int("ID", tender.ID);
                row.Text("Name", tender.Name);
            });
        }
    });
}

QString SubTenderNameIn(const TndDataSet& subTenders, int tenderID)
{
    // The first match wins. intOf reads an empty ID as 0, so looking up 0 would also match such a
    // row.
    for (int i = 0; i < subTenders.RecordCount(); ++i) {
        if (intOf(subTenders.Records(i), "ID") == tenderID)
            return textOf(subTenders.Records(i), "Name");
    }
    return {};
}

} // namespace stg
