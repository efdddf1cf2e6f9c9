/*
 * Offers the values of a lookup record set in a combo box and writes the chosen one into the
 * current record of the bound record set. Loading a cell keeps its text, refills the list and
 * selects the matching entry. A mouse pick and CloseUp(true) both end in store(), which edits,
 * sets and posts. field() is the gate for all of this: while it gives null the list stays empty
 * and nothing is stored. m_listVisible, set in showPopup() and cleared in hidePopup(), decides
 * where keys go and how the button looks.
 */
#include "controls/adapters/TKxDBLookupComboBox.h"

#include "controls/kit/GuardedCall.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TKxDBLookupComboBox::TKxDBLookupComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setFrame(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // A value picked with the mouse is stored when the list closes.
        const QString text = itemText(index);
        // store() rethrows what a failed post raises, and Qt does not support exceptions leaving a
        // signal handler, hence the guarded call.
        runGuarded([this, &text] { store(text); });
    });
}

void TKxDBLookupComboBox::SetDataField(const QString& name)
{
    if (name == m_dataField)
        return;
    m_dataField = name;
    fillList();
}

TRecordField* TKxDBLookupComboBox::field() const
{
    // Looked up anew on each call, so no field pointer is kept across a close and reopen.
    TRecordField* f = m_dataSource && m_dataSource->Active() ? m_dataSource->FindField(m_dataField) : nullptr;
    return f && f->FieldKind() == TFieldKind::Lookup ? f : nullptr;
}

bool TKxDBLookupComboBox::ListActive() const
{
    const TRecordField* f = field();
    return f && f->LookupDataSet && f->LookupDataSet->Active();
}

void TKxDBLookupComboBox::fillList()
{
    // Cleared before the test, so a closed lookup set leaves an empty list and not the values of
    // the last field.
    clear();
    if (!ListActive())
        return;
    const TRecordField* f = field();
    TRecordSet& lookup = *f->LookupDataSet;
    for (int i = 0; i < lookup.RecordCount(); ++i) {
        const TndDataRecord* record = lookup.RecordAt(i);
        const TndValue* value = record ? record->ValueByName(f->LookupResultField) : nullptr;
        // A missing record or value still adds an empty entry, which keeps list index i equal to
        // record i.
        addItem(value ? value->AsString() : QString());
    }
    // Without a match findText gives -1 and nothing is selected; among equal texts the first one
    // is.
    setCurrentIndex(findText(m_cellText, Qt::MatchExactly));
}

IKxCellEditorHost* TKxDBLookupComboBox::host() const
{
    return dynamic_cast<IKxCellEditorHost*>(parentWidget());
}

void TKxDBLookupComboBox::EditorLoadCell(IKxEditedCell& cell)
{
    // Must come before fillList(), which selects the entry by this text.
    m_cellText = cell.GetDisplayText();
    fillList();
}

void TKxDBLookupComboBox::EditorCancelMode()
{
    if (m_listVisible)
        CloseUp(false);
}

void TKxDBLookupComboBox::DropDown()
{
    if (ListActive() && !m_listVisible)
        showPopup();
}

void TKxDBLookupComboBox::showPopup()
{
    m_listVisible = true;
    QComboBox::showPopup();
}

void TKxDBLookupComboBox::hidePopup()
{
    // Qt also calls this override when it closes the list itself, so the flag is cleared on that
    // path too.
    QComboBox::hidePopup();
    m_listVisible = false;
}

void TKxDBLookupComboBox::CloseUp(bool accept)
{
    // Index -1 means no entry is selected; then nothing is stored, even with accept.
    const QString text = currentIndex() >= 0 ? currentText() : QString();
    hidePopup();
    if (accept && currentIndex() >= 0)
        store(text);
}

void TKxDBLookupComboBox::store(const QString& text)
{
    TRecordField* f = field();
    if (!f)
        return;
    // A field was found, so m_dataSource cannot be null here.
    TRecordSet& dataSet = *m_dataSource;
    // A record already in edit or insert state is not reopened; the value joins its pending
    // changes.
    if (dataSet.State() == TRecordSetState::Browse)
        dataSet.Edit();
    try {
        f->SetAsString(text);
        // Stored at once, without leaving the cell.
        if (dataSet.Modified())
            dataSet.Post();
    } catch (...) {
        // Ends the failed edit before the error goes on to the caller.
        dataSet.Cancel();
        throw;
    }
}

TKxDBLookupComboBox::ButtonLook TKxDBLookupComboBox::Button() const
{
    if (!ListActive() || !isEnabled())
        return ButtonLook::Inactive;
    return m_listVisible ? ButtonLook::Pushed : ButtonLook::Plain;
}

int TKxDBLookupComboBox::ButtonWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void TKxDBLookupComboBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    // Without an active list Alt with an arrow falls through and is treated like other keys.
    if (alt && (key == Qt::Key_Up || key == Qt::Key_Down) && ListActive()) {
        if (m_listVisible)
            runGuarded([this] { CloseUp(true); });
        else
            DropDown();
        event->accept();
        return;
    }
    IKxCellEditorHost* editor = host();
    // An open list needs the arrows itself, and without a host there is nobody to pass keys to.
    if (m_listVisible || !editor) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // With the list closed the grid moves with the keys and takes what is
    // typed; the arrows do not step through the values.
    const QString text = event->text();
    // "a" goes on as a character; Enter, whose text is not printable, and Ctrl+C go on as key
    // codes.
    if (text.size() == 1 && text[0].isPrint() && !event->modifiers().testFlag(Qt::ControlModifier)) {
        QChar character = text[0];
        runGuarded([&] { editor->HostKeyPress(character); });
    } else {
        int hostKey = key;
        runGuarded([&] { editor->HostKeyDown(hostKey, event->modifiers()); });
    }
    // Accepted in both cases, or Qt would offer the same key to the parent widget again.
    event->accept();
}

void TKxDBLookupComboBox::paintEvent(QPaintEvent*)
{
    // Flat, never painted as focused.
    QPainter painter(this);
    const QRect client = rect();
    // With a width of 100 and a button of 16, w is 84: text is clipped to x 1 to 82 and the button
    // starts at 84.
    const int w = client.width() - ButtonWidth();
    painter.fillRect(client, palette().color(QPalette::Base));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setClipRect(QRect(1, 1, w - 2, client.height() - 2));
    painter.drawText(QRect(2, 2, w - 3, client.height() - 3), Qt::AlignLeft | Qt::AlignVCenter, currentText());
    painter.setClipping(false);
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(w, 0, ButtonWidth(), client.height());
    const ButtonLook look = Button();
    option.state &= ~QStyle::State_HasFocus;
    if (look == ButtonLook::Inactive)
        option.state &= ~QStyle::State_Enabled;
    else if (look == ButtonLook::Pushed)
        option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);
}
