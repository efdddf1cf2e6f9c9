#pragma once

#include <QString>
#include <optional>
#include <vector>

class TBillsCompileData;
class TndIDTreeNode;

// Many work-breakdown items inserted at once, each with its bills, from a
// position-quantity check table (部位数量复核表): one position per row, one
// quantity per bill column, and the bills named in a table of their own.
class TBillsBatchInsert
{
public:
    // 0: the new items become the last children of the selected node
    // ("批量插入子项"); 1: they follow it ("批量插入后项").
    enum class Mode { Child = 0, After = 1 };

    // One row of the position grid: its row number (1-based, counting empty
    // rows), name, drawing number and the quantity of each bill column (none
    // where the cell holds no number).
    struct Position {
        int row = 0;
        QString name;
        QString drawingCode;
        std::vector<std::optional<double>> quantities;
    };
    // One row of the bills grid; bill n names the quantities of column n.
    struct Bill {
        QString bCode;
        QString name;
        QString units;
        double price = 0;
        QString drawingCode;
    };

    explicit TBillsBatchInsert(TBillsCompileData& compile);

    // Mode Child: the Code of the selected node; After: the Code of its
    // parent (empty without a selected node or parent).
    QString BaseCode(Mode mode) const;
    // A begin code is "1" or "1-1": its last "-" piece an integer.
    static bool IsValidBeginCode(const QString& beginCode);
    // The begin code as a number; 1 when it is no integer (as "1-1").
    static int BeginNumber(const QString& beginCode);
    // Base code, "-" and row + begin number - 1: the number follows the grid
    // row, not the count of inserted positions.
    static QString MakePositionCode(const QString& baseCode, int row, int beginNumber);

    // Why the ledger takes no items at the mode's place (empty when it
    // does, or when there is no place): for Child the selected item's
    // refusal of rows below it (TBillsCompileData::RefusalOfBillsBelow: a
    // read-only view, an item with a price or quantity, a measured leaf or a
    // locked one while the tender is locked), for After the ledger's rules of
    // change for a row below its parent. The message names the row.
    QString Refusal(Mode mode) const;

    // Empty when everything typed can be inserted as the ledger takes it;
    // else why not, naming the position or bill: quantities of a position
    // without a name, or in the column of a bill with neither 编号 nor name,
    // figures or sums the tender's digits cannot hold.
    QString Check(Mode mode, const std::vector<Position>& positions, const std::vector<Bill>& bills) const;

    // Inserts a work-breakdown item per position with a name (in the given
    // order) and below each a leaf per bill with a 编号 or a name whose
    // quantity cell holds a number (a bill without 编号 a priced leaf
    // without code, as the ledger's own insert makes one), then recalculates
    // the branch. Answers the items inserted; nothing is inserted when the
    // mode's condition on the selected node fails. Raises EQmError with the
    // Refusal, before anything is inserted, when the ledger takes no items
    // there.
    std::vector<TndIDTreeNode*> Apply(
        Mode mode, const QString& beginCode, const std::vector<Position>& positions, const std::vector<Bill>& bills);

private:
    // The node the new items go below; nullptr when the mode's condition
    // on the selected node fails.
    TndIDTreeNode* parentNode(Mode mode) const;

    TBillsCompileData& m_compile;
};
