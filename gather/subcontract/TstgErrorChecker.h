#pragma once

#include <QString>

class TstgGatherCacheData;
class TstgGatherTreeNode;

// The reasons a node that only the sub tenders have did not fit the base
// file. One-digit types concern work-breakdown items, two-digit types bills.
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
};
}

// The text of an error type; empty for any other value.
QString ErrorTypeText(int errorType);

// Classifies the topmost node of every subtree only the sub tenders have and
// records its type for each leaf below it.
class TstgErrorChecker
{
public:
    void Check(TstgGatherCacheData& cache);
    // The type of a classified node, from its base siblings.
    static int ErrorTypeOf(const TstgGatherTreeNode& node, const TstgGatherCacheData& cache);
};
