/*
 * Compares the ledger bills of two tenders: S columns from the first, C columns from the second, D
 * columns as C minus S. The leaves of both trees are merged into m_nodes by code, name and unit,
 * so an item that only one tender has still gets a row. The nodes are then sorted by a key made
 * from the code and written out. Table and nodes are members, cleared at the start of each call.
 */
#include "reports/memory/TrmGclBillsCompareData.h"

#include "dataset/TndIDTree.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <QHash>

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "B_Code", kText, 50 }, { "CodeIndex", kText, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "SQuantity", kFloat }, { "SPrice", kFloat }, { "STotalPrice", kFloat },
    { "CQuantity", kFloat }, { "CPrice", kFloat }, { "CTotalPrice", kFloat },
    { "DQuantity", kFloat }, { "DPrice", kFloat }, { "DTotalPrice", kFloat },
    { "MemoStr", kWide, 50 }, { "Code", kWide, 50 },
};
// clang-format on

QString keyOf(const QString& bCode, const QString& name, const QString& units)
{
    // The separator keeps the parts apart: code "1" with name "01a" and code "10" with name "1a"
    // would otherwise both begin "101a". Price is left out, so an item priced differently in the
    // two tenders stays on one row and the change shows in DPrice.
    return bCode.toCaseFolded() + QChar(1) + name.toCaseFolded() + QChar(1) + units.toCaseFolded();
}

} // namespace

TrmGclBillsCompareData::TrmGclBillsCompareData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsBills"), kFields))
{
    m_table->SetIndexFieldNames(QStringLiteral("CodeIndex"));
}

TrmGclBillsCompareData::~TrmGclBillsCompareData() = default;

TndDataSet* TrmGclBillsCompareData::GetDataSet(const TMemoryReportRequest& request)
{
    if (!request.Tender || !request.CompareTender)
        return nullptr;
    // The order matters: the compare tender fills the S side and the requested tender the C side,
    // so a positive difference means the requested tender has more.
    return GetDataSet(*request.CompareTender, *request.Tender);
}

TndDataSet* TrmGclBillsCompareData::GetDataSet(TProjectData& s, TProjectData& c)
{
    m_table->Reset();
    m_nodes.clear();
    QHash<QString, TCompareGclNode*> byKey;
    const auto read = [&](TProjectData& tender, bool isS) {
        const TCompileBillsIDTree* tree = CompileTreeOf(tender);
        // A tender without a tree adds nothing, while the other one is still listed.
        if (!tree)
            return;
        ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
            const TBillsRecord* bills = BillsRecordOf(node);
            // A node without a record gets an empty code, so the test below also keeps a null
            // record from being read further down.
            const QString bCode = bills ? TextOf(bills->B_Code()) : QString();
            // A coded sub-item of one of the template's items outside the
            // bills (索赔 …) counts in that item, no bill.
            if (bCode.isEmpty() || !CountsAsBills(LedgerTemplateItemOf(*node)))
                return;
            const QString name = TextOf(bills->Name());
            const QString units = TextOf(bills->Units());
            TCompareGclNode*& found = byKey[keyOf(bCode, name, units)];
            // The texts are those of the first leaf met, so where letter case differs the S
            // tender's spelling is shown. byKey keeps the node's address while more nodes are
            // appended, so m_nodes has to be a container that leaves its elements in place.
            if (!found)
                found = &m_nodes.emplace_back(TCompareGclNode { bCode, MakeCodeSortKey(bCode), name, units });
            // Leaves of both tenders add their work item code to the same node; the combined
            // result becomes the Code column.
            found->WorkItem.Add(WorkItemCodeOf(tender, *bills));
            const double quantity = FloatOf(bills->Quantity());
            const double price = FloatOf(bills->Price());
            const double total = FloatOf(bills->TotalPrice());
            if (isS) {
                found->SQuantity += quantity;
                // Quantity and total add up over the leaves of an item, but the price is replaced
                // each time, so the last leaf read sets it.
                found->SPrice = price;
                found->STotalPrice += total;
            } else {
                found->CQuantity += quantity;
                found->CPrice = price;
                found->CTotalPrice += total;
            }
        });
    };
    // S is read first, which is what gives its texts precedence in shared nodes.
    read(s, true);
    read(c, false);
    std::vector<const TCompareGclNode*> ordered;
    for (const TCompareGclNode& node : m_nodes)
        ordered.push_back(&node);
    SortByTextKey(ordered, [](const TCompareGclNode* node) -> const QString& { return node->CodeIndex; });
    m_table->Fill([&] {
        for (const TCompareGclNode* node : ordered) {
            TReportRowWriter out(*m_table, m_table->Append());
            out.Text("B_Code", node->B_Code);
            out.Text("CodeIndex", node->CodeIndex);
            out.Text("Code", node->WorkItem.Code());
            out.Text("Name", node->Name);
            out.Text("Units", node->Units);
            out.Float("SQuantity", node->SQuantity);
            out.Float("SPrice", node->SPrice);
            out.Float("STotalPrice", node->STotalPrice);
            out.Float("CQuantity", node->CQuantity);
            out.Float("CPrice", node->CPrice);
            out.Float("CTotalPrice", node->CTotalPrice);
            // The differences are taken from the finished sums: S 100 and C 80 give -20. DPrice
            // likewise compares the two stored prices and is not derived from the totals.
            out.Float("DQuantity", node->CQuantity - node->SQuantity);
            out.Float("DPrice", node->CPrice - node->SPrice);
            out.Float("DTotalPrice", node->CTotalPrice - node->STotalPrice);
            out.Text("MemoStr", node->MemoStr);
        }
    });
    return &m_table->DataSet();
}
