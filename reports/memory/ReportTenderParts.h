#pragma once

#include <QHash>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

class TBGLData;
class TBillsRecord;
class TCompileBillsIDTree;
class TDealBillsData;
class TMeasureBillsIDTree;
class TProjectData;
class TRecordSet;
class TStageData;
class TndDataRecord;
class TndIDTree;
class TndIDTreeNode;

// What the report modules of one tender read of it, each nullptr when the
// tender has no such part open.
TCompileBillsIDTree* CompileTreeOf(TProjectData& tender);
TMeasureBillsIDTree* MeasureTreeOf(TProjectData& tender);
// The stage the viewed period shows; nullptr without a connected period.
TStageData* ViewedStageOf(TProjectData& tender);
TDealBillsData* DealBillsOf(TProjectData& tender);
const TBGLData* OpenChangeOrdersOf(TProjectData& tender);

// Visits the change orders in the order of their rows, the rows' cursor on
// each (orderID -1 without an ID column), and puts the cursor back where the
// change-order page left it, also when a visit throws.
void ForEachChangeOrder(
    const TBGLData& changes, const std::function<void(const TRecordSet& order, int orderID)>& visit);
// The change bills of each order by the order's ID, in their stored order.
QHash<int, std::vector<const TndDataRecord*>> ChangeBillsByOrder(const TBGLData& changes);
// A column of the cursor's current row as text; empty without the column.
QString CursorText(const TRecordSet& cursor, const char* field);
// A column of a stored row; empty or 0 without the row.
QString ColumnText(const TndDataRecord* record, const char* field);
double ColumnFloat(const TndDataRecord* record, const char* field);

// The ledger record of a bills tree node; nullptr for none.
TBillsRecord* BillsRecordOf(const TndIDTreeNode* node);

// The code of the work item a ledger leaf stands under, as the ledger shows
// it on that item's row (项目节编号): the nearest item up from the leaf
// without a bill code (the leaf itself when it has none); empty without one.
QString WorkItemCodeOf(TProjectData& tender, const TBillsRecord& leaf);

// The work-item code of a report row that gathers ledger leaves: their work
// item's code while every leaf gathered into the row stands under an item of
// that code, else none. A report prints this under 项目节编号, never the sort
// key of the bill code.
class TGatheredWorkItem
{
public:
    void Add(const QString& code)
    {
        if (!m_any)
            m_code = code;
        else if (m_code != code)
            m_code.clear();
        m_any = true;
    }
    const QString& Code() const { return m_code; }

private:
    QString m_code;
    bool m_any = false;
};

// Visits the nodes without children of the tree, in tree order.
void ForEachLeaf(const TndIDTree& tree, const std::function<void(TndIDTreeNode*)>& visit);
// Visits every node of the tree in pre-order (a node, then its children).
void ForEachNode(const TndIDTree& tree, const std::function<void(TndIDTreeNode*)>& visit);

// The key of a group of bills that match by code, name and unit (letter case
// ignored) and exactly the same unit price.
QString ExactGroupKey(const QString& bCode, const QString& name, const QString& units, double price);
// The key of the group of a leaf the lists of bills count (IsListedBill):
// ExactGroupKey of a bill with a code; a leaf without one stands alone.
QString ListedBillGroupKey(int leafID, const QString& bCode, const QString& name, const QString& units, double price);

// The first deal-bills row of a bill code ("Quantity", "TotalPrice").
struct TReportDealPair {
    bool Found = false;
    double Quantity = 0;
    double TotalPrice = 0;
};
TReportDealPair FindDealPair(const TDealBillsData* deal, const QString& bCode);

// Orders items by a text key, keeping the written order of equal keys; an
// empty key comes first, as a client data set's index places it.
template <class T, class KeyOf> void SortByTextKey(std::vector<T>& items, KeyOf keyOf)
{
    std::stable_sort(items.begin(), items.end(),
        [&keyOf](const T& a, const T& b) { return QString::compare(keyOf(a), keyOf(b)) < 0; });
}
