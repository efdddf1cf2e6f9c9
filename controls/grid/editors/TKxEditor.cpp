/*
 * Hosts the control that edits a grid cell, placed over that cell as a child of the grid's area.
 * Attach binds a cell and borrows a control, Show loads and opens it, UpdateBounds keeps it over
 * the cell, and Hide saves if asked, closes and gives the control back. m_open means an edit is in
 * progress, even while the host is hidden by scrolling. The grid's editing flag is set and cleared
 * along with it, and the hosted control sends its keys and characters back through the methods at
 * the end.
 */
#include "controls/grid/editors/TKxEditor.h"

#include "controls/grid/editors/TKxCellMaskEdit.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/GuardedCall.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>
#include <algorithm>

TKxEditor::TKxEditor(TKxGridModel& grid, QWidget* gridWidget, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_gridWidget(gridWidget)
{
    setGeometry(-100, -100, 0, 0);
    setAutoFillBackground(true);
    hide();
}

TKxEditor::~TKxEditor()
{
    // A borrowed control goes back to its owner rather than die with us.
    m_cell = nullptr;
    releaseControl();
}

IKxCellEditorControl* TKxEditor::editorControl() const
{
    // Null when there is no control or when it is an ordinary widget; such a widget is loaded and
    // saved through the grid's handlers alone.
    return dynamic_cast<IKxCellEditorControl*>(m_control.data());
}

QWidget* TKxEditor::keyTarget() const
{
    QWidget* focus = QApplication::focusWidget();
    // A compound control such as an editable combo box has its focus in an inner line edit, and
    // the keys must go there.
    if (focus && m_control && (focus == m_control || m_control->isAncestorOf(focus)))
        return focus;
    return m_control;
}

void TKxEditor::releaseControl()
{
    QWidget* control = m_control;
    if (!control)
        return;
    // The control must drop its cell pointer first, since it may outlive both the edit and the
    // cell.
    if (IKxCellEditorControl* editor = editorControl())
        editor->EditorAttachCell(nullptr);
    control->hide();
    // A control that someone else has already taken as a child is left where it is. Without a
    // remembered parent it goes to the grid widget.
    if (control->parentWidget() == this)
        control->setParent(m_controlParent ? m_controlParent.data() : m_gridWidget);
    m_control = nullptr;
    m_controlParent = nullptr;
}

void TKxEditor::Attach(TkxCell* cell, QWidget* control)
{
    // Attaching the same pair again must not save and close the running edit.
    if (cell == m_cell && control == m_control)
        return;
    // Closes the previous edit and saves it. Hide ends by calling Attach(nullptr, nullptr), whose
    // own call to Hide returns at once because m_hiding is set. If no edit was open, Hide detaches
    // nothing, so the control is released here.
    Hide(true, true);
    releaseControl();
    m_cell = cell;
    if (!cell)
        return;
    // The host takes the cell's colour and font; the control follows it.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, TColors::ToQColor(cell->GetColor(), m_grid.GridPalette()));
    // Base and Window get the same colour, so no differing strip shows where the control leaves
    // the host uncovered.
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    setPalette(colours);
    setFont(cell->Font());
    if (!control)
        return;
    m_control = control;
    // Must be read before setParent. If the control was already a child of the host, null is
    // stored and the grid widget receives it on release.
    m_controlParent = control->parentWidget() == this ? nullptr : control->parentWidget();
    control->setParent(this);
    control->setGeometry(rect());
    if (IKxCellEditorControl* editor = editorControl())
        editor->EditorAttachCell(cell);
}

void TKxEditor::Show()
{
    if (!m_cell || !m_control)
        return;
    // Loading comes before m_open is set, so a load that throws leaves no edit marked as open.
    Load();
    m_open = true;
    m_lostFocus = false;
    if (m_control->parentWidget() != this)
        m_control->setParent(this);
    m_control->setGeometry(rect());
    m_control->show();
    m_grid.SetEditingFlag(true);
    // Until this call the host itself is still hidden; it places the host over the cell, fits it,
    // shows it and gives the control focus.
    UpdateBounds(false);
}

void TKxEditor::Hide(bool accept, bool refocus)
{
    // Saving, moving focus and detaching can all lead back here, so nested calls are ignored.
    if (m_hiding)
        return;
    m_hiding = true;
    m_error = false;
    const bool ran = runGuarded([&] {
        // An edit hidden because its cell is scrolled out is still open and
        // saves like any other.
        if (!m_open)
            return;
        // Cleared before saving, so code run by the save already finds the edit closed.
        m_open = false;
        m_grid.SetEditingFlag(false);
        // A failed save is only recorded in m_error; the editor still closes, and the caller has
        // to look at the flag.
        if (accept && !runGuarded([this] { Save(); }))
            m_error = true;
        if (IKxCellEditorControl* editor = editorControl())
            editor->EditorCancelMode();
        if (refocus && m_gridWidget)
            m_gridWidget->setFocus();
        hide();
        // Comes last because Save and EditorCancelMode need the cell and the control still
        // attached.
        Attach(nullptr, nullptr);
    });
    if (!ran)
        m_error = true;
    m_hiding = false;
}

void TKxEditor::Load()
{
    if (!m_cell || !m_control)
        return;
    if (IKxCellEditorControl* editor = editorControl())
        editor->EditorLoadCell(*m_cell);
    const QPoint coord = m_cell->GetCoord();
    // Runs after the control's own loading, so a handler can change what was loaded. The adapter's
    // handler is a fallback, used only when the grid has none.
    if (m_grid.OnEditorLoadCell)
        m_grid.OnEditorLoadCell(&m_grid, coord, m_control);
    else if (m_grid.AdapterEditorLoadCell())
        m_grid.AdapterEditorLoadCell()(&m_grid, coord, m_control);
}

void TKxEditor::Save()
{
    if (!m_cell || !m_control)
        return;
    // The same order as in Load: the control writes to the cell first, then the grid's handler or
    // else the adapter's is told.
    if (IKxCellEditorControl* editor = editorControl())
        editor->EditorSaveCell(*m_cell);
    const QPoint coord = m_cell->GetCoord();
    if (m_grid.OnEditorSaveCell)
        m_grid.OnEditorSaveCell(&m_grid, coord, m_control);
    else if (m_grid.AdapterEditorSaveCell())
        m_grid.AdapterEditorSaveCell()(&m_grid, coord, m_control);
}

void TKxEditor::UpdateBounds(bool noShow)
{
    if (!m_cell)
        return;
    const QPoint coord = m_cell->GetCoord();
    // Only cells scrolled off to the left or top are tested, and fixed cells are exempt. With 1
    // fixed column and LeftCol 5, column 3 is out while column 0 is not.
    const bool scrolledOut = (coord.x() >= m_grid.FixedColCount() && coord.x() < m_grid.LeftCol())
        || (coord.y() >= m_grid.FixedRowCount() && coord.y() < m_grid.TopRow());
    if (scrolledOut) {
        if (isVisible()) {
            // Must be asked before hide(), which takes the focus away. m_open stays set, so a
            // later call with noShow false brings the edit back.
            const bool hadFocus = isAncestorOf(QApplication::focusWidget());
            hide();
            if (hadFocus && m_gridWidget)
                m_gridWidget->setFocus();
        }
        return;
    }
    // Over the cell (its whole merged area), leaving the grid lines free.
    const QRect bounds = m_cell->GetBoundsRect();
    // Left and top move in by one pixel: a cell at x 10 with width 50 gives an editor from 11 up
    // to, but not including, 60.
    QRect rect = PixelRect(bounds.x() + 1, bounds.y() + 1, RightOf(bounds), BottomOf(bounds));
    m_cell->AdjustEditorRect(rect);
    // Kept as the smallest size FitTo may give, so it has to be set before Refit runs.
    m_cellRect = rect;
    setGeometry(rect);
    if (auto* edit = dynamic_cast<TKxCellMaskEdit*>(m_control.data()))
        edit->Refit();
    if (!noShow && m_open) {
        show();
        FocusControl();
    }
}

void TKxEditor::FocusControl()
{
    if (isVisible() && m_control && m_control->focusPolicy() != Qt::NoFocus)
        m_control->setFocus();
}

void TKxEditor::SelectAll()
{
    // A combo box without a line edit, like any control of another kind, is left alone.
    if (auto* text = dynamic_cast<QPlainTextEdit*>(m_control.data()))
        text->selectAll();
    else if (auto* line = dynamic_cast<QLineEdit*>(m_control.data()))
        line->selectAll();
    else if (auto* combo = dynamic_cast<QComboBox*>(m_control.data()); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* spin = dynamic_cast<QAbstractSpinBox*>(m_control.data()))
        spin->selectAll();
}

void TKxEditor::PassCharacter(QChar character)
{
    QWidget* target = keyTarget();
    if (!target)
        return;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    // Backspace needs its own case, since the rule below would turn 8 into Ctrl+H. Codes 1 to 26
    // become Ctrl with a letter: 22 gives Key_A + 21, which is Ctrl+V. Other characters travel as
    // text with key 0.
    if (character.unicode() == 8) {
        key = Qt::Key_Backspace;
    } else if (character.unicode() > 0 && character.unicode() < 27) {
        key = Qt::Key_A + character.unicode() - 1;
        modifiers = Qt::ControlModifier;
    }
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(character));
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(character));
    QCoreApplication::sendEvent(target, &release);
}

void TKxEditor::FitTo(const QSize& size)
{
    // No cell has been placed yet, so there is no smallest size to keep to.
    if (m_cellRect.isNull())
        return;
    // Over a cell of 80 by 20, a request for 57 by 20 stays at 80 and one for 120 grows.
    // resizeEvent then stretches the control to match.
    resize(std::max(size.width(), m_cellRect.width()), std::max(size.height(), m_cellRect.height()));
}

bool TKxEditor::FilterCharacter(QChar& character, int key) const
{
    if (!m_cell)
        return true;
    const ushort code = character.unicode();
    // Tab, Enter and Esc are commands for the grid, never text.
    if (code == 9 || code == 13 || code == 27)
        return false;
    if (code >= 32) {
        // A character the cell does not accept beeps and shows a reason; one refused only because
        // the cell may not be edited is dropped silently.
        if (!m_cell->CanAcceptKey(character)) {
            QApplication::beep();
            tellRefused(character);
            return false;
        }
        return m_cell->CanEdit();
    }
    // Backspace, Ctrl+V and Ctrl+X change the text: only where it may be.
    if (key == Qt::Key_Backspace || code == 8 || code == 22 || code == 24)
        return m_cell->CanEdit();
    // Other control codes, such as 3 for Ctrl+C, do not change the text and pass even in a cell
    // that may not be edited.
    return true;
}

// A refused key is not dropped without a word: the reason shows under the
// cell for a moment and the typing goes on.
void TKxEditor::tellRefused(QChar character) const
{
    QString reason = m_grid.KeyRefusal();
    if (reason.isEmpty())
        reason = KeyRefusalText(character, TKeyRefusal::Other);
    QToolTip::showText(mapToGlobal(QPoint(0, std::max(height(), 1))), reason, m_gridWidget, QRect(), kRefusalShownMs);
}

void TKxEditor::ForgetCell(TkxCell* cell)
{
    if (!cell || cell != m_cell)
        return;
    // Drops the cell without saving. The pointer is cleared first so that nothing below, focus
    // changes included, can reach the cell; going through Attach or Hide would save into it.
    m_cell = nullptr;
    if (m_open) {
        m_open = false;
        m_grid.SetEditingFlag(false);
        const bool hadFocus = isAncestorOf(QApplication::focusWidget());
        hide();
        if (hadFocus && m_gridWidget)
            m_gridWidget->setFocus();
    }
    // Also makes the control forget its own pointer to the cell.
    releaseControl();
}

// ---- what a hosted control asks

void TKxEditor::StoreEditedCell()
{
    Save();
}

void TKxEditor::EndEditing(bool accept)
{
    // Goes through the cell when there is one, so its EndEdit takes part in the closing.
    if (m_cell)
        m_cell->EndEdit(accept, true);
    else
        Hide(accept, true);
}

void TKxEditor::EditedValueChanged()
{
    if (auto* edit = dynamic_cast<TKxCellMaskEdit*>(m_control.data()))
        edit->Refit();
}

void TKxEditor::HostKeyDown(int& key, Qt::KeyboardModifiers modifiers)
{
    m_grid.KeyDown(key, modifiers);
    // Reported as used up whatever the grid did, so the caller must not handle the key again.
    key = 0;
}

void TKxEditor::HostKeyPress(QChar& character)
{
    if (!FilterCharacter(character, 0)) {
        // A null character tells the caller that the key was refused; the grid does not see it.
        character = QChar();
        return;
    }
    m_grid.KeyPress(character);
}

void TKxEditor::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    runGuarded([&] {
        int key = event->key();
        m_grid.KeyDown(key, event->modifiers());
        if (!event->text().isEmpty()) {
            QChar character = event->text()[0];
            m_grid.KeyPress(character);
        }
    });
    // The base class ignores the event, which would pass it on to the parent widget after the grid
    // has already been given the key here.
    event->accept();
}

void TKxEditor::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
    event->accept();
}

void TKxEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A control already handed to another parent is not resized.
    if (m_control && m_control->parentWidget() == this)
        m_control->setGeometry(rect());
}
