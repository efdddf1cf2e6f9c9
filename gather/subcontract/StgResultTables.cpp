#include "gather/subcontract/StgResultTables.h"

#include "dataset/TndDataView.h"
#include "dataset/TndMemoryProvider.h"
#include "gather/subcontract/TstgGatherCacheData.h"
#include "gather/subcontract/TstgStageData.h"

namespace stg
{

void WriteStage(TndDataRecord* record, const TstgStageData& stage)
{
    setFloat(record, "DealQuantity", stage.DealQuantity);
    setFloat(record, "DealTotalPrice", stage.DealTotalPrice);
    setFloat(record, "QcQuantity", stage.QcQuantity);
    setFloat(record, "QcTotalPrice", stage.QcTotalPrice);
    setText(record, "QcBGLCode", stage.QcBGLCode);
    setText(record, "QcBGLNum", stage.QcBGLNum);
}

void OpenResultTable(TndDataSet& table, TndMemoryProvider& provider, TndDataView& view)
{
    table.SetProvider(&provider);
    table.Open();
    view.SetDataSet(&table);
}

void AppendSubTenders(TndDataSet& subTenders, const std::vector<TstgGatherSubTender>& tenders)
{
    const TndDataSet::UpdateGuard guard(subTenders);
    for (const TstgGatherSubTender& tender : tenders) {
        NewRecord record(subTenders);
        setInt(record.get(), "ID", tender.ID);
        setText(record.get(), "Name", tender.Name);
    }
}

QString SubTenderNameIn(const TndDataSet& subTenders, int tenderID)
{
    for (int i = 0; i < subTenders.RecordCount(); ++i) {
        if (intOf(subTenders.Records(i), "ID") == tenderID)
            return textOf(subTenders.Records(i), "Name");
    }
    return {};
}

} // namespace stg
