#pragma once

#include "platform/QmError.h"

#include <QString>
#include <optional>
#include <vector>

// A ledger template workbook whose layout cannot give a ledger skeleton.
QM_DECLARE_ERROR(EBillsTemplate, EQmError);

// One data row of the ledger template workbook, its texts trimmed.
struct BillsTemplateRow {
    int sheetRow = 0; // row index in the sheet; the header is row 0
    QString key; // "层次编号": the hierarchy number, levels joined by "."
    QString code; // "项目节编号" → Code
    QString bCode; // "清单子目号" → B_Code
    QString name; // "名称" → Name
    QString units; // "单位" → Units
    std::optional<int> id; // the column right of "单位"; none: the node gets a new ID
    QString flag; // the column after the ID
};

// One node of the ledger skeleton as it becomes a Bills record.
struct BillsTemplateNode {
    int id = -1;
    int parentId = -1; // -1 at the top level
    int nextSiblingId = -1; // -1 for a last child
    QString key;
    QString code;
    QString bCode;
    QString name;
    QString units;
    QString flag;
};

// Reads the ledger template workbook ("Data/Template.xls") into a neutral
// list of rows and the tree they describe, without touching any data set.
//
// The first row names the columns; every further row with a hierarchy number
// is one node. A node hangs below the node of its longest existing hierarchy
// prefix (the top level when there is none) and goes before the first sibling
// whose number sorts after its own, numeric levels compared by value. A row
// repeating an earlier hierarchy number updates that node's texts. Nodes keep
// the ID their row gives; the others get new IDs from 101 up, skipping IDs the
// workbook gives.
class BillsTemplateReader
{
public:
    static constexpr int FirstNewID = 101;

    // Reads and builds; throws EXlsReader when the workbook cannot be read and
    // EBillsTemplate when its layout is wrong.
    explicit BillsTemplateReader(const QString& path);

    const std::vector<BillsTemplateRow>& rows() const { return m_rows; }
    // The nodes in the order they were created (sheet order of first
    // appearance), which is the order their records are written in.
    const std::vector<BillsTemplateNode>& nodes() const { return m_nodes; }

    static std::vector<BillsTemplateNode> BuildNodes(const std::vector<BillsTemplateRow>& rows);
    // The ID a cell gives: a whole number above 0; none for anything else.
    static std::optional<int> ParseID(const QString& cellText);

private:
    std::vector<BillsTemplateRow> m_rows;
    std::vector<BillsTemplateNode> m_nodes;
};
