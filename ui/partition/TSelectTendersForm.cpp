/*
 * Lets the user tick tenders in a tree and keeps the ticked IDs, from which the result list, count
 * and total are derived. A change of a box raises itemChanged, which itemTicked passes down the
 * branch through tickBranch before refreshResult rebuilds the right-hand side from m_ticked. The
 * m_updating flag keeps the code's own box changes from being taken for clicks. Accepting the
 * dialog passes through done(), which lets it close only if Confirm agrees.
 */
#include "ui/partition/TSelectTendersForm.h"

#include "dataset/TndIDTree.h"
#include "gather/partition/TtpAmountText.h"
#include "platform/UserInteraction.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TTenderListRow.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// Item data slot holding the tender-list ID, the link from a tree item back to m_list and
// m_ticked.
constexpr int kIdRole = Qt::UserRole + 1;
} // namespace

TSelectTendersForm::TSelectTendersForm(const TProjectManagerData& list, const QList<int>& chosen, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_list(list)
    , m_tree(new QTreeWidget(this))
    , m_result(new QTableWidget(0, 1, this))
    , m_lblTenderResult(new QLabel(this))
    , m_btnOK(new QPushButton(QStringLiteral("确定"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("标段划分-设置"));
    m_tree->setObjectName(QStringLiteral("zgProjects"));
    m_tree->setHeaderLabels({ QStringLiteral("名称") });
    m_tree->header()->setStretchLastSection(true);
    m_result->setObjectName(QStringLiteral("zgResult"));
    m_result->setHorizontalHeaderLabels({ QStringLiteral("所选项目") });
    m_result->setColumnWidth(0, 225);
    m_result->horizontalHeader()->setStretchLastSection(true);
    m_result->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lblTenderResult->setObjectName(QStringLiteral("lblTenderResult"));

    m_updating = true;
    for (const TndIDTreeNode* top = list.Tree().GetFirstNode(); top; top = top->GetNextSibling())
        addNodes(top, nullptr);
    m_tree->expandAll();
    m_updating = false;
    // Earlier picks are restored one by one without passing them down the branch. If a folder was
    // ticked and one child then unticked, the list holds the folder but not that child, and a
    // cascade would tick it again. IDs no longer in the tree are dropped.
    for (const int id : chosen) {
        if (QTreeWidgetItem* item = itemOf(id)) {
            m_updating = true;
            item->setCheckState(0, Qt::Checked);
            m_updating = false;
            m_ticked << id;
        }
    }
    // The signal is connected after the restoring, so the result has to be filled by hand here.
    refreshResult();
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { itemTicked(item); });
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("可选项目列表"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("所选项目列表"), this), 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("请勾选需统一划分的标段"), this), 1, 0);
    lists->addWidget(m_tree, 2, 0);
    lists->addWidget(m_result, 1, 1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lblTenderResult, 1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(540, 460);
}

// Adds a node before its children, so the tree keeps the list's order. A node without a list row
// still gets an item, with an empty name and the folder icon, so that its children have a parent.
void TSelectTendersForm::addNodes(const TndIDTreeNode* node, QTreeWidgetItem* parent)
{
    const std::optional<TTenderListRow> row = m_list.GetRow(node->ID());
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, row ? row->Name : QString());
    item->setData(0, kIdRole, node->ID());
    item->setToolTip(0, item->text(0)); // a name too long for its cell shows whole
    const bool tender = row && row->Type != 0;
    item->setIcon(0, QApplication::style()->standardIcon(tender ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    for (const TndIDTreeNode* child : node->Children())
        addNodes(child, item);
}

QTreeWidgetItem* TSelectTendersForm::itemOf(int id) const
{
    // Walks the whole tree in order and gives null for an ID it does not hold.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, kIdRole).toInt() == id)
            return *it;
    }
    return nullptr;
}

void TSelectTendersForm::SetTicked(int id, bool ticked)
{
    // Relies on itemChanged to do the cascade and the result. Setting a box to the state it
    // already has emits nothing, so such a call changes nothing.
    if (QTreeWidgetItem* item = itemOf(id))
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

bool TSelectTendersForm::IsTicked(int id) const
{
    return m_ticked.contains(id);
}

void TSelectTendersForm::itemTicked(QTreeWidgetItem* item)
{
    // tickBranch sets boxes itself, and each change emits itemChanged again; without this test the
    // handler would re-enter for every item below.
    if (m_updating)
        return;
    m_updating = true;
    tickBranch(item, item->checkState(0) == Qt::Checked);
    m_updating = false;
    refreshResult();
}

void TSelectTendersForm::tickBranch(QTreeWidgetItem* item, bool ticked)
{
    const int id = item->data(0, kIdRole).toInt();
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    // An ID is kept once, at the place where it was first ticked. Parents are not touched, so
    // unticking a child leaves its folder ticked.
    if (ticked && !m_ticked.contains(id))
        m_ticked << id;
    else if (!ticked)
        m_ticked.removeAll(id);
    for (int i = 0; i < item->childCount(); ++i)
        tickBranch(item->child(i), ticked);
}

void TSelectTendersForm::refreshResult()
{
    QStringList names;
    m_resultTotal = 0;
    for (const int id : m_ticked) {
        const std::optional<TTenderListRow> row = m_list.GetRow(id);
        // Folders and IDs without a row stay in m_ticked but do not count. A ticked folder with
        // two tenders of 100 and 250 gives 2 names and a total of 350.
        if (!row || row->Type != 1)
            continue;
        names << row->Name;
        m_resultTotal += row->DealTotalPrice;
    }
    m_result->setRowCount(int(names.size()));
    // The table owns its items: setItem deletes the one it replaces, and a smaller row count
    // deletes the surplus.
    for (int i = 0; i < names.size(); ++i)
        m_result->setItem(i, 0, new QTableWidgetItem(names[i]));
    m_lblTenderResult->setText(
        QStringLiteral("共选中标段 %1 个，金额合计 %2 元").arg(names.size()).arg(FormatAmountText(m_resultTotal)));
}

QStringList TSelectTendersForm::ResultNames() const
{
    QStringList names;
    for (int i = 0; i < m_result->rowCount(); ++i)
        names << m_result->item(i, 0)->text();
    return names;
}

QString TSelectTendersForm::ResultText() const
{
    return m_lblTenderResult->text();
}

bool TSelectTendersForm::Confirm()
{
    if (m_result->rowCount() == 0) {
        ShowWarning(QStringLiteral("请勾选需统一划分的标段。"));
        return false;
    }
    // Written as a negation so that a negative total, and a NaN too, is refused along with 0.
    if (!(m_resultTotal > 0)) {
        ShowWarning(QStringLiteral("当前勾选的标段，合计金额为0，请检查标段数据是否正确。"));
        return false;
    }
    return true;
}

void TSelectTendersForm::done(int result)
{
    // QDialog::accept ends in done(), so the check belongs here. Returning without the base call
    // keeps the dialog open with its ticks; cancelling skips the check.
    if (result == QDialog::Accepted && !Confirm())
        return;
    QDialog::done(result);
}
