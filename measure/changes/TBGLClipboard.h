#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class TBGLData;

// One change bill of a change-order block.
struct TBGBillsNode {
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double Quantity = 0;
    double TotalPrice = 0;
};

// One change order of a block, with its bills in the bill set's order.
struct TBGLNode {
    QString Code;
    QString Name;
    double TotalPrice = 0;
    QString Pos_Reason;
    QString Direction;
    QString DrawingCode;
    QString ApprovalCode;
    QString BGLType;
    std::vector<TBGBillsNode> Bills;
};

// Whole change orders with their change bills copied out of one tender and
// pasted as new change orders into the same or another one (clipboard format
// "Dl.BGLBlock"). The block is an XML document encoded as the ledger's bills
// block is (declared "GB2312", GB18030 text, C-locale numbers): root
// BGLBlock_M, one element BGLBlockNodes, one BGLNode per order with its eight
// values as attributes and one BGBill per bill below it. The window side
// moves the bytes to and from the system clipboard.
//
// A block from the clipboard is outside input: it is read and checked whole
// (encoding, XML, numbers, codes, size) before the tender changes. Each
// pasted order and bill takes an ID that no row holds at that moment, and a
// code that no order of the tender has ("X", then "X[1]", "X[2]", ...).
class TBGLClipboard
{
public:
    // The most rows (orders and bills together) a block may hold.
    static constexpr int kMaxBlockRows = 100000;

    explicit TBGLClipboard(TBGLData& data);

    const std::vector<TBGLNode>& Nodes() const { return m_nodes; }

    // Collects up to count orders of the change-order view from its row
    // first on, in view order, with their bills, and answers the block
    // document. Rows past the view's end are not there: a count that reaches
    // into the grid's extension row copies only the existing orders. Moves no
    // cursor. Raises EQmError when the block would exceed kMaxBlockRows.
    QByteArray CopyBlock(int first, int count);

    // Appends the block's orders with their bills as new change orders made
    // in period createPhaseID; answers the IDs of the new orders in block
    // order (none for a block without orders). Raises EQmError, before any
    // change, for a document that does not read, a bad number, an empty code
    // or one holding ";", a bill code repeated within an order, a block
    // over the limits, or a figure the tender's digits cannot hold (a bill's
    // price, quantity or amount, an order's total), naming the order.
    std::vector<int> PasteBlock(const QByteArray& document, int createPhaseID);

    // The document of the nodes held, and the nodes read from a document.
    QByteArray SaveXml() const;
    void LoadXml(const QByteArray& document);

private:
    // Drops what the block cannot carry from the copied texts and names the
    // orders that lost something.
    void dropUnwritableCharacters();
    // Appends one order under the code picked for it; answers its new ID.
    int appendOrder(const TBGLNode& node, const QString& code, int createPhaseID);
    void appendBills(int orderID, const TBGLNode& node);

    TBGLData& m_data;
    std::vector<TBGLNode> m_nodes;
};
