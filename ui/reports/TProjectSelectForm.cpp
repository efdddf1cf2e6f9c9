/*
 * Shows a tree of tenders and folders with check boxes beside a grid of the chosen tenders and
 * their role boxes. The selection itself lives in m_model, and the widgets only mirror it. A click
 * arrives through a change signal in SetTicked or SetResultRole, the model applies its rules, and
 * the boxes are then set again from the model. Setting them raises the same signals, so the tree
 * is silenced with QSignalBlocker and the grid with m_updating. The install functions make the
 * report manager run this dialog modally.
 */
#include "ui/reports/TProjectSelectForm.h"

#include "platform/UserInteraction.h"
#include "project/tender/TProgramContext.h"
#include "reports/TMemoryReportManager.h"
#include "reports/memory/MemoryReportProgram.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Tree items and the name cells of the result grid keep their node's ID under this role, which
// leads from a widget row back to the model.
constexpr int kIdRole = Qt::UserRole + 1;

// A role box takes a click anywhere in its cell, as the check boxes of the
// program's grids do, not only on the small box drawn at the cell's left:
// one click ticks or clears it whether or not its row was current, and a
// double click is two clicks. Space still toggles the current box.
class TRoleBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Handles mouse buttons on enabled, checkable cells itself and leaves other events, such as
    // keys, to the base class. The box changes on the release and on the double click event, so a
    // double click on an empty box ticks it at the first release and clears it again at the second
    // press.
    bool editorEvent(
        QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        const QEvent::Type type = event->type();
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick;
        const Qt::ItemFlags flags = index.flags();
        if (!mouse || !flags.testFlag(Qt::ItemIsUserCheckable) || !flags.testFlag(Qt::ItemIsEnabled))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // The cast holds because only the three mouse button events get this far.
        const auto* click = static_cast<const QMouseEvent*>(event);
        if (click->button() != Qt::LeftButton || !option.rect.contains(click->position().toPoint()))
            return false;
        // The press waits for its release; the view sends a double click's
        // second press as the double click alone, with no release after it.
        if (type == QEvent::MouseButtonPress)
            return true;
        // Writing the opposite state through the model makes the grid emit cellChanged, which
        // carries the click on to resultItemChanged.
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

// Puts a title above the body in a new widget that becomes the parent of both. applyMode relies on
// this: hiding the grid's parent hides its title too. The caller has to place the returned widget
// in a layout or give it a parent.
QWidget* labelled(const QString& caption, QWidget* body, QLabel** label = nullptr)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(caption);
    layout->addWidget(title);
    layout->addWidget(body, 1);
    if (label)
        *label = title;
    return box;
}

} // namespace

TProjectSelectForm::TProjectSelectForm(std::vector<TGatherListRow> rows, bool multi,
    const QList<TSelectProject>& selection, int lastPickID, QWidget* parent)
    : QDialog(parent)
    , m_model(std::move(rows), multi)
    , m_zgSelectProject(new QTreeWidget)
    , m_zgResult(new QTableWidget)
    , m_btnOk(new QPushButton(QStringLiteral("确 定")))
{
    // A multi pick ignores lastPickID and a single pick ignores the selection; a negative
    // lastPickID means nothing was picked before. This comes before the widgets are filled, so the
    // first drawing already shows the ticks.
    if (multi)
        m_model.SetSelection(selection);
    else if (lastPickID >= 0)
        m_model.SetTicked(lastPickID, true);

    m_zgSelectProject->setColumnCount(2);
    m_zgSelectProject->setHeaderLabels({ QStringLiteral("选择"), QStringLiteral("名称") });
    m_zgSelectProject->setColumnWidth(0, 60);
    m_zgSelectProject->setColumnWidth(1, 280);
    m_zgSelectProject->setItemsExpandable(true);
    m_zgResult->verticalHeader()->hide();
    m_zgResult->setShowGrid(false);
    m_zgResult->setSelectionMode(QAbstractItemView::NoSelection);
    // A view does not take ownership of its delegate, so the grid is also given as its parent.
    m_zgResult->setItemDelegate(new TRoleBoxDelegate(m_zgResult));

    auto* cancel = new QPushButton(QStringLiteral("取 消"));
    auto* panes = new QHBoxLayout;
    QWidget* treePane = labelled(QStringLiteral("可选项目列表"), m_zgSelectProject);
    treePane->setFixedWidth(360);
    panes->addWidget(treePane);
    panes->addWidget(labelled(QStringLiteral("所选结果"), m_zgResult, &m_lblResult), 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);

    connect(m_btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_zgSelectProject, &QTreeWidget::itemChanged, this,
        [this](QTreeWidgetItem* item, int column) { treeItemChanged(item, column); });
    connect(
        m_zgResult, &QTableWidget::cellChanged, this, [this](int row, int column) { resultItemChanged(row, column); });

    fillTree();
    applyMode();
}

// A single pick stays in mode 0 whatever is passed. The ticks and roles already in the model are
// kept; only the caption, the width and the result columns follow the new mode.
void TProjectSelectForm::SetMode(int mode)
{
    m_model.SetMode(mode);
    applyMode();
}

void TProjectSelectForm::applyMode()
{
    const TSelectModeInfo info = m_model.ModeInfo();
    setWindowTitle(
        (m_model.Multi() ? QStringLiteral("请选择汇总项目") : QStringLiteral("请选择原报项目")) + info.CaptionText);
    resize(info.ClientWidth, 520);
    // Mode 4 asks for a width of 384 and so shows the tree alone; the default of 729 leaves room
    // for the result pane.
    const bool showResult = info.ClientWidth > 400;
    m_zgResult->parentWidget()->setVisible(showResult);
    rebuildResult();
}

// Relies on the rows being in tree order, each parent before its children and each row at most one
// level deeper than the row before it.
void TProjectSelectForm::fillTree()
{
    const QSignalBlocker blocker(m_zgSelectProject);
    m_zgSelectProject->clear();
    QList<QTreeWidgetItem*> parents;
    for (const TGatherListRow& row : m_model.Rows()) {
        auto* item = new QTreeWidgetItem;
        item->setText(1, row.row.Name);
        item->setData(0, kIdRole, row.row.ID);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setIcon(
            1, QApplication::style()->standardIcon(row.row.Type == 1 ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
        if (row.level == 0) {
            QFont bold = item->font(1);
            bold.setBold(true);
            item->setFont(1, bold);
        }
        // The list holds the path to the current row, one item per level. For rows of level 0, 1,
        // 2 and 1, the fourth row cuts the path back to one item, so it is added below the level 0
        // item.
        parents.resize(row.level);
        if (row.level == 0 || parents.isEmpty())
            m_zgSelectProject->addTopLevelItem(item);
        else
            parents.last()->addChild(item);
        parents.append(item);
    }
    // The boxes sit in the tree column: room for the deepest level's indent.
    int deepest = 0;
    for (const TGatherListRow& row : m_model.Rows())
        deepest = std::max(deepest, row.level);
    // With a deepest level of 2 and an indentation of 20, the column becomes 100 wide.
    m_zgSelectProject->setColumnWidth(0, 60 + deepest * m_zgSelectProject->indentation());
    refreshTicks();
}

// Sets every box from the model, because one tick can change others: a whole branch in a multi
// pick, the earlier tender in a single pick. Without the blocker each setCheckState would emit
// itemChanged and run SetTicked again.
void TProjectSelectForm::refreshTicks()
{
    const QSignalBlocker blocker(m_zgSelectProject);
    for (QTreeWidgetItemIterator it(m_zgSelectProject); *it; ++it) {
        const int id = (*it)->data(0, kIdRole).toInt();
        (*it)->setCheckState(0, m_model.IsTicked(id) ? Qt::Checked : Qt::Unchecked);
    }
}

void TProjectSelectForm::treeItemChanged(QTreeWidgetItem* item, int column)
{
    // The boxes are in column 0, so a change in the name column is no tick.
    if (column != 0)
        return;
    SetTicked(item->data(0, kIdRole).toInt(), item->checkState(0) == Qt::Checked);
}

// A tick the model refuses, such as a folder in a single pick, disappears from the tree again
// here, since refreshTicks shows what the model holds.
void TProjectSelectForm::SetTicked(int id, bool ticked)
{
    m_model.SetTicked(id, ticked);
    refreshTicks();
    rebuildResult();
}

// Fills the grid anew from the model. m_updating stays set throughout, so that resultItemChanged
// does not take the cellChanged signals of the filling for clicks.
void TProjectSelectForm::rebuildResult()
{
    m_updating = true;
    const TSelectModeInfo info = m_model.ModeInfo();
    const QList<const TSelectProject*> entries = m_model.ResultEntries();
    // Removes items and headers but keeps the grid's dimensions, so the column and row counts are
    // set explicitly.
    m_zgResult->clear();
    m_zgResult->setColumnCount(1 + int(info.Columns.size()));
    QStringList titles { QStringLiteral("所选项目") };
    m_zgResult->setColumnWidth(0, info.NameWidth);
    for (int c = 0; c < info.Columns.size(); ++c) {
        titles << info.Columns[c].Title;
    }
    m_zgResult->setHorizontalHeaderLabels(titles);
    // The role columns as wide as their titles; the names take the rest.
    QHeaderView* header = m_zgResult->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= info.Columns.size(); ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_zgResult->setRowCount(int(entries.size()));
    for (int r = 0; r < entries.size(); ++r) {
        auto* name = new QTableWidgetItem(m_model.NameOf(entries[r]->ProjectID));
        name->setFlags(Qt::ItemIsEnabled);
        // SetResultRole reads this ID to find the tender a clicked box belongs to.
        name->setData(kIdRole, entries[r]->ProjectID);
        m_zgResult->setItem(r, 0, name);
        // Grid column 0 is the name, so role column c is found in grid column c + 1.
        for (int c = 0; c < info.Columns.size(); ++c) {
            auto* box = new QTableWidgetItem;
            box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            box->setCheckState(RoleOf(*entries[r], info.Columns[c].Role) ? Qt::Checked : Qt::Unchecked);
            m_zgResult->setItem(r, c + 1, box);
        }
    }
    m_updating = false;
}

void TProjectSelectForm::resultItemChanged(int row, int column)
{
    if (m_updating || column < 1)
        return;
    // Turns the grid column back into a role index: a click in grid column 2 concerns
    // info.Columns[1].
    SetResultRole(row, column - 1, m_zgResult->item(row, column)->checkState() == Qt::Checked);
}

// An index outside the grid or the mode's columns is ignored. The row's name item can be used
// without a check, because rebuildResult creates one for every row.
void TProjectSelectForm::SetResultRole(int row, int column, bool value)
{
    const TSelectModeInfo info = m_model.ModeInfo();
    if (row < 0 || row >= m_zgResult->rowCount() || column < 0 || column >= info.Columns.size())
        return;
    m_model.SetResultRole(m_zgResult->item(row, 0)->data(kIdRole).toInt(), info.Columns[column].Role, value);
    // Other rows may have lost the role: show every box again.
    m_updating = true;
    // A role change adds or removes no entry, so entries and grid rows still match one to one and
    // only the boxes need setting.
    const QList<const TSelectProject*> entries = m_model.ResultEntries();
    for (int r = 0; r < entries.size() && r < m_zgResult->rowCount(); ++r)
        for (int c = 0; c < info.Columns.size(); ++c)
            m_zgResult->item(r, c + 1)->setCheckState(
                RoleOf(*entries[r], info.Columns[c].Role) ? Qt::Checked : Qt::Unchecked);
    m_updating = false;
}

void TProjectSelectForm::btnOkClick()
{
    // An incomplete choice keeps the dialog open and says what is missing.
    const QString missing = m_model.MissingText();
    if (missing.isEmpty()) {
        accept();
        return;
    }
    ShowWarning(missing);
}

void InstallProjectSelectDialogs()
{
    InstallProjectSelectDialogs(GetMemoryReportManager());
}

// Each dialog call builds a new form from the tender list as it is at that moment; nothing is kept
// between calls except what the caller passes in.
void InstallProjectSelectDialogs(TMemoryReportManager& manager)
{
    manager.SelectTendersDialog = [](QList<TSelectProject>& selection, int lastPickID, int mode) {
        TProjectSelectForm form(TProjGatherSelectModel::RowsOf(GetProjectManagerData()), true, selection, lastPickID,
            QApplication::activeWindow());
        form.SetMode(mode);
        // Cancelling leaves the caller's selection as it was; it is replaced only after OK.
        if (form.exec() != QDialog::Accepted)
            return false;
        selection = form.GetSelection();
        return true;
    };
    // The form stays in mode 0. Cancelling gives nullopt, while an accepted form has a ticked
    // tender, since btnOkClick does not close without one; the returned ID is therefore not the -1
    // of an empty pick.
    manager.PickTenderDialog = [](const QList<TSelectProject>& selection, int lastPickID) -> std::optional<int> {
        TProjectSelectForm form(TProjGatherSelectModel::RowsOf(GetProjectManagerData()), false, selection, lastPickID,
            QApplication::activeWindow());
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.GetPickedID();
    };
}
