#pragma once

#include "exchange/excel/TExcelExportBase.h"
#include "project/cache/TCacheTree.h"

#include <QString>
#include <vector>

class TndIDTree;
class TndIDTreeNode;
class XlsxBook;

// One measurement position of a bill: the measurement unit it lies in.
struct TPosNode {
    double Quantity = 0;
    QString MemoStr;
    QString Name;
    QString DrawingCode;
};

// A row of the bills-position export: a work-breakdown item or a bill, with
// the positions the bill is measured at.
class TBillsPosTreeNode : public TCacheNode
{
public:
    using TCacheNode::TCacheNode;

    TPosNode& AddPosition();
    int PositionCount() const { return static_cast<int>(m_positions.size()); }
    const TPosNode& Positions(int index) const { return m_positions[size_t(index)]; }
    // Quantity := the sum of the positions, TotalPrice := Quantity × Price.
    void CalcTotals();

    double Quantity = 0, Price = 0, DgnQuantity1 = 0, DgnQuantity2 = 0, TotalPrice = 0;
    QString Units, DrawingCode, Name, Code, MemoStr, B_Code;

private:
    std::vector<TPosNode> m_positions;
};

class TBillsPosTree : public TCacheTree
{
public:
    // Totals of every node that has positions.
    void CalcPositions();

protected:
    std::unique_ptr<TCacheNode> NewNode(int id) override;
};

// "导出清单部位明细Excel数据": the ledger with each bill's measurement
// positions (清单部位明细). A work-breakdown item holding bills is a
// measurement unit; the same bill (code, name, unit and price) in several
// units of one item becomes one row whose quantity is the sum of its
// position rows. Bills under the items of chapter 100 (codes "1-1-…") are
// rows of their own.
class TBillsPosExcelExportor : public TExcelExportBase
{
public:
    void ExportToFile(const TndIDTree& tree, const QString& fileName);

    // The tree the export writes, built from the ledger tree.
    static void BuildTree(const TndIDTree& ledger, TBillsPosTree& tree);

private:
    static void walk(const TndIDTreeNode* first, TBillsPosTree& tree, TBillsPosTreeNode* parent);
    static void writeNode(XlsxBook& book, const TBillsPosTreeNode& node, int& row);
};
