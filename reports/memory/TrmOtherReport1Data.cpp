/*
 * Builds a table of three rows from the selected tenders by adding their amounts into two running
 * sums. The ApprovedEstimate flag of a tender decides which sum addTender adds to and which kind
 * of amount it reads. The difference is taken once both sums are complete, and writeRow then puts
 * out the three Figures. The column name arrays, the fixed node list and the arrays in Figures are
 * tied together by index alone, so they must change together.
 */
#include "reports/memory/TrmOtherReport1Data.h"

#include "dataset/TndDataSet.h"
#include "measure/ledger/BillsAmount.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderAccess.h"
#include "reports/memory/TReportTable.h"

#include <QHash>
#include <array>

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "Value1", kFloat },
    { "Value1_1", kFloat }, { "Value1_2", kFloat }, { "Value1_3", kFloat }, { "Value1_4", kFloat },
    { "Value1_5", kFloat }, { "Value1_6", kFloat }, { "Value1_7", kFloat }, { "Value1_8", kFloat },
    { "Value1_9", kFloat }, { "Value1_10", kFloat },
    { "Value2", kFloat }, { "Value3", kFloat }, { "Value4", kFloat }, { "Value5", kFloat }, { "Value6", kFloat },
    { "Value7", kFloat }, { "Value8", kFloat }, { "Value9", kFloat }, { "Value10", kFloat },
    { "Value", kFloat },
};
// Entry i names the column of Figures::Nodes[i], whose amount comes from kFixedNodes[i]. Value4,
// for example, is index 3 and shows node 21.
const char* const kNodeColumns[] = { "Value1", "Value2", "Value3", "Value4", "Value5", "Value6", "Value7",
    "Value8", "Value9", "Value10" };
const char* const kCodeColumns[] = { "Value1_1", "Value1_2", "Value1_3", "Value1_4", "Value1_5", "Value1_6",
    "Value1_7", "Value1_8", "Value1_9", "Value1_10" };
// clang-format on

// The fixed ledger nodes of the columns Value1 .. Value10.
constexpr int kFixedNodes[] = { 1, 2, 3, 21, 57, 36, 25, 26, 15, 34 };

// The figures of one row.
struct Figures {
    // Both arrays have the length of their column name arrays; writeRow runs one index over the
    // two of them.
    std::array<double, 10> Nodes {};
    std::array<double, 10> Codes {};
    double Total = 0;
};

// Adds the tender's amounts of the kind (ledger amounts or completed
// amounts) to the figures.
void addTender(TProjectData& tender, BillsAmount kind, Figures& figures)
{
    // A tender without ledger modules adds nothing, so its sum stays as the other tenders left it.
    const TLedgerModules* ledger = TLedgerModules::Of(tender);
    if (!ledger)
        return;
    const TBillsData& bills = ledger->BillsData();
    for (size_t i = 0; i < figures.Nodes.size(); ++i)
        figures.Nodes[i] += bills.GetNodeValue(kFixedNodes[i], kind);
    // The first ledger row of each code 1-1 .. 1-10.
    QHash<QString, const TBillsRecord*> byCode;
    const TndDataSet& rows = bills.nddBills();
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const auto* record = static_cast<const TBillsRecord*>(rows.Records(r));
        const QString code = TextOf(record->Code());
        // Rows with an empty code are passed over, and a code met again does not replace its first
        // row, so a repeated 1-3 is counted once per tender.
        if (!code.isEmpty() && !byCode.contains(code))
            byCode.insert(code, record);
    }
    for (size_t i = 0; i < figures.Codes.size(); ++i) {
        // Index 0 looks up 1-1 and index 9 looks up 1-10. A code the ledger lacks gives a null
        // pointer here and leaves its figure unchanged.
        if (const TBillsRecord* record = byCode.value(QStringLiteral("1-%1").arg(i + 1)))
            figures.Codes[i]
                += FloatOf(kind == BillsAmount::TotalPrice ? record->TotalPrice() : record->AddGatherTotalPrice());
    }
    // The total is asked of the ledger itself and is not the sum of the twenty columns.
    figures.Total += bills.GetBillsTotal(kind);
}

void writeRow(TReportTable& table, const Figures& figures)
{
    TReportRowWriter out(table, table.Append());
    for (size_t i = 0; i < figures.Nodes.size(); ++i) {
        out.Float(kNodeColumns[i], figures.Nodes[i]);
        out.Float(kCodeColumns[i], figures.Codes[i]);
    }
    out.Float("Value", figures.Total);
}

} // namespace

TrmOtherReport1Data::TrmOtherReport1Data(TMemoryReportManager& manager)
    : m_manager(manager)
    , m_table(std::make_unique<TReportTable>(QStringLiteral("cdsOtherReport1"), kFields))
{
}

TrmOtherReport1Data::~TrmOtherReport1Data() = default;

TndDataSet* TrmOtherReport1Data::GetDataSet(const TMemoryReportRequest& request)
{
    return GetDataSet(request.Selection);
}

TndDataSet* TrmOtherReport1Data::GetDataSet(const QList<const TSelectProject*>& tenders)
{
    m_table->Reset();
    Figures estimate;
    Figures completion;
    // The slot is used as the index of the tender in the selection, which is where its flag is
    // read. Several flagged tenders would be added together in the estimate.
    ForEachSelectedTender(m_manager, tenders, [&](TProjectData& tender, const QString&, int slot) {
        if (tenders[slot]->ApprovedEstimate)
            addTender(tender, BillsAmount::TotalPrice, estimate);
        else
            addTender(tender, BillsAmount::AddGather, completion);
    });
    Figures difference;
    for (size_t i = 0; i < difference.Nodes.size(); ++i) {
        // Completion minus estimate, so work still below the estimate comes out negative: 320
        // completed against 500 estimated gives -180.
        difference.Nodes[i] = completion.Nodes[i] - estimate.Nodes[i];
        difference.Codes[i] = completion.Codes[i] - estimate.Codes[i];
    }
    difference.Total = completion.Total - estimate.Total;
    m_table->Fill([&] {
        writeRow(*m_table, estimate);
        writeRow(*m_table, completion);
        writeRow(*m_table, difference);
    });
    // The data set belongs to m_table, so the next call refills what an earlier caller still
    // points to.
    return &m_table->DataSet();
}
