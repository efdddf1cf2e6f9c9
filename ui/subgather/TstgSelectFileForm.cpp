/*
 * Lets the user pick the sub tenders of a gather, with or without a base file. Both public
 * constructors pass the control's current choice to one private constructor, which builds the
 * window and fills the tree from the project manager's list. From then on m_selection is the
 * master: a tick changes it, and showSelection redraws the boxes and the right-hand list from it.
 * OK only checks the choice and closes the dialog; the caller has to call ApplyTo to store it in
 * the control.
 */
#include "ui/subgather/TstgSelectFileForm.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "gather/subcontract/TstgGatherControl.h"
#include "gather/subcontract/TstgGclGatherControl.h"
#include "platform/UserInteraction.h"
#include "project/manager/ProjectsInfoFields.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TProgramContext.h"
#include "project/util/FilePickers.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace
{

// The row type that counts as a tender; type 0 gets the folder icon in addItems.
constexpr int kTenderType = 1;

std::optional<TTenderListRow> rowOf(int id)
{
    return GetProjectManagerData().GetRow(id);
}

// An ID the project list has no row for counts as no tender, so showSelection skips it instead of
// reading an empty row.
bool isTender(int id)
{
    const std::optional<TTenderListRow> row = rowOf(id);
    return row && row->Type == kTenderType;
}

// The IDs of an item and everything below it, top-down.
void collectIDs(const QTreeWidgetItem* item, QList<int>& ids)
{
    ids << item->data(0, Qt::UserRole).toInt();
    for (int i = 0; i < item->childCount(); ++i)
        collectIDs(item->child(i), ids);
}

// Adds the node and, by recursion, everything below it. A null parent puts the item at the top
// level of the tree. The node ID stored under UserRole is what later links an item back to the
// selection.
void addItems(QTreeWidgetItem* parent, QTreeWidget* tree, const TndIDTreeNode& node, int level)
{
    const TTenderListRow row = ReadListRow(*node.GetRecord());
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, row.Name);
    item->setToolTip(0, row.Name);
    item->setData(0, Qt::UserRole, node.ID());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws no box for an item that has no check state, so one is set here; showSelection puts
    // in the real state afterwards.
    item->setCheckState(0, Qt::Unchecked);
    const QStyle::StandardPixmap icon = row.Type == 0 ? QStyle::SP_DirIcon : QStyle::SP_FileIcon;
    item->setIcon(0, QApplication::style()->standardIcon(icon));
    if (level == 0) {
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
    }
    for (const TndIDTreeNode* child : node.Children())
        addItems(item, tree, *child, level + 1);
}

} // namespace

TstgSelectFileForm::TstgSelectFileForm(const TstgGatherControl& control, QWidget* parent)
    : TstgSelectFileForm(true, control.IDs(), control.BaseFile(), parent)
{
}

// This gather has no base file, so an empty text is passed and the input row is left out.
TstgSelectFileForm::TstgSelectFileForm(const TstgGclGatherControl& control, QWidget* parent)
    : TstgSelectFileForm(false, control.IDs(), QString(), parent)
{
}

TstgSelectFileForm::TstgSelectFileForm(
    bool withBaseFile, const QList<int>& ids, const QString& baseFile, QWidget* parent)
    : QDialog(parent)
    , m_withBaseFile(withBaseFile)
    , m_selection(ids)
{
    setObjectName(withBaseFile ? QStringLiteral("TstgSelectFileForm") : QStringLiteral("TstgGclSelectFileForm"));
    setWindowTitle(QStringLiteral("分包标段汇总"));
    resize(820, 520);
    auto* layout = new QVBoxLayout(this);

    // Without a base file m_baseFile stays null, so code that uses it has to depend on
    // m_withBaseFile or test the pointer.
    if (withBaseFile) {
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("选择总包基准文件："), this));
        m_baseFile = new QLineEdit(baseFile, this);
        m_baseFile->setObjectName(QStringLiteral("leSumBaseFile"));
        top->addWidget(m_baseFile, 1);
        auto* browse = new QPushButton(QStringLiteral("..."), this);
        browse->setObjectName(QStringLiteral("btnSelectSbf"));
        browse->setFixedWidth(30);
        connect(browse, &QPushButton::clicked, this, [this] { btnSelectSbfClick(); });
        top->addWidget(browse);
        layout->addLayout(top);
    }

    auto* panels = new QHBoxLayout;
    auto* left = new QGroupBox(QStringLiteral("可选项目列表"), this);
    auto* leftLayout = new QVBoxLayout(left);
    m_tenders = new QTreeWidget(left);
    m_tenders->setObjectName(QStringLiteral("zgTenderSelect"));
    m_tenders->setHeaderLabels({ QStringLiteral("名称") });
    leftLayout->addWidget(m_tenders);
    auto* right = new QGroupBox(QStringLiteral("所选项目列表"), this);
    auto* rightLayout = new QVBoxLayout(right);
    m_result = new QTableWidget(0, 1, right);
    m_result->setObjectName(QStringLiteral("zgResult"));
    m_result->setHorizontalHeaderLabels({ QStringLiteral("所选项目") });
    m_result->horizontalHeader()->setStretchLastSection(true);
    // The list only mirrors the ticks in the tree, so its cells cannot be edited.
    m_result->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rightLayout->addWidget(m_result);
    panels->addWidget(left, 1);
    panels->addWidget(right, 1);
    layout->addLayout(panels, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The tree is filled before the signal is connected. Qt emits itemChanged for every text, icon
    // or check state set on an item, and the handler would take the initial unticked state as a
    // deselection and empty the selection passed in.
    fillTree();
    connect(m_tenders, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { itemChanged(item); });
}

void TstgSelectFileForm::fillTree()
{
    const TndIDTree& tree = GetProjectManagerData().Tree();
    // The root node itself is not shown; its children become the top-level items.
    for (const TndIDTreeNode* top : tree.Root()->Children())
        addItems(nullptr, m_tenders, *top, 0);
    m_tenders->expandAll();
    showSelection();
}

void TstgSelectFileForm::itemChanged(QTreeWidgetItem* item)
{
    // Ignores the changes showSelection makes itself, so only ticks by the user or by SetTicked
    // get through.
    if (m_updating)
        return;
    QList<int> ids;
    // A folder is taken with its contents, parent first: ticking folder 10 with tenders 11 and 12
    // yields 10, 11, 12. Ancestors are not touched, so unticking 11 removes just 11 and leaves 10
    // selected.
    collectIDs(item, ids);
    if (item->checkState(0) == Qt::Checked) {
        for (int id : ids) {
            // An ID already chosen keeps its earlier place and is not entered twice, which
            // preserves the order of ticking.
            if (!m_selection.contains(id))
                m_selection << id;
        }
    } else {
        for (int id : ids)
            m_selection.removeAll(id);
    }
    showSelection();
}

// Changing the check state emits itemChanged, so the selection is updated on the same path as for
// a click. An ID that is not in the tree has no effect.
void TstgSelectFileForm::SetTicked(int id, bool ticked)
{
    for (QTreeWidgetItemIterator it(m_tenders); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == id) {
            (*it)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
            return;
        }
    }
}

void TstgSelectFileForm::showSelection()
{
    // Every setCheckState below can emit itemChanged. Without this flag the handler would change
    // m_selection and call this method again in the middle of the loop.
    m_updating = true;
    for (QTreeWidgetItemIterator it(m_tenders); *it; ++it) {
        const bool ticked = m_selection.contains((*it)->data(0, Qt::UserRole).toInt());
        (*it)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
    // The list is rebuilt from nothing each time, so its rows follow the order of m_selection.
    m_result->setRowCount(0);
    for (int id : m_selection) {
        // Folder IDs stay in m_selection to keep their boxes ticked but get no row: a selection of
        // 10, 11, 12 with folder 10 lists two tenders.
        if (!isTender(id))
            continue;
        const int row = m_result->rowCount();
        m_result->insertRow(row);
        auto* cell = new QTableWidgetItem(rowOf(id)->Name);
        cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        cell->setData(Qt::UserRole, id);
        m_result->setItem(row, 0, cell);
    }
}

// Counts rows rather than m_selection, because the selection also holds folder IDs.
int TstgSelectFileForm::selectedTenderCount() const
{
    return m_result->rowCount();
}

void TstgSelectFileForm::btnSelectSbfClick()
{
    // The picker starts from the path already entered, and the field changes only when a file is
    // chosen.
    QString file = m_baseFile->text();
    if (SelectOpenFile(file, QStringLiteral(".sbf")))
        m_baseFile->setText(file);
}

void TstgSelectFileForm::btnOkClick()
{
    // Stays empty when the choice is acceptable. With a base file the gather control judges the
    // path and the tender count together; otherwise at least one tender is required.
    std::optional<QString> refusal;
    if (m_withBaseFile)
        refusal = TstgGatherControl::CheckSelection(m_baseFile->text(), selectedTenderCount());
    else if (selectedTenderCount() == 0)
        refusal = QStringLiteral("请选择需要汇总的分包标段。");
    if (refusal) {
        ShowWarning(*refusal);
        // The dialog stays open with its ticks, so the user can correct the choice.
        return;
    }
    accept();
}

// Hands over the whole selection, folder IDs included, in the order of ticking. A dialog built
// without the base-file row passes an empty path.
void TstgSelectFileForm::ApplyTo(TstgGatherControl& control) const
{
    control.SetBaseFile(m_baseFile ? m_baseFile->text() : QString());
    control.SetIDs(m_selection);
}

void TstgSelectFileForm::ApplyTo(TstgGclGatherControl& control) const
{
    control.SetIDs(m_selection);
}
