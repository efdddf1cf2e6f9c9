/*
 * Ties a tree grid to the measurement tree held by m_data through an adapter, with an expression
 * box above and a contract strip below. The constructor makes the widgets, then the columns, then
 * the visibility manager over them, and only then the event handlers and actions. Grid rows differ
 * from tree items by the two caption rows, and fields map to grid columns only while shown. Moving
 * the current cell records the row being left, repaints both rows and refreshes the strip and the
 * box. Display switches and locks act on the adapter's columns.
 */
#include "ui/measure/TBillsMeasureFrame.h"

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/adapters/TndIDTreeCell.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/GuardedCall.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "platform/UserInteraction.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "ui/common/BillsTreeGrid.h"
#include "ui/common/TreeGridBulk.h"
#include "ui/ledger/BillsRowColors.h"
#include "ui/measure/TBM_ColVisibleManager.h"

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
constexpr TndGridEditType E = TndGridEditType::sgeEllipsisBtn;

// The measurement's 50 columns with their two caption rows.
const BillsColumnSpec kColumns[] = {
    { "IsGatherZJJL", "计量汇总", "1", 2, 35, L, B, true, true },
    { "Code", "项目节编号", "1", 2, 150, L, N, false, true },
    { "B_Code", "清单编号", "1", 2, 60, L, N, false, true },
    { "Name", "名称", "1", 2, 180, L, N, false, true },
    { "Alias", "别名", "1", 2, 0, L, N, false, false },
    { "Units", "单位", "1", 2, 55, C, N, false, true },
    { "Price", "单价", "1", 2, 60, R, N, false, true },
    { "NewPrice", "变更单价", "1", 2, 60, R, N, false, true },
    { "Quantity", "0号台账合同|数量", "2", 1, 60, R, N, true, true },
    { "TotalPrice", "|金额", "1", 2, 60, R, N, true, true },
    { "CurDealQuantity", "本期合同计量|数量", "2", 1, 60, R, N, false, true },
    { "CurDealTotalPrice", "|金额", "1", 1, 60, R, N, false, true },
    { "CurQcQuantity", "本期数量变更计量|数量", "3", 1, 60, R, E, true, true },
    { "CurQcTotalPrice", "|金额", "1", 1, 60, R, N, true, true },
    { "CurQcBGLCode", "|变更令", "1", 1, 60, R, N, true, true },
    { "CurPcQuantity", "本期单价变更计量|数量", "3", 1, 60, R, E, true, true },
    { "CurPcTotalPrice", "|金额", "2", 1, 60, R, N, true, true },
    { "CurPcBGLCode", "|变更令", "1", 1, 60, R, N, true, true },
    { "CurGatherQuantity", "本期完成计量|数量", "2", 1, 60, R, N, true, true },
    { "CurGatherTotalPrice", "|金额", "1", 1, 60, R, N, true, true },
    { "EndDealQuantity", "截止本期合同计量|数量", "2", 1, 60, R, N, true, true },
    { "EndDealTotalPrice", "|金额", "1", 1, 60, R, N, true, true },
    { "EndQcQuantity", "截止本期数量变更|数量", "2", 1, 60, R, N, true, true },
    { "EndQcTotalPrice", "|金额", "1", 1, 60, R, N, true, true },
    { "EndPcQuantity", "截止本期单价变更|数量", "2", 1, 60, L, N, true, true },
    { "EndPcTotalPrice", "|金额", "1", 1, 60, R, N, true, true },
    { "EndGatherQuantity", "截止本期完成计量|数量", "2", 1, 60, R, N, true, true },
    { "EndGatherTotalPrice", "|金额", "1", 1, 60, R, N, true, true },
    { "AddDealQuantity", "累计合同计量|数量", "2", 1, 60, R, N, true, false },
    { "AddDealTotalPrice", "|金额", "1", 1, 60, R, N, true, false },
    { "AddQcQuantity", "累计数量变更计量|数量", "2", 1, 60, R, N, true, false },
    { "AddQcTotalPrice", "|金额", "1", 1, 60, R, N, true, false },
    { "AddPcQuantity", "累计单价变更计量|数量", "2", 1, 60, R, N, true, false },
    { "AddPcTotalPrice", "|金额", "1", 1, 60, R, N, true, false },
    { "AddGatherQuantity", "累计完成计量|数量", "2", 1, 60, R, N, true, false },
    { "AddGatherTotalPrice", "|金额", "1", 1, 60, R, N, true, false },
    { "ParentID", "ParentID", "1", 1, 0, L, N, true, false },
    { "NextSiblingID", "NextSiblingID", "1", 1, 0, L, N, true, false },
    { "DealDgnQuantity1", "合同|设计数量1", "2", 1, 60, R, N, false, true },
    { "DealDgnQuantity2", "|设计数量2", "1", 1, 60, R, N, false, true },
    { "CDgnQuantity1", "变更|设计数量1", "2", 1, 60, R, N, false, true },
    { "CDgnQuantity2", "|设计数量2", "1", 1, 60, R, N, false, true },
    { "AddDgnPrice", "经济指标", "1", 2, 60, R, N, true, true },
    { "DrawingCode", "图(册)号", "1", 2, 60, L, N, false, true },
    { "ApprovalCode", "批复编号", "1", 2, 0, L, N, false, true },
    { "AddCompleteRate", "累计完成率(%)", "1", 2, 60, R, N, true, true },
    { "MemoStr", "备注", "1", 2, 0, L, N, false, true },
    { "PM_PreTotalPrice", "材料调差|截止上期", "3", 1, 60, R, N, true, false },
    { "PM_TotalPrice", "|本期", "1", 1, 60, R, N, true, false },
    { "PM_AddTotalPrice", "|累计", "1", 1, 60, R, N, true, false },
};

// Tree item 0 sits at grid row 2, right under the captions; nodeAtRow, rowOfNode and CellGetColor
// all count on this offset.
constexpr int kFixedRows = 2;
constexpr int kDefaultColWidth = 73;
// Fields whose cell text the expression box shows and may write back; exprsColumnAt tests this
// list for both directions.
const char* const kExprsColumns[] = { "CurDealQuantity", "CurDealTotalPrice", "MemoStr" };
// Indexed by grid column, so the order is tied to the editable columns 0, 1 and 3 and to the count
// of 5 in createDealProperty.
const char* const kDealPropertyCaptions[] = { "合同类别", "累计应扣款", "累计应支付", "累计已支付", "待支付" };

} // namespace

TBillsMeasureFrame::TBillsMeasureFrame(TProjectData& tender, TBillsMeasureData& data, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_data(data)
{
    setObjectName(QStringLiteral("TBillsMeasureFrame"));
    createControls();
    createDealProperty();
    createColumns();
    m_adapter->SetGrid(m_grid);
    m_adapter->SetIDTree(&m_data.Tree());
    m_colVisible = std::make_unique<TBM_ColVisibleManager>(*m_adapter);
    bindGridEvents();
    createActions();
}

TBillsMeasureFrame::~TBillsMeasureFrame()
{
    // The writer's callback reads m_grid and m_adapter through this frame, so it goes before the
    // adapter lets go of grid and tree. The tree belongs to m_data, which the frame only refers
    // to.
    delete m_stripWriter;
    m_adapter->SetIDTree(nullptr);
    m_adapter->SetGrid(nullptr);
}

void TBillsMeasureFrame::createControls()
{
    const ExpressionStrip strip = MakeExpressionStrip(this, nullptr, 21);
    QWidget* pnlExprs = strip.panel;
    m_exprs = strip.edit;
    m_grid = MakeBillsTreeGrid(this, QStringLiteral("zgBillsMeasure"), kFixedRows, kDefaultColWidth);
    m_adapter = MakeBillsTreeAdapter(this, QStringLiteral("stdBillsMeasure"));
    m_stripWriter = WriteStripIntoGrid(m_exprs, m_grid, [this] { return exprsColumnAt(m_grid->GetCurCol()); });

    m_pnlNodeDetail = new QWidget(this);
    m_pnlNodeDetail->setObjectName(QStringLiteral("pnlNodeDetail"));
    m_pnlNodeDetail->setFixedHeight(69);
    // A hidden widget takes no room in a Qt layout, so the grid reaches down to the bottom until
    // the panel is shown.
    m_pnlNodeDetail->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlExprs);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_pnlNodeDetail);
}

void TBillsMeasureFrame::createDealProperty()
{
    auto* title = new QLabel(QStringLiteral(" 合同属性"), m_pnlNodeDetail);
    title->setObjectName(QStringLiteral("labDealPropertyTitle"));
    title->setFixedHeight(20);
    // Without this the label would not paint the Window colour set below, which is the inactive
    // highlight made 70% brighter.
    title->setAutoFillBackground(true);
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Inactive, QPalette::Highlight).lighter(170));
    title->setPalette(palette);
    m_dealProperty = new TKXGrid(m_pnlNodeDetail);
    m_dealProperty->setObjectName(QStringLiteral("zgDealProperty"));
    m_dealProperty->SetColCount(5);
    m_dealProperty->SetRowCount(2);
    m_dealProperty->SetFixedRowCount(1);
    m_dealProperty->SetFixedColCount(0);
    m_dealProperty->SetDefaultColWidth(80);
    for (int c = 0; c < 5; ++c) {
        m_dealProperty->Cells(c, 0)->SetText(QString::fromUtf8(kDealPropertyCaptions[c]));
        m_dealProperty->Cells(c, 1)->SetTextAlign(c == 0 ? 3 : 5);
    }
    // Only the value row can be edited, and there only columns 0, 1 and 3; columns 2 and 4 stay
    // display-only. As allow is only narrowed, a refusal made before this handler stands.
    m_dealProperty->OnCellCanEdit = [](TKxGridModel*, const QPoint& coord, bool& allow) {
        allow = allow && coord.y() == 1 && (coord.x() == 0 || coord.x() == 1 || coord.x() == 3);
    };
    // While m_showingDealProperty is set, a text change is not stored, so values being put on show
    // are not written back as if typed. Changes to the caption row are ignored as well.
    m_dealProperty->OnCellTextChanged = [this](TKxGridModel*, int col, int row) {
        if (!m_showingDealProperty && row == 1)
            runGuarded([this, col] { storeDealProperty(col); });
    };
    auto* layout = new QVBoxLayout(m_pnlNodeDetail);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(m_dealProperty, 1);
}

void TBillsMeasureFrame::createColumns()
{
    AddBillsColumns(*m_adapter, kColumns, kDefaultColWidth);
}

void TBillsMeasureFrame::bindGridEvents()
{
    m_grid->OnCellGetColor = [this](TKxGridModel*, const QPoint& coord, TColor& color) { CellGetColor(coord, color); };
    BindBillsTreeMouse(
        *m_grid, [this](TndIDTreeNode* node) { ToggleNodeExpanded(node); },
        [this](const QPoint& at) {
            UpdateActions();
            m_popup->popup(at);
        },
        [this] { showExpression(); });
    m_grid->OnKeyDown = [this](TKxGridModel*, int& key, Qt::KeyboardModifiers shift) { GridKeyDown(key, shift); };
    m_grid->OnCellButtonClick
        = [this](TKxGridModel*, int col, int) { runGuarded([this, col] { CellButtonClick(col); }); };
    // Typing into the change-quantity cell is refused; its amount goes through the cell's button
    // or GridKeyDown. While the column is hidden GridColOf gives -1, which matches no cell.
    m_grid->OnCellCanEdit = [this](TKxGridModel*, const QPoint& coord, bool& allow) {
        if (coord.x() == GridColOf(QStringLiteral("CurQcQuantity")))
            allow = false;
    };
    // GetCurRow still names the row being left here. Once OnCurrentChanged runs it names the new
    // one, so the old row has to be kept now for repainting.
    m_grid->OnCurrentChanging = [this](TKxGridModel*, const QPoint&, bool&) { m_previousRow = m_grid->GetCurRow(); };
    m_grid->OnCurrentChanged = [this](TKxGridModel*, int, int) { currentChanged(); };
    FollowCurrentCell(*m_grid, [this] { showExpression(); });
    // A read-only period or round takes no paste or cut (Ctrl+V and Ctrl+X
    // included): the user hears why.
    const auto refuseReadOnly
        = [this](TKxGridModel*, const TGridRect&, bool& allow) { allow = allow && !TellReadOnlyView(&m_data.Tree()); };
    // Paste and cut share the handler. It tests allow first, so an action already refused brings
    // up no read-only message.
    m_grid->OnPaste = refuseReadOnly;
    m_grid->OnCut = refuseReadOnly;
    m_grid->OnCustomPaste = [this](TKxGridModel*, const TGridRect& bounds, TKxSheet& sheet) {
        PasteIntoShownRows(*m_grid, bounds, sheet);
    };
    GuardBillsDeletes(*m_grid, *m_adapter);
    GuardBillsMoves(*m_adapter);
    GuardBillsInserts(*m_adapter);
    RefuseKeptCells(*m_grid, *m_adapter);
    GuardBillsBlockWrites(*m_grid, *m_adapter,
        [this](int row, int col, const QString& text) { return m_data.CheckText(row, col, text); });
}

TndGridColumn* TBillsMeasureFrame::column(const QString& field) const
{
    return m_adapter->Columns().FindColumn(field);
}

// The result shifts as other columns are hidden or shown, so ask again rather than keep the
// number. With one fixed column, a field at visible index 3 is at grid column 4; an unknown or
// hidden field gives -1.
int TBillsMeasureFrame::GridColOf(const QString& field) const
{
    const TndGridColumn* c = column(field);
    if (!c || !c->Visible())
        return -1;
    return m_adapter->VisibleIndexOfField(field) + m_grid->FixedColCount();
}

// ---- display switches and locks ------------------------------------------------

void TBillsMeasureFrame::SetShowPriceChange(bool show)
{
    // The flag keeps the switch's state while m_colVisible does the hiding; the other five setters
    // work the same way.
    m_showPriceChange = show;
    m_colVisible->SetPriceChangeVisible(show);
}

void TBillsMeasureFrame::SetShowBGLCode(bool show)
{
    m_showBGLCode = show;
    m_colVisible->SetBGLCodeVisible(show);
}

void TBillsMeasureFrame::SetShowDesignQuantity(bool show)
{
    m_showDesignQuantity = show;
    m_colVisible->SetDgnVisible(show);
}

void TBillsMeasureFrame::SetShowAlias(bool show)
{
    m_showAlias = show;
    m_colVisible->SetAliasVisible(show);
}

void TBillsMeasureFrame::SetShowApprovalCode(bool show)
{
    m_showApprovalCode = show;
    m_colVisible->SetApprovalCodeVisible(show);
}

void TBillsMeasureFrame::SetShowGatherZJJL(bool show)
{
    m_showGatherZJJL = show;
    m_colVisible->SetGatherZJJLVisible(show);
}

// Reads the tender's present state, so it has to run again after the period or round changes. The
// listed names must exist in kColumns, because the result of column() is used without a null test.
void TBillsMeasureFrame::RefreshLockState()
{
    const bool measureReadOnly = m_tender.IsMeasureReadOnly();
    for (const char* field : { "CurDealQuantity", "CurDealTotalPrice", "CurQcQuantity", "CurPcQuantity" })
        column(QLatin1String(field))->SetReadOnly(measureReadOnly);
    const bool approved = m_tender.IsPhaseApproved();
    for (const char* field : { "Code", "B_Code", "Name", "Units", "Price", "NewPrice", "DrawingCode" })
        column(QLatin1String(field))->SetReadOnly(approved);
    // Starting from the current options changes only the insert flag and keeps the rest. Inserting
    // needs a period in progress, which is asked separately from approval.
    TndGridDBAOptions options = m_adapter->Options();
    options.setFlag(TndGridDBAOption::aoAllowInsert, m_tender.IsPhaseInProgress());
    m_adapter->SetOptions(options);
    // The main window's 粘贴 and 剪切 are greyed over a read-only view.
    m_grid->SetTakesPaste(!m_data.Tree().ShowsReadOnlyView());
    m_grid->InvalidateGrid();
}

// ---- rows ---------------------------------------------------------------------

TMeasureBillsIDTreeNode* TBillsMeasureFrame::nodeAtRow(int row) const
{
    // Row 2 gives item 0 and row 7 gives item 5. A caption row would give a negative index, so
    // CellGetColor turns those away beforehand. The cast relies on the tree holding measurement
    // nodes.
    return static_cast<TMeasureBillsIDTreeNode*>(m_data.Tree().GetItem(row - kFixedRows));
}

int TBillsMeasureFrame::rowOfNode(const TndIDTreeNode* node) const
{
    // The inverse of nodeAtRow: flat index 5 is row 7, and no node is -1.
    return node ? node->FlatIndex() + kFixedRows : -1;
}

TMeasureBillsIDTreeNode* TBillsMeasureFrame::selectedNode() const
{
    return static_cast<TMeasureBillsIDTreeNode*>(m_data.Tree().GetSelected());
}

// Compares the contract measurement to the end of the period with the ledger amount, by quantity
// when CalcType is 0 and by total price otherwise. The excess must be greater than the project's
// tolerance for that same measure; one equal to it is not marked. If the bills record, stage
// record or measure module is absent, the answer is false.
bool TBillsMeasureFrame::overRange(const TMeasureBillsIDTreeNode& node) const
{
    const TBillsRecord* bills = node.GetBillsRecord();
    const TStageRecord* stage = node.StageRecord();
    const TMeasureModule* module = TMeasureModule::Of(m_tender);
    if (!bills || !stage || !module)
        return false;
    const RoundingDigits digits = module->MeasureDigits();
    const bool byQuantity = bills->CalcType()->AsInteger() == 0;
    const double ledger = (byQuantity ? bills->Quantity() : bills->TotalPrice())->AsFloat();
    const double measured = (byQuantity ? stage->EndDealQuantity() : stage->EndDealTotalPrice())->AsFloat();
    double difference = 0;
    // The sign of the ledger amount decides which direction counts as over. Ledger 100 and
    // measured 103 give 3; ledger -100 and measured -120 give 20. With a ledger of 0 or less, a
    // positive measurement gets the fixed value 1 whatever its size, and 0 against 0 gives 0.
    if (ledger > 0)
        difference = RoundQuantity(digits, measured - ledger);
    else if (measured > 0)
        difference = 1;
    else
        difference = RoundQuantity(digits, ledger - measured);
    TDecimalManager& decimals = m_tender.Properties().DecimalManager();
    const double tolerance = byQuantity ? decimals.ProjectDecimal().Quantity().Tolerance()
                                        : decimals.ProjectDecimal().TotalPrice().Tolerance();
    return difference > tolerance;
}

// Lays colours on in rising priority, later steps overwriting earlier ones: place in the tree,
// bookmark, period of adding, over-range, selection. Reordering them changes what shows on rows
// that meet several conditions. Fixed cells keep the colour passed in, and a row without a bills
// record gets the plain window colour.
void TBillsMeasureFrame::CellGetColor(const QPoint& coord, quint32& color) const
{
    if (coord.x() < m_grid->FixedColCount() || coord.y() < kFixedRows)
        return;
    color = TColors::clWindow;
    const TMeasureBillsIDTreeNode* node = nodeAtRow(coord.y());
    const TBillsRecord* record = node ? node->GetBillsRecord() : nullptr;
    if (!record)
        return;
    using namespace billscolors;
    ColorByTreePlace(node->GetParentID(), record->B_Code()->AsString().isEmpty(), node->GetLevel(), color);
    if (m_tender.PhaseCount() > 0 && node->StageRecord() && node->StageRecord()->HasBookMark()->AsBoolean())
        color = kBookmarked;
    ColorByAddingPeriod(record->CreatePhaseID()->AsInteger(), m_tender.PhaseIndex(), kAddedLater, kAddedNow, color);
    if (m_tender.Properties().ShowOverRange() && !node->GetHasChildren() && overRange(*node))
        color = kOverRange;
    if (node == m_data.Tree().GetSelected())
        color = kSelectedRow;
}

void TBillsMeasureFrame::currentChanged()
{
    // The row left loses the selection colour and the row entered gains it, so both need
    // repainting. -1 means no row was recorded; it is restored below so that a later call cannot
    // repaint an outdated row.
    if (m_previousRow >= 0)
        m_grid->InvalidateRows(m_previousRow, 1);
    m_grid->InvalidateRows(m_grid->GetCurRow(), 1);
    m_previousRow = -1;
    if (const TMeasureBillsIDTreeNode* node = selectedNode())
        showDealProperty(node);
}

// ---- bulk view ------------------------------------------------------------------

void TBillsMeasureFrame::BeginBulkView()
{
    BeginBulkTreeView(*m_grid, *m_adapter);
}

void TBillsMeasureFrame::EndBulkView()
{
    // The colour handler is passed in again here and must stay the same as the one set in
    // bindGridEvents.
    EndBulkTreeView(
        *m_grid, *m_adapter, [this](TKxGridModel*, const QPoint& coord, TColor& color) { CellGetColor(coord, color); });
}

void TBillsMeasureFrame::ExpandToLevel(int level)
{
    BulkView bulk(*this);
    m_data.ExpandToLevel(level);
}

void TBillsMeasureFrame::ExpandToLeafXmj()
{
    BulkView bulk(*this);
    m_data.ExpandToLeafXmj();
}

void TBillsMeasureFrame::ExpandMeasured()
{
    BulkView bulk(*this);
    m_data.ExpandMeasured();
}

void TBillsMeasureFrame::ToggleNodeExpanded(TndIDTreeNode* node)
{
    ToggleTreeGridNode(
        *m_grid, *node, rowOfNode(node), [this] { BeginBulkView(); }, [this] { EndBulkView(); });
}

// ---- the expression box and text paste ------------------------------------------

bool TBillsMeasureFrame::exprsColumnAt(int col) const
{
    // Goes by field name rather than column number, since grid columns move when others are
    // hidden.
    TndGridColumn* c = nullptr;
    if (!m_adapter->ColumnAtGridCol(col, c) || !c)
        return false;
    for (const char* name : kExprsColumns) {
        if (c->FieldName() == QLatin1String(name))
            return true;
    }
    return false;
}

void TBillsMeasureFrame::showExpression()
{
    TkxCell* cell = m_grid->GetCurCell();
    TndGridColumn* c = nullptr;
    // The box takes on the column's lock even where its text is then cleared, so a lock set by
    // RefreshLockState reaches it at the next call. If no adapter column is found, the earlier
    // read-only state stays.
    if (m_adapter->ColumnAtGridCol(m_grid->GetCurCol(), c) && c)
        m_exprs->setReadOnly(c->ReadOnly());
    if (!cell || !exprsColumnAt(m_grid->GetCurCol())) {
        m_exprs->clear();
        return;
    }
    m_exprs->setText(cell->GetText());
}
