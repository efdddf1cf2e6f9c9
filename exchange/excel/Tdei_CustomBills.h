#pragma once

#include "exchange/excel/TDetailExcelImport.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <vector>

class TBillsCacheNode;
class TBillsCacheTree;

// "导入0号台账Excel": the whole ledger of the open tender is replaced by the
// rows of a workbook, laid out by level codes ("层次编号": 1, 1.2, 1.2.3) or
// as an itemised bill (分项清单格式: items by their work-breakdown code,
// bills under the item above them, on the ledger template's fixed items).
// An itemised bill stands under a work item of the file's own rows. Every
// bill and every row with a price or a quantity counts in the ledger's total
// as the file has it: it lands below the chapters (第100章至700章清单合计)
// or the daywork (计日工合计), never on or below another of the template's
// fixed items (the claims the ledger deducts among them), whether the row is
// the fixed one or its code reaches it (11, 11-1), nor where no total counts
// it (an item numbered past the template, 12); a priced item has no rows
// below it that would replace its amount, and no later row replaces a
// priced one. A row with a code of its own is placed by that code, never
// under a work item whose code does not head it (12 after the bills of
// 1-7-2 stands at the top, where no total counts it). A file with any other
// row is refused whole, naming the row.
// In level-code mode a row whose code and name are those of a fixed item of
// the template takes that item's ID (below 100), so that what the program
// reads from the fixed items keeps working; the row stands where the
// template has that item (9 索赔 at the top, not nested under 1 by "1.2",
// where the total would count its amount twice), else the file is refused.
// In either mode no row goes below a row the ledger's rules of change keep
// without rows (7-1 材料价差调整, whose amount the material adjustment
// computes): the file is refused, naming the first such row.
class Tdei_CustomBills : public TDetailExcelImport
{
public:
    explicit Tdei_CustomBills(TProjectData& tender);
    ~Tdei_CustomBills() override;

    void ImportFileWithOptions(const QString& fileName, bool withLevelCode, bool onlyXmj);

    // The column roles of the header; -1 when the sheet lacks one.
    struct Columns {
        int levelCode = -1, code = -1, bCode = -1, name = -1, units = -1, price = -1, quantity = -1;
        int misQuantity = -1, othQuantity = -1, dgnQuantity1 = -1, dgnQuantity2 = -1, drawingCode = -1, memo = -1;
    };
    // Each cell by the header tests in order; the right-most match wins.
    static Columns ReadHeader(const ExcelRow& header);
    // Reads the template workbook into the tree, keyed by the hierarchy
    // numbers with the tree's own separator, with the template's IDs.
    static void ImportTemplateToTree(TBillsCacheTree& tree, const QString& templateFile);

protected:
    void BeginImport() override;
    void EndImport() override;
    void ReadData() override;

private:
    // A row of an itemised sheet as it was placed: the node it set, the
    // work item a bill went under, and its texts as the sheet has them.
    struct PlacedRow {
        int rowIndex = 0;
        TBillsCacheNode* node = nullptr;
        const TBillsCacheNode* item = nullptr;
        QString code, bCode, name;
        bool hasFigures = false; // a price or a quantity
        bool hasAmount = false; // a price and a quantity
        QString levelCode; // in level-code mode
    };

    void readRow(int rowIndex);
    // The bill under the work item above it (item: nullptr when there is
    // none, which refuses the sheet).
    TBillsCacheNode* placeItemisedBill(const TBillsCacheNode* item, const QString& bCode, const QString& name);
    // Refuses the sheet at the first placed row whose amount the ledger's
    // total would not count as the sheet has it (itemised rows), or that
    // would stand below a row that takes none (either mode).
    void checkPlacedRows() const;
    // The last row placed on each node: an earlier one is replaced by it.
    using LastRows = QHash<const TBillsCacheNode*, const PlacedRow*>;
    QString placementError(const PlacedRow& row, const LastRows& lastRows) const;
    // The row's error when it would stand below a row that the ledger's
    // rules of change keep without rows; empty when it does not.
    QString closedParentError(const PlacedRow& row, const LastRows& lastRows) const;
    // The node's code as the sheet wrote it (its last row), in "code name"
    // form; the template's when no row was placed on it.
    static QString shownAs(const TBillsCacheNode& node, const LastRows& lastRows);
    // The fixed item of the template (ID below 100) with that code and
    // name, nullptr when there is none.
    const TBillsCacheNode* fixedItemFor(const QString& code, const QString& name) const;
    // Refuses the sheet when a fixed item's row, placed by its level code,
    // stands under another node than the template's parent of that item.
    void checkFixedItemPlace(const TBillsCacheNode& node, const TBillsCacheNode& fixed, const QString& levelCode) const;
    void write();

    bool m_withLevelCode = true;
    bool m_onlyXmj = false;
    Columns m_cols;
    std::unique_ptr<TBillsCacheTree> m_tree;
    std::unique_ptr<TBillsCacheTree> m_templateTree;
    QSet<int> m_placedFixedIDs;
    std::vector<PlacedRow> m_placedRows;
};
