#pragma once

#include "exchange/excel/ExcelColumnTables.h"
#include "exchange/excel/TExcelExportBase.h"

#include <vector>

class TndIDTree;
class TndIDTreeNode;
class XlsxBook;
struct lxw_format;

// Writes a bills ID tree row by row through a column table ("导出0号台账Excel",
// "导出分项清单Excel"): a header row, then every node depth first, each value
// as a text cell (a value "0" as an empty cell), optionally followed by the
// node's level code (1, 1.1, 1.2, 2 …) under "层次编号".
class TIDTreeExcelExportor : public TExcelExportBase
{
public:
    void SetColumns(const TColInfoTable& cols) { m_cols = cols; }
    bool ExportLevelCode = false;

    void ExportTree(const TndIDTree& tree, const QString& fileName);

    // The level code of the sibling after the node of levelCode: its last
    // segment one greater (a segment that is no number counts as 1).
    static QString NextLevelCode(const QString& levelCode);

private:
    void writeNode(XlsxBook& book, const TndIDTreeNode& node, const QString& levelCode, int& row, int& done, int total);

    TColInfoTable m_cols;
    // Per column, then the level code: the data cells' format.
    std::vector<lxw_format*> m_formats;
};
