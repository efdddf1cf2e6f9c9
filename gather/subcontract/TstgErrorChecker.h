#pragma once

#include <QString>

class TstgGatherCacheData;
class TstgGatherTreeNode;

// The reasons a node that only the sub tenders have did not fit the base
// file. One-digit types concern work-breakdown items, two-digit types bills.
// The 2x types concern a base item whose gathered contract measure the
// import into the main tender cannot carry: it takes only quantities, and
// only into the base leaves.
namespace stg
{
enum ErrorType {
    XmjNew = 1, // "新增"
    XmjSameCodeOtherName = 2, // "存在同号不同名（单位）"
    XmjFewerLevels = 3, // "父项项目节，层次少于总包"
    GclNew = 11, // "新增"
    GclSameCodeOtherName = 12, // "存在同号不同名（单位）"
    GclMoreLevels = 13, // "工程量清单，层次多于总包"
    GclFewerLevels = 14, // "工程量清单，层次少于总包"
    BaseParentMeasured = 21, // "计入总包父项，未能导入"
    BaseLeafNotPriced = 22, // "总包不按单价计价，金额未能导入"
    AmountWithoutQuantity = 23, // "只有金额没有数量，金额未能导入"
};
}

struct TstgStageData;

// The text of an error type; empty for any other value.
QString ErrorTypeText(int errorType);

// Classifies the topmost node of every subtree only the sub tenders have and
// records its type for each leaf below it; records, too, every base item
// that holds a contribution whose contract measure would not reach the main
// tender.
class TstgErrorChecker
{
public:
    void Check(TstgGatherCacheData& cache);
    // The type of a classified node, from its base siblings.
    static int ErrorTypeOf(const TstgGatherTreeNode& node, const TstgGatherCacheData& cache);
    // Whether a sub tender's contribution to a base item would not reach the
    // main tender: on a parent nothing is imported; on a leaf only the
    // quantity is, so an amount arrives only as the main tender's price
    // times a quantity.
    static bool LosesContractMeasure(const TstgGatherTreeNode& base, const TstgStageData& contribution);
};
