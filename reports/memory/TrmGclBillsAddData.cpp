/*
 * Gathers the leaf bills of a tender into groups of like bills and adds up the measured values of
 * each group by period. The tree is walked first to form the groups and to note which group each
 * leaf belongs to; the period values are then added through that map, and the groups are sorted
 * and written last. The three free functions define the block of period columns, its limit and the
 * way it is filled, and the ledger node report uses them as well, so a change to one affects both
 * reports.
 */
#include "reports/memory/TrmGclBillsAddData.h"

#include "dataset/TndDataSet.h"
#include "measure/ledger/TBillsData.h"
#include "platform/QmError.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportStageValues.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <deque>

namespace
{

// The fixed fields, then Quantity1, TotalPrice1 ... Quantity50, TotalPrice50.
std::vector<TReportField> fieldsOf()
{
    std::vector<TReportField> fields = { { "B_Code", kText, 50 }, { "IndexCode", kText, 50 }, { "Name", kWide, 100 },
        { "Units", kWide, 20 }, { "Price", kFloat }, { "DealQuantity", kFloat }, { "DealTotalPrice", kFloat },
        { "Quantity", kFloat }, { "TotalPrice", kFloat } };
    AppendPeriodFields(fields, TrmGclBillsAddData::kMaxPeriods);
    return fields;
}

// One row of the report: the sums of all leaves that share a group key, with one entry in Periods
// for each listed period.
struct Group {
    QString B_Code, IndexCode, Name, Units;
    double Price = 0;
    TReportDealPair Deal;
    double Quantity = 0, TotalPrice = 0;
    std::vector<TReportGatherPair> Periods;
};

} // namespace

// WritePeriodPairs would silently leave out periods beyond the last column, so a longer tender is
// refused here. With a limit of 50, period count 50 passes and 51 throws.
void CheckPeriodColumns(int periodCount, int maxPeriods)
{
    if (periodCount > maxPeriods)
        throw EQmError(QStringLiteral("本标段共有 %1 期，超过该报表可列出的 %2 期，报表未生成。")
                           .arg(periodCount)
                           .arg(maxPeriods));
}

void AppendPeriodFields(std::vector<TReportField>& fields, int maxPeriods)
{
    // The fields keep pointers to their names; a deque never moves them.
    static std::deque<QByteArray> names;
    // The names are shared by all tables and only the lacking ones are added. The first call for
    // 50 periods stores 100 names; a second one starts at n = 51 and adds none.
    for (int n = int(names.size()) / 2 + 1; n <= maxPeriods; ++n) {
        names.push_back(QByteArray("Quantity") + QByteArray::number(n));
        names.push_back(QByteArray("TotalPrice") + QByteArray::number(n));
    }
    // Names alternate between quantity and amount, so those of period n stand at 2(n - 1) and 2(n
    // - 1) + 1.
    for (int i = 0; i < 2 * maxPeriods; ++i)
        fields.push_back({ names[size_t(i)].constData(), kFloat });
}

void WritePeriodPairs(
    TndDataRecord* record, int firstField, const std::vector<TReportGatherPair>& periods, int maxPeriods)
{
    // Here n counts from 0: period 3 is n = 2 and goes to firstField + 4 and + 5. All columns are
    // written, and periods the list does not reach get zeros.
    for (int n = 0; n < maxPeriods; ++n) {
        const TReportGatherPair pair = n < int(periods.size()) ? periods[size_t(n)] : TReportGatherPair {};
        TReportTable::SetFloat(record, firstField + 2 * n, pair.Quantity);
        TReportTable::SetFloat(record, firstField + 2 * n + 1, pair.TotalPrice);
    }
}

TrmGclBillsAddData::TrmGclBillsAddData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsBills"), fieldsOf()))
{
    m_table->SetIndexFieldNames(QStringLiteral("IndexCode"));
}

TrmGclBillsAddData::~TrmGclBillsAddData() = default;

TndDataSet* TrmGclBillsAddData::GetDataSet(const TMemoryReportRequest& request)
{
    return request.Tender ? GetDataSet(*request.Tender) : nullptr;
}

TndDataSet* TrmGclBillsAddData::GetDataSet(TProjectData& tender)
{
    m_table->Reset();
    const int periods = LastListedPeriod(tender);
    CheckPeriodColumns(periods, kMaxPeriods);
    m_table->Fill([&] {
        const TCompileBillsIDTree* tree = CompileTreeOf(tender);
        if (!tree)
            return;
        const TDealBillsData* deal = DealBillsOf(tender);
        // The deque keeps every group at its address while more are added; both maps and the
        // sorted list hold pointers into it.
        std::deque<Group> groups;
        QHash<QString, Group*> byKey;
        // The group of every leaf bill, by its ID.
        QHash<int, Group*> groupOfBill;
        // The leaves the lists of bills count: a priced leaf without a code
        // too, on a row of its own, none under the template's items outside
        // the bills.
        TLedgerTemplateItemWalk templateItems;
        ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
            const TBillsRecord* bills = BillsRecordOf(node);
            if (!bills || !IsListedBill(*node, templateItems.Of(*node), FloatOf(bills->AddGatherTotalPrice()) != 0))
                return;
            const QString bCode = TextOf(bills->B_Code());
            const QString name = TextOf(bills->Name());
            const QString units = TextOf(bills->Units());
            const double price = FloatOf(bills->Price());
            // The reference points into the hash, so storing the new group through it also enters
            // it under its key.
            Group*& group = byKey[ListedBillGroupKey(node->ID(), bCode, name, units, price)];
            if (!group) {
                group = &groups.emplace_back();
                group->B_Code = bCode;
                group->IndexCode = ListedBillSortKey(bCode);
                group->Name = name;
                group->Units = units;
                group->Price = price;
                group->Periods.resize(static_cast<size_t>(periods));
            }
            // Assigned, not added: the deal pair is looked up by code, so each leaf with that code
            // finds the same pair and adding would multiply it. A leaf without a code is not
            // looked up.
            if (const TReportDealPair pair = bCode.isEmpty() ? TReportDealPair {} : FindDealPair(deal, bCode);
                pair.Found)
                group->Deal = pair;
            group->Quantity += FloatOf(bills->Quantity());
            group->TotalPrice += FloatOf(bills->TotalPrice());
            groupOfBill.insert(node->ID(), group);
        });
        for (int n = 1; n <= periods; ++n) {
            const QHash<int, TReportGatherPair> gathers = ReadListedRoundGathers(tender, n);
            for (auto it = gathers.constBegin(); it != gathers.constEnd(); ++it) {
                // Parents also carry gathered sums, but only listed leaves are in the map, so
                // nothing is counted twice. Any other ID yields a null pointer and is skipped.
                if (Group* group = groupOfBill.value(it.key())) {
                    // Added, because several leaves can share a group: 10 and 5 measured in period
                    // 2 make 15 in Periods[1].
                    group->Periods[static_cast<size_t>(n - 1)].Quantity += it->Quantity;
                    group->Periods[static_cast<size_t>(n - 1)].TotalPrice += it->TotalPrice;
                }
            }
        }
        std::vector<const Group*> ordered;
        for (const Group& group : groups)
            ordered.push_back(&group);
        SortByTextKey(ordered, [](const Group* g) -> const QString& { return g->IndexCode; });
        const int firstPeriodField = m_table->FieldIndex("Quantity1");
        for (const Group* g : ordered) {
            TndDataRecord* record = m_table->Append();
            TReportRowWriter row(*m_table, record);
            row.Text("B_Code", g->B_Code);
            row.Text("IndexCode", g->IndexCode);
            row.Text("Name", g->Name);
            row.Text("Units", g->Units);
            row.Float("Price", g->Price);
            // Without a deal pair the two fields stay unset, so the row differs from one whose
            // deal quantity is 0.
            if (g->Deal.Found) {
                row.Float("DealQuantity", g->Deal.Quantity);
                row.Float("DealTotalPrice", g->Deal.TotalPrice);
            }
            row.Float("Quantity", g->Quantity);
            row.Float("TotalPrice", g->TotalPrice);
            WritePeriodPairs(record, firstPeriodField, g->Periods, kMaxPeriods);
        }
    });
    return &m_table->DataSet();
}
