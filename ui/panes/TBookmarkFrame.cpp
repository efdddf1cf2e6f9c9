/*
 * Shows bookmarked rows on two stacked pages, the ledger's and the measurement's, with one memo
 * per page that follows the current row of its grid. A change of row loads the memo through
 * memoValue, and losing the focus writes it back through StoreMemo, which finds its value by the
 * same path. m_target serves both as the page index and as the choice of tree, so the locate
 * command takes the bookmark from one page and looks up its ID in the matching tree. Both pages
 * must be built before data views, target or memos are touched, since all of these go through
 * m_pages.
 */
#include "ui/panes/TBookmarkFrame.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/bookmarks/TBillsBookmarkData.h"
#include "measure/bookmarks/TBookmarkModule.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "ui/panes/PaneSupport.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{

// A memo that takes no line breaks and tells when the focus leaves it.
class TNoBreakMemo : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;
    // May be empty. The frame sets it while building a page and clears it in its destructor.
    std::function<void()> OnExit;

protected:
    // Return and Enter are swallowed here, but a pasted text can still bring line breaks in;
    // StoreMemo takes those out.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            return;
        QPlainTextEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        // The base class finishes its own focus handling first, because the callback may replace
        // the whole text of the memo.
        QPlainTextEdit::focusOutEvent(event);
        if (OnExit)
            runGuarded(OnExit);
    }
};

// Gives -1 for a null record as well as for a record without an ID field, so callers can pass the
// result of a failed lookup straight in.
int idOf(const TndDataRecord* record)
{
    const TndValue* id = record ? record->ValueByName(QStringLiteral("ID")) : nullptr;
    return id ? static_cast<int>(id->AsFloat()) : -1;
}

} // namespace

TBookmarkFrame::TBookmarkFrame(TProjectData& tender, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
    , m_stack(new QStackedWidget(this))
    , m_actnLocateBookmark(new QAction(this))
{
    setObjectName(QStringLiteral("TBookmarkFrame"));
    m_actnLocateBookmark->setObjectName(QStringLiteral("actnLocateBookmark"));
    connect(m_actnLocateBookmark, &QAction::triggered, this,
        [this] { runGuarded([this] { actnLocateBookmarkExecute(); }); });
    m_stack->addWidget(buildPage(0, QStringLiteral(" 书签--台账")));
    m_stack->addWidget(buildPage(1, QStringLiteral(" 书签--计量")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // Without the module or its data the adapters get no view; currentBookmark then gives nullptr
    // and both memos stay empty and read-only.
    if (TBookmarkModule* module = TBookmarkModule::Of(tender); module && module->Data()) {
        m_pages[0].adapter->SetDataView(&module->Data()->ndvBillsBookmark());
        m_pages[1].adapter->SetDataView(&module->Data()->ndvStageBookmark());
    }
    // Also gives the locate action its first text, which the constructor leaves unset.
    SetTarget(0);
    Reload();
}

TBookmarkFrame::~TBookmarkFrame()
{
    // The children go after this object: nothing of theirs may call back.
    for (Page& page : m_pages) {
        // The cast holds because buildPage makes the memo of either page a TNoBreakMemo.
        static_cast<TNoBreakMemo*>(page.memo)->OnExit = nullptr;
        page.grid->OnCurrentChanged = nullptr;
    }
}

// Fills m_pages[page] and returns the page's widget, which the stack takes over. The page number
// is captured by value in the callbacks, so each memo and grid reports for its own page.
QWidget* TBookmarkFrame::buildPage(int page, const QString& title)
{
    auto* widget = new QWidget(this);
    Page& p = m_pages[page];
    p.grid = new TKXGrid(widget);
    p.grid->setObjectName(page == 0 ? QStringLiteral("zgBillsBookmark") : QStringLiteral("zgStageBookmark"));
    SetupPaneGrid(*p.grid, 1);
    p.adapter = new TndGridDBA(this);
    p.adapter->SetOptions({});
    // No extension rows: the grid has rows for existing bookmarks only, none for entering a new
    // one.
    p.adapter->SetExtendRowCount(0);
    p.adapter->SetGrid(p.grid);
    // Both pages get the same four fields; on page 1 the name column has width 0 instead of 120.
    AddPaneColumns(p.adapter->Columns(),
        {
            { "Code", "项目节编号", 80, Qt::AlignLeft, true },
            { "B_Code", "清单编号", 80, Qt::AlignLeft, true },
            { "Name", "名称", page == 0 ? 120 : 0, Qt::AlignLeft, true },
            { "Units", "单位", 45, Qt::AlignHCenter, true },
        });
    auto* memo = new TNoBreakMemo(widget);
    memo->setObjectName(QStringLiteral("memoMark%1").arg(page));
    memo->setFixedHeight(60);
    memo->OnExit = [this, page] { StoreMemo(page); };
    p.memo = memo;
    p.popup = new TPanePopup(*p.grid, this);
    // Both popups share one action. Its handler goes by m_target and not by the popup it was
    // chosen from.
    p.popup->addAction(m_actnLocateBookmark);
    p.grid->OnCurrentChanged = [this, page](TKxGridModel*, int, int) { loadMemo(page); };

    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(MakePaneTitle(title, widget));
    layout->addWidget(p.grid, 1);
    layout->addWidget(new QLabel(QStringLiteral("书签批注"), widget));
    layout->addWidget(memo);
    return widget;
}

// Any value other than 1 counts as 0, which keeps m_target a valid index into m_pages and the
// stack.
void TBookmarkFrame::SetTarget(int target)
{
    m_target = target == 1 ? 1 : 0;
    m_stack->setCurrentIndex(m_target);
    m_actnLocateBookmark->setText(m_target == 0 ? QStringLiteral("定位至台账分解") : QStringLiteral("定位至计量台账"));
}

void TBookmarkFrame::Reload()
{
    loadMemo(0);
    loadMemo(1);
}

TndDataRecord* TBookmarkFrame::currentBookmark(int page) const
{
    const Page& p = m_pages[page];
    TndDataView* view = p.adapter->DataView();
    // Grid rows count the fixed rows too: with one fixed row, grid row 3 is record 2, and the
    // fixed row itself gives -1.
    const int index = p.grid->GetCurRow() - p.grid->FixedRowCount();
    if (!view || index < 0 || index >= view->RecordCount())
        return nullptr;
    return view->Records(index);
}

// On page 0 the annotation is a field of the bookmark record itself. On page 1 it belongs to the
// stage record of the bill, reached by ID through the measurement tree. A gap anywhere on that way
// gives nullptr, which loadMemo turns into a read-only memo.
TndValue* TBookmarkFrame::memoValue(int page) const
{
    TndDataRecord* bookmark = currentBookmark(page);
    if (!bookmark)
        return nullptr;
    if (page == 0)
        return bookmark->ValueByName(QStringLiteral("MarkMemo"));
    const TMeasureModule* measure = TMeasureModule::Of(m_tender);
    const TBillsMeasureData* data = measure ? measure->MeasureData() : nullptr;
    // The cast relies on the measurement tree holding TMeasureBillsIDTreeNode nodes.
    const auto* node
        = data ? static_cast<const TMeasureBillsIDTreeNode*>(data->Tree().FindNode(idOf(bookmark))) : nullptr;
    TStageRecord* stage = node ? node->StageRecord() : nullptr;
    return stage ? stage->MarkMemo() : nullptr;
}

void TBookmarkFrame::loadMemo(int page)
{
    const TndValue* value = memoValue(page);
    QPlainTextEdit& memo = *m_pages[page].memo;
    memo.setPlainText(value ? value->AsString() : QString());
    memo.setReadOnly(!value);
}

// Writes to the bookmark that is current at the time of the call; without one the text is dropped.
void TBookmarkFrame::StoreMemo(int page)
{
    TndValue* value = memoValue(page);
    if (!value)
        return;
    QString text = m_pages[page].memo->toPlainText();
    // The breaks go without a space in their place: "ab", a break and "cd" become "abcd".
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // Compared first, so that merely passing through the memo writes nothing to the record.
    if (text != value->AsString())
        value->SetAsString(text);
    // Shows the value as stored, with the lines joined.
    loadMemo(page);
}

TndIDTree* TBookmarkFrame::targetTree() const
{
    if (m_target == 0) {
        TLedgerModules* ledger = TLedgerModules::Of(m_tender);
        return ledger ? &ledger->CompileData().Tree() : nullptr;
    }
    const TMeasureModule* measure = TMeasureModule::Of(m_tender);
    return measure && measure->MeasureData() ? &measure->MeasureData()->Tree() : nullptr;
}

void TBookmarkFrame::actnLocateBookmarkExecute()
{
    const TndDataRecord* bookmark = currentBookmark(m_target);
    TndIDTree* tree = targetTree();
    // A tree that is not active is left alone, as is a bookmark whose ID has no node in it.
    if (!bookmark || !tree || !tree->Active())
        return;
    if (TndIDTreeNode* node = tree->FindNode(idOf(bookmark)))
        node->Locate();
}
