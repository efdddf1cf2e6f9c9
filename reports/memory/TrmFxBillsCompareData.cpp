/*
 * Reads both tenders into one set of gather rows, each tender writing its own slot, and then turns
 * every merged row into a record with both sides and their difference. Both reads must be finished
 * before the total is calculated and the rows are written. The slot number is the only thing that
 * keeps the tenders apart, so the order of the two arguments decides the sign of every difference.
 */
#include "reports/memory/TrmFxBillsCompareData.h"

#include "dataset/TndIDTree.h"
#include "project/records/TBillsIDTree.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"
#include "reports/memory/TrmBillsGatherData.h"

using BillsGatherText::PairText;

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "Code", kText, 50 }, { "B_Code", kText, 50 }, { "Name", kWide, 100 }, { "Units", kWide, 20 },
    { "SQuantity", kFloat }, { "SPrice", kFloat }, { "STotalPrice", kFloat },
    { "CQuantity", kFloat }, { "CPrice", kFloat }, { "CTotalPrice", kFloat },
    { "DQuantity", kFloat }, { "DPrice", kFloat }, { "DTotalPrice", kFloat },
    { "MemoStr", kText, 50 },
    { "SDgnQuantity1", kFloat }, { "SDgnQuantity2", kFloat }, { "SDgnQuantity", kText, 50 },
    { "CDgnQuantity1", kFloat }, { "CDgnQuantity2", kFloat }, { "CDgnQuantity", kText, 50 },
    { "DDgnQuantity1", kFloat }, { "DDgnQuantity2", kFloat }, { "DDgnQuantity", kText, 50 },
    { "XiangCode", kWide, 20 }, { "MuCode", kText, 20 }, { "JieCode", kText, 20 }, { "XiMuCode", kText, 20 },
};
// clang-format on

struct SlotValues {
    double Quantity, Price, TotalPrice, Dgn1, Dgn2;
};

// Picks one tender's values out of the parallel slot arrays of a row, so that the output code can
// treat both sides alike.
SlotValues slotOf(const TReportCacheNode& row, size_t slot)
{
    return { row.SlotQuantity[slot], row.SlotPrice[slot], row.SlotTotalPrice[slot], row.SlotDgnQuantity1[slot],
        row.SlotDgnQuantity2[slot] };
}

} // namespace

TrmFxBillsCompareData::TrmFxBillsCompareData()
    : Settings(ReportIniGatherSettings)
    , m_table(std::make_unique<TReportTable>(QStringLiteral("cdsBills"), kFields))
{
}

TrmFxBillsCompareData::~TrmFxBillsCompareData() = default;

TndDataSet* TrmFxBillsCompareData::GetDataSet(const TMemoryReportRequest& request)
{
    // Both tenders are needed; with one missing there is no data set.
    if (!request.Tender || !request.CompareTender)
        return nullptr;
    // A missing argument counts as 0. The flag is a public member that stays set, so a direct call
    // of the other overload uses the value left by the last request or set by the caller.
    WithTotal = request.Args.value(0, 0) != 0;
    // The compare tender goes first and becomes side S; the request's own tender becomes side C.
    return GetDataSet(*request.CompareTender, *request.Tender);
}

TndDataSet* TrmFxBillsCompareData::GetDataSet(TProjectData& s, TProjectData& c)
{
    m_table->Reset();
    TBillsGatherSettings settings = Settings ? Settings() : TBillsGatherSettings {};
    // Set after the settings are fetched, so this report overrides whatever they say on this
    // point.
    settings.NameRowWithoutCodes = true;
    TBillsGatherRows rows(2, settings);
    // A tender without a compiled tree adds no rows; the other tender is still listed.
    const auto read = [&rows](TProjectData& tender, size_t slot) {
        const TCompileBillsIDTree* tree = CompileTreeOf(tender);
        if (!tree)
            return;
        // Assigned: the last item of the tender that meets in a row wins.
        rows.Walk(tree->GetFirstNode(), nullptr, false, [slot](TReportCacheNode& row, const TGatherLedgerItem& item) {
            row.SlotQuantity[slot] = item.Quantity;
            row.SlotPrice[slot] = item.Price;
            row.SlotTotalPrice[slot] = item.TotalPrice;
            row.SlotDgnQuantity1[slot] = item.DgnQuantity1;
            row.SlotDgnQuantity2[slot] = item.DgnQuantity2;
        });
    };
    read(s, 0);
    read(c, 1);
    // The total needs both slots filled, so it follows the two reads.
    if (WithTotal)
        rows.CalculateTotal();
    m_table->Fill([&] {
        for (const TReportCacheNode* row : rows.RowsInOrder()) {
            TReportRowWriter out(*m_table, m_table->Append());
            const SlotValues sv = slotOf(*row, 0);
            const SlotValues cv = slotOf(*row, 1);
            out.Text("Code", row->Code);
            out.Text("B_Code", row->B_Code);
            out.Text("Name", row->Name);
            out.Text("Units", row->Units);
            out.Float("SQuantity", sv.Quantity);
            out.Float("SPrice", sv.Price);
            out.Float("STotalPrice", sv.TotalPrice);
            out.Float("SDgnQuantity1", sv.Dgn1);
            out.Float("SDgnQuantity2", sv.Dgn2);
            out.Text("SDgnQuantity", PairText(sv.Dgn1, sv.Dgn2));
            out.Float("CQuantity", cv.Quantity);
            out.Float("CPrice", cv.Price);
            out.Float("CTotalPrice", cv.TotalPrice);
            out.Float("CDgnQuantity1", cv.Dgn1);
            out.Float("CDgnQuantity2", cv.Dgn2);
            out.Text("CDgnQuantity", PairText(cv.Dgn1, cv.Dgn2));
            // Differences are always C minus S: 100 on side S and 120 on side C give 20, and a
            // bill found smaller on side C gives a negative value. The same holds for the price,
            // quantity and design columns.
            out.Float("DQuantity", cv.Quantity - sv.Quantity);
            out.Float("DPrice", cv.Price - sv.Price);
            out.Float("DTotalPrice", cv.TotalPrice - sv.TotalPrice);
            out.Float("DDgnQuantity1", cv.Dgn1 - sv.Dgn1);
            out.Float("DDgnQuantity2", cv.Dgn2 - sv.Dgn2);
            // The text is formed from the two differences, as the paired texts of the sides cannot
            // be subtracted.
            out.Text("DDgnQuantity", PairText(cv.Dgn1 - sv.Dgn1, cv.Dgn2 - sv.Dgn2));
            out.Text("XiangCode", row->XiangCode);
            out.Text("MuCode", row->MuCode);
            out.Text("JieCode", row->JieCode);
            out.Text("XiMuCode", row->XimuCode);
        }
        // The closing record is written in every case, also when neither tender has rows. It
        // carries only the name and the three amounts, since quantities and prices of unlike bills
        // have no common sum.
        const TReportCacheNode& total = rows.Total();
        TReportRowWriter out(*m_table, m_table->Append());
        out.Text("Name", QStringLiteral("公路基本造价"));
        out.Float("STotalPrice", total.SlotTotalPrice[0]);
        out.Float("CTotalPrice", total.SlotTotalPrice[1]);
        out.Float("DTotalPrice", total.SlotTotalPrice[1] - total.SlotTotalPrice[0]);
    });
    return &m_table->DataSet();
}
