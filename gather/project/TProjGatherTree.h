#pragma once

#include "gather/project/TCalcData.h"
#include "project/cache/TCacheTree.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class TProjGatherTree;

// One row of the project gather: a work-breakdown item or bill shared by the
// tenders gathered, with the sum over the ordinary tenders (Total), one cell
// per ordinary tender and one per special type. A tender's or type's cell is
// made when something is first added to it; an absent cell reads as zeros.
class TProjGatherTreeNode : public TCacheNode
{
public:
    TProjGatherTreeNode(TCacheTree* tree, int id);
    ~TProjGatherTreeNode() override;

    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    // A fixed item gathers the tenders' items at whatever price: set when
    // their prices differ, and the gathered rows then show no one price.
    bool PricesDiffer = false;
    int SerialNo = 0;
    QString XiangCode;
    QString MuCode;
    QString JieCode;
    QString XimuCode;
    QString IndexCode;
    int Chapter = -1;

    TProjCalc Total;
    // The cell of ordinary tender index (0-based), made when missing.
    TProjCalc& ProjectCalc(int index);
    // nullptr when nothing was added for that tender.
    const TProjCalc* FindProjectCalc(int index) const;
    // The cell of special type number (1-based), made when missing.
    TProjCalc& SpecialCalc(int type);
    const TProjCalc* FindSpecialCalc(int type) const;

    TProjGatherTreeNode* FirstChild() const { return static_cast<TProjGatherTreeNode*>(GetFirstChild()); }
    TProjGatherTreeNode* Next() const { return static_cast<TProjGatherTreeNode*>(NextSibling()); }

private:
    friend class TProjGatherTree;
    // Figures of tenders' items without items under them were added while
    // the node had no children.
    bool m_leafFigures = false;
    // The node's row of its own (TProjGatherTree::OwnRowFor), once made.
    TProjGatherTreeNode* m_ownRow = nullptr;
    // The children by Code and B_Code, and by Name, for the look-ups of a
    // gather (a chapter may hold thousands of bills).
    QMultiHash<QString, TProjGatherTreeNode*> m_childrenByCode;
    QMultiHash<QString, TProjGatherTreeNode*> m_childrenByName;
    // The sort keys of Code (digit segments to 3) and B_Code (to 4), made
    // when the node is filled.
    QString m_codeKey;
    QString m_bCodeKey;
    // Cells from the tree's store, nullptr until made.
    std::vector<TProjCalc*> m_projectCalcs;
    std::vector<TProjCalc*> m_specialCalcs;
};

// What a new gather node copies of a tender's bill.
struct TProjGatherNodeFields {
    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    QString XiangCode;
    QString MuCode;
    QString JieCode;
    QString XimuCode;
    QString IndexCode;
};

// The gather tree: IDs below 100 are the fixed chapter nodes, found by ID
// wherever they stand; every other node takes an ID from 101 up.
class TProjGatherTree : public TCacheTree
{
public:
    // Prices within this distance are the same price.
    static constexpr double kPriceTolerance = 0.00001;
    // The bills of IDs 1 to 99 are the fixed nodes every tender shares; the
    // first ordinary bill of a tender has this ID.
    static constexpr int kFirstOrdinaryID = 100;

    TProjGatherTree(int projectCount, int specialCount);
    ~TProjGatherTree() override;

    int ProjectCount() const { return m_projectCount; }
    int SpecialCount() const { return m_specialCount; }
    // The total row, ID -2, outside the tree.
    TProjGatherTreeNode& TotalNode() const { return *m_totalNode; }

    TProjGatherTreeNode* FindFixedNode(int id) const;
    // Look-ups among the children of parent (the root when nullptr); the
    // first match wins, texts compare exactly.
    TProjGatherTreeNode* FindByCodePrice(
        const TCacheNode* parent, const QString& code, const QString& bCode, double price) const;
    TProjGatherTreeNode* FindByNamePrice(const TCacheNode* parent, const QString& name, double price) const;
    TProjGatherTreeNode* FindByCodeNamePrice(
        const TCacheNode* parent, const QString& code, const QString& bCode, const QString& name, double price) const;
    // The child before which a node of these codes goes; nullptr to append
    // (always when both codes are empty).
    TProjGatherTreeNode* FindInsertPosition(const TCacheNode* parent, const QString& code, const QString& bCode) const;
    // A new node just before position (appended when nullptr) under parent
    // (the root when nullptr), filled from fields. An ID below 100 is kept
    // and the node becomes a fixed node; any other takes the next new ID.
    TProjGatherTreeNode* AddNode(
        TCacheNode* parent, TProjGatherTreeNode* position, int id, const TProjGatherNodeFields& fields);

    // Where else than node a tender's item gathered there adds its figures:
    // a node that some tenders' items reach without items under them (a
    // claim priced on its own) while other tenders' items bring nodes under
    // it (their sub-items of that claim) gets a node of its own, first among
    // its children and named as it, that holds the figures of the former.
    // So a node is the sum of the nodes under it and every tender's figures
    // stand on a node without children, where the sums of leaves find them.
    // Answers that node for an item without items under it (leaf) when node
    // has children, else nullptr; an item with items under it reaching a
    // node that holds only such figures so far moves them there first. Call
    // before the item's figures are added.
    TProjGatherTreeNode* OwnRowFor(TProjGatherTreeNode& node, bool leaf);

    // Numbers the tree in pre-order from 1, recalculates the amounts from
    // quantity and price up from the leaves (Total and each tender's cell)
    // and fills the total row as the ledger makes its total of the
    // template's items: nodes 1 + 2 + 3 + 7 + 15 − 16 + 34 + 9.
    void Calculate();

    static int ChapterOf(const QString& bCode);

    // A zeroed cell from the tree's store, which frees them all with the
    // tree (many thousands of cells are made one by one by a gather).
    TProjCalc* NewCalc();

protected:
    std::unique_ptr<TCacheNode> NewNode(int id) override;
    void NodeFreeing(TCacheNode* node) override;
    void Clearing() override;

private:
    TProjGatherTreeNode& containerNode(const TCacheNode* parent) const;
    // The node's row of its own, holding what the node holds so far when
    // carried; no look-up finds it.
    TProjGatherTreeNode& addOwnRow(TProjGatherTreeNode& node, bool carried);
    // The first child in sibling order among candidates that match.
    template <class Match>
    TProjGatherTreeNode* firstOf(
        const QMultiHash<QString, TProjGatherTreeNode*>& index, const QString& key, Match match) const;
    void calculateNode(TProjGatherTreeNode& node, int& serial);
    void fillTotalRow();

    int m_projectCount;
    int m_specialCount;
    std::vector<TProjGatherTreeNode*> m_fixedNodes; // by ID, 1 .. 99
    std::unique_ptr<TProjGatherTreeNode> m_totalNode;
    // Stands for the hidden root in the look-ups of top-level nodes.
    std::unique_ptr<TProjGatherTreeNode> m_rootIndex;
    std::vector<std::unique_ptr<TProjCalc[]>> m_calcChunks;
    int m_calcsLeft = 0;
};
