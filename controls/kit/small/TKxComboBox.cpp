/*
 * The combo box acts as a cell editor that shares its keyboard with the host, its parent widget.
 * The cell's text comes in through EditorLoadCell and goes back through EditorSaveCell, and
 * choosing an item asks the host to store at once. Key presses pass through event and
 * keyPressEvent, where keyForHost separates the host's keys from those used for editing here.
 * While m_popupOpen is set, or without a host, keys get the ordinary combo box handling.
 */
#include "controls/kit/small/TKxComboBox.h"

#include "controls/kit/GuardedCall.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

TKxComboBox::TKxComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // Without this, pressing Return in the editable combo box could add the typed text to the
    // items.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    // activated is emitted for the user's choice only, so the setCurrentIndex calls in
    // EditorLoadCell do not trigger a store.
    connect(this, &QComboBox::activated, this, [this] {
        // A chosen item is stored at once.
        if (IKxCellEditorHost* editor = host())
            runGuarded([editor] { editor->StoreEditedCell(); });
    });
}

IKxCellEditorHost* TKxComboBox::host() const
{
    // Looked up on each use, so the result follows a change of parent; it is null when the parent
    // is no cell editor host, and callers check for that.
    return dynamic_cast<IKxCellEditorHost*>(parentWidget());
}

void TKxComboBox::EditorLoadCell(IKxEditedCell& cell)
{
    const QString text = cell.GetDisplayText();
    if (m_autoAddNewText) {
        // Only this mode trims: a cell text of " Red " selects or adds "Red". The search is
        // case-sensitive, so "red" would become an item of its own.
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) {
            setCurrentIndex(-1);
            setEditText(QString());
            return;
        }
        int index = findText(trimmed, Qt::MatchExactly);
        if (index < 0) {
            addItem(trimmed);
            index = count() - 1;
        }
        setCurrentIndex(index);
        return;
    }
    setCurrentIndex(findText(text, Qt::MatchExactly));
    // Must come after setCurrentIndex, which replaces the edit text; this way a text missing from
    // the items is still shown.
    setEditText(text);
}

void TKxComboBox::EditorSaveCell(IKxEditedCell& cell)
{
    if (m_autoSaveText)
        cell.SetText(currentText());
}

void TKxComboBox::EditorCancelMode()
{
    if (m_popupOpen)
        hidePopup();
}

void TKxComboBox::showPopup()
{
    m_popupOpen = true;
    QComboBox::showPopup();
}

void TKxComboBox::hidePopup()
{
    QComboBox::hidePopup();
    m_popupOpen = false;
}

bool TKxComboBox::keyForHost(const QKeyEvent& event) const
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt+Up and Alt+Down open the list.
        return !event.modifiers().testFlag(Qt::AltModifier);
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return true;
    const QLineEdit* line = lineEdit();
    if (!line)
        return false;
    // Leaving the text sideways only from its end (or start) without a partial selection.
    const bool noSelection = !line->hasSelectedText();
    // With "abc" and the cursor at 3, Right goes to the host; at 2 it moves the cursor. In an
    // empty text both directions go to the host.
    if (key == Qt::Key_End || key == Qt::Key_Right)
        return noSelection && line->cursorPosition() == line->text().size();
    if (key == Qt::Key_Home || key == Qt::Key_Left)
        return noSelection && line->cursorPosition() == 0;
    return false;
}

bool TKxComboBox::event(QEvent* event)
{
    // Tab would move the focus before the key handling sees it.
    if (event->type() == QEvent::KeyPress && !m_popupOpen && host()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QComboBox::event(event);
}

void TKxComboBox::keyPressEvent(QKeyEvent* event)
{
    IKxCellEditorHost* editor = host();
    if (!editor || m_popupOpen) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (keyForHost(*event)) {
        int key = event->key();
        runGuarded([&] { editor->HostKeyDown(key, event->modifiers()); });
        // An event left unaccepted would travel on to the parent widget, which is the host, and
        // the key would reach it twice.
        event->accept();
        return;
    }
    const QString text = event->text();
    // Backspace and other control characters, Ctrl combinations and characters of two UTF-16 units
    // fail this test and go straight to the combo box.
    const bool typed = text.size() == 1 && text[0].isPrint() && !(event->modifiers() & Qt::ControlModifier);
    if (!typed) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // A typed character goes to the host, which may take, change or refuse it.
    QChar character = text[0];
    runGuarded([&] { editor->HostKeyPress(character); });
    // A null character is the host's refusal, and the key press ends here.
    if (character.isNull()) {
        event->accept();
        return;
    }
    if (character == text[0]) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // If the host turns "," into ".", the original event still carries the comma, so a new one
    // with key code 0 delivers the replacement as its text.
    QKeyEvent replaced(event->type(), 0, event->modifiers(), QString(character));
    QComboBox::keyPressEvent(&replaced);
}

void TKxComboBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    // A two-pixel frame in the control's colour hides the sunken border.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Base), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // In a box 100 wide the first outline covers columns 0 and 99, this one 1 and 98.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}
