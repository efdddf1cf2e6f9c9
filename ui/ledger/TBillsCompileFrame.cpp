/*
 * Shows a tender's bills tree in a grid, one node per row below the caption rows, and ties the
 * grid's events to the ledger's rules. The adapter joins the column table and the tree to the
 * grid; mouse, clipboard and colour events come back through the callbacks set in bindGridEvents.
 * Moving the current cell fills the expression box, and a separate strip writer carries the box's
 * text back into the grid. The tender and the compile data are held by reference, so both must
 * outlive the frame.
 */
#include "ui/ledger/TBillsCompileFrame.h"

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/adapters/TndIDTreeCell.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/GuardedCall.h"
#include "measure/ledger/TBillsCompileData.h"
#include "platform/UserInteraction.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "ui/common/BillsTreeGrid.h"
#include "ui/common/TreeGridBulk.h"
#include "ui/ledger/BillsRowColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace
{

constexpr Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment C = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment R = Qt::AlignRight | Qt::AlignVCenter;
constexpr TndGridEditType N = TndGridEditType::sgeNormal;
constexpr TndGridEditType B = TndGridEditType::sgeCheckBox;

// The ledger's 32 columns with their three caption rows.
const BillsColumnSpec kColumns[] = {
    { "IsGatherZJJL", "计量汇总", "1", 3, 35, C, B, false, true },
    { "Code", "项目节编号", "1", 3, 150, L, N, false, true },
    { "B_Code", "清单编号", "1", 3, 60, L, N, false, true },
    { "Name", "名称", "1", 3, 180, L, N, false, true },
    { "Alias", "别名", "1", 3, 0, L, N, false, false },
    { "Units", "单位", "1", 3, 55, C, N, false, true },
    { "Price", "单价", "1", 3, 60, R, N, false, true },
    { "DgnQuantity1", "设计数量||数量1", "2", 2, 60, R, N, false, true },
    { "DgnQuantity2", "||数量2", "1", 1, 60, R, N, false, true },
    { "DgnPrice", "经济指标", "1", 3, 60, R, N, true, true },
    { "OrgQuantity", "0号台账合同|施工图原设计|数量", "8|2", 1, 60, R, N, false, true },
    { "OrgTotalPrice", "||金额", "1", 1, 60, R, N, false, true },
    { "MisQuantity", "|设计错漏增减|数量", "0|2", 2, 60, R, N, false, true },
    { "MisTotalPrice", "||金额", "1", 1, 60, R, N, false, true },
    { "OthQuantity", "|其他错漏增减|数量", "0|2", 1, 60, R, N, false, true },
    { "OthTotalPrice", "||金额", "1", 1, 60, R, N, false, true },
    { "Quantity", "|小计|数量", "0|2", 1, 60, R, N, true, true },
    { "TotalPrice", "||金额", "1", 1, 60, R, N, true, true },
    { "ParentID", "ParentID", "1", 1, 0, L, N, false, false },
    { "NextSiblingID", "NextSiblingID", "1", 1, 0, L, N, false, false },
    { "DrawingCode", "图(册)号", "1", 3, 60, L, N, false, true },
    { "ApprovalCode", "批复编号", "1", 3, 0, L, N, false, true },
    { "MemoStr", "备注", "1", 3, 0, L, N, false, true },
    // The lock ticks take no edit while the tender's locks hold: the ledger's
    // rules of change say so (RefuseKeptCells).
    { "LockedInfo", "锁定", "1", 3, 40, L, B, false, true },
    { "IsMeasureAdd", "变更清单", "1", 3, 40, L, B, true, true },
    { "DealCode", "合同编号", "1", 3, 60, L, N, false, true },
    { "DealCompany", "合同签订单位", "1", 3, 80, L, N, false, true },
    { "ChapterParentID", "ChapterParentID", "1", 3, 50, L, N, false, false },
    { "ID", "ID", "1", 3, 50, L, N, true, false },
    { "ParentID", "ParentID", "1", 3, 50, L, N, true, false },
    { "NextSiblingID", "NextSiblingID", "1", 3, 50, L, N, true, false },
    { "IndexCode", "IndexCode", "1", 1, 0, L, N, false, false },
};

// Also the offset between grid rows and tree positions: tree item 0 stands on grid row 3.
// nodeAtRow subtracts it and ToggleNodeExpanded adds it, so it must agree with the caption rows of
// kColumns.
constexpr int kFixedRows = 3;
constexpr int kDefaultColWidth = 73;

// The columns whose text the expression box shows and writes.
const char* const kExprsColumns[] = { "OrgQuantity", "MisQuantity", "OthQuantity", "MemoStr" };

} // namespace

// The order matters: createControls makes the grid and the adapter that the later steps
// dereference, and the columns are in the adapter before it is given the grid and the tree. The
// event guards come after that, since they take both objects.
TBillsCompileFrame::TBillsCompileFrame(TProjectData& tender, TBillsCompileData& data, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_data(data)
{
    setObjectName(QStringLiteral("TBillsCompileFrame"));
    createControls();
    createColumns();
    m_adapter->SetGrid(m_grid);
    m_adapter->SetIDTree(&m_data.Tree());
    bindGridEvents();
    createActions();
    createPopup();
}

// The strip writer goes first because its callback reaches the grid and the adapter through this
// frame. The adapter then lets go of the tree, which the frame does not own, and of the grid,
// while both still exist; the child widgets are destroyed only later, by the QWidget base.
TBillsCompileFrame::~TBillsCompileFrame()
{
    delete m_stripWriter;
    m_adapter->SetIDTree(nullptr);
    m_adapter->SetGrid(nullptr);
}

void TBillsCompileFrame::createControls()
{
    const ExpressionStrip strip = MakeExpressionStrip(this, nullptr, 21);
    QWidget* pnlExprs = strip.panel;
    m_exprs = strip.edit;
    m_grid = MakeBillsTreeGrid(this, QStringLiteral("zgBillsCompile"), kFixedRows, kDefaultColWidth);
    m_adapter = MakeBillsTreeAdapter(this, QStringLiteral("stdBillsCompile"));
    // The callback is asked for the grid's current column at the time of the call, so text typed
    // in the box is meant only for the columns in kExprsColumns.
    m_stripWriter = WriteStripIntoGrid(m_exprs, m_grid, [this] { return exprsEditAt(m_grid->GetCurCol()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlExprs);
    layout->addWidget(m_grid, 1);
}

void TBillsCompileFrame::createColumns()
{
    AddBillsColumns(*m_adapter, kColumns, kDefaultColWidth);
}

void TBillsCompileFrame::bindGridEvents()
{
    // EndBulkView hands over an equal callback when it restores the colouring; a change here has
    // to be made there too.
    m_grid->OnCellGetColor = [this](TKxGridModel*, const QPoint& coord, TColor& color) { CellGetColor(coord, color); };
    BindBillsTreeMouse(
        *m_grid, [this](TndIDTreeNode* node) { ToggleNodeExpanded(node); },
        [this](const QPoint& at) {
            // The enabling rules run before the menu opens, so its items match the row selected
            // now and not the one of the last update.
            UpdateActions();
            m_popup->popup(at);
        },
        [this] { showExpression(); });
    FollowCurrentCell(*m_grid, [this] { showExpression(); });
    m_grid->OnCopy = [this](TKxGridModel*, const TGridRect& bounds, bool& allow) { gridCopy(bounds, allow); };
    // A read-only period or round takes no paste or cut (Ctrl+V and Ctrl+X
    // included): the user hears why.
    m_grid->OnPaste = [this](TKxGridModel*, const TGridRect&, bool& allow) {
        // The read-only test comes first, so gridPaste never starts on such a view; otherwise
        // gridPaste itself decides through allow.
        if (refusesReadOnlyView())
            allow = false;
        else
            gridPaste(allow);
    };
    // allow is tested first: a cut that is already refused stays refused without the read-only
    // message popping up as well.
    m_grid->OnCut = [this](TKxGridModel*, const TGridRect&, bool& allow) { allow = allow && !refusesReadOnlyView(); };
    m_grid->OnCustomPaste = [this](TKxGridModel*, const TGridRect& bounds, TKxSheet& sheet) {
        PasteIntoShownRows(*m_grid, bounds, sheet);
    };
    GuardBillsDeletes(*m_grid, *m_adapter);
    GuardBillsMoves(*m_adapter);
    GuardBillsInserts(*m_adapter);
    RefuseKeptCells(*m_grid, *m_adapter);
    // The ledger's own CheckText is passed in as the judge of a text by its row and column, which
    // keeps the rules for values in the data class and out of the grid code.
    GuardBillsBlockWrites(*m_grid, *m_adapter,
        [this](int row, int col, const QString& text) { return m_data.CheckText(row, col, text); });
}

// The callers in this file use the result without a null test, so a field name passed here has to
// be one of those in kColumns.
TndGridColumn* TBillsCompileFrame::column(const QString& field) const
{
    return m_adapter->Columns().FindColumn(field);
}

void TBillsCompileFrame::setColumnsVisible(const QStringList& fields, bool visible)
{
    TndGridColumnList& columns = m_adapter->Columns();
    // The bracket makes one update of the whole list of columns; the EndUpdate below must be
    // reached for each BeginUpdate.
    columns.BeginUpdate();
    for (const QString& field : fields)
        column(field)->SetVisible(visible);
    columns.EndUpdate();
}

void TBillsCompileFrame::SetShowDesignQuantity(bool show)
{
    // The first two design columns share the caption 设计数量, so they are shown and hidden together,
    // along with the index column next to them.
    m_showDesignQuantity = show;
    setColumnsVisible(
        { QStringLiteral("DgnQuantity1"), QStringLiteral("DgnQuantity2"), QStringLiteral("DgnPrice") }, show);
}

void TBillsCompileFrame::SetShowAlias(bool show)
{
    m_showAlias = show;
    setColumnsVisible({ QStringLiteral("Alias") }, show);
}

void TBillsCompileFrame::SetShowApprovalCode(bool show)
{
    m_showApprovalCode = show;
    setColumnsVisible({ QStringLiteral("ApprovalCode") }, show);
}

// Two separate questions are asked of the tender. A period that is neither approved nor in
// progress leaves the six columns open to edits but still takes no new rows. The state is read
// only at the time of the call, so call this again after the period or its status changes.
void TBillsCompileFrame::RefreshLockState()
{
    const bool approved = m_tender.IsPhaseApproved();
    for (const char* field : { "Code", "B_Code", "Name", "Units", "Price", "DrawingCode" })
        column(QLatin1String(field))->SetReadOnly(approved);
    // The options are read, changed in one flag and written back, so the adapter's other options
    // survive.
    TndGridDBAOptions options = m_adapter->Options();
    options.setFlag(TndGridDBAOption::aoAllowInsert, m_tender.IsPhaseInProgress());
    m_adapter->SetOptions(options);
    // The main window's 粘贴 and 剪切 are greyed over a read-only view.
    m_grid->SetTakesPaste(!m_data.Tree().ShowsReadOnlyView());
    m_grid->InvalidateGrid();
}

bool TBillsCompileFrame::refusesReadOnlyView() const
{
    // This is more than a query: it can show a message, so it belongs in answers to a user's
    // action and not in painting or enabling code.
    return TellReadOnlyView(&m_data.Tree());
}

void TBillsCompileFrame::UnlockLockedInfo()
{
    // Nothing is stored here; the repaint alone makes the cells look up their state again, so the
    // tender has to be unlocked before the call.
    m_grid->InvalidateGrid();
}

// ---- rows ---------------------------------------------------------------------

TBillsIDTreeNode* TBillsCompileFrame::nodeAtRow(int row) const
{
    // Grid row 3 gives item 0 and row 10 gives item 7, while a caption row gives a negative index.
    // Callers test the result for null. The cast is unchecked and relies on the tree holding
    // TBillsIDTreeNode objects.
    return static_cast<TBillsIDTreeNode*>(m_data.Tree().GetItem(row - kFixedRows));
}

TBillsIDTreeNode* TBillsCompileFrame::selectedNode() const
{
    return static_cast<TBillsIDTreeNode*>(m_data.Tree().GetSelected());
}

void TBillsCompileFrame::CellGetColor(const QPoint& coord, quint32& color) const
{
    // The fixed columns and rows without a record leave color untouched, which keeps the grid's
    // own colour.
    if (coord.x() < m_grid->FixedColCount())
        return;
    const TBillsIDTreeNode* node = nodeAtRow(coord.y());
    const TBillsRecord* record = node ? node->GetBillsRecord() : nullptr;
    if (!record)
        return;
    using namespace billscolors;
    // The rules run from weakest to strongest: the place in the tree gives the base colour, a
    // bookmark replaces it, and the period that added the row is applied last, so it has the final
    // say. Reordering them changes which mark wins.
    ColorByTreePlace(node->GetParentID(), record->B_Code()->AsString().isEmpty(), node->GetLevel(), color);
    if (record->HasBookMark()->AsBoolean())
        color = kBookmarked;
    ColorByAddingPeriod(record->CreatePhaseID()->AsInteger(), m_tender.PhaseIndex(), kAddedLater, kAddedNow, color);
}

// ---- bulk view and the expand toggle ----------------------------------------------

void TBillsCompileFrame::BeginBulkView()
{
    BeginBulkTreeView(*m_grid, *m_adapter);
}

void TBillsCompileFrame::EndBulkView()
{
    EndBulkTreeView(
        *m_grid, *m_adapter, [this](TKxGridModel*, const QPoint& coord, TColor& color) { CellGetColor(coord, color); });
}

void TBillsCompileFrame::ExpandToLevel(int level)
{
    // The guard needs a name: it then lives to the end of the function and covers the expansion,
    // whereas an unnamed temporary would be gone before the next line.
    BulkView bulk(*this);
    m_data.ExpandToLevel(level);
}

void TBillsCompileFrame::ExpandToLeafXmj()
{
    BulkView bulk(*this);
    m_data.ExpandToLeafXmj();
}

void TBillsCompileFrame::ToggleNodeExpanded(TndIDTreeNode* node)
{
    // The reverse of nodeAtRow: a node at flat index 4 is on grid row 7. The bulk calls are passed
    // as callbacks, so the helper opens the bracket only when it decides to.
    ToggleTreeGridNode(
        *m_grid, *node, node->FlatIndex() + kFixedRows, [this] { BeginBulkView(); }, [this] { EndBulkView(); });
}

// ---- the expression box -------------------------------------------------------------

bool TBillsCompileFrame::exprsEditAt(int col, QString* field) const
{
    // Takes a grid column, which the adapter maps to its own column; a grid column without one
    // answers false. field is written only when the answer is true, so callers must not read it
    // otherwise.
    TndGridColumn* c = nullptr;
    if (!m_adapter->ColumnAtGridCol(col, c) || !c)
        return false;
    for (const char* name : kExprsColumns) {
        if (c->FieldName() == QLatin1String(name)) {
            if (field)
                *field = c->FieldName();
            return true;
        }
    }
    return false;
}

void TBillsCompileFrame::showExpression()
{
    QString field;
    TkxCell* cell = m_grid->GetCurCell();
    // exprsEditAt also fills field here, which the memo test below depends on.
    if (!cell || !exprsEditAt(m_grid->GetCurCol(), &field)) {
        m_exprs->clear();
        return;
    }
    m_exprs->setText(cell->GetText());
    // A memo stays editable even on a locked row. The three quantity columns follow the row's
    // LockedInfo, and a row without a record counts as not locked.
    if (field == QLatin1String("MemoStr")) {
        m_exprs->setReadOnly(false);
    } else {
        const TBillsIDTreeNode* node = nodeAtRow(m_grid->GetCurRow());
        const TBillsRecord* record = node ? node->GetBillsRecord() : nullptr;
        m_exprs->setReadOnly(record && record->LockedInfo()->AsBoolean());
    }
}

// ---- clipboard --------------------------------------------------------------------

void TBillsCompileFrame::gridCopy(const TGridRect& bounds, bool& allow)
{
    // An ordinary copy leaves allow as it came, so the grid does its own copying.
    if (!m_copyingBlock)
        return;
    allow = false;
    // The flag serves one copy only. It is cleared before the block is copied, so whatever happens
    // in copyBlockAt, the next Ctrl+C is an ordinary copy again.
    m_copyingBlock = false;
    copyBlockAt(bounds);
}
