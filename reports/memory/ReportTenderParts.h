#pragma once

#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

class TBillsRecord;
class TCompileBillsIDTree;
class TDealBillsData;
class TMeasureBillsIDTree;
class TProjectData;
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

// The ledger record of a bills tree node; nullptr for none.
TBillsRecord* BillsRecordOf(const TndIDTreeNode* node);

// Visits the nodes without children of the tree, in tree order.
void ForEachLeaf(const TndIDTree& tree, const std::function<void(TndIDTreeNode*)>& visit);
// Visits every node of the tree in pre-order (a node, then its children).
void ForEachNode(const TndIDTree& tree, const std::function<void(TndIDTreeNode*)>& visit);

// The key of a group of bills that match by code, name and unit (letter case
// ignored) and exactly the same unit price.
QString ExactGroupKey(const QString& bCode, const QString& name, const QString& units, double price);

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
