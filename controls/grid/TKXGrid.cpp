// The grid control's construction, painting, scrolling and the edit actions'
// operations. Keys, mouse, focus and hints are in TKXGridInput.cpp.
#include "controls/grid/TKXGrid.h"

#include "controls/grid/editors/TKxCellMaskEdit.h"
#include "controls/grid/editors/TKxEditor.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/paint/TKxGridPainter.h"
#include "controls/kit/GuardedCall.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

// Builds the editors and timers before the first sizing, so the scroll bar update at the end
// already finds an editor to place.
TKXGrid::TKXGrid(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear an opaque viewport before a paint event, so paintClip has to cover every
    // pixel of the clip it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    SetBorderStyle(TBorderStyle::bsSingle);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { verticalMoved(value); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { horizontalMoved(value); });
    TKxGridModel::SetFont(font());
    setAttribute(Qt::WA_InputMethodEnabled);
    // Without tracking, Qt reports mouse moves only while a button is held down.
    viewport()->setMouseTracking(true);
    m_maskEdit = new TKxCellMaskEdit(this, viewport());
    m_editor = new TKxEditor(*this, this, viewport());
    m_autoScroll = std::make_unique<QTimer>();
    // Each tick uses the last known pointer position, so scrolling goes on while the pointer rests
    // and no mouse event arrives.
    QObject::connect(m_autoScroll.get(), &QTimer::timeout, this,
        [this] { runGuarded([this] { Selection().AutoScrollTick(m_lastPointer); }); });
    m_hintTimer = std::make_unique<QTimer>();
    m_hintTimer->setSingleShot(true);
    QObject::connect(m_hintTimer.get(), &QTimer::timeout, this, [this] { showHint(); });
    // Coalesced: a refresh asks for many repaints, the columns are fitted
    // once after it.
    m_figureFit = std::make_unique<QTimer>();
    m_figureFit->setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop, after the present run of
    // repaint requests.
    m_figureFit->setInterval(0);
    QObject::connect(m_figureFit.get(), &QTimer::timeout, this, [this] { runGuarded([this] { FitFigureColumns(); }); });
    m_focusConnection = QObject::connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    resize(300, 200);
    // Qt holds back the resize event of a hidden widget until it is shown, so the client size and
    // the bars are set by hand here.
    SetClientSize(viewport()->size());
    UpdateScrollBars();
}

TKXGrid::~TKXGrid()
{
    // Before anything else: no grid action works on this grid from here on
    // (~QWidget moves the focus away from it when its parts have gone).
    WithdrawEditTarget();
    // Qt itself would drop this connection only in ~QObject, after this class's members have gone.
    // A focus change in between would call focusMoved on a grid that is half destroyed.
    QObject::disconnect(m_focusConnection);
    m_autoScroll->stop();
    m_hintTimer->stop();
    m_figureFit->stop();
    // An open edit closes without saving; a borrowed control goes back to
    // its owner before the cells go.
    m_editor->ForgetCell(m_editor->Cell());
    m_editor->Attach(nullptr, nullptr);
}

void TKXGrid::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    setFrameStyle(style == TBorderStyle::bsSingle ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}

// ---- repaint requests

void TKXGrid::InvalidateCells(const TGridRect& block)
{
    scheduleFigureFit();
    // The block is widened to whole merged cells, because a change in one part of a merged cell
    // concerns all of it.
    const TGridRect expanded = Unions().Expand(block);
    const QRect pixels = TKxGridGeometry(*this).CellRectToClient(expanded);
    viewport()->update(pixels.adjusted(0, 0, 1, 1));
}

void TKXGrid::InvalidateCols(int first, int count)
{
    scheduleFigureFit();
    const TKxGridGeometry geometry(*this);
    const int left = geometry.GetColLeft(first) - 1;
    // The sum is made in 64 bits, since first + count overflows an int when count is near INT_MAX,
    // and is then capped so it fits an int again.
    const qint64 last = std::min<qint64>(qint64(first) + count, INT_MAX / 4);
    // A count of INT_MAX / 8 or more means everything from first on, so the client's edge is used
    // without measuring columns.
    const int right = count >= INT_MAX / 8 ? ClientSize().width() : geometry.GetColLeft(static_cast<int>(last)) + 1;
    // The larger of the two edges is taken, so the rectangle cannot turn inside out when the right
    // edge falls left of the left one.
    viewport()->update(PixelRect(left, 0, std::max(left, right), ClientSize().height()));
}

// Works as InvalidateCols does, with the same 64-bit sum, cap and meaning of a very large count,
// but measured down the rows.
void TKXGrid::InvalidateRows(int first, int count)
{
    scheduleFigureFit();
    const TKxGridGeometry geometry(*this);
    const int top = geometry.GetRowTop(first) - 1;
    const qint64 last = std::min<qint64>(qint64(first) + count, INT_MAX / 4);
    const int bottom = count >= INT_MAX / 8 ? ClientSize().height() : geometry.GetRowTop(static_cast<int>(last)) + 1;
    viewport()->update(PixelRect(0, top, ClientSize().width(), std::max(top, bottom)));
}

void TKXGrid::InvalidateGridRect(const QRect& rect)
{
    scheduleFigureFit();
    viewport()->update(rect);
}

void TKXGrid::InvalidateGrid()
{
    scheduleFigureFit();
    viewport()->update();
}

// ---- figure columns

void TKXGrid::scheduleFigureFit()
{
    // Repaints asked while the grid is being made come before its timer.
    if (m_figureFit && HasFigureColumns() && !m_figureFit->isActive())
        m_figureFit->start();
}

// The fitting timer would fire only back in the event loop, which may be after the first paint, so
// the fit is run directly here.
void TKXGrid::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Shown with its figures whole from the first paint.
    runGuarded([this] { FitFigureColumns(); });
}

// ---- painting

void TKXGrid::paintEvent(QPaintEvent* event)
{
    // A few changed rows and a column strip make a region whose bounding
    // rectangle is the whole client: such a region is painted rectangle by
    // rectangle.
    const QRegion region = event->region().intersected(viewport()->rect());
    const QRect bounds = region.boundingRect();
    if (bounds.isEmpty())
        return;
    // Summed in 64 bits, as is the product below, so large regions on large screens do not
    // overflow.
    qint64 area = 0;
    for (const QRect& rect : region)
        area += qint64(rect.width()) * rect.height();
    // In a client of 1000 by 800, a row 20 high and a column 20 wide cover 35600 pixels. Doubled
    // that is 71200, far below 800000, so the pieces are painted one by one. From half the
    // bounding rectangle upwards, a single paint of the whole is done instead.
    if (region.rectCount() > 1 && area * 2 < qint64(bounds.width()) * bounds.height()) {
        for (const QRect& rect : region)
            paintClip(rect);
    } else {
        paintClip(bounds);
    }
}

// Paints the clip into an off-screen buffer and then puts it on the viewport in one step, so
// half-drawn cells are not seen. The clip must lie inside the viewport, which paintEvent ensures
// by intersecting; the buffer is sized for no more than that.
void TKXGrid::paintClip(const QRect& clip)
{
    const qreal ratio = viewport()->devicePixelRatioF();
    // The buffer is measured in device pixels: a viewport of 300 by 200 at a ratio of 1.5 needs
    // 450 by 300.
    const QSize needed = (QSizeF(viewport()->size()) * ratio).toSize();
    // The buffer grows but does not shrink. expandedTo keeps the larger value of each side, so
    // widening it does not lose height gained before.
    if (m_buffer.width() < needed.width() || m_buffer.height() < needed.height())
        m_buffer = QImage(needed.expandedTo(m_buffer.size()), QImage::Format_RGB32);
    const QSize pixels = (QSizeF(clip.size()) * ratio).toSize();
    // This image owns no memory; it looks at the top left corner of m_buffer and uses the buffer's
    // line length as its stride. A clip of 100 by 50 at a ratio of 2 takes up 200 by 100 there.
    // m_buffer must not be replaced while the image is in use.
    QImage view(m_buffer.bits(), pixels.width(), pixels.height(), m_buffer.bytesPerLine(), QImage::Format_RGB32);
    // With the ratio set, the image is painted and drawn in logical coordinates, the same ones
    // clip is given in.
    view.setDevicePixelRatio(ratio);
    TKxGridPainter(*this, palette(), Selection().Focused()).Paint(view, clip);
    QPainter painter(viewport());
    painter.drawImage(clip.topLeft(), view);
}

void TKXGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The client size is that of the viewport, without frame and bars. It is set before
    // UpdateScrollBars, so the geometry read there knows the new size.
    SetClientSize(viewport()->size());
    UpdateScrollBars();
    scheduleFigureFit();
}

void TKXGrid::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // The model keeps a font of its own and has to be told of a new one. The palette is read at
    // each paint, so a repaint is enough for it.
    if (event->type() == QEvent::FontChange)
        TKxGridModel::SetFont(font());
    else if (event->type() == QEvent::PaletteChange)
        viewport()->update();
}

// ---- scrolling

void TKXGrid::ScrollBarsChanged()
{
    // During an update the bars are left as they are, so a run of changes does not lay them out
    // each time.
    if (!IsUpdating())
        UpdateScrollBars();
}

void TKXGrid::UpdateScrollBars()
{
    // The grid's ranges run to the last row or column, the page inside
    // them; a QScrollBar's maximum is the last position of the page's top.
    const TKxGridGeometry geometry(*this);
    const TKxGridGeometry::ScrollInfo vertical = geometry.VerticalScrollInfo();
    const TKxGridGeometry::ScrollInfo horizontal = geometry.HorizontalScrollInfo();
    // setRange and setValue emit valueChanged. With this flag set, verticalMoved and
    // horizontalMoved ignore it instead of taking it for a scroll by the user.
    m_settingBars = true;
    const bool hideVertical = OptionsEx().testFlag(TGridOptionEx::goxHideVertScrollBar);
    const bool hideHorizontal = OptionsEx().testFlag(TGridOptionEx::goxHideHorzScrollBar);
    // Setting a policy lays the bars out again: only when it changes.
    const Qt::ScrollBarPolicy verticalPolicy = hideVertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != verticalPolicy)
        setVerticalScrollBarPolicy(verticalPolicy);
    const Qt::ScrollBarPolicy horizontalPolicy = hideHorizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (horizontalScrollBarPolicy() != horizontalPolicy)
        setHorizontalScrollBarPolicy(horizontalPolicy);
    QScrollBar* vbar = verticalScrollBar();
    // With Min 1, Max 100 and Page 20 the maximum is 81, where rows 81 to 100 show. A page below 1
    // counts as 1, and when everything fits the range shrinks to Min alone, which lets Qt hide the
    // bar.
    vbar->setRange(vertical.Min, std::max(vertical.Min, vertical.Max - std::max(vertical.Page, 1) + 1));
    vbar->setPageStep(std::max(vertical.Page, 1));
    vbar->setSingleStep(1);
    // Set after the range, because QScrollBar cuts a value to the range it has at that moment.
    vbar->setValue(vertical.Position);
    QScrollBar* hbar = horizontalScrollBar();
    hbar->setRange(horizontal.Min, std::max(horizontal.Min, horizontal.Max - std::max(horizontal.Page, 1) + 1));
    hbar->setPageStep(std::max(horizontal.Page, 1));
    hbar->setSingleStep(1);
    hbar->setValue(horizontal.Position);
    m_settingBars = false;
    // An editor has to follow its cell when the grid scrolls or is resized. The test covers calls
    // that come before the constructor has made it.
    if (m_editor)
        m_editor->UpdateBounds(!Editing());
}

// Left without the base call, which would repaint the whole viewport; TopLeftChanged moves the
// pixels that can be kept.
void TKXGrid::scrollContentsBy(int, int)
{
    // The bars' moves are taken in verticalMoved and horizontalMoved.
}

void TKXGrid::verticalMoved(int position)
{
    if (m_settingBars)
        return;
    // The bar's position is not itself a row, so the geometry translates it. The horizontal bar's
    // position is used directly as the left column.
    SetTopLeft(LeftCol(), TKxGridGeometry(*this).RowAtScrollPosition(position));
}

void TKXGrid::horizontalMoved(int position)
{
    if (m_settingBars)
        return;
    SetTopLeft(position, TopRow());
}

void TKXGrid::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (delta.y() != 0) {
        // Qt counts 120 units to a wheel notch, and fine wheels send less at a time, so the rest
        // is carried over. Three steps of 50 add up to 150, which gives one notch and leaves 30.
        m_wheelRest += delta.y();
        const int notches = m_wheelRest / 120;
        m_wheelRest %= 120;
        // With Ctrl held the vertical wheel scrolls sideways. Turning it away from the user gives
        // a positive delta and so a smaller row or column.
        if (event->modifiers() & Qt::ControlModifier)
            SetTopLeft(LeftCol() - notches * QApplication::wheelScrollLines(), TopRow());
        else
            SetTopLeft(LeftCol(), TopRow() - notches * QApplication::wheelScrollLines());
    } else if (delta.x() != 0) {
        SetTopLeft(LeftCol() - delta.x() / 120, TopRow());
    }
    // Accepted even when nothing moved, so the wheel does not go on to scroll a parent widget.
    event->accept();
}

// Reuses the pixels that stay visible after a scroll and repaints the rest. Columns and rows are
// handled apart, since both may change in one call.
void TKXGrid::TopLeftChanged(int oldLeft, int oldTop)
{
    scheduleFigureFit();
    const TKxGridGeometry geometry(*this);
    const QSize client = ClientSize();
    if (oldLeft != LeftCol()) {
        // The part right of the fixed columns moves; the strip at the right
        // edge is drawn again, and so is the data area's left edge, where
        // the selection frame and merged captions may now reach.
        const QRect moving = PixelRect(geometry.FixedWidth() + 1, 0, client.width() - 1, client.height());
        // The distance is signed: when the left column goes from 2 to 4 and columns 2 and 3 are 60
        // wide each, the contents have to move by -120.
        const qint64 dx = ColWidths().SumRange(LeftCol(), oldLeft);
        // A shift as wide as the moving part, or wider, leaves no pixel to reuse, so the whole
        // data area is repainted.
        if (std::llabs(dx) < moving.width() && moving.width() > 0)
            viewport()->scroll(static_cast<int>(dx), 0, moving);
        else
            viewport()->update(PixelRect(geometry.FixedWidth(), 0, client.width(), client.height()));
        viewport()->update(PixelRect(client.width() - 1, 0, client.width(), client.height()));
        viewport()->update(PixelRect(geometry.FixedWidth(), 0, geometry.FixedWidth() + 1, client.height()));
    }
    if (oldTop != TopRow()) {
        const QRect moving = PixelRect(0, geometry.FixedHeight() + 1, client.width(), client.height() - 1);
        const qint64 dy = RowHeights().SumRange(TopRow(), oldTop);
        if (std::llabs(dy) < moving.height() && moving.height() > 0)
            viewport()->scroll(0, static_cast<int>(dy), moving);
        else
            viewport()->update(PixelRect(0, geometry.FixedHeight(), client.width(), client.height()));
        viewport()->update(PixelRect(0, client.height() - 1, client.width(), client.height()));
        viewport()->update(PixelRect(0, geometry.FixedHeight(), client.width(), geometry.FixedHeight() + 1));
    }
    // The bars follow the new position. The signals this causes are ignored through m_settingBars,
    // so a scroll does not start another one.
    UpdateScrollBars();
}

void TKXGrid::ColWidthChanged(int col, int oldWidth)
{
    // What lies right of the column moves by the difference; the column's
    // old span and a strip at its new right edge are drawn again.
    const TKxGridGeometry geometry(*this);
    // A column's left edge does not depend on its own width, so the old right edge can still be
    // worked out from oldWidth after the change.
    const int left = geometry.GetColLeft(col);
    const int oldRight = left + oldWidth;
    const int newRight = left + GetColWidths(col);
    const QSize client = ClientSize();
    // For a column at 100 that goes from 50 to 80 wide, everything from 150 on moves right by 30,
    // and Qt repaints the strip this uncovers. Nothing is moved when the old edge was already
    // outside the client.
    if (oldRight < client.width())
        viewport()->scroll(newRight - oldRight, 0, PixelRect(oldRight, 0, client.width(), client.height()));
    viewport()->update(PixelRect(left - 1, 0, oldRight + 1, client.height()));
    viewport()->update(PixelRect(newRight - 5, 0, newRight + 5, client.height()));
    // A narrower column pulls new contents in at the right: 30 pixels less in a client 400 wide
    // repaints from 369 to the edge.
    if (newRight < oldRight)
        viewport()->update(PixelRect(client.width() - (oldRight - newRight) - 1, 0, client.width(), client.height()));
}

// The counterpart of ColWidthChanged for rows: for a row at 40 that goes from 20 to 35 high,
// everything from 60 down moves by 15.
void TKXGrid::RowHeightChanged(int row, int oldHeight)
{
    const TKxGridGeometry geometry(*this);
    const int top = geometry.GetRowTop(row);
    const int oldBottom = top + oldHeight;
    const int newBottom = top + GetRowHeights(row);
    const QSize client = ClientSize();
    if (oldBottom < client.height())
        viewport()->scroll(0, newBottom - oldBottom, PixelRect(0, oldBottom, client.width(), client.height()));
    viewport()->update(PixelRect(0, top - 1, client.width(), oldBottom + 1));
    viewport()->update(PixelRect(0, newBottom - 5, client.width(), newBottom + 5));
    if (newBottom < oldBottom)
        viewport()->update(
            PixelRect(0, client.height() - (oldBottom - newBottom) - 1, client.width(), client.height()));
}

// ---- the model's hooks

QWidget* TKXGrid::DefaultEditor() const
{
    return m_maskEdit;
}

TGridDir TKXGrid::GetCurrentMoveDir() const
{
    const QWidget* form = window();
    // Inside a visible modal window the answer is gdNone, whatever direction the model would give.
    if (form && form->isModal() && form->isVisible())
        return TGridDir::gdNone;
    return TKxGridModel::GetCurrentMoveDir();
}

QPalette TKXGrid::GridPalette() const
{
    return palette();
}

void TKXGrid::CellGone(TkxCell* cell)
{
    // The editor may still point at the cell that is going and has to let go of it. There is no
    // editor yet if a cell goes early in construction.
    if (m_editor)
        m_editor->ForgetCell(cell);
}

void TKXGrid::StartAutoScroll(int interval)
{
    // Starting a running QTimer restarts it with the new interval, so this also serves to change
    // the speed.
    m_autoScroll->start(interval);
}

void TKXGrid::StopAutoScroll()
{
    m_autoScroll->stop();
}

bool TKXGrid::AutoScrollActive() const
{
    return m_autoScroll->isActive();
}

int TKXGrid::AutoScrollInterval() const
{
    // A stopped QTimer still reports its last interval, so the state is tested and 0 stands for
    // not scrolling.
    return m_autoScroll->isActive() ? m_autoScroll->interval() : 0;
}

void TKXGrid::RepaintNow()
{
    // Paints before it returns, unlike the update() calls elsewhere, which wait for the event
    // loop.
    viewport()->repaint();
}

// ---- the grid edit actions

void TKXGrid::CopySelection()
{
    // Copy, cut and both kinds of paste hand over the bounds of the selection as they are at the
    // moment of the call.
    CopyToClipboard(Selection().GetBounds());
}

void TKXGrid::CutSelection()
{
    CutToClipboard(Selection().GetBounds());
}

void TKXGrid::PasteAtSelection()
{
    PasteFromClipboard(Selection().GetBounds());
}

void TKXGrid::PasteRemappedAtSelection()
{
    PasteRemapped(Selection().GetBounds());
}

int TKXGrid::SelectionAnchorRow() const
{
    // The row comes from the selection's corner and not from its current cell, so the two can
    // differ when several rows are selected.
    return Selection().GetCorner().y();
}

void TKXGrid::SelectRows(int fromRow, int toRow)
{
    Selection().SelectRows(fromRow, toRow);
}
