/*
 * Implements a text edit that lives inside a TKxEditor host and edits one cell. The host attaches
 * the cell, then asks for loading and saving; every text change calls Refit, which asks the host
 * to resize. Keys are split three ways: some go to the grid through the host, some are swallowed,
 * and the rest reach the text after the host's character filter. Without a host or an attached
 * cell it behaves as a plain edit for typing.
 */
#include "controls/grid/editors/TKxCellMaskEdit.h"

#include "controls/grid/editors/TKxEditor.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/GuardedCall.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <climits>

namespace
{

constexpr int kMargin = 1;

} // namespace

TKxCellMaskEdit::TKxCellMaskEdit(TKxGridModel* grid, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_grid(grid)
{
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    document()->setDocumentMargin(kMargin);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Hidden, without size and off the visible area until a host places it.
    setGeometry(-1000, -1000, 0, 0);
    applyWrap();
    hide();
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Refit(); });
}

TKxEditor* TKxCellMaskEdit::host() const
{
    // Looked up at each call because the host takes this widget as its child only while it is in
    // use.
    return dynamic_cast<TKxEditor*>(parentWidget());
}

bool TKxCellMaskEdit::wraps() const
{
    return m_grid && m_grid->HasOption(TGridOption::goWarpText);
}

void TKxCellMaskEdit::applyWrap()
{
    setLineWrapMode(wraps() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TKxCellMaskEdit::SetText(const QString& text)
{
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void TKxCellMaskEdit::EditorLoadCell(IKxEditedCell& cell)
{
    // The grid's wrap option may have changed since the last cell, so the mode is set again at
    // each load.
    applyWrap();
    // The stored text, not the display text.
    SetText(cell.GetText());
    // Otherwise undo could step back past the loaded text.
    document()->clearUndoRedoStacks();
}

void TKxCellMaskEdit::EditorSaveCell(IKxEditedCell& cell)
{
    cell.SetText(toPlainText());
    // m_cell is tested after the write, because the write may lead the host to detach the cell,
    // which sets it to null. The row is resized only for the attached cell.
    if (m_grid && m_cell && &cell == m_cell)
        m_grid->AutoSizeRow(m_cell->GetRow(), false);
}

void TKxCellMaskEdit::EditorAttachCell(IKxEditedCell* cell)
{
    // A cell that is not a TkxCell leaves m_cell null, and keys and fitting then act as if no cell
    // were attached.
    m_cell = dynamic_cast<TkxCell*>(cell);
}

void TKxCellMaskEdit::Refit()
{
    TKxEditor* editor = host();
    if (!editor || !m_cell)
        return;
    const QRect cell = editor->CellEditRect();
    const QFontMetrics metrics(font());
    const QString text = toPlainText();
    // The 6 pixels of margin on both sides plus the cursor, so with a cursor 1 pixel wide a text
    // of 50 asks for 57.
    const int margins = 2 * (kMargin + 2) + cursorWidth();
    if (!wraps()) {
        editor->FitTo({ metrics.horizontalAdvance(text) + margins, cell.height() });
        return;
    }
    // The width is kept at 1 or more for very narrow cells, and the height is practically
    // unlimited so that no line is cut off. An empty text is measured as a space to get the height
    // of one line.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(cell.width() - margins, 1), INT_MAX / 4),
        Qt::TextWordWrap, text.isEmpty() ? QStringLiteral(" ") : text);
    editor->FitTo({ cell.width(), wrapped.height() + 2 * (kMargin + 2) });
}

bool TKxCellMaskEdit::event(QEvent* event)
{
    // Tab goes to the grid, not to the next widget.
    if (event->type() == QEvent::KeyPress && host()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

bool TKxCellMaskEdit::keyForGrid(int key, Qt::KeyboardModifiers modifiers) const
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return !modifiers.testFlag(Qt::ControlModifier);
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return !modifiers.testFlag(Qt::ControlModifier);
    const QTextCursor cursor = textCursor();
    // The document counts its closing paragraph mark as a character, so the last cursor position
    // is one less.
    const int length = document()->characterCount() - 1;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const bool nothing = start == end;
    // With "abc" all selected and the cursor at 3, Right goes to the grid; with only "bc" selected
    // it stays and drops the selection. Modifiers are not looked at here, so Ctrl+Right at the end
    // leaves too.
    if (key == Qt::Key_End || key == Qt::Key_Right)
        return cursor.position() == length && (nothing || (start == 0 && end == length));
    if (key == Qt::Key_Home || key == Qt::Key_Left)
        return cursor.position() == 0 && (nothing || start == 0);
    return false;
}

void TKxCellMaskEdit::keyPressEvent(QKeyEvent* event)
{
    TKxEditor* editor = host();
    if (!editor || !m_cell) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    int key = event->key();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // Qt reports Shift+Tab as a key of its own; the grid gets it as Tab with Shift.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    if (keyForGrid(key, modifiers)) {
        // HostKeyDown sets key to 0 and may end the edit, so nothing after it uses the key, the
        // cell or the host.
        runGuarded([&] { editor->HostKeyDown(key, modifiers); });
        event->accept();
        return;
    }
    // A single-line edit has no use for Ctrl+Enter.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !wraps()) {
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool changesText
        = key == Qt::Key_Backspace || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    // Keys that carry no text and change none, such as arrows inside the text, need no filter.
    if (text.isEmpty() && !changesText) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QChar character = text.isEmpty() ? QChar() : text[0];
    // Gives Backspace, Paste and Cut the codes 8, 22 and 24 that FilterCharacter checks for edit
    // permission. Shift+Insert, for example, pastes but carries no text, so it would otherwise
    // arrive as a null character.
    if (changesText && (character.isNull() || character.unicode() >= 32))
        character = QChar(key == Qt::Key_Backspace ? 8 : event->matches(QKeySequence::Paste) ? 22 : 24);
    const QChar typed = character;
    if (!editor->FilterCharacter(character, key)) {
        event->accept();
        return;
    }
    // The filter takes the character by reference and may replace it. An unchanged one goes on
    // with its original event, as do control codes, whose key and modifiers the edit still needs.
    if (character == typed || typed.unicode() < 32) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Key 0 lets the edit insert the replacement text instead of acting on the key that was
    // pressed.
    QKeyEvent replaced(event->type(), 0, event->modifiers(), QString(character));
    QPlainTextEdit::keyPressEvent(&replaced);
}

void TKxCellMaskEdit::inputMethodEvent(QInputMethodEvent* event)
{
    TKxEditor* editor = host();
    const QString commit = event->commitString();
    // Composition still in progress has no commit text and is shown unfiltered.
    if (!editor || !m_cell || commit.isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // Composed text passes the key filter one character at a time.
    QString accepted;
    // The loop variable is a copy, so the filter may replace a character and the replacement is
    // what gets collected. If "12a" is committed and a is refused, "12" is inserted.
    for (QChar character : commit) {
        if (editor->FilterCharacter(character, 0))
            accepted += character;
    }
    if (accepted == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The preedit text and the replacement range are carried over, so only the committed text
    // differs.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(accepted, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&filtered);
}

void TKxCellMaskEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    TKxEditor* editor = host();
    // Focus going back to the grid itself does not count as lost; Show clears the mark for the
    // next edit.
    if (editor && QApplication::focusWidget() != editor->GridWidget())
        editor->SetLostFocus(true);
}

void TKxCellMaskEdit::insertFromMimeData(const QMimeData* source)
{
    if (wraps() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // One line: a pasted text ends at its first line break.
    QString text = source->text();
    // "a", CR LF, "b" pastes as "a"; a text that starts with a line break inserts nothing.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
            text.truncate(i);
            break;
        }
    }
    insertPlainText(text);
}
