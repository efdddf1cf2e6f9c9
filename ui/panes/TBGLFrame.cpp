#include "ui/panes/TBGLFrame.h"

#include "controls/adapters/TKxGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/cells/TKxComboCell.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/actions/TKxGridAction.h"
#include "controls/kit/small/TKxComboBox.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "controls/kit/tabs/TVokPage.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "dataset/recordset/TRecordSetLink.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/tender/TProjectData.h"
#include "ui/common/WaitCursor.h"
#include "ui/common/WindowHelpers.h"
#include "ui/panes/BGLBlockClipboard.h"
#include "ui/panes/PaneSupport.h"

#include <QAction>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{

// The kinds of change the "变更性质" column takes.
const QStringList kBGLTypes = { QStringLiteral("一般"), QStringLiteral("较大"), QStringLiteral("重大") };

const char* const kMemoFields[] = { "Pos_Reason", "Direction" };
const char* const kMemoCaptions[] = { "变更部位及原因：", "变更工程量说明：" };

// A memo that tells when the focus leaves it.
class TExitMemo : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void()> OnExit;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QPlainTextEdit::focusOutEvent(event);
        if (OnExit)
            runGuarded(OnExit);
    }
};

// The ways of starting an edit in the bills grid that its key event does not
// see: a double click on a cell, F2, and text an input method commits (a
// code typed through it arrives on Return). While no order stands, each is
// told that an order comes first, and the grid does nothing with it.
class NoOrderFilter : public QObject
{
public:
    NoOrderFilter(TKXGrid& grid, std::function<bool()> noOrder, std::function<void()> tell)
        : QObject(&grid)
        , m_grid(grid)
        , m_noOrder(std::move(noOrder))
        , m_tell(std::move(tell))
    {
        grid.installEventFilter(this);
        grid.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!startsEdit(watched, event) || !m_noOrder())
            return QObject::eventFilter(watched, event);
        event->accept();
        runGuarded(m_tell);
        return true;
    }

private:
    bool startsEdit(QObject* watched, QEvent* event) const
    {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (watched != m_grid.viewport() || mouse->button() != Qt::LeftButton)
                return false;
            const QPoint pixel = mouse->position().toPoint();
            const QPoint coord = TKxGridGeometry(m_grid).MouseToCellCoord(pixel.x(), pixel.y());
            return coord.x() >= m_grid.FixedColCount() && coord.y() >= m_grid.FixedRowCount()
                && coord.x() < m_grid.ColCount() && coord.y() < m_grid.RowCount();
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            return watched == &m_grid && key->key() == Qt::Key_F2 && !m_grid.Editing();
        }
        case QEvent::InputMethod:
            return watched == &m_grid && !m_grid.Editing()
                && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
        default:
            return false;
        }
    }

    TKXGrid& m_grid;
    std::function<bool()> m_noOrder;
    std::function<void()> m_tell;
};

QAction* makeAction(QObject* owner, const char* name, const QString& caption, std::function<void()> run)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, owner, [run = std::move(run)] { runGuarded(run); });
    return action;
}

// The records of the grid's selected rows, top to bottom.
QList<const TndDataRecord*> selectedRecords(const TKXGrid& grid, const TRecordSet& rows)
{
    const TGridRect bounds = grid.Selection().GetBounds();
    QList<const TndDataRecord*> records;
    for (int row = bounds.Top; row < bounds.Bottom; ++row) {
        const int index = row - grid.FixedRowCount();
        if (rows.Active() && index >= 0 && index < rows.RecordCount())
            records << rows.RecordAt(index);
    }
    return records;
}

// Whether the grid's current row shows one of the records.
bool currentRowHoldsRecord(const TKXGrid& grid, const TRecordSet& rows)
{
    const int index = grid.GetCurRow() - grid.FixedRowCount();
    return rows.Active() && index >= 0 && index < rows.RecordCount();
}

QString recordText(const TndDataRecord* record, const char* field)
{
    const TndValue* value = record->ValueByName(QLatin1String(field));
    return value && !value->IsNull() ? value->AsString() : QString();
}

} // namespace

QString NoChangeOrderText()
{
    return QStringLiteral("请先选择或新建变更令，再输入变更清单。");
}

QString NewChangeOrderCode()
{
    return QStringLiteral("新变更令");
}

// Hears every change of the order view: the rows under the order grid may
// have changed while its current row stayed.
class TBGLFrame::OrderLink : public TRecordSetLink
{
public:
    explicit OrderLink(TBGLFrame& frame)
        : m_frame(frame)
    {
    }

protected:
    void ActiveChanged() override { m_frame.showBillsOfCurrentRow(); }
    void DataSetChanged() override { m_frame.showBillsOfCurrentRow(); }

private:
    TBGLFrame& m_frame;
};

TBGLFrame::TBGLFrame(TProjectData& tender, TBGLData& data, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_data(data)
{
    setObjectName(QStringLiteral("TBGLFrame"));
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splBGL"));
    m_splitter->addWidget(buildOrders());
    buildBills();
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakePaneTitle(QStringLiteral(" 变更令"), this));
    layout->addWidget(m_splitter, 1);
    buildPopups();
    hookOrderGrid();
    hookBillsGrid();
    m_data.OnScroll = [this] { LoadMemos(); };
    // Linked after the order grid's adapter, so that the grid's row is
    // already the one of the changed rows.
    m_orderLink = std::make_unique<OrderLink>(*this);
    m_orderLink->SetRecordSet(&m_data.cdsBGLView());
    showBillsOfCurrentRow();
    LoadMemos();
}

TBGLFrame::~TBGLFrame()
{
    // The data module outlives the pane; the children go after this object.
    m_orderLink.reset();
    m_data.OnScroll = nullptr;
    for (QPlainTextEdit* memo : m_memos)
        static_cast<TExitMemo*>(memo)->OnExit = nullptr;
}

// ---- construction ----------------------------------------------------------

QWidget* TBGLFrame::buildOrders()
{
    auto* top = new QWidget(m_splitter);
    m_zgBGL = new TKXGrid(top);
    m_zgBGL->setObjectName(QStringLiteral("zgBGL"));
    SetupPaneGrid(*m_zgBGL, 1);
    auto* orders = new TPaneGridAdapter<TKxGridDBA>(this);
    // "插入" makes a new order: an order without a code is none, so the
    // adapter's empty record would go again without a word.
    orders->InsertHook = [this] { return InsertOrder(); };
    orders->DeleteQuestion = [this] { return AskDeleteOrders(); };
    orders->RowHoldsRecord = [this] { return currentRowHoldsRecord(*m_zgBGL, m_data.cdsBGLView()); };
    m_bglAdapter = orders;
    m_bglAdapter->SetOptions(kAllGridDBAOptions);
    m_bglAdapter->SetExtendRowCount(1);
    AddPaneColumns(m_bglAdapter->Columns(),
        {
            { "Code", "变更令号", 80, Qt::AlignLeft },
            { "Name", "名称", 120, Qt::AlignLeft },
            { "TotalPrice", "金额", 60, Qt::AlignRight, true },
            { "ApprovalCode", "批复文号", 80, Qt::AlignLeft },
            { "DrawingCode", "变更图号", 80, Qt::AlignLeft },
            { "BGLType", "变更性质", 60, Qt::AlignHCenter },
            { "ExecutionRate", "已执行(%)", 60, Qt::AlignRight, true },
        });
    m_bglAdapter->SetGrid(m_zgBGL);
    m_bglAdapter->SetDataSet(&m_data.cdsBGLView());
    m_zgBGL->SetColCellClass(m_bglAdapter->GridColOfField(QStringLiteral("BGLType")), &TKxComboCell::Class());

    m_cbbBGLType = new TKxComboBox(m_zgBGL);
    m_cbbBGLType->setObjectName(QStringLiteral("cbbBGLType"));
    m_cbbBGLType->setEditable(false);
    m_cbbBGLType->addItems(kBGLTypes);
    m_cbbBGLType->setVisible(false);

    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_zgBGL, 1);
    for (int i = 0; i < 2; ++i) {
        auto* memo = new TExitMemo(top);
        memo->setObjectName(i == mPosReason ? QStringLiteral("memPos_Reason") : QStringLiteral("memDirection"));
        memo->setFixedHeight(54);
        memo->OnExit = [this, i] { StoreMemo(Memo(i)); };
        m_memos[i] = memo;
        layout->addWidget(new QLabel(QString::fromUtf8(kMemoCaptions[i]), top));
        layout->addWidget(memo);
    }
    return top;
}

void TBGLFrame::buildBills()
{
    m_zgBGBills = new TKXGrid(m_splitter);
    m_zgBGBills->setObjectName(QStringLiteral("zgBGBills"));
    SetupPaneGrid(*m_zgBGBills, 1);
    auto* bills = new TPaneGridAdapter<TKxGridDBA>(this);
    bills->DeleteQuestion = [this] { return AskDeleteBills(); };
    bills->RowHoldsRecord = [this] {
        return m_billsAdapter->GetActive() && currentRowHoldsRecord(*m_zgBGBills, m_data.cdsBGBillsView());
    };
    m_billsAdapter = bills;
    m_billsAdapter->SetExtendRowCount(1);
    AddPaneColumns(m_billsAdapter->Columns(),
        {
            { "B_Code", "清单编号", 60, Qt::AlignLeft },
            { "Name", "名称", 110, Qt::AlignLeft },
            { "Units", "单位", 35, Qt::AlignHCenter },
            { "Price", "单价", 45, Qt::AlignRight },
            { "Quantity", "数量", 50, Qt::AlignRight },
            { "TotalPrice", "金额", 50, Qt::AlignRight, true },
            { "UsedQuantity", "已变更", 50, Qt::AlignRight, true },
        });
    m_billsAdapter->SetGrid(m_zgBGBills);
    m_billsAdapter->SetDataSet(&m_data.cdsBGBillsView());
    m_splitter->addWidget(m_zgBGBills);
}

void TBGLFrame::buildPopups()
{
    m_actnCopyBGLBlock
        = makeAction(this, "actnCopyBGLBlock", QStringLiteral("复制整块"), [this] { actnCopyBGLBlockExecute(); });
    const struct {
        TKXGrid* grid;
        TPanePopup** popup;
        const char* prefix;
    } grids[] = {
        { m_zgBGL, &m_bglPopup, "BGL" },
        { m_zgBGBills, &m_billsPopup, "BGBills" },
    };
    for (const auto& g : grids) {
        auto* popup = new TPanePopup(*g.grid, this);
        popup->setObjectName(QStringLiteral("pm%1").arg(QLatin1String(g.prefix)));
        if (g.grid == m_zgBGL)
            popup->addAction(m_actnCopyBGLBlock);
        // The grid edit commands, each fixed on its grid.
        auto* copy = new TKxGridCopy(popup);
        auto* paste = new TKxGridPaste(popup);
        auto* remove = new TKxDbaDelete(popup);
        copy->setObjectName(QStringLiteral("actnCopy"));
        paste->setObjectName(QStringLiteral("actnPaste"));
        remove->setObjectName(QStringLiteral("actnDelete"));
        for (GridTargetAction* action : { static_cast<GridTargetAction*>(copy), static_cast<GridTargetAction*>(paste),
                 static_cast<GridTargetAction*>(remove) }) {
            action->SetGrid(g.grid);
            if (action == remove)
                popup->addSeparator();
            popup->addAction(action);
        }
        popup->OnPopup = [this, copy, paste, remove] {
            copy->UpdateAction();
            paste->UpdateAction();
            remove->UpdateAction();
            // A block is made of orders: none selected, nothing to copy.
            m_actnCopyBGLBlock->setEnabled(HasOrdersSelected());
        };
        *g.popup = popup;
    }
}

void TBGLFrame::hookOrderGrid()
{
    const int typeCol = m_bglAdapter->GridColOfField(QStringLiteral("BGLType"));
    m_bglAdapter->OnGridGetCellEditor = [this, typeCol](TKxGridModel*, const QPoint& coord, QWidget*& control) {
        if (coord.x() == typeCol && coord.y() >= m_zgBGL->FixedRowCount())
            control = m_cbbBGLType;
    };
    // Typed or pasted text that is not one of the kinds leaves the kind empty.
    m_zgBGL->OnCellTextChanging = [typeCol](TKxGridModel*, const QPoint& coord, QString& value, bool&) {
        if (coord.x() == typeCol && !value.isEmpty() && !kBGLTypes.contains(value))
            value.clear();
    };
    m_zgBGL->OnCopy = [this](TKxGridModel*, const TGridRect& bounds, bool& allow) { gridCopy(bounds, allow); };
    m_zgBGL->OnPaste = [this](TKxGridModel*, const TGridRect&, bool& allow) { gridPaste(allow); };
    // Pasted text makes or fills orders from the selection's top row down:
    // the first of them becomes current, so that the bills typed next go to
    // it (not to the last one pasted, nor to the one above).
    m_zgBGL->OnBeforePaste = [this](TKxGridModel*, const TGridRect& target, bool&) { m_pasteTop = target.Top; };
    m_zgBGL->OnAfterPaste = [this](TKxGridModel*, const TGridRect&) { showOrderAtRow(m_pasteTop); };
    // The memos and the bills follow the current row, the extension row
    // included.
    auto adapterCurrentChanged = m_zgBGL->OnCurrentChanged;
    m_zgBGL->OnCurrentChanged = [this, adapterCurrentChanged](TKxGridModel* sender, int col, int row) {
        if (adapterCurrentChanged)
            adapterCurrentChanged(sender, col, row);
        showBillsOfCurrentRow();
        LoadMemos();
    };
}

void TBGLFrame::showBillsOfCurrentRow()
{
    // The extension row has no order and so no bills.
    TRecordSet* bills = currentOrderIndex() >= 0 ? &m_data.cdsBGBillsView() : nullptr;
    if (m_billsAdapter->DataSet() != bills)
        m_billsAdapter->SetDataSet(bills);
}

void TBGLFrame::hookBillsGrid()
{
    // Without an order (on the order grid's extension row) nothing can be
    // typed below.
    m_billsAdapter->OnGridCellCanEdit
        = [this](TKxGridModel*, const QPoint&, bool& allow) { allow = allow && m_billsAdapter->GetActive(); };
    // A bill typed or pasted where no order stands would go nowhere: the
    // user is told to choose or make an order first, whichever way the edit
    // begins.
    new NoOrderFilter(
        *m_zgBGBills, [this] { return !m_billsAdapter->GetActive(); }, [this] { tellNoOrder(); });
    m_zgBGBills->OnKeyPress = [this](TKxGridModel*, QChar& key) {
        if (key.unicode() >= 32 && !m_billsAdapter->GetActive() && !m_zgBGBills->Editing()) {
            key = QChar();
            tellNoOrder();
        }
    };
    m_zgBGBills->OnPaste = [this](TKxGridModel*, const TGridRect&, bool& allow) {
        if (!m_billsAdapter->GetActive()) {
            allow = false;
            tellNoOrder();
        }
    };
    // A text equal to the shown one (letter case aside) is no edit: nothing
    // posts and nothing is recalculated.
    m_zgBGBills->OnCellTextChanging = [this](TKxGridModel*, const QPoint& coord, QString& value, bool& accept) {
        if (value.compare(m_zgBGBills->GetDisplayTextAt(coord.x(), coord.y()), Qt::CaseInsensitive) == 0)
            accept = false;
    };
}

void TBGLFrame::tellNoOrder()
{
    ShowWarning(NoChangeOrderText());
}

bool TBGLFrame::InsertOrder()
{
    if (!m_bglAdapter->CanInsert())
        return false;
    m_data.AddBGL(NewChangeOrderCode());
    // The new order is the view's current one: its row and code cell are
    // selected for the user to type the real code over.
    const int index = m_data.cdsBGLView().RecNo() - 1;
    if (index >= 0)
        m_zgBGL->Selection().SetCurrent(
            { m_bglAdapter->GridColOfField(QStringLiteral("Code")), index + m_zgBGL->FixedRowCount() });
    showBillsOfCurrentRow();
    LoadMemos();
    return true;
}

// ---- questions before a delete ----------------------------------------------------
// An order goes with its bills, a bill with its figures: the user confirms
// first, as in the ledger. A delete the data would refuse says why at once,
// without a question, and nothing goes.

bool TBGLFrame::AskDeleteOrders()
{
    const QList<const TndDataRecord*> orders = selectedRecords(*m_zgBGL, m_data.cdsBGLView());
    if (orders.isEmpty())
        return true;
    QStringList codes;
    QStringList refusals;
    std::vector<int> ids;
    for (const TndDataRecord* order : orders) {
        const int id = order->ValueByName(QStringLiteral("ID"))->AsInteger();
        if (const QString refusal = m_data.OrderDeleteRefusal(id); !refusal.isEmpty())
            refusals << refusal;
        codes << recordText(order, "Code");
        ids.push_back(id);
    }
    if (TellDeleteRefused(refusals, orders.size()))
        return false;
    const QSet<int> chosen(ids.begin(), ids.end());
    int bills = 0;
    for (const TndDataRecord* bill : m_data.AllBills())
        bills += chosen.contains(bill->ValueByName(QStringLiteral("BGID"))->AsInteger()) ? 1 : 0;
    const QString along = bills > 0 ? QStringLiteral("及其下 %1 条变更清单").arg(bills) : QString();
    if (!AskDeleteRows(QStringLiteral("变更令"), codes, along))
        return false;
    // What can fail goes first: the orders from the web service are deleted
    // there, every one of them, before any order goes here; when the service
    // does not delete one, no order goes and the user hears which.
    try {
        WaitCursor wait;
        m_data.DeleteOnService(ids);
    } catch (const EAbort&) {
        return false;
    } catch (const EQmError& error) {
        ShowError(error.userMessage());
        return false;
    }
    return true;
}

bool TBGLFrame::AskDeleteBills()
{
    if (!m_billsAdapter->GetActive())
        return true;
    const QList<const TndDataRecord*> bills = selectedRecords(*m_zgBGBills, m_data.cdsBGBillsView());
    if (bills.isEmpty())
        return true;
    QStringList names;
    QStringList refusals;
    for (const TndDataRecord* bill : bills) {
        if (const QString refusal = m_data.BillDeleteRefusal(*bill); !refusal.isEmpty())
            refusals << refusal;
        names << QStringLiteral("%1 %2").arg(recordText(bill, "B_Code"), recordText(bill, "Name")).trimmed();
    }
    if (TellDeleteRefused(refusals, bills.size()))
        return false;
    return AskDeleteRows(QStringLiteral("变更清单"), names);
}

// ---- memos -------------------------------------------------------------------

int TBGLFrame::currentOrderIndex() const
{
    const TRecordSet& view = m_data.cdsBGLView();
    const int index = m_zgBGL->GetCurRow() - m_zgBGL->FixedRowCount();
    return view.Active() && index >= 0 && index < view.RecordCount() ? index : -1;
}

void TBGLFrame::LoadMemos()
{
    const int index = currentOrderIndex();
    const TndDataRecord* order = index >= 0 ? m_data.cdsBGLView().RecordAt(index) : nullptr;
    for (int i = 0; i < 2; ++i) {
        const TndValue* value = order ? order->ValueByName(QLatin1String(kMemoFields[i])) : nullptr;
        m_memos[i]->setPlainText(value && !value->IsNull() ? value->AsString() : QString());
        m_memos[i]->setReadOnly(!order);
    }
}

void TBGLFrame::StoreMemo(Memo memo)
{
    const auto reload = qScopeGuard([this] { LoadMemos(); });
    const int index = currentOrderIndex();
    if (index < 0)
        return;
    TRecordSet& view = m_data.cdsBGLView();
    if (view.CurrentRecord() != view.RecordAt(index))
        view.SetRecNo(index + 1);
    TRecordField& field = view.FieldByName(QLatin1String(kMemoFields[memo]));
    const QString text = m_memos[memo]->toPlainText();
    if (text == field.AsString())
        return;
    view.Edit();
    try {
        field.SetAsString(text);
        view.Post();
    } catch (...) {
        if (view.State() == TRecordSetState::Edit)
            view.Cancel();
        throw;
    }
}

// ---- block copy and paste --------------------------------------------------------

bool TBGLFrame::HasOrdersSelected() const
{
    return !selectedRecords(*m_zgBGL, m_data.cdsBGLView()).isEmpty();
}

void TBGLFrame::actnCopyBGLBlockExecute()
{
    if (!HasOrdersSelected())
        return;
    const TGridRect bounds = m_zgBGL->Selection().GetBounds();
    m_copyingBlock = true;
    const auto reset = qScopeGuard([this] { m_copyingBlock = false; });
    m_zgBGL->CopyToClipboard(bounds);
    if (bounds.Bottom > bounds.Top)
        m_zgBGL->Selection().SelectRows(bounds.Top, bounds.Bottom - 1);
}

void TBGLFrame::gridCopy(const TGridRect& bounds, bool& allow)
{
    if (!m_copyingBlock)
        return;
    allow = false;
    m_copyingBlock = false;
    CopyBGLBlock(m_data, bounds.Top - m_zgBGL->FixedRowCount(), bounds.Bottom - bounds.Top);
}

void TBGLFrame::gridPaste(bool& allow)
{
    if (!HasBGLBlock())
        return;
    allow = false;
    runGuarded([this] { PasteBGLBlock(); });
}

void TBGLFrame::PasteBGLBlock()
{
    WaitCursor wait;
    const std::vector<int> created = ::PasteBGLBlock(m_data, m_tender.PhaseCount());
    // The first pasted order becomes current, wherever the paste was made.
    if (!created.empty() && m_data.cdsBGLView().Locate(QStringLiteral("ID"), created.front()))
        showOrderAtRow(m_data.cdsBGLView().RecNo() - 1 + m_zgBGL->FixedRowCount());
    LoadMemos();
}

void TBGLFrame::showOrderAtRow(int row)
{
    const TRecordSet& view = m_data.cdsBGLView();
    const int index = row - m_zgBGL->FixedRowCount();
    if (!view.Active() || index < 0 || index >= view.RecordCount())
        return;
    m_zgBGL->SetCurRow(row);
    m_bglAdapter->SetCurrentByRow(row);
    showBillsOfCurrentRow();
    LoadMemos();
}

bool DockBGLFrame(TProjectData& tender, TVokPage* page)
{
    TBGLModule* module = TBGLModule::Of(tender);
    if (!module || !module->Data().IsOpen())
        return false;
    auto* frame = new TBGLFrame(tender, module->Data());
    DockFrame(frame, page, TAlign::alClient);
    frame->show();
    return true;
}
