/*
 * Builds the rows of changed work items from the bills tree and the viewed period's stage data.
 * GetDataSet resets the table and creates a Builder, which loads the change orders into a hash and
 * then walks the tree into nested XmjNode values. writeItem and writeOrder flatten that nesting
 * into consecutive rows: an entry, its lower items, and after each lower item its orders. No row
 * stores a parent key, so the order of the Append calls alone carries the hierarchy.
 */
#include "reports/memory/TrmXmjBGLDetailData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/TextUtils.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <vector>

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "Code", kText, 50 }, { "Name", kWide, 200 }, { "DgnQuantity1", kFloat }, { "DgnQuantity2", kFloat },
    { "DgnQuantity", kText, 50 }, { "Xmj_BGLName", kWide, 200 }, { "BGLCode", kWide, 50 }, { "BGLName", kWide, 50 },
    { "BGLType", kWide, 20 }, { "Reason", kWide, 255 }, { "Direction", kWide, 255 },
    { "EndDealTotalPrice", kFloat }, { "EndGatherTotalPrice", kFloat }, { "EndQcTotalPrice", kFloat },
    { "BGTotalPrice", kFloat }, { "TotalPrice", kFloat }, { "FinalTotalPrice", kFloat },
    { "DrawingCode", kWide, 50 }, { "ApprovalCode", kWide, 50 }, { "BGLRelaFile", kWide, 0 },
    { "MemoStr", kWide, 50 },
};
// clang-format on

struct BGLNode {
    // The member order matters: changeOrdersOf fills them by position, and as they are all
    // QString, a swap would compile and put texts in the wrong report columns.
    QString Code, Name, Reason, Direction, DrawingCode, ApprovalCode;
};

// A work item of either reported level. Code and Lower are filled for second-level entries, Orders
// for the lower items; on the other kind they stay empty.
struct XmjNode {
    QString Code, Name;
    double DgnQuantity1 = 0, DgnQuantity2 = 0, TotalPrice = 0;
    double EndDealTotalPrice = 0, EndGatherTotalPrice = 0, EndQcTotalPrice = 0, EndPcTotalPrice = 0;
    std::vector<XmjNode> Lower;
    std::vector<BGLNode> Orders;
};

// The change orders of the tender by code (letter case ignored), the first
// of a code winning; read without moving the change-order page's cursor.
QHash<QString, BGLNode> changeOrdersOf(TProjectData& tender)
{
    QHash<QString, BGLNode> orders;
    const TBGLData* changes = OpenChangeOrdersOf(tender);
    if (!changes)
        return orders;
    ForEachChangeOrder(*changes, [&orders](const TRecordSet& order, int) {
        const auto text = [&order](const char* field) { return CursorText(order, field); };
        // The key is case-folded while the stored Code keeps its spelling; collectOrders has to
        // fold its codes the same way to find an entry.
        const QString key = text("Code").toCaseFolded();
        if (!orders.contains(key)) {
            orders.insert(key,
                { text("Code"), text("Name"), text("Pos_Reason"), text("Direction"), text("DrawingCode"),
                    text("ApprovalCode") });
        }
    });
    return orders;
}

class Builder
{
public:
    explicit Builder(TProjectData& tender)
        : m_stage(ViewedStageOf(tender))
        , m_orders(changeOrdersOf(tender))
    {
    }

    std::vector<XmjNode> build(const TndIDTree& tree)
    {
        std::vector<XmjNode> entries;
        if (!tree.Root())
            return entries;
        // The root's children are passed over and their children become entries, so a change
        // amount held by a top item itself gives no row.
        for (TndIDTreeNode* top : tree.Root()->Children()) {
            for (TndIDTreeNode* node : top->Children()) {
                if (!hasChange(node))
                    continue;
                XmjNode entry = itemOf(node);
                entry.Code = TextOf(BillsRecordOf(node)->Code());
                // The search starts at the entry's own node, so a second-level item whose children
                // are all bills is reported twice: with its code, and below that as number 1.
                searchLower(node, entry);
                entries.push_back(std::move(entry));
            }
        }
        return entries;
    }

private:
    const TStageRecord* stageOf(const TndIDTreeNode* node) const
    {
        return m_stage ? m_stage->FindRecord(node->ID()) : nullptr;
    }

    // The two amounts are tested apart, not as a sum: an EndQcTotalPrice of 100 with an
    // EndPcTotalPrice of -100 still counts as a change.
    bool hasChange(const TndIDTreeNode* node) const
    {
        const TStageRecord* record = stageOf(node);
        return record && (FloatOf(record->EndQcTotalPrice()) != 0 || FloatOf(record->EndPcTotalPrice()) != 0);
    }

    static bool isBills(const TndIDTreeNode* node)
    {
        const TBillsRecord* bills = BillsRecordOf(node);
        return bills && !TextOf(bills->B_Code()).isEmpty();
    }

    // Requires a node with a bills record, whose fields are read without a test. The stage record
    // may be absent; the four End amounts then stay 0.
    XmjNode itemOf(const TndIDTreeNode* node) const
    {
        XmjNode item;
        const TBillsRecord* bills = BillsRecordOf(node);
        item.Name = TextOf(bills->Name());
        item.DgnQuantity1 = FloatOf(bills->DgnQuantity1());
        item.DgnQuantity2 = FloatOf(bills->DgnQuantity2());
        item.TotalPrice = FloatOf(bills->TotalPrice());
        if (const TStageRecord* record = stageOf(node)) {
            item.EndDealTotalPrice = FloatOf(record->EndDealTotalPrice());
            item.EndGatherTotalPrice = FloatOf(record->EndGatherTotalPrice());
            item.EndQcTotalPrice = FloatOf(record->EndQcTotalPrice());
            item.EndPcTotalPrice = FloatOf(record->EndPcTotalPrice());
        }
        return item;
    }

    void searchLower(TndIDTreeNode* node, XmjNode& entry)
    {
        if (isBills(node))
            return;
        // A node without children keeps allBills true, so a changed work item with no bills
        // qualifies too. A single child that is not a bill rules the node out, and the search goes
        // on below it.
        bool allBills = true;
        for (const TndIDTreeNode* child : node->Children())
            allBills = allBills && isBills(child);
        if (allBills && hasChange(node)) {
            XmjNode lower = itemOf(node);
            collectOrders(node, lower);
            entry.Lower.push_back(std::move(lower));
        }
        for (TndIDTreeNode* child : node->Children())
            searchLower(child, entry);
    }

    // Codes are read at the leaves, in tree order; those on a node with children are not looked
    // at.
    void collectOrders(const TndIDTreeNode* node, XmjNode& lower)
    {
        if (node->GetHasChildren()) {
            for (const TndIDTreeNode* child : node->Children())
                collectOrders(child, lower);
            return;
        }
        const TStageRecord* record = stageOf(node);
        if (!record)
            return;
        // Both code lists are joined, the Qc codes first, so an order named in both is reported
        // once, at its first place.
        QStringList codes = SplitDelimitedText(TextOf(record->EndQcBGLCode()));
        codes += SplitDelimitedText(TextOf(record->EndPcBGLCode()));
        for (const QString& code : codes) {
            const bool present = std::any_of(
                lower.Orders.begin(), lower.Orders.end(), [&code](const BGLNode& order) { return order.Code == code; });
            if (present)
                continue;
            // value() gives an empty BGLNode for an unknown code, so such an order still gets a
            // row showing its code. Setting Code afterwards keeps the spelling found on the bill.
            BGLNode order = m_orders.value(code.toCaseFolded());
            order.Code = code;
            lower.Orders.push_back(order);
        }
    }

    const TStageData* m_stage;
    QHash<QString, BGLNode> m_orders;
};

void writeItem(TReportTable& table, const XmjNode& item, const QString& code)
{
    TReportRowWriter row(table, table.Append());
    row.Text("Code", code);
    row.Text("Name", item.Name);
    row.Float("DgnQuantity1", item.DgnQuantity1);
    row.Float("DgnQuantity2", item.DgnQuantity2);
    row.Text("DgnQuantity", TrmXmjBGLDetailData::DesignQuantityText(item.DgnQuantity1, item.DgnQuantity2));
    row.Text("Xmj_BGLName", item.Name);
    row.Float("EndDealTotalPrice", item.EndDealTotalPrice);
    row.Float("EndGatherTotalPrice", item.EndGatherTotalPrice);
    row.Float("EndQcTotalPrice", item.EndQcTotalPrice);
    row.Float("BGTotalPrice", item.EndGatherTotalPrice - item.EndDealTotalPrice);
    row.Float("TotalPrice", item.TotalPrice);
    // The ledger amount with every change, of quantity and of unit price.
    row.Float("FinalTotalPrice", item.TotalPrice + item.EndQcTotalPrice + item.EndPcTotalPrice);
}

void writeOrder(TReportTable& table, const BGLNode& order)
{
    TReportRowWriter row(table, table.Append());
    row.Text("Xmj_BGLName", order.Name);
    row.Text("BGLCode", order.Code);
    row.Text("BGLName", order.Name);
    row.Text("Reason", order.Reason);
    row.Text("Direction", order.Direction);
    row.Text("DrawingCode", order.DrawingCode);
    row.Text("ApprovalCode", order.ApprovalCode);
}

} // namespace

TrmXmjBGLDetailData::TrmXmjBGLDetailData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsXmjBGLDetail"), kFields))
{
}

// Defaulted here because the unique_ptr needs the complete TReportTable, which the header only
// declares.
TrmXmjBGLDetailData::~TrmXmjBGLDetailData() = default;

TndDataSet* TrmXmjBGLDetailData::GetDataSet(const TMemoryReportRequest& request)
{
    return request.Tender ? GetDataSet(*request.Tender) : nullptr;
}

TndDataSet* TrmXmjBGLDetailData::GetDataSet(TProjectData& tender)
{
    m_table->Reset();
    m_table->Fill([&] {
        const TCompileBillsIDTree* tree = CompileTreeOf(tender);
        if (!tree || !ViewedStageOf(tender))
            return; // without a period no work item has a stage record
        // build returns the entries by value, so the loop does not depend on the temporary Builder
        // staying alive.
        for (const XmjNode& entry : Builder(tender).build(*tree)) {
            writeItem(*m_table, entry, entry.Code);
            int number = 0;
            for (const XmjNode& lower : entry.Lower) {
                writeItem(*m_table, lower, QString::number(++number));
                for (const BGLNode& order : lower.Orders)
                    writeOrder(*m_table, order);
            }
        }
    });
    return &m_table->DataSet();
}

QString TrmXmjBGLDetailData::DesignQuantityText(double first, double second)
{
    if (first == 0)
        return {};
    // Up to 15 significant digits without trailing zeros: 12.50 and 3 give "12.5/3".
    QString text = QString::number(first, 'g', 15);
    if (second != 0)
        text += QLatin1Char('/') + QString::number(second, 'g', 15);
    return text;
}
