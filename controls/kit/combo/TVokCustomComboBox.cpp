/*
 * Runs a combo box around a list it knows only as a widget: it keeps the text, lays out the editor
 * and opens, places and closes the pop-up window. Typing reaches EditorChange through the editor's
 * signal; SetText writes to the editor and returns by the same path, ending in OnChanged and in
 * the parent if that hosts cell editors. DropDown saves the text, and CloseUp keeps or restores
 * it. The open flag between them stops a second opening and keeps the focus change to the list
 * from ending the edit.
 */
#include "controls/kit/combo/TVokCustomComboBox.h"

#include "controls/kit/GuardedCall.h"
#include "controls/kit/IKxCellEditorHost.h"
#include "controls/kit/combo/TDropDownWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

namespace
{

// Null without a parent or when the parent is no cell editor host, so callers test the result.
IKxCellEditorHost* hostOf(const QWidget* widget)
{
    return dynamic_cast<IKxCellEditorHost*>(widget->parentWidget());
}

} // namespace

TVokCustomComboBox::TVokCustomComboBox(QWidget* parent)
    : QWidget(parent)
    , m_editor(new QLineEdit(this))
    , m_window(std::make_unique<TDropDownWindow>(*this))
    , m_buttonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
    resize(145, 21);
    setMinimumHeight(17);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_editor->setFrame(false);
    m_editor->move(2, 3);
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::textChanged, this, [this] {
        // CloseUp sets the flag while it restores the saved text, which then changes the editor
        // without running EditorChange.
        if (!m_editorDetached)
            runGuarded([this] { EditorChange(); });
    });
    m_window->setFont(font());
    m_dropDownBox.SetWidth(width());
    m_dropDownBox.SetHeight(150);
    m_dropDownBox.SetShowToolBar(true);
    // Called directly because Qt holds back the resize event of a widget that is not yet shown.
    AlignEditor();
}

TVokCustomComboBox::~TVokCustomComboBox()
{
    // The list belongs to the descendant, which frees it first.
    m_window->SetContent(nullptr);
}

// The window filters the list's events from here on, but takes the list as its content only at the
// next DropDown. Null just forgets the pointer.
void TVokCustomComboBox::SetListControl(QWidget* list)
{
    m_list = list;
    if (list)
        list->installEventFilter(m_window.get());
}

void TVokCustomComboBox::SetText(const QString& value)
{
    if (value == m_text)
        return;
    // Stored before the editor is touched, since the editor's signal runs EditorChange and
    // OnChanged inside the call below. If the editor already holds the value, no signal comes and
    // OnChanged stays silent.
    m_text = value;
    if (m_editor->text() != value)
        SetEditorText(value);
    AlignEditor();
    update();
}

void TVokCustomComboBox::SetEditorText(const QString& text)
{
    // The signal is sent during setText, so EditorChange sees the flag set. It is a plain flag,
    // not a counter: a nested call clears it for the outer one too.
    m_settingEditor = true;
    m_editor->setText(text);
    m_settingEditor = false;
}

void TVokCustomComboBox::Clear()
{
    SetText(QString());
}

void TVokCustomComboBox::EditorChange()
{
    // Taken over before Change, so that OnChanged handlers read the new text.
    m_text = m_editor->text();
    AlignEditor();
    update();
    Change();
}

void TVokCustomComboBox::Change()
{
    if (OnChanged)
        OnChanged(this);
    if (IKxCellEditorHost* host = hostOf(this))
        host->EditedValueChanged();
}

void TVokCustomComboBox::EditorExit()
{
    // Focus that went to the open list or to the combo box itself has not left the control, so
    // editing goes on.
    if (!parentWidget() || m_droppedDown || hasFocus())
        return;
    // The parent, a grid's cell editor, ends editing and takes the value.
    if (IKxCellEditorHost* host = hostOf(this))
        host->EndEditing(true);
}

bool TVokCustomComboBox::ShowFocus() const
{
    return isEnabled() && (hasFocus() || m_editor->hasFocus()) && !m_droppedDown;
}

bool TVokCustomComboBox::Hot() const
{
    return m_mouseOver || hasFocus() || m_droppedDown || m_editor->hasFocus();
}

// ---------------------------------------------------------------------------
// Geometry

int TVokCustomComboBox::frameWidth() const
{
    // Only the standard style with a border takes space from the client rectangle; the flat styles
    // get their margin in TextArea and ButtonRect.
    if (m_style != TcbStyle::cbsStandard || m_borderStyle == TBorderStyle::bsNone)
        return 0;
    return m_ctl3D ? 2 : 1;
}

QRect TVokCustomComboBox::ClientRect() const
{
    const int frame = frameWidth();
    return rect().adjusted(frame, frame, -frame, -frame);
}

// At 145 x 21 in the standard style with Ctl3D and a 17-pixel button, the client rectangle spans x
// 2 to 142. Taking off the button leaves 125 as the right edge, and shrinking by 1 gives x 3 to
// 124, a width of 122.
QRect TVokCustomComboBox::TextArea() const
{
    const int shrink = m_style == TcbStyle::cbsStandard ? 1 : 2;
    QRect area = ClientRect();
    area.setRight(area.right() - m_buttonWidth);
    return area.adjusted(shrink, shrink, -shrink, -shrink);
}

QRect TVokCustomComboBox::ButtonRect() const
{
    QRect client = ClientRect();
    if (m_style != TcbStyle::cbsStandard && m_borderStyle != TBorderStyle::bsNone)
        client.adjust(1, 1, -1, -1);
    // QRect::right() is the last pixel inside, hence the + 1: with 142 and a width of 17 the
    // button starts at 126, right after the text area's unshrunk edge.
    return QRect(client.right() - m_buttonWidth + 1, client.top(), m_buttonWidth, client.height());
}

// Sizes the editor to its text and moves it, so alignment comes from its position. It must run
// again after a change of text, font, size, border or alignment. With a text area of x 3 to 124
// and a text of 40, the editor is 47 wide: left at 3, centred at 40, right-aligned at 79 in the
// standard style.
void TVokCustomComboBox::AlignEditor()
{
    const QFontMetrics metrics(font());
    const int editorHeight = metrics.height();
    const QRect area = TextArea();
    const QRect client = ClientRect();
    const bool flat = m_style != TcbStyle::cbsStandard;
    // The line edit keeps a small margin of its own on each side and room
    // for the caret: the text width plus 2, as the text needs it here.
    int editorWidth = metrics.horizontalAdvance(m_editor->text()) + 2 + 5;
    // A longer text scrolls inside the editor instead of running under the button.
    if (editorWidth > area.width())
        editorWidth = area.width();
    int left = area.left();
    if (m_horzAlignment == TVokHorzAlignment::taRightJustify)
        left = area.right() + 1 - editorWidth + (flat ? 0 : 1);
    else if (m_horzAlignment == TVokHorzAlignment::taCenter)
        left = area.left() - (flat ? 2 : 1) + (area.width() - editorWidth) / 2 + 1;
    int top = client.top() + (client.height() - editorHeight) / 2;
    if (m_vertAlignment == TVokVertAlignment::tvaTop)
        top = client.top() + (flat ? 2 : 0);
    else if (m_vertAlignment == TVokVertAlignment::tvaBottom)
        top = client.bottom() + 1 - editorHeight - (flat ? 2 : 0);
    m_editor->setGeometry(left, top, qMax(editorWidth, 1), editorHeight);
}

void TVokCustomComboBox::recomputeAutoSize()
{
    if (!m_autoSize)
        return;
    // A font height of 15 gives 21 with a flat border, and 23 with Ctl3D or without a border.
    const int extra = !m_ctl3D && m_borderStyle != TBorderStyle::bsNone ? 6 : 8;
    resize(width(), QFontMetrics(font()).height() + extra);
}

// ---------------------------------------------------------------------------
// Property setters

void TVokCustomComboBox::SetButtonWidth(int value)
{
    if (value == m_buttonWidth)
        return;
    m_buttonWidth = value;
    AlignEditor();
    update();
}

void TVokCustomComboBox::SetBorderStyle(TBorderStyle value)
{
    if (value == m_borderStyle)
        return;
    m_borderStyle = value;
    // Only these two exact heights are swapped; a height of 24, say, stays as it is.
    if (value == TBorderStyle::bsSingle && height() == 19)
        resize(width(), 21);
    else if (value == TBorderStyle::bsNone && height() == 21)
        resize(width(), 19);
    AlignEditor();
    update();
}

void TVokCustomComboBox::SetCtl3D(bool value)
{
    if (value == m_ctl3D)
        return;
    m_ctl3D = value;
    // Follows the same 19 and 21 rule as SetBorderStyle.
    if (value && height() == 19)
        resize(width(), 21);
    else if (!value && height() == 21)
        resize(width(), 19);
    AlignEditor();
    update();
}

void TVokCustomComboBox::SetStyle(TcbStyle value)
{
    if (value == m_style)
        return;
    m_style = value;
    AlignEditor();
    update();
}

// With the editor hidden, a press anywhere on the combo box acts as a press on the button.
void TVokCustomComboBox::SetShowEditor(bool value)
{
    m_showEditor = value;
    m_editor->setVisible(value);
    update();
}

void TVokCustomComboBox::SetShowHighLight(bool value)
{
    m_showHighLight = value;
    update();
}

void TVokCustomComboBox::SetVertAlignment(TVokVertAlignment value)
{
    m_vertAlignment = value;
    AlignEditor();
}

void TVokCustomComboBox::SetHorzAlignment(TVokHorzAlignment value)
{
    m_horzAlignment = value;
    AlignEditor();
}

void TVokCustomComboBox::SetAutoSize(bool value)
{
    m_autoSize = value;
    recomputeAutoSize();
}

void TVokCustomComboBox::SetColor(kit::TColor value)
{
    m_color = value;
    update();
}

// ---------------------------------------------------------------------------
// The list

void TVokCustomComboBox::AdjustDropDownWidth()
{
    // The list is never narrower than the combo box; the height stays as DropDown set it.
    m_window->resize(qMax(m_dropDownBox.Width(), width()), m_window->height());
}

void TVokCustomComboBox::DropDown()
{
    if (m_droppedDown)
        return;
    // CloseUp puts this text back when the list closes without accepting.
    m_savedText = m_text;
    const QPoint below = mapToGlobal(QPoint(0, height()));
    m_window->resize(m_dropDownBox.Width(), m_dropDownBox.Height());
    if (m_dropDownBox.AutoSize())
        AdjustDropDownWidth();
    const int w = m_window->width();
    const int h = m_dropDownBox.Height();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen->availableGeometry();
    QRect target(below.x(), below.y(), w, h);
    // Keeps 20 pixels free at the bottom of the screen. If the usable area ends at 1040, a list of
    // 150 opening at 870 ends at 1020 and stays below; one opening at 900 would end at 1050 and
    // goes above.
    const bool above = target.bottom() + 1 > desktop.bottom() + 1 - 20;
    if (above)
        target.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
    // A list past the right edge moves left by the overshoot and one pixel more.
    if (target.right() > desktop.right())
        target.translate(-(target.right() - desktop.right()) - 1, 0);
    m_window->SetToolStrip(m_dropDownBox.ShowToolBar(), above);
    m_window->SetContent(m_list);
    m_window->SetFrame(m_dropDownBox.BorderStyle() == TBorderStyle::bsSingle, m_dropDownBox.Ctl3D());
    // Set before the window shows and the list takes the focus: EditorExit checks it and would
    // otherwise end the cell edit on opening.
    m_droppedDown = true;
    update();
    m_window->ShowAnimated(target, above);
    if (m_list && m_list->isEnabled())
        m_list->setFocus(Qt::PopupFocusReason);
    if (OnDropDown)
        OnDropDown(this);
}

void TVokCustomComboBox::CloseUp(bool accept)
{
    if (!m_droppedDown)
        return;
    if (!accept) {
        // Restoring is no edit: with the signal cut off, neither OnChanged nor the host hears of
        // it, so AlignEditor has to be called here.
        m_editorDetached = true;
        m_text = m_savedText;
        m_editor->setText(m_savedText);
        m_editorDetached = false;
        AlignEditor();
    }
    // Read back from the window because its size may have changed while it was open.
    m_dropDownBox.SetWidth(m_window->width());
    m_dropDownBox.SetHeight(m_window->height());
    // Cleared before hiding, so that a CloseUp reached from the hide returns at once.
    m_droppedDown = false;
    m_window->HideClosing();
    update();
    if (OnCloseUp)
        OnCloseUp(this);
    // Comes last, after OnCloseUp, so a handler can still change the text before the host ends the
    // edit. Without accept, the edit stays open.
    if (accept) {
        if (IKxCellEditorHost* host = hostOf(this))
            host->EndEditing(true);
    }
}

// ---------------------------------------------------------------------------
// Input

bool TVokCustomComboBox::handleKey(QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::AltModifier))
        return false;
    if (event->key() == Qt::Key_Down && !m_droppedDown) {
        runGuarded([this] { DropDown(); });
        return true;
    }
    if (event->key() == Qt::Key_Up && m_droppedDown) {
        runGuarded([this] { CloseUp(true); });
        return true;
    }
    return false;
}

void TVokCustomComboBox::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

void TVokCustomComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Focus is set before the list opens, so that the list can take it afterwards.
    if (m_showEditor && m_editor->isVisible())
        m_editor->setFocus(Qt::MouseFocusReason);
    else
        setFocus(Qt::MouseFocusReason);
    // A press on the text of a closed combo box only moves the focus; while the list is open, a
    // press anywhere here closes it accepting.
    const bool onButton = !m_showEditor || ButtonRect().contains(event->position().toPoint());
    runGuarded([&] {
        if (onButton && !m_droppedDown)
            DropDown();
        else if (m_droppedDown)
            CloseUp(true);
    });
    QWidget::mousePressEvent(event);
    update();
}

void TVokCustomComboBox::mouseMoveEvent(QMouseEvent* event)
{
    // The editor covers only its text, so the rest of the text area shows the text cursor from
    // here.
    const bool overText = m_showEditor && TextArea().contains(event->position().toPoint());
    setCursor(overText ? Qt::IBeamCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void TVokCustomComboBox::enterEvent(QEnterEvent* event)
{
    m_mouseOver = true;
    update();
    QWidget::enterEvent(event);
}

void TVokCustomComboBox::leaveEvent(QEvent* event)
{
    m_mouseOver = false;
    unsetCursor();
    update();
    QWidget::leaveEvent(event);
}

void TVokCustomComboBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Passes the focus on to the editor, except when it arrives because a pop-up opened or closed.
    if (m_showEditor && m_editor->isVisible() && event->reason() != Qt::PopupFocusReason)
        m_editor->setFocus(event->reason());
    update();
}

void TVokCustomComboBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool TVokCustomComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // A key that opens or closes the list is held back from the editor.
            if (handleKey(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::FocusIn:
            update();
            break;
        case QEvent::FocusOut:
            update();
            runGuarded([this] { EditorExit(); });
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TVokCustomComboBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_editor->resize(qMax(1, ClientRect().width() - m_buttonWidth - 4), m_editor->height());
    AlignEditor();
}

void TVokCustomComboBox::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // With an editor 15 high, a height of 17 grows to 19; a larger height is kept.
    if (m_autoSize && height() < m_editor->height() + 4)
        resize(width(), m_editor->height() + 4);
}

void TVokCustomComboBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (m_editor->isVisible())
            m_editor->setEnabled(isEnabled());
        update();
    } else if (event->type() == QEvent::FontChange) {
        m_editor->setFont(font());
        m_window->setFont(font());
        // The height is settled before AlignEditor, which places the editor by the client height.
        recomputeAutoSize();
        AlignEditor();
        update();
    }
}

bool TVokCustomComboBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A text wider than the text area shows whole at the top-left corner.
        if (fontMetrics().horizontalAdvance(m_text) > width() - m_buttonWidth)
            QToolTip::showText(mapToGlobal(QPoint(0, 0)), m_text, this);
        else
            QToolTip::hideText();
        // Handled in both cases, so QWidget shows no tool tip of its own.
        return true;
    }
    return QWidget::event(event);
}
