#pragma once

#include "exchange/excel/ExcelColumnTables.h"
#include "exchange/excel/TExcelExportBase.h"
#include "project/util/RoundUtils.h"

#include <vector>

class TndDataRecord;
class TndIDTree;
class TndIDTreeNode;
class XlsxBook;
struct lxw_format;

// Writes a bills ID tree row by row through a column table ("导出0号台账Excel",
// "导出分项清单Excel"): a header row, then every node depth first, optionally
// followed by the node's level code (1, 1.1, 1.2, 2 …) under "层次编号".
// Values of number fields are number cells shown with the tender's digits
// (prices, amounts, else quantities), so that Excel sums them as they are;
// codes and other texts are text cells. A value 0 is an empty cell.
class TIDTreeExcelExportor : public TExcelExportBase
{
public:
    void SetColumns(const TColInfoTable& cols) { m_cols = cols; }
    bool ExportLevelCode = false;
    // The tender's digits, the number formats of the number cells.
    RoundingDigits Digits;

    void ExportTree(const TndIDTree& tree, const QString& fileName);

    // The level code of the sibling after the node of levelCode: its last
    // segment one greater (a segment that is no number counts as 1).
    static QString NextLevelCode(const QString& levelCode);

private:
    void writeCell(XlsxBook& book, int row, int col, const TndDataRecord* record);
    void writeNode(XlsxBook& book, const TndIDTreeNode& node, const QString& levelCode, int& row, int& done, int total);

    TColInfoTable m_cols;
    // Per column, then the level code: the data cells' format.
    std::vector<lxw_format*> m_formats;
    // Per column: the format of its number cells.
    std::vector<lxw_format*> m_numberFormats;
};
