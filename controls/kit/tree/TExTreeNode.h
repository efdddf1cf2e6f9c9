#pragma once

#include "platform/QmError.h"

#include <QTreeWidgetItem>
#include <QVariant>

class TExCustomTreeView;

QM_DECLARE_ERROR(ETreeViewError, EQmError);

// One node of a TExTreeView: an item of the tree widget beneath with the
// indexes of its images and its check state. The state index carries the
// check box: 0 none, 1 unchecked, 2 grayed, 3 checked, and 4 to 6 the same
// three showing the hover picture of the XP look.
class TExTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 0x4E;

    TExTreeNode();

    TExCustomTreeView* TreeView() const;
    QString Text() const { return text(0); }
    void SetText(const QString& text) { setText(0, text); }
    const QVariant& Data() const { return m_data; }
    void SetData(const QVariant& data) { m_data = data; }

    TExTreeNode* Parent() const { return static_cast<TExTreeNode*>(parent()); }
    int Level() const;
    // Position among its siblings.
    int Index() const;
    int Count() const { return childCount(); }
    // Child by position; outside raises "List index out of bounds (%d)".
    TExTreeNode* Item(int index) const;
    TExTreeNode* GetFirstChild() const;
    TExTreeNode* GetLastChild() const;
    TExTreeNode* GetNextSibling() const;
    TExTreeNode* GetPrevSibling() const;
    // Depth-first order over every node, expanded or not.
    TExTreeNode* GetNext() const;
    TExTreeNode* GetPrev() const;
    // The node is not below a collapsed parent.
    bool IsVisible() const;
    // False while the node is being deleted.
    bool GetHasChildren() const { return !m_deleting && childCount() > 0; }
    bool HasAsParent(const TExTreeNode* node) const;
    bool Deleting() const { return m_deleting; }

    bool GetExpanded() const { return isExpanded(); }
    void SetExpanded(bool value) { setExpanded(value); }
    void Expand(bool recursive);
    void Collapse(bool recursive);

    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int value);
    int OverlayIndex() const { return m_overlayIndex; }
    void SetOverlayIndex(int value) { m_overlayIndex = value; }

    int StateIndex() const { return m_stateIndex; }
    // The state index with the hover pictures read as their plain states.
    int GetCheckState() const { return m_stateIndex > 3 ? m_stateIndex - 3 : m_stateIndex; }
    // Stores the value (seven bits) as the state index.
    void SetCheckState(int value);
    bool Hover() const { return m_stateIndex > 3; }
    void SetHover(bool value);

    bool Selected() const;

    QVariant data(int column, int role) const override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    friend class TExTreeNodes;
    friend class TExCustomTreeView;
    void changed() { emitDataChanged(); }

    QVariant m_data;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
    int m_overlayIndex = -1;
    int m_stateIndex = 0;
    bool m_deleting = false;
};

// The nodes of one tree view in depth-first order, with a one-node cache for
// look-ups by absolute index.
class TExTreeNodes
{
public:
    explicit TExTreeNodes(TExCustomTreeView& owner)
        : m_owner(owner)
    {
    }

    TExCustomTreeView& Owner() const { return m_owner; }
    // Every node, expanded or not.
    int GetCount() const;
    TExTreeNode* GetFirstNode() const;
    // By absolute (depth-first) index; a negative index raises "Invalid index".
    TExTreeNode* GetNodeFromIndex(int index) const;

    // A last child of parent (none: a root node).
    TExTreeNode* AddChild(TExTreeNode* parent, const QString& text) { return AddChildObject(parent, text, {}); }
    TExTreeNode* AddChildObject(TExTreeNode* parent, const QString& text, const QVariant& data);
    // A last sibling of node (none: a root node).
    TExTreeNode* Add(TExTreeNode* sibling, const QString& text) { return AddObject(sibling, text, {}); }
    TExTreeNode* AddObject(TExTreeNode* sibling, const QString& text, const QVariant& data);
    // Deletes the node with its descendants.
    void Delete(TExTreeNode* node);
    // Deletes every node, with updates locked.
    void Clear();

    void BeginUpdate();
    void EndUpdate();

private:
    friend class TExCustomTreeView;
    void invalidateCache() const { m_cacheNode = nullptr; }

    TExCustomTreeView& m_owner;
    int m_updateCount = 0;
    mutable TExTreeNode* m_cacheNode = nullptr;
    mutable int m_cacheIndex = -1;
};
