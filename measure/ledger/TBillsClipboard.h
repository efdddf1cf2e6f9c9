#pragma once

#include "measure/BlockDocument.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <vector>

class TBillsData;
class TCompileBillsIDTree;
class TndIDTreeNode;

// One copied node of a bills block: the values of a ledger bill that travel
// with it. ID, ParentID and NextSiblingID are those of the source tree; they
// only link the block's nodes to each other.
struct TBillsBlockNode {
    int ID = 0;
    int ParentID = -1;
    int NextSiblingID = -1;
    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double OrgQuantity = 0;
    double OrgTotalPrice = 0;
    double MisQuantity = 0;
    double MisTotalPrice = 0;
    double OthQuantity = 0;
    double OthTotalPrice = 0;
    double Quantity = 0;
    double TotalPrice = 0;
    int CalcType = 0;
    QString DrawingCode;
    QString Alias;
    double DgnQuantity1 = 0;
    double DgnQuantity2 = 0;
    QString MemoStr;
    QString DealCode;
    QString DealCompany;
};

// Where Paste puts the block relative to its target node.
enum class BillsPasteMode { Child = 0, After = 1, Before = 2 };

// Whole subtrees of the ledger copied out of one tender and pasted into the
// same or another one (clipboard format "Dl.BillsBlock"). The block is an
// XML document in GBK (declared "GB2312"): root BillsBlock_M, one element
// BillsBlockNodes, one empty BillsBlockNode per node with the 24 values as
// attributes; numbers in C-locale text. The window side moves the bytes to
// and from the system clipboard.
//
// A block from the clipboard is outside input: it is read and checked whole
// (numbers, size, links) before the ledger changes, and a walk that would
// meet a node twice (a cycle of parent or sibling links) is refused.
class TBillsClipboard
{
public:
    // The most nodes a block may hold, copied or pasted.
    static constexpr int kMaxBlockNodes = 100000;
    // The most bytes a block document may have.
    static constexpr qsizetype kMaxBlockBytes = kMaxBlockDocumentBytes;

    // bills: the tender copied from or pasted into (its compile tree).
    explicit TBillsClipboard(TBillsData& bills);

    const std::vector<TBillsBlockNode>& Nodes() const { return m_nodes; }

    // Collects node and its following siblings with their descendants until
    // rowCount grid rows (hidden rows included) are covered, and answers the
    // block document. A null node gives a block without nodes. Raises
    // EQmError when the block would exceed kMaxBlockNodes. Control
    // characters (other than tab and line breaks) cannot travel in the
    // block: they are left out and a warning names the bills that had them.
    QByteArray CopyBlock(const TndIDTreeNode* node, int rowCount);

    // Pastes the block document under (Child), after or before target.
    // Answers the first pasted node, nullptr when the block holds no nodes.
    // Raises EQmError, before any change, for a document that does not read,
    // a bad number, a block over the limits, a cycle in its links, or a node
    // that its links do not join to the rest (a second root, a parent or a
    // sibling missing from the block), or a place the ledger's rules of
    // change refuse: a block is pasted whole or not at all.
    TndIDTreeNode* Paste(TndIDTreeNode* target, BillsPasteMode mode, const QByteArray& document);

    // The document of the nodes held, and the nodes read from a document.
    QByteArray SaveXml() const;
    void LoadXml(const QByteArray& document);

private:
    struct PasteStep;
    void addSubtree(const TndIDTreeNode* node);
    // Takes out of the held nodes' texts what the document cannot carry and
    // names the bills concerned in a warning.
    void dropUnwritableCharacters();
    std::vector<PasteStep> planPaste() const;
    // Refuses, before any change, a first node that the ledger's rules of
    // change keep from its place (a read-only view; a measured leaf, or a
    // locked one while the tender is locked, made a parent), naming the row.
    static void refuseFirstPlace(const TCompileBillsIDTree& tree, const TndIDTreeNode* target, BillsPasteMode mode);
    void refuseUnreachedNodes(const std::vector<PasteStep>& steps) const;
    // Refuses, before any change, a block whose leaves' figures, or whose
    // sums in its own parents or in the existing nodes it goes below (under
    // and its ancestors), the tender's digits cannot hold.
    void refuseFiguresBeyondDigits(const TndIDTreeNode* under) const;
    // The IDs of the block's nodes that have nodes of the block below them.
    QSet<int> parentsInBlock() const;
    // A node that is a parent in the block takes no figures: they are its
    // rows' sums, which the ledger makes once its rows are in.
    void writeNodeValues(TndIDTreeNode* node, const TBillsBlockNode& block, bool parentInBlock) const;

    TBillsData& m_bills;
    std::vector<TBillsBlockNode> m_nodes;
};
