// The grid control's keys, input method, mouse, focus, cursors and hints.
#include "controls/grid/TKXGrid.h"

#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/cells/TKxProEditCell.h"
#include "controls/grid/editors/TKxEditor.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TKxGridSizing.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "controls/grid/paint/TKxGridCursors.h"
#include "controls/kit/GuardedCall.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace
{

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The character a key types, as the grid's cells see it: printable text,
// Backspace, Tab, Enter and Esc, and Ctrl+letter as the control characters
// 1 to 26. None with Alt.
QChar characterOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const int key = event.key();
    if (modifiers.testFlag(Qt::AltModifier))
        return {};
    if (modifiers.testFlag(Qt::ControlModifier))
        return key >= Qt::Key_A && key <= Qt::Key_Z ? QChar(key - Qt::Key_A + 1) : QChar();
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar(9);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    const QString text = event.text();
    if (!text.isEmpty() && text[0].unicode() >= 32 && text[0].unicode() != 127)
        return text[0];
    return {};
}

// Keys the grid handles itself even where a window has a shortcut for them.
bool overridesShortcut(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    if (modifiers.testFlag(Qt::ControlModifier)) {
        const Qt::KeyboardModifiers rest = modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier);
        return rest == Qt::NoModifier
            && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_Home || key == Qt::Key_End);
    }
    if ((modifiers & ~Qt::ShiftModifier) != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_F2:
        return true;
    default:
        return !event.text().isEmpty() && event.text()[0].isPrint();
    }
}

} // namespace

bool TKXGrid::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Tab moves the current cell, not the focus; Ctrl+Tab and
        // Ctrl+Shift+Tab move the focus on, as out of any control that uses
        // Tab itself, so that the keyboard can leave the grid.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (key->modifiers().testFlag(Qt::ControlModifier) && !Editing())
                focusNextPrevChild(key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier));
            else
                keyPressEvent(key);
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard && event->spontaneous()) {
        // An X display sends the context-menu key first as a request at the
        // mouse pointer, then as the key itself; the key opens the pop-up
        // under the current cell, as Shift+F10 does.
        event->accept();
        return true;
    } else if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool modalEnter = isEnter(key->key()) && GetCurrentMoveDir() == TGridDir::gdNone;
        if (overridesShortcut(*key) && !modalEnter && !passesEscape(key->key())) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TKXGrid::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        return true; // the grid shows its hints itself
    case QEvent::Leave:
        runGuarded([this] { updateHover(QPoint(-1, -1)); });
        m_hintTimer->stop();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- keys

void TKXGrid::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // On a modal window Enter belongs to the window's default button; an
    // Escape the grid has no use for belongs to the window too.
    if ((isEnter(key) && GetCurrentMoveDir() == TGridDir::gdNone) || passesEscape(key)) {
        event->ignore();
        return;
    }
    QChar character = characterOf(*event);
    const QString text = event->text();
    runGuarded([&] {
        dispatchKeyDown(key, modifiers);
        if (character.isNull())
            return;
        dispatchKeyPress(character);
        // More than one character at once: the rest goes to an editor the
        // first one opened.
        QWidget* focus = QApplication::focusWidget();
        if (text.size() > 1 && Editing() && focus && focus != this) {
            QKeyEvent rest(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(1));
            QCoreApplication::sendEvent(focus, &rest);
        }
    });
    event->accept();
}

bool TKXGrid::passesEscape(int key) const
{
    // Nothing of the grid's to cancel: the window's Escape acts (a dialog's
    // 取消), and in the main window nothing happens.
    return key == Qt::Key_Escape && !HasActionToCancel();
}

void TKXGrid::PopupMenuKey()
{
    if (Editing())
        return;
    // Under the current cell, made visible; the viewport's top left when
    // the cell's row is hidden.
    QPoint at(0, 0);
    const QPoint current = Selection().GetCurrent();
    if (current.x() < ColCount() && current.y() < RowCount() && IsRowVisible(current.y())) {
        MakeCellVisible(current);
        const QRect cell = TKxGridGeometry(*this).CellRectToClient(GetUnionRect(current.x(), current.y()));
        const QSize shown = viewport()->size();
        at = QPoint(std::clamp(cell.left(), 0, std::max(shown.width(), 0)),
            std::clamp(cell.bottom() + 1, 0, std::max(shown.height(), 0)));
    }
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at), Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &request);
}

void TKXGrid::keyReleaseEvent(QKeyEvent* event)
{
    if (TkxCell* cell = ActiveCell()) {
        int key = event->key();
        runGuarded([&] { cell->KeyUp(key, event->modifiers()); });
    }
    event->accept();
}

void TKXGrid::dispatchKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // What the grid claims for navigation does not reach the cell.
    if (TkxCell* cell = ActiveCell(); cell && !WantNavigationKey(key, shift)) {
        cell->KeyDown(key, shift);
        if (key == 0)
            return;
    }
    KeyDown(key, shift);
}

void TKXGrid::dispatchKeyPress(QChar& character)
{
    if (TkxCell* cell = ActiveCell()) {
        cell->KeyPress(character);
        if (character.isNull())
            return;
    }
    KeyPress(character);
}

void TKXGrid::inputMethodEvent(QInputMethodEvent* event)
{
    const bool composing = !event->preeditString().isEmpty() || !event->commitString().isEmpty();
    runGuarded([&] {
        // Composition opens the active cell's editor with its text selected,
        // and the composed text goes there.
        if (composing && !Editing() && ActiveCell()) {
            SetEditing(true);
            if (Editing())
                m_editor->SelectAll();
        }
        QWidget* control = Editing() ? m_editor->Control() : nullptr;
        if (!control)
            return;
        QWidget* target = QApplication::focusWidget();
        if (!target || target == this || !control->isAncestorOf(target))
            target = control;
        QInputMethodEvent copy(event->preeditString(), event->attributes());
        copy.setCommitString(event->commitString(), event->replacementStart(), event->replacementLength());
        QCoreApplication::sendEvent(target, &copy);
    });
    event->accept();
}

QVariant TKXGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        const QPoint current = Selection().GetCurrent();
        const QRect cell = TKxGridGeometry(*this).CellRectToClient(GetUnionRect(current.x(), current.y()));
        return QRectF(cell.translated(viewport()->pos()));
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- focus

bool TKXGrid::holds(const QWidget* widget) const
{
    // Pop-ups of an editing control are windows of their own, parented to it.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

void TKXGrid::focusMoved(QWidget* now)
{
    // Focus going nowhere is the window losing activation: the grid keeps
    // its state for when it comes back.
    if (!now)
        return;
    const bool inside = holds(now);
    if (inside && !m_focusInside)
        runGuarded([this] { entered(); });
    else if (!inside && m_focusInside)
        runGuarded([this] { left(); });
}

void TKXGrid::entered()
{
    m_focusInside = true;
    if (OnEnter)
        OnEnter(this);
    const QPoint current = Selection().GetCurrent();
    if (!ActiveCell())
        ActivateCell(GetCell(current.x(), current.y()));
    Selection().SetFocused(true);
    DoCurrentChanged(current.x(), current.y());
}

void TKXGrid::left()
{
    m_focusInside = false;
    if (OnExit)
        OnExit(this);
    if (TkxCell* cell = ActiveCell(); cell && Editing())
        cell->EndEdit(true, false);
    Selection().SetFocused(false);
}

// ---- the mouse

bool TKXGrid::toGridOnly(const QPoint& pixel) const
{
    return Sizing().Active() || Selection().HitTest(pixel.x(), pixel.y()) > 0;
}

TkxCell* TKXGrid::cellUnder(const QPoint& pixel) const
{
    const QPoint coord = TKxGridGeometry(*this).MouseToCellCoord(pixel.x(), pixel.y());
    return FindCell(coord.x(), coord.y());
}

void TKXGrid::mousePressEvent(QMouseEvent* event)
{
    pressed(event, false);
}

void TKXGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    pressed(event, true);
}

void TKXGrid::pressed(QMouseEvent* event, bool doubleClick)
{
    const QPoint pixel = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers shift = event->modifiers();
    m_lastPointer = pixel;
    m_swallowRelease = false;
    m_hintTimer->stop();
    QToolTip::hideText();
    runGuarded([&] {
        if (button == Qt::LeftButton && !Sizing().Active())
            Sizing().Begin(pixel.x(), pixel.y());
        if (toGridOnly(pixel)) {
            gridMouseDown(button, shift, pixel);
            return;
        }
        SetCapturedCell(nullptr);
        const QPoint coord = TKxGridGeometry(*this).MouseToCellCoord(pixel.x(), pixel.y());
        if (coord.x() < 0 || coord.y() < 0 || coord.x() >= ColCount() || coord.y() >= RowCount())
            return; // beyond the grid: nothing of the grid's
        TkxCell* clicked = GetCell(coord.x(), coord.y());
        if (ActiveCell() && ActiveCell() != clicked)
            ActiveCell()->CancelMode(clicked);
        if (Editing()) {
            // Closing the edit may move the focus elsewhere (a message, a
            // dialog) or fail: then the click ends here. So it does when the
            // saved text took its record to another row (a grid kept in the
            // order of a column typed): the rows under the pointer are no
            // longer those the user clicked, and a box there would tick
            // another record.
            const QPoint edited = Selection().GetCurrent();
            m_editor->SetLostFocus(false);
            SetEditing(false);
            if (m_editor->LostFocus()) {
                m_editor->SetLostFocus(false);
                return;
            }
            if (m_editor->ErrorFlag() || Selection().GetCurrent() != edited)
                return;
        }
        const bool wasActive = ActiveCell() == GetCell(coord.x(), coord.y());
        gridMouseDown(button, shift, pixel);
        TkxCell* cell = GetCell(coord.x(), coord.y());
        if (wasActive || (button == Qt::LeftButton && doubleClick) || cell->WantsActivationClick())
            cell->MouseDown(button, shift, doubleClick, pixel.x(), pixel.y());
        else
            m_swallowRelease = true;
    });
    updateCursor(pixel);
    event->accept();
}

void TKXGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pixel = event->position().toPoint();
    const Qt::KeyboardModifiers shift = event->modifiers();
    m_lastPointer = pixel;
    runGuarded([&] {
        // A release that went elsewhere (a window that opened meanwhile took
        // it) ends what the button was doing here.
        if (!event->buttons().testFlag(Qt::LeftButton) && (Sizing().Active() || Selection().IsTracking()))
            Selection().CancelMode();
        updateHover(pixel);
        if (toGridOnly(pixel)) {
            gridMouseMove(shift, pixel);
        } else {
            gridMouseMove(shift, pixel);
            TkxCell* cell = CapturedCell() ? CapturedCell() : cellUnder(pixel);
            if (cell)
                cell->MouseMove(shift, pixel.x(), pixel.y());
        }
    });
    updateCursor(pixel);
    if (Sizing().Active()) {
        QToolTip::showText(
            viewport()->mapToGlobal(pixel + QPoint(12, 12)), Sizing().HintText(logicalDpiY()), viewport());
    } else if (event->buttons() == Qt::NoButton) {
        const QPoint coord = TKxGridGeometry(*this).MouseToCellCoord(pixel.x(), pixel.y());
        if (coord != m_hintCell) {
            m_hintCell = coord;
            QToolTip::hideText();
        }
        m_hintTimer->start(std::max(HintPause(), 0));
    }
    event->accept();
}

void TKXGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pixel = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers shift = event->modifiers();
    m_lastPointer = pixel;
    const bool sizing = Sizing().Active();
    runGuarded([&] {
        if (toGridOnly(pixel)) {
            gridMouseUp(button, shift, pixel);
            return;
        }
        gridMouseUp(button, shift, pixel);
        if (m_swallowRelease && (button == Qt::LeftButton || button == Qt::RightButton)) {
            m_swallowRelease = false;
            return;
        }
        TkxCell* cell = CapturedCell() ? CapturedCell() : cellUnder(pixel);
        if (cell)
            cell->MouseUp(button, shift, pixel.x(), pixel.y());
    });
    if (sizing)
        QToolTip::hideText();
    updateCursor(pixel);
    event->accept();
}

void TKXGrid::gridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pixel)
{
    if (!Sizing().Active() && !Editing() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (!Sizing().Active())
        Selection().MouseDown(button, shift, pixel.x(), pixel.y());
    if (OnMouseDown)
        OnMouseDown(this, button, shift, pixel.x(), pixel.y());
}

void TKXGrid::gridMouseMove(Qt::KeyboardModifiers shift, const QPoint& pixel)
{
    if (Sizing().Active())
        Sizing().Move(pixel.x(), pixel.y());
    else
        Selection().MouseMove(shift, pixel.x(), pixel.y());
    if (OnMouseMove)
        OnMouseMove(this, Qt::NoButton, shift, pixel.x(), pixel.y());
}

void TKXGrid::gridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pixel)
{
    if (Sizing().Active())
        Sizing().End();
    Selection().MouseUp(button, shift, pixel.x(), pixel.y());
    if (OnMouseUp)
        OnMouseUp(this, button, shift, pixel.x(), pixel.y());
}

void TKXGrid::updateHover(const QPoint& pixel)
{
    TkxCell* cell = nullptr;
    if (pixel.x() >= 0 && pixel.y() >= 0) {
        const QPoint coord = TKxGridGeometry(*this).MouseToCellCoord(pixel.x(), pixel.y());
        if (coord.x() < ColCount() && coord.y() < RowCount())
            cell = GetCell(coord.x(), coord.y());
    }
    TkxCell* old = HoveredCell();
    if (cell == old)
        return;
    TkxCell* captured = CapturedCell();
    SetHoveredCell(cell);
    if (old && (!captured || captured == old))
        old->MouseLeave();
    if (cell && (!captured || captured == cell))
        cell->MouseEnter();
}

// ---- cursors and hints

Qt::CursorShape TKXGrid::CursorShapeAt(const QPoint& pixel, int* gridCursor)
{
    if (gridCursor)
        *gridCursor = 0;
    TGridMouseMode sizing = Sizing().Mode();
    if (sizing == TGridMouseMode::None)
        sizing = Sizing().HitTest(pixel.x(), pixel.y()).Mode;
    if (sizing == TGridMouseMode::RowSizing)
        return Qt::SplitVCursor;
    if (sizing == TGridMouseMode::ColSizing)
        return Qt::SplitHCursor;
    if (Selection().IsMoving())
        return Qt::ArrowCursor;
    const int hit = Selection().HitTest(pixel.x(), pixel.y());
    if (hit == 1)
        return Qt::SizeAllCursor;
    int number = 0;
    if (hit == 2) {
        number = kBlackCrossCursor;
    } else if (const TkxCell* cell = cellUnder(pixel); cell && &cell->ClassType() == &TKxProEditCell::Class()) {
        number = kWhiteCrossCursor;
    }
    if (gridCursor)
        *gridCursor = number;
    return number ? Qt::BitmapCursor : Qt::ArrowCursor;
}

void TKXGrid::updateCursor(const QPoint& pixel)
{
    int number = 0;
    const Qt::CursorShape shape = CursorShapeAt(pixel, &number);
    const int key = shape == Qt::BitmapCursor ? 1000 + number : int(shape);
    if (key == m_cursorShape)
        return;
    m_cursorShape = key;
    if (shape == Qt::BitmapCursor)
        viewport()->setCursor(GridCursor(number));
    else if (shape == Qt::ArrowCursor)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(shape);
}

TKXGrid::GridHint TKXGrid::HintFor(const QPoint& pixel)
{
    if (Sizing().Active())
        return { true, Sizing().HintText(logicalDpiY()), pixel + QPoint(12, 12), QRect(pixel, QSize(1, 1)) };
    if (Selection().HitTest(pixel.x(), pixel.y()) > 0)
        return {};
    const QPoint coord = TKxGridGeometry(*this).MouseToCellCoord(pixel.x(), pixel.y());
    if (coord.x() < 0 || coord.y() < 0 || coord.x() >= ColCount() || coord.y() >= RowCount())
        return {};
    TkxCell* cell = GetCell(coord.x(), coord.y());
    const QRect bounds = cell->GetBoundsRect();
    THintInfo info { PixelRect(bounds.x() + 1, bounds.y() + 1, RightOf(bounds), BottomOf(bounds)), bounds.topLeft() };
    QString text;
    bool canShow = false;
    if (OnShowHint)
        OnShowHint(text, canShow, info, coord);
    if (canShow)
        return { true, text, info.HintPos, info.CursorRect };
    if (cell->ClassType().InheritsFrom(TKxProCheckBoxCell::Class()))
        return {};
    text = cell->GetDisplayText();
    if (text.isEmpty())
        return {};
    // Only a text that is cut off (or a number shown as "#" marks): wider
    // than the cell, or running past the client's right edge.
    const int width = CellTextWidth(coord.x(), coord.y(), text);
    const int left = bounds.x() + 1 + 2;
    if (width <= bounds.width() - 5 && left + width <= ClientSize().width())
        return {};
    return { true, text, QPoint(left, bounds.y() + 1), info.CursorRect };
}

void TKXGrid::showHint()
{
    GridHint hint;
    runGuarded([&] { hint = HintFor(m_lastPointer); });
    if (!hint.Show || hint.Text.isEmpty())
        return;
    QToolTip::showText(viewport()->mapToGlobal(hint.At), hint.Text, viewport(), hint.CursorRect);
}
