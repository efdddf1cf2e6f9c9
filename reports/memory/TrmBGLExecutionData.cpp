/*
 * Builds an outline of change orders, work items and bills from the change quantities measured in
 * the viewed stage. GetDataSet walks the leaves of the measurement tree, splits the order codes
 * and quantities of their stage records, and files them into nested lists that insertOrdered keeps
 * sorted. After the walk the three levels are written to the table from top to bottom. The orders
 * come from the measured codes alone, so an order with nothing measured against it does not
 * appear.
 */
#include "reports/memory/TrmBGLExecutionData.h"

#include "dataset/TndDataSet.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "project/util/TextUtils.h"
#include "project/util/UtilityLib.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <list>

namespace
{

// Each outline level fills a code field of its own, BGLCode, Code or B_Code, and leaves the other
// two unset, which tells the levels apart.
const TReportField kFields[]
    = { { "BGLCode", kWide, 50 }, { "Code", kText, 50 }, { "B_Code", kText, 50 }, { "Name", kWide, 100 },
          { "Units", kWide, 20 }, { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat } };

struct GclNode {
    QString B_Code, SortKey, Name, Units;
    double Price = 0, Quantity = 0, TotalPrice = 0;
};

// A work item under one order; it appears again under each other order its bills were measured
// against.
struct XmjNode {
    QString Code, SortKey, Name, Units;
    std::list<GclNode> Bills;
};

struct BGLNode {
    QString Code;
    std::list<XmjNode> Items;
};

// Inserts before the first item whose key is greater (plain character
// comparison), at the end when there is none.
template <class T> T& insertOrdered(std::list<T>& list, T item, const QString& (*keyOf)(const T&))
{
    auto at = list.begin();
    // Stepping past equal keys puts a new item behind those already there: with keys 1, 2, 2 and
    // 3, another 2 goes in just before the 3.
    while (at != list.end() && QString::compare(keyOf(*at), keyOf(item)) <= 0)
        ++at;
    // Elements of a std::list do not move on later insertions, so the returned reference stays
    // valid while the outline grows.
    return *list.insert(at, std::move(item));
}

const QString& codeOf(const BGLNode& node)
{
    return node.Code;
}
const QString& sortKeyOfXmj(const XmjNode& node)
{
    return node.SortKey;
}
const QString& sortKeyOfGcl(const GclNode& node)
{
    return node.SortKey;
}

// Searches from the front without using the sort order, because the lists are sorted with regard
// to case and searched without it.
template <class T> T* findIgnoringCase(std::list<T>& list, const QString& code)
{
    for (T& item : list) {
        if (QString::compare(item.Code, code, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

// A quantity text of a change-order list; 0 when empty or no number.
double quantityOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

TrmBGLExecutionData::TrmBGLExecutionData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsBGLExecution"), kFields))
{
}

TrmBGLExecutionData::~TrmBGLExecutionData() = default;

TndDataSet* TrmBGLExecutionData::GetDataSet(const TMemoryReportRequest& request)
{
    return request.Tender ? GetDataSet(*request.Tender) : nullptr;
}

TndDataSet* TrmBGLExecutionData::GetDataSet(TProjectData& tender)
{
    m_table->Reset();
    m_table->Fill([&] {
        const TMeasureBillsIDTree* tree = MeasureTreeOf(tender);
        const TLedgerModules* ledger = TLedgerModules::Of(tender);
        // Leaving here still returns a data set to the caller, only one without records.
        if (!tree || !ledger || !ViewedStageOf(tender))
            return;
        const TBillsCompileData& compile = ledger->CompileData();
        std::list<BGLNode> orders;
        ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
            const TBillsRecord* bills = BillsRecordOf(node);
            const TStageRecord* stage = static_cast<TMeasureBillsIDTreeNode*>(node)->StageRecord();
            if (!bills || !stage || TextOf(bills->B_Code()).isEmpty() || TextOf(stage->QcBGLCode()).isEmpty())
                return;
            // The work item is looked up in the compile tree by the ID of the measurement node, so
            // the two trees must share their IDs.
            const TBillsRecord* item = BillsRecordOf(compile.Tree().FindNode(compile.GetLeafXmjParentID(node->ID())));
            const QStringList codes = SplitDelimitedText(TextOf(stage->QcBGLCode()));
            const QStringList numbers = SplitDelimitedText(TextOf(stage->QcBGLNum()));
            for (qsizetype i = 0; i < codes.size(); ++i) {
                // Codes that differ only in case share one order, shown in the spelling met first:
                // after BG-1, a bg-1 is filed under BG-1.
                BGLNode* order = findIgnoringCase(orders, codes[i]);
                if (!order)
                    order = &insertOrdered(orders, BGLNode { codes[i], {} }, codeOf);
                // Bills for which no work item is found are collected under an empty code.
                const QString itemCode = item ? TextOf(item->Code()) : QString();
                XmjNode* xmj = findIgnoringCase(order->Items, itemCode);
                if (!xmj) {
                    xmj = &insertOrdered(order->Items,
                        XmjNode { itemCode, ConvertDigitCode(itemCode, 3, QLatin1Char('-')), {}, {}, {} },
                        sortKeyOfXmj);
                }
                if (item) {
                    xmj->Name = TextOf(item->Name());
                    xmj->Units = TextOf(item->Units());
                }
                // Each measured code adds a bill of its own; bills with the same B_Code are not
                // added together but stand one after the other.
                GclNode gcl;
                gcl.B_Code = TextOf(bills->B_Code());
                gcl.SortKey = MakeCodeSortKey(gcl.B_Code);
                gcl.Name = TextOf(bills->Name());
                gcl.Units = TextOf(bills->Units());
                gcl.Price = FloatOf(bills->Price());
                // A code without a number at its position reads an empty text and gets 0, such as
                // the third of three codes with two numbers.
                gcl.Quantity = quantityOf(numbers.value(i));
                gcl.TotalPrice = gcl.Quantity * gcl.Price;
                insertOrdered(xmj->Bills, std::move(gcl), sortKeyOfGcl);
            }
        });
        // The nesting sets the record order: an order with one work item and two bills gives four
        // records, first the order, then the work item, then the bills.
        for (const BGLNode& order : orders) {
            TReportRowWriter(*m_table, m_table->Append()).Text("BGLCode", order.Code);
            for (const XmjNode& xmj : order.Items) {
                TReportRowWriter row(*m_table, m_table->Append());
                row.Text("Code", xmj.Code);
                row.Text("Name", xmj.Name);
                row.Text("Units", xmj.Units);
                for (const GclNode& gcl : xmj.Bills) {
                    TReportRowWriter bill(*m_table, m_table->Append());
                    bill.Text("B_Code", gcl.B_Code);
                    bill.Text("Name", gcl.Name);
                    bill.Text("Units", gcl.Units);
                    bill.Float("Price", gcl.Price);
                    bill.Float("Quantity", gcl.Quantity);
                    bill.Float("TotalPrice", gcl.TotalPrice);
                }
            }
        }
    });
    return &m_table->DataSet();
}
