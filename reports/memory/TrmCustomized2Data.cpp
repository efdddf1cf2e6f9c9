/*
 * Builds one summary table from several tenders in a single pass over the selection, followed by
 * the writing. The pass keeps one record per tender and, beside it, gathers the payment items of
 * all tenders by name and the payable on its own. The rows then go out in a fixed order: tenders,
 * their total, the gathered items, the payable. One running number goes through all of them except
 * the total.
 */
#include "reports/memory/TrmCustomized2Data.h"

#include "dataset/TndDataSet.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ChapterGatherTender.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/TReportTable.h"

#include <algorithm>
#include <optional>

namespace
{

const TReportField kFields[] = { { "SerialNo", kInt }, { "Name", kWide, 200 }, { "TotalPrice", kFloat },
    { "EndCTotalPrice", kFloat }, { "EndGatherTotalPrice", kFloat }, { "CurDealTotalPrice", kFloat },
    { "PreDealTotalPrice", kFloat }, { "EndDealTotalPrice", kFloat }, { "Precent", kFloat } };

// One payment item gathered over the tenders; the name is the key, the three amounts are sums.
struct TDealPayData {
    QString Name;
    double Cur = 0, Pre = 0, End = 0;
    void add(const TChapterPayItem& item)
    {
        Cur += item.Cur;
        Pre += item.Pre;
        End += item.End;
    }
};

struct TTenderBaseData {
    QString Name;
    double TotalPrice = 0, EndCTotalPrice = 0, Cur = 0, Pre = 0, End = 0;
};

// The first item of that name (letter case ignored); a tender without it or
// without its row in the period adds nothing.
const TChapterPayItem* findItem(const std::vector<TChapterPayItem>& items, const QString& name)
{
    const auto it = std::find_if(
        items.begin(), items.end(), [&name](const TChapterPayItem& i) { return SameName(i.Name, name); });
    return it != items.end() ? &*it : nullptr;
}

void writeAmounts(TReportRowWriter& row, double cur, double pre, double end)
{
    row.Float("CurDealTotalPrice", cur);
    row.Float("PreDealTotalPrice", pre);
    row.Float("EndDealTotalPrice", end);
}

// Without a serial number the SerialNo field is not written, which is how the total row differs
// from a tender's row.
void writeTenderRow(TReportTable& table, const TTenderBaseData& data, std::optional<int> serialNo)
{
    TReportRowWriter row(table, table.Append());
    if (serialNo)
        row.Int("SerialNo", *serialNo);
    row.Text("Name", data.Name);
    row.Float("TotalPrice", data.TotalPrice);
    row.Float("EndCTotalPrice", data.EndCTotalPrice);
    // The share completed is measured against the revised amount, not the contract amount. For a
    // contract of 1000, changes of 200 and 300 completed, it is PercentOf(300, 1200).
    const double revised = data.TotalPrice + data.EndCTotalPrice;
    row.Float("EndGatherTotalPrice", revised);
    writeAmounts(row, data.Cur, data.Pre, data.End);
    row.Float("Precent", PercentOf(data.End, revised));
}

} // namespace

TrmCustomized2Data::TrmCustomized2Data(TMemoryReportManager& manager)
    : m_manager(manager)
    , m_table(std::make_unique<TReportTable>(QStringLiteral("cdsCustom"), kFields))
{
}

TrmCustomized2Data::~TrmCustomized2Data() = default;

TndDataSet* TrmCustomized2Data::GetDataSet(const TMemoryReportRequest& request)
{
    return GetDataSet(request.Selection);
}

TndDataSet* TrmCustomized2Data::GetDataSet(const QList<const TSelectProject*>& tenders)
{
    m_table->Reset();
    std::vector<TTenderBaseData> rows;
    TTenderBaseData total { QStringLiteral("合计") };
    std::vector<TDealPayData> items;
    TDealPayData payable { QStringLiteral("支付") };
    for (const TSelectProject* entry : tenders) {
        TChapterGatherTender tender(m_manager, *entry);
        TTenderBaseData data { tender.Name() };
        // A tender without ledger modules keeps a contract amount of 0 but still gets its row.
        if (const TLedgerModules* ledger = TLedgerModules::Of(tender.Tender()))
            data.TotalPrice = ledger->BillsData().GetBillsTotal(BillsAmount::TotalPrice);
        // The changes of the period the tender's figures are of, as its
        // certificate counts them.
        data.EndCTotalPrice = tender.ChangeToPeriodEnd();
        // Has to stay alive and unchanged through this pass: completed and pay point into it, and
        // the loop below tells these two items apart by their address.
        const std::vector<TChapterPayItem> payItems = tender.PayItems();
        const TChapterPayItem* completed = CompletionItem(payItems);
        const TChapterPayItem* pay = PayableItem(payItems);
        if (completed) {
            data.Cur = completed->Cur;
            data.Pre = completed->Pre;
            data.End = completed->End;
        }
        for (const TChapterPayItem& item : payItems) {
            // The completion and the payable have places of their own, so they are left out here
            // both as the items found and by name, as is the paid item. An item whose cumulative
            // amount is 0 is left out for this tender even when it has an amount for the period.
            if (&item == completed || &item == pay || SameName(item.Name, kCompleted) || SameName(item.Name, kPayable)
                || SameName(item.Name, kPaid) || item.End == 0)
                continue;
            auto found = std::find_if(
                items.begin(), items.end(), [&item](const TDealPayData& d) { return SameName(d.Name, item.Name); });
            // Names are matched without regard to letter case, and the spelling met first is the
            // one shown. New names go to the end, so the rows keep the order of first appearance.
            // insert() returns the new element's place, which stays valid if the vector has moved.
            if (found == items.end())
                found = items.insert(items.end(), { item.Name });
            found->add(item);
        }
        if (pay)
            payable.add(*pay);
        rows.push_back(data);
    }
    // The total sums amounts only; its percentage is worked out from these sums when the row is
    // written, not from the tenders' percentages.
    for (const TTenderBaseData& data : rows) {
        total.TotalPrice += data.TotalPrice;
        total.EndCTotalPrice += data.EndCTotalPrice;
        total.Cur += data.Cur;
        total.Pre += data.Pre;
        total.End += data.End;
    }
    int serialNo = 1;
    for (const TTenderBaseData& data : rows)
        writeTenderRow(*m_table, data, serialNo++);
    writeTenderRow(*m_table, total, std::nullopt);
    // Payment rows carry on the tenders' numbering: after three tenders, numbered 1 to 3, the
    // first item is 4. Only the number, the name and the three period amounts are written.
    const auto payRow = [&](const TDealPayData& item) {
        TReportRowWriter row(*m_table, m_table->Append());
        row.Int("SerialNo", serialNo++);
        row.Text("Name", item.Name);
        writeAmounts(row, item.Cur, item.Pre, item.End);
    };
    for (const TDealPayData& item : items)
        payRow(item);
    // Written even when no tender has a payable; its amounts are then 0.
    payRow(payable);
    return &m_table->DataSet();
}
