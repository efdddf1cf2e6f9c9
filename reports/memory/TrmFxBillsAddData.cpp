/*
 * Builds the table in three passes inside one Fill: the ledger tree is copied into a flat list,
 * the gathered values of each period are laid over it by node ID, and the list is written out as
 * records. The period count is fixed at the start and sizes every node's value list. The column
 * layout and the writing of the period pairs come from the helpers shared with the leaf bill
 * report.
 */
#include "reports/memory/TrmFxBillsAddData.h"

#include "dataset/TndDataSet.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportStageValues.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"
#include "reports/memory/TrmGclBillsAddData.h"

namespace
{

// The period columns stand as one unbroken block of 2 × kMaxPeriods fields, because
// WritePeriodPairs addresses them by offset from Quantity1. Further fields may go before or after
// the block, not into it.
std::vector<TReportField> fieldsOf()
{
    std::vector<TReportField> fields = { { "Code", kText, 50 }, { "B_Code", kText, 50 }, { "Name", kWide, 100 },
        { "Units", kWide, 20 }, { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat } };
    AppendPeriodFields(fields, TrmFxBillsAddData::kMaxPeriods);
    fields.push_back({ "MemoStr", kWide, 100 });
    return fields;
}

// One ledger node with its values by period.
struct CacheNode {
    int ID = 0;
    QString Code, B_Code, Name, Units;
    double Price = 0, Quantity = 0, TotalPrice = 0;
    std::vector<TReportGatherPair> Periods;
};

} // namespace

TrmFxBillsAddData::TrmFxBillsAddData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsBills"), fieldsOf()))
{
}

TrmFxBillsAddData::~TrmFxBillsAddData() = default;

TndDataSet* TrmFxBillsAddData::GetDataSet(const TMemoryReportRequest& request)
{
    // Without a tender there is no data set at all, whereas a tender without a ledger tree yields
    // an empty one.
    return request.Tender ? GetDataSet(*request.Tender) : nullptr;
}

TndDataSet* TrmFxBillsAddData::GetDataSet(TProjectData& tender)
{
    m_table->Reset();
    const int periods = LastListedPeriod(tender);
    // Checked before any period is read; more periods than columns end the report with an
    // exception, after the table has been emptied.
    CheckPeriodColumns(periods, kMaxPeriods);
    m_table->Fill([&] {
        const TCompileBillsIDTree* tree = CompileTreeOf(tender);
        if (!tree)
            return;
        std::vector<CacheNode> nodes; // pre-order
        // Holds positions rather than pointers, since the vector moves its elements as it grows.
        // For the same reason the reference to a new node is used only until the next one is
        // added.
        QHash<int, size_t> byID;
        ForEachNode(*tree, [&](TndIDTreeNode* node) {
            const TBillsRecord* bills = BillsRecordOf(node);
            CacheNode& cache = nodes.emplace_back();
            cache.ID = node->ID();
            // A node without a bills record keeps its row, with empty texts and zero amounts.
            if (bills) {
                cache.Code = TextOf(bills->Code());
                cache.B_Code = TextOf(bills->B_Code());
                cache.Name = TextOf(bills->Name());
                cache.Units = TextOf(bills->Units());
                cache.Price = FloatOf(bills->Price());
                cache.Quantity = FloatOf(bills->Quantity());
                cache.TotalPrice = FloatOf(bills->TotalPrice());
            }
            cache.Periods.resize(static_cast<size_t>(periods));
            byID.insert(cache.ID, nodes.size() - 1);
        });
        for (int n = 1; n <= periods; ++n) {
            const QHash<int, TReportGatherPair> gathers = ReadListedRoundGathers(tender, n);
            for (auto it = gathers.constBegin(); it != gathers.constEnd(); ++it) {
                const auto found = byID.constFind(it.key());
                // IDs that the period holds but the present tree does not are passed over.
                if (found != byID.constEnd())
                    nodes[*found].Periods[static_cast<size_t>(n - 1)] = *it; // assigned: parents carry their sums
            }
        }
        const int firstPeriodField = m_table->FieldIndex("Quantity1");
        for (const CacheNode& node : nodes) {
            TndDataRecord* record = m_table->Append();
            TReportRowWriter row(*m_table, record);
            row.Text("Code", node.Code);
            row.Text("B_Code", node.B_Code);
            row.Text("Name", node.Name);
            row.Text("Units", node.Units);
            row.Float("Price", node.Price);
            row.Float("Quantity", node.Quantity);
            row.Float("TotalPrice", node.TotalPrice);
            WritePeriodPairs(record, firstPeriodField, node.Periods, kMaxPeriods);
        }
    });
    return &m_table->DataSet();
}
