#pragma once

#include "platform/QmError.h"
#include "project/cache/TCacheTree.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <unordered_map>

class TBillsCacheTree;

// A row that the tree cannot place, such as a bill with no work-breakdown
// item above it.
QM_DECLARE_ERROR(EBillsCacheTree, EQmError);

// A row of a bills import: a work-breakdown item or a bill, keyed by its
// hierarchical code ("1-2-3", "1.2.3").
class TBillsCacheNode : public TCacheNode
{
public:
    TBillsCacheNode(TCacheTree* tree, int id)
        : TCacheNode(tree, id)
    {
    }

    // The hierarchical code the tree is keyed by; setting it keeps the
    // tree's look-ups current.
    const QString& Key() const { return m_key; }
    void SetKey(const QString& key);

    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    double Quantity = 0;
    double MisQuantity = 0;
    double OthQuantity = 0;
    double DgnQuantity1 = 0;
    double DgnQuantity2 = 0;
    QString MemoStr;
    double Price = 0;
    QString DrawingCode;

private:
    friend class TBillsCacheTree;

    // A row that the tree cannot place, such as a bill with no work-breakdown
    // item above it.
    QM_DECLARE_ERROR(EBillsCacheTree, EQmError);

    TBillsCacheTree* billsTree() const;

    QString m_key;
    // The key with its numeric segments padded to 3 digits, as ordered
    // insertion compares it; valid while m_sortKeyValid.
    mutable QString m_sortKey;
    mutable bool m_sortKeyValid = false;
    // The node is listed in the tree's key index (under its parent).
    bool m_indexed = false;
    // Listed, its key is its parent's key, the separator and one more
    // segment (a top-level node: one segment).
    bool m_regular = false;
    // The listed children that are not regular.
    int m_irregularChildren = 0;
    // What is known of the order of this node's children by sort key.
    enum class ChildOrder : quint8 { Unknown, Sorted, Unsorted };
    mutable ChildOrder m_childOrder = ChildOrder::Sorted;
};

// The tree of a bills import. The caller sets the separator of the
// hierarchical codes and whether new nodes are inserted in code order
// (1.2 before 1.10) right after creating it.
//
// Finding a node by its key walks down from the root as a reader of the
// codes would: at each level the first child (in sibling order) whose key is
// the key, or a code prefix of it, is taken. The tree answers that through
// an index by parent and key, and inserts in code order by a binary search
// while the siblings are known to be in order; both give the answers of the
// plain walk and scan.
class TBillsCacheTree : public TCacheTree
{
public:
    TBillsCacheTree();
    ~TBillsCacheTree() override;

    // A node with that ID (the next one for -1), placed as AddNode places
    // it. IDs below 100 are the fixed items the imports make with a wished
    // ID; the imports start new IDs at 101.
    TBillsCacheNode* AddBillsNode(TCacheNode* parent, TCacheNode* nextSibling, int id);

    TBillsCacheNode* FindByKey(const QString& key) const;
    // The node of the key's longest code prefix that exists; nullptr when
    // none does (the key belongs at the top level).
    TBillsCacheNode* FindParentByKey(const QString& key) const;
    // With ordered insertion: among the children of the key's parent, the
    // first whose code sorts after the key; nullptr to append.
    TBillsCacheNode* FindInsertPosition(const QString& key) const;

    // The node of the key, or a new one under its parent (in code order when
    // Ordered); it becomes LastNode.
    TBillsCacheNode* AddXmjNode(const QString& key, int id);
    // The bill B_Code under the nearest work-breakdown item with a code at or
    // above LastNode, keyed "<item code>-<B_Code>". Without such an item
    // EBillsCacheTree names the bill.
    TBillsCacheNode* AddGclNodeUnderXmj(const QString& bCode);
    // Finds or places a row of a workbook that names its items by code and
    // name (fee rows at the top level, rows without code under the current
    // item).
    TBillsCacheNode* AddNodeByCodeName(const QString& code, const QString& name);

    // Every key's separator becomes c.
    void SetSeparator(QChar c);
    QChar Separator() const { return m_separator; }
    bool Ordered() const { return m_ordered; }
    void SetOrdered(bool ordered) { m_ordered = ordered; }
    TBillsCacheNode* LastNode() const { return m_lastNode; }
    TBillsCacheNode* LastNoCodeNode() const { return m_lastNoCodeNode; }
    // The rows that follow are placed as in a tree without a current item:
    // nodes added so far are found by their keys, but none of them is the
    // item a row without a place of its own goes under.
    void ForgetLastNode()
    {
        m_lastNode = nullptr;
        m_lastNoCodeNode = nullptr;
    }

    // The first child of parent (the root when nullptr) with equal B_Code,
    // Name and Units ignoring case and exactly equal Price.
    TBillsCacheNode* FindBillsChild(
        TCacheNode* parent, const QString& bCode, const QString& name, const QString& units, double price) const;
    // The first child with equal Code and Name ignoring case.
    TBillsCacheNode* FindChildByCodeName(TCacheNode* parent, const QString& code, const QString& name) const;

    // The key's sort key as ordered insertion compares it.
    QString SortKeyOf(const QString& key) const;

    void NodePlaced(TCacheNode* node) override;
    void NodeUnplacing(TCacheNode* node) override;

protected:
    std::unique_ptr<TCacheNode> NewNode(int id) override;
    void NodeFreeing(TCacheNode* node) override;
    void Clearing() override;

private:
    friend class TBillsCacheNode;

    struct IndexKey {
        const TCacheNode* parent;
        QString key;
    };
    struct IndexKeyView {
        const TCacheNode* parent;
        QStringView key;
    };
    struct IndexHash {
        using is_transparent = void;
        size_t operator()(const IndexKey& k) const { return hashOf(k.parent, k.key); }
        size_t operator()(const IndexKeyView& k) const { return hashOf(k.parent, k.key); }
        static size_t hashOf(const TCacheNode* parent, QStringView key);
    };
    struct IndexEqual {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& a, const B& b) const
        {
            return a.parent == b.parent && QStringView(a.key) == QStringView(b.key);
        }
    };
    // The children of one parent with one key, in no particular order.
    using IndexEntry = QVarLengthArray<TBillsCacheNode*, 1>;

    void index(TBillsCacheNode* node);
    void unindex(TBillsCacheNode* node);
    void keyChanging(TBillsCacheNode* node);
    void keyChanged(TBillsCacheNode* node);
    // The first of the children of parent keyed by key itself or by one of
    // its code prefixes, in sibling order; nullptr when none.
    TBillsCacheNode* firstMatchingChild(const TCacheNode* parent, const QString& key) const;
    // The same when every child of parent is regular: only the child keyed
    // by key up to its next segment can match.
    TBillsCacheNode* childOfNextSegment(const TCacheNode* parent, const QString& key) const;
    // The first child of parent (in sibling order) with exactly that key.
    TBillsCacheNode* firstChildKeyed(const TCacheNode* parent, QStringView key) const;
    // The walk of FindByKey from the root; when the key is not found,
    // deepest is FindParentByKey's answer: the last node the walk went into
    // (nullptr for none) when each step went to a longer prefix.
    TBillsCacheNode* descend(const QString& key, TBillsCacheNode*& deepest) const;
    bool isRegularChild(const TCacheNode* parent, const QString& key) const;
    int& irregularChildren(const TCacheNode* parent);
    int irregularChildren(const TCacheNode* parent) const;
    TBillsCacheNode* insertPositionUnder(const TCacheNode* parent, const QString& key) const;
    const QString& sortKey(TBillsCacheNode* node) const;
    TBillsCacheNode::ChildOrder& childOrder(const TCacheNode* parent) const;
    bool childrenSorted(const TCacheNode* parent) const;
    TBillsCacheNode* placeNew(TCacheNode* parent, TCacheNode* nextSibling, int id, const QString& key);
    TBillsCacheNode* findByCodeName(const QString& code, const QString& name) const;
    TCacheNode* parentForCodeName(const QString& name) const;

    std::unordered_map<IndexKey, IndexEntry, IndexHash, IndexEqual> m_index;
    TBillsCacheNode* m_lastNode = nullptr;
    TBillsCacheNode* m_lastNoCodeNode = nullptr;
    QChar m_separator;
    bool m_ordered = false;
    // Set while a node is placed at its ordered position.
    bool m_placingInOrder = false;
    // The order of the top-level nodes and how many are not regular (the
    // root is a plain node).
    mutable TBillsCacheNode::ChildOrder m_rootChildOrder = TBillsCacheNode::ChildOrder::Sorted;
    int m_rootIrregularChildren = 0;
};
