/*
 * Gathers the change-order bills of several tenders into one table, tender after tender. For each
 * tender readOrders first builds the orders and their bills, and readMeasured then adds the
 * measured quantities to those bills, so the two must run in that order. Only when the tenders
 * have been read does GetDataSet fill the table: writeTender writes a tender's rows and sums them
 * into its Total, and the grand total adds up those Totals. Rows are appended in the order of the
 * table's index.
 */
#include "reports/memory/TrmBGBillsGatherData.h"

#include "measure/changes/TBGLData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "project/util/TextUtils.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderAccess.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <deque>

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "TenderID", kInt }, { "PartID", kInt }, { "IndexCode", kWide, 50 }, { "B_Code", kWide, 50 },
    { "Name", kWide, 255 }, { "Units", kWide, 20 }, { "Price", kFloat }, { "Quantity", kFloat },
    { "TotalPrice", kFloat }, { "CurQuantity", kFloat }, { "CurTotalPrice", kFloat }, { "PreQuantity", kFloat },
    { "PreTotalPrice", kFloat }, { "EndQuantity", kFloat }, { "EndTotalPrice", kFloat }, { "Percent", kFloat },
    { "BGLCode", kWide, 255 }, { "Code", kWide, 50 },
};
// clang-format on

struct TBGBills {
    QString IndexCode, B_Code, Name, Units;
    // The stored figures come from the change-order record. CurQuantity and PreQuantity start at 0
    // and are added up by addMeasured, so a bill without measurement still gets its row, with
    // zeros.
    double Price = 0, Quantity = 0, TotalPrice = 0, CurQuantity = 0, PreQuantity = 0;
    // The work item of the ledger leaves its change was measured on.
    TGatheredWorkItem WorkItem;
};

struct TBGLOrder {
    QString Code;
    std::deque<TBGBills> Bills;
};

// The four sums of a tender or of the gather.
struct Sums {
    double TotalPrice = 0, CurTotalPrice = 0, PreTotalPrice = 0, EndTotalPrice = 0;
    void Add(const Sums& other)
    {
        TotalPrice += other.TotalPrice;
        CurTotalPrice += other.CurTotalPrice;
        PreTotalPrice += other.PreTotalPrice;
        EndTotalPrice += other.EndTotalPrice;
    }
};

// Position is the tender's slot and becomes its TenderID; Total stays at zero until writeTender
// has run.
struct TTenderData {
    int Position = 0;
    QString Name;
    std::deque<TBGLOrder> Orders;
    Sums Total;
};

// The ratio is turned into a percentage before it is rounded, and a total of 0 gives 0 instead of
// a division by zero; 50 of 200 gives 25.
double percentOf(double end, double total)
{
    return total == 0 ? 0.0 : SafeRoundTo(-2, RoundMode::HalfAwayFromZero, end / total * 100);
}

// The change orders in their order with their bills, read without moving
// the cursors or filters of an open tender's change-order page.
void readOrders(TProjectData& tender, TTenderData& data)
{
    const TBGLData* changes = OpenChangeOrdersOf(tender);
    // Without change orders the tender keeps an empty Orders list, and writeTender still gives it
    // a title row and a zero subtotal.
    if (!changes)
        return;
    const auto billsByOrder = ChangeBillsByOrder(*changes);
    ForEachChangeOrder(*changes, [&](const TRecordSet& cursor, int orderID) {
        TBGLOrder& order = data.Orders.emplace_back();
        order.Code = CursorText(cursor, "Code");
        for (const TndDataRecord* bill : billsByOrder.value(orderID)) {
            TBGBills& entry = order.Bills.emplace_back();
            entry.B_Code = ColumnText(bill, "B_Code");
            // The sort key is kept with the bill because it serves both the sort in writeTender
            // and the IndexCode field of the table's index.
            entry.IndexCode = MakeCodeSortKey(entry.B_Code);
            entry.Name = ColumnText(bill, "Name");
            entry.Units = ColumnText(bill, "Units");
            entry.Price = ColumnFloat(bill, "Price");
            entry.Quantity = ColumnFloat(bill, "Quantity");
            entry.TotalPrice = ColumnFloat(bill, "TotalPrice");
        }
    });
}

// The first bill of the first order of the code, both exact; nullptr when
// either is missing.
TBGBills* findBill(TTenderData& data, const QString& orderCode, const QString& bCode)
{
    for (TBGLOrder& order : data.Orders) {
        if (order.Code != orderCode)
            continue;
        for (TBGBills& bill : order.Bills) {
            if (bill.B_Code == bCode)
                return &bill;
        }
        return nullptr;
    }
    return nullptr;
}

// codes and numbers are parallel lists: a number belongs to the order code at the same position.
// The member pointer selects the quantity to add to, so one loop serves both periods. With codes X
// and Y and numbers 3 and 4, the bill bCode gets 3 under order X and 4 under order Y.
void addMeasured(TTenderData& data, const QString& bCode, const QString& workItem, const QString& codes,
    const QString& numbers, double TBGBills::*quantity)
{
    if (codes.isEmpty())
        return;
    const QStringList codeList = SplitDelimitedText(codes);
    const QStringList numberList = SplitDelimitedText(numbers);
    for (qsizetype k = 0; k < codeList.size(); ++k) {
        bool ok = false;
        // value(k) gives an empty text when there are fewer numbers than codes; like an unreadable
        // number, it counts as 0.
        double number = numberList.value(k).toDouble(&ok);
        if (!ok)
            number = 0;
        // A code without a matching order or bill is skipped. A matched bill notes the work item
        // even when the number is 0.
        if (TBGBills* bill = findBill(data, codeList[k], bCode)) {
            bill->*quantity += number;
            bill->WorkItem.Add(workItem);
        }
    }
}

// The change quantities measured against the bills, from the stage records
// the measurement tree is linked to.
void readMeasured(TProjectData& tender, TTenderData& data)
{
    const TMeasureBillsIDTree* tree = MeasureTreeOf(tender);
    if (!tree)
        return;
    ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
        const TStageRecord* stage = static_cast<TMeasureBillsIDTreeNode*>(node)->StageRecord();
        const TBillsRecord* bills = BillsRecordOf(node);
        // Both records are needed: the stage record holds the codes and numbers, the bills record
        // the B_Code by which the bill is found.
        if (!stage || !bills)
            return;
        const QString bCode = TextOf(bills->B_Code());
        const QString workItem = WorkItemCodeOf(tender, *bills);
        addMeasured(
            data, bCode, workItem, TextOf(stage->QcBGLCode()), TextOf(stage->QcBGLNum()), &TBGBills::CurQuantity);
        addMeasured(
            data, bCode, workItem, TextOf(stage->PreQcBGLCode()), TextOf(stage->PreQcBGLNum()), &TBGBills::PreQuantity);
    });
}

// The percentage is worked out from the sums, so a subtotal is weighted by amount: bills of 100
// with 50 done and 300 with 30 done give 80 of 400, or 20, not the mean of 50 and 10.
void writeAmounts(TReportRowWriter& out, const Sums& sums)
{
    out.Float("TotalPrice", sums.TotalPrice);
    out.Float("CurTotalPrice", sums.CurTotalPrice);
    out.Float("PreTotalPrice", sums.PreTotalPrice);
    out.Float("EndTotalPrice", sums.EndTotalPrice);
    out.Float("Percent", percentOf(sums.EndTotalPrice, sums.TotalPrice));
}

// Points into the tender's deques instead of copying bills, so Orders and Bills must not change
// while the rows are in use.
struct BillRow {
    const TBGLOrder* Order;
    const TBGBills* Bill;
};

void writeTender(TReportTable& table, TTenderData& data)
{
    // PartID puts the title (1) before the bills (2) and the subtotal (3) within one TenderID.
    TReportRowWriter title(table, table.Append());
    title.Int("TenderID", data.Position);
    title.Int("PartID", 1);
    title.Text("Name", data.Name);
    // The table's index orders the bills by change-order code, then code key.
    std::vector<BillRow> rows;
    for (const TBGLOrder& order : data.Orders) {
        for (const TBGBills& bill : order.Bills)
            rows.push_back({ &order, &bill });
    }
    // Bills of different orders that share a code are mixed by IndexCode, as the index has them;
    // the stable sort keeps equal keys in reading order.
    std::stable_sort(rows.begin(), rows.end(), [](const BillRow& a, const BillRow& b) {
        const int byOrder = QString::compare(a.Order->Code, b.Order->Code);
        return byOrder != 0 ? byOrder < 0 : QString::compare(a.Bill->IndexCode, b.Bill->IndexCode) < 0;
    });
    for (const BillRow& row : rows) {
        const TBGBills& bill = *row.Bill;
        const double end = bill.CurQuantity + bill.PreQuantity;
        // With a price of 10, a current quantity of 3 and a previous one of 2, the amounts are 30,
        // 20 and 50. TotalPrice is the stored amount and is not recalculated from the price.
        const Sums amounts { bill.TotalPrice, bill.CurQuantity * bill.Price, bill.PreQuantity * bill.Price,
            end * bill.Price };
        // Total grows while the rows are written, so a second call with the same data would count
        // the bills twice.
        data.Total.Add(amounts);
        TReportRowWriter out(table, table.Append());
        out.Int("TenderID", data.Position);
        out.Int("PartID", 2);
        out.Text("IndexCode", bill.IndexCode);
        out.Text("Code", bill.WorkItem.Code());
        out.Text("B_Code", bill.B_Code);
        out.Text("Name", bill.Name);
        out.Text("Units", bill.Units);
        out.Float("Price", bill.Price);
        out.Float("Quantity", bill.Quantity);
        out.Float("CurQuantity", bill.CurQuantity);
        out.Float("PreQuantity", bill.PreQuantity);
        out.Float("EndQuantity", end);
        writeAmounts(out, amounts);
        out.Text("BGLCode", row.Order->Code);
    }
    TReportRowWriter subtotal(table, table.Append());
    subtotal.Int("TenderID", data.Position);
    subtotal.Int("PartID", 3);
    subtotal.Text("Name", QStringLiteral("小计"));
    writeAmounts(subtotal, data.Total);
}

std::unique_ptr<TProjectData> openForMeasureReport(const QString& tenderFile)
{
    auto tender = std::make_unique<TProjectData>();
    tender->OpenMeasureReportData(tenderFile);
    return tender;
}

} // namespace

TrmBGBillsGatherData::TrmBGBillsGatherData(TMemoryReportManager& manager)
    : OpenTenderFile(openForMeasureReport)
    , m_manager(manager)
    , m_table(std::make_unique<TReportTable>(QStringLiteral("cdsBGBills"), kFields))
{
    // The sort and the PartID values in writeTender follow these fields; a change here needs the
    // same change there.
    m_table->SetIndexFieldNames(QStringLiteral("TenderID;PartID;BGLCode;IndexCode"));
}

TrmBGBillsGatherData::~TrmBGBillsGatherData() = default;

TndDataSet* TrmBGBillsGatherData::GetDataSet(const TMemoryReportRequest& request)
{
    return GetDataSet(request.Selection);
}

TndDataSet* TrmBGBillsGatherData::GetDataSet(const QList<const TSelectProject*>& tenders)
{
    // Emptied before the tenders are read, so that an exception while reading leaves no rows of
    // the previous request.
    m_table->Reset();
    std::deque<TTenderData> gathered;
    ForEachSelectedTender(
        m_manager, tenders,
        [&gathered](TProjectData& tender, const QString& name, int slot) {
            TTenderData& data = gathered.emplace_back();
            data.Position = slot;
            data.Name = name;
            readOrders(tender, data);
            readMeasured(tender, data);
        },
        [this](const QString& file, const TSelectProject&) { return OpenTenderFile(file); });
    m_table->Fill([&] {
        Sums total;
        for (TTenderData& data : gathered) {
            writeTender(*m_table, data);
            // The tender's Total is complete only after writeTender, so it cannot be added
            // earlier.
            total.Add(data.Total);
        }
        TReportRowWriter out(*m_table, m_table->Append());
        // One more than the number of tenders lies above every slot, so the grand total sorts
        // last; with three tenders it is 4.
        out.Int("TenderID", int(tenders.size()) + 1);
        out.Text("Name", QStringLiteral("合计"));
        writeAmounts(out, total);
    });
    // The data set stays owned by m_table, and its rows are replaced by the next request.
    return &m_table->DataSet();
}
