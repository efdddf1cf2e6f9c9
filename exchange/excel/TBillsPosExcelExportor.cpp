/*
 * Exports a ledger turned round: the ledger lists bills below measurement units, while the sheet
 * lists each bill once with the units it occurs in as numbered positions below it. A walk over the
 * ledger builds a tree of its own in this form, and the quantities and totals of bills with
 * positions are summed once the walk is done. The tree is then written depth first to a temporary
 * workbook, which is closed before the export is finished under the wanted file name. The ledger
 * itself is only read.
 */
#include "exchange/excel/TBillsPosExcelExportor.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "exchange/excel/XlsxBook.h"
#include "project/util/RoundUtils.h"

namespace
{

const XlsxStyle kHeaderStyle { 1, 1, false, QStringLiteral("黑体"), 10, -1 };
const XlsxStyle kTextStyle {};
const XlsxStyle kNumberStyle { -1, -1, false, QString(), 0, 2 };

// A node without a record, or a record without the field, reads as an empty text; number() gives 0
// in the same cases.
QString text(const TndIDTreeNode* node, const char* field)
{
    const TndValue* value = node->GetRecord() ? node->GetRecord()->ValueByName(QString::fromLatin1(field)) : nullptr;
    return value ? value->AsString() : QString();
}

double number(const TndIDTreeNode* node, const char* field)
{
    const TndValue* value = node->GetRecord() ? node->GetRecord()->ValueByName(QString::fromLatin1(field)) : nullptr;
    return value ? value->AsFloat() : 0.0;
}

// The closing hyphen is part of the test: "1-1-3" matches, "1-1" and "1-10-3" do not.
bool isChapter100Item(const QString& code)
{
    return code.startsWith(QLatin1String("1-1-"));
}

// Looks at direct children only; bills deeper down do not make the node a measurement unit.
bool hasBillChild(const TndIDTreeNode* node)
{
    for (const TndIDTreeNode* child : node->Children()) {
        if (!text(child, "B_Code").isEmpty())
            return true;
    }
    return false;
}

// Quantity is left out on purpose of the callers: it comes from the positions, or is set by walk()
// for bills that have none. TotalPrice is copied, but CalcTotals() replaces it where there are
// positions. A null parent puts the node at the top level.
TBillsPosTreeNode* copyNode(TBillsPosTree& tree, TBillsPosTreeNode* parent, const TndIDTreeNode* source)
{
    auto* node = static_cast<TBillsPosTreeNode*>(tree.AddNode(parent, nullptr));
    node->Code = text(source, "Code");
    node->B_Code = text(source, "B_Code");
    node->Name = text(source, "Name");
    node->Units = text(source, "Units");
    node->DrawingCode = text(source, "DrawingCode");
    node->MemoStr = text(source, "MemoStr");
    node->DgnQuantity1 = number(source, "DgnQuantity1");
    node->DgnQuantity2 = number(source, "DgnQuantity2");
    node->Price = number(source, "Price");
    node->TotalPrice = number(source, "TotalPrice");
    return node;
}

// The bill under parent with the same code, name, unit and a price that
// rounds to the same; nullptr at the top level or when there is none.
TBillsPosTreeNode* findBill(TBillsPosTreeNode* parent, const TndIDTreeNode* bill)
{
    if (!parent)
        return nullptr;
    const QString bCode = text(bill, "B_Code"), name = text(bill, "Name"), units = text(bill, "Units");
    const double price = number(bill, "Price");
    for (TCacheNode* item : parent->Children()) {
        auto* node = static_cast<TBillsPosTreeNode*>(item);
        // The difference is rounded, not each price, so prices on two sides of a rounding step
        // still match: at two decimals 1.004 and 1.006 differ by 0.002, which rounds to 0.
        if (node->B_Code == bCode && node->Name == name && node->Units == units && RoundPrice(node->Price - price) == 0)
            return node;
    }
    return nullptr;
}

} // namespace

TPosNode& TBillsPosTreeNode::AddPosition()
{
    return m_positions.emplace_back();
}

// Starts from zero, so it can be called again after more positions were added. Positions of 3 and
// 4.5 at a price of 10 give a quantity of 7.5 and a total of 75.
void TBillsPosTreeNode::CalcTotals()
{
    Quantity = 0;
    for (const TPosNode& position : m_positions)
        Quantity += position.Quantity;
    TotalPrice = Quantity * Price;
}

void TBillsPosTree::CalcPositions()
{
    for (TCacheNode* item : Nodes()) {
        auto* node = static_cast<TBillsPosTreeNode*>(item);
        // Nodes without positions must be left out: their sum would be 0 and would wipe out the
        // quantity and total they were given during the walk.
        if (node->PositionCount() > 0)
            node->CalcTotals();
    }
}

std::unique_ptr<TCacheNode> TBillsPosTree::NewNode(int id)
{
    // Makes the tree's nodes of this type, which the static_casts from TCacheNode in this code
    // rely on.
    return std::make_unique<TBillsPosTreeNode>(this, id);
}

// Goes through a row of siblings and calls itself for the levels below. The parent is the node of
// the new tree that takes the copies, null at the top level; it can lag behind the ledger's own
// parent, since a measurement unit gets no node.
void TBillsPosExcelExportor::walk(const TndIDTreeNode* first, TBillsPosTree& tree, TBillsPosTreeNode* parent)
{
    for (const TndIDTreeNode* node = first; node; node = node->GetNextSibling()) {
        const QString code = text(node, "Code");
        if (text(node, "B_Code").isEmpty()) {
            if (!isChapter100Item(code) && hasBillChild(node)) {
                // A measurement unit: its bills become positions.
                for (const TndIDTreeNode* child : node->Children()) {
                    if (text(child, "B_Code").isEmpty())
                        continue;
                    // Searches below the node that holds the units, not below the unit, so equal
                    // bills of neighbouring units meet in one row. If units A and B both have the
                    // bill at the same price, with 3 and 4.5, the row gets two positions and a
                    // quantity of 7.5. Its drawing code, note and design quantities are those of
                    // the first one found. At the top level nothing is found and each bill gets a
                    // row of its own.
                    TBillsPosTreeNode* bill = findBill(parent, child);
                    if (!bill)
                        bill = copyNode(tree, parent, child);
                    TPosNode& position = bill->AddPosition();
                    // The position is described by the unit; only its quantity comes from the
                    // bill.
                    position.Name = text(node, "Name");
                    position.MemoStr = text(node, "MemoStr");
                    position.DrawingCode = text(node, "DrawingCode");
                    position.Quantity = number(child, "Quantity");
                }
            } else {
                // Reached by items under the 1-1- prefix and by items without direct bills. They
                // keep their place in the tree and the walk goes on below them.
                walk(node->GetFirstChild(), tree, copyNode(tree, parent, node));
            }
        } else if (node->Parent() && isChapter100Item(text(node->Parent(), "Code"))) {
            TBillsPosTreeNode* bill = copyNode(tree, parent, node);
            bill->Quantity = number(node, "Quantity");
            walk(node->GetFirstChild(), tree, bill);
        }
    }
}

void TBillsPosExcelExportor::BuildTree(const TndIDTree& ledger, TBillsPosTree& tree)
{
    walk(ledger.Root()->GetFirstChild(), tree, nullptr);
    // Has to wait until the walk is over, since later units can still add positions to a bill made
    // earlier.
    tree.CalcPositions();
}

void TBillsPosExcelExportor::ExportToFile(const TndIDTree& tree, const QString& fileName)
{
    XlsxBook book(TempFile());
    struct Header {
        const char* caption;
        int width;
    };
    // The order is that of the column numbers used in writeNode(), and the loop below counts 12
    // entries; a new column has to be added in all three places.
    static const Header headers[] = { { "项目节编号", 100 }, { "清单编号", 80 }, { "计量单元", 80 }, { "名称", 300 },
        { "单位", 60 }, { "清单数量", 70 }, { "设计数量1", 70 }, { "设计数量2", 70 }, { "单价", 70 }, { "合价", 70 },
        { "图号", 85 }, { "备注", 100 } };
    book.RowHeight(0, 20);
    for (int c = 0; c < 12; ++c) {
        book.Text(0, c, QString::fromUtf8(headers[c].caption), kHeaderStyle);
        book.ColumnWidth(c, headers[c].width);
    }
    TBillsPosTree posTree;
    BuildTree(tree, posTree);
    // Row 0 holds the headers. The counter is passed by reference through the recursion, so each
    // call goes on where the last one stopped.
    int row = 1;
    for (TCacheNode* node = posTree.Root()->GetFirstChild(); node; node = node->NextSibling())
        writeNode(book, *static_cast<TBillsPosTreeNode*>(node), row);
    book.Close();
    Finish(fileName);
}

// Writes the node's own row, then one row per position, then its children, and leaves row at the
// next free one.
void TBillsPosExcelExportor::writeNode(XlsxBook& book, const TBillsPosTreeNode& node, int& row)
{
    book.Text(row, 0, node.Code, kTextStyle);
    book.Text(row, 1, node.B_Code, kTextStyle);
    book.Blank(row, 2);
    book.Text(row, 3, node.Name, kTextStyle);
    book.Text(row, 4, node.Units, kTextStyle);
    const double numbers[] = { node.Quantity, node.DgnQuantity1, node.DgnQuantity2, node.Price, node.TotalPrice };
    for (int i = 0; i < 5; ++i)
        book.Number(row, 5 + i, numbers[i], kNumberStyle, true);
    book.Text(row, 10, node.DrawingCode, kTextStyle);
    book.Text(row, 11, node.MemoStr, kTextStyle);
    ++row;
    for (int p = 0; p < node.PositionCount(); ++p) {
        const TPosNode& position = node.Positions(p);
        book.Blank(row, 0);
        book.Blank(row, 1);
        // Positions are numbered from 1 anew for each bill.
        book.Text(row, 2, QString::number(p + 1), kTextStyle);
        book.Text(row, 3, position.Name, kTextStyle);
        book.Blank(row, 4);
        book.Number(row, 5, position.Quantity, kNumberStyle, true);
        // Design quantities, price and total belong to the bill's row, so a position passes 0 for
        // these four columns.
        for (int c = 6; c <= 9; ++c)
            book.Number(row, c, 0, kNumberStyle, true);
        book.Text(row, 10, position.DrawingCode, kTextStyle);
        book.Text(row, 11, position.MemoStr, kTextStyle);
        ++row;
    }
    for (TCacheNode* child = node.GetFirstChild(); child; child = child->NextSibling())
        writeNode(book, *static_cast<TBillsPosTreeNode*>(child), row);
}
