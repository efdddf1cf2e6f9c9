#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TProjectManagerData;
class TndIDTreeNode;

// "标段划分-设置": the tender list as a tree with a tick per folder and
// tender; ticking a folder ticks everything below it. The picked tenders
// are listed on the right with their count and contract total.
class TSelectTendersForm : public QDialog
{
public:
    TSelectTendersForm(const TProjectManagerData& list, const QList<int>& chosen, QWidget* parent = nullptr);

    // Ticks or unticks the row of that tender-list ID and everything below
    // it, as a click on its box does.
    void SetTicked(int id, bool ticked);
    bool IsTicked(int id) const;
    // The ticked IDs, folders included, in the order they were ticked.
    const QList<int>& TickedIDs() const { return m_ticked; }
    // The names the result grid lists (ticked tenders only).
    QStringList ResultNames() const;
    QString ResultText() const;

    // "确定": at least one tender, with a contract total above 0.
    bool Confirm();
    void done(int result) override;

    QTreeWidget* Tree() const { return m_tree; }

private:
    void addNodes(const TndIDTreeNode* node, QTreeWidgetItem* parent);
    void itemTicked(QTreeWidgetItem* item);
    void tickBranch(QTreeWidgetItem* item, bool ticked);
    void refreshResult();
    QTreeWidgetItem* itemOf(int id) const;

    const TProjectManagerData& m_list;
    QList<int> m_ticked;
    double m_resultTotal = 0;
    bool m_updating = false;
    QTreeWidget* m_tree;
    QTableWidget* m_result;
    QLabel* m_lblTenderResult;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};
