#pragma once

#include "exchange/excel/TDetailExcelImport.h"

#include <QSet>
#include <memory>

class TBillsCacheNode;
class TBillsCacheTree;

// "导入0号台账Excel": the whole ledger of the open tender is replaced by the
// rows of a workbook, laid out by level codes ("层次编号": 1, 1.2, 1.2.3) or
// as an itemised bill (分项清单格式: items by their work-breakdown code,
// bills under the item above them, on the ledger template's fixed items).
// An itemised bill stands under a work item of the file's own rows, and
// never where one of the template's fixed items would take it (the claims
// the ledger deducts among them), whether the item's row is the fixed one or
// its code reaches it (11, 11-1): only the chapters and the daywork take
// bills. A file with such a bill is refused whole.
// In level-code mode a row whose code and name are those of a fixed item of
// the template takes that item's ID (below 100), so that what the program
// reads from the fixed items keeps working.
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
    void readRow(int rowIndex);
    TBillsCacheNode* placeItemisedBill(const QString& bCode, const QString& name);
    int fixedIDFor(const QString& code, const QString& name) const;
    void write();

    bool m_withLevelCode = true;
    bool m_onlyXmj = false;
    Columns m_cols;
    std::unique_ptr<TBillsCacheTree> m_tree;
    std::unique_ptr<TBillsCacheTree> m_templateTree;
    QSet<int> m_placedFixedIDs;
};
