/*
 * Fills a pop-up list from a string list, completes typed text from it and turns a key or click in
 * the list into the combo box's text. Each opening rebuilds the list box from the string list in
 * the same order, so a row number is also an item index. A choice sets the text and closes the
 * list accepting, while hovering only moves the highlight. A text change that reaches EditorChange
 * looks the item index up again from the text.
 */
#include "controls/kit/combo/TVokComboBox.h"

#include "controls/kit/GuardedCall.h"
#include "controls/kit/combo/TDropDownWindow.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>

// ---------------------------------------------------------------------------
// TVokListBox

TVokListBox::TVokListBox(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("List"));
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is held, and hovering would not move the
    // highlight.
    setMouseTracking(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TVokListBox::keyPressEvent(QKeyEvent* event)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0 && OnKeySelect)
        OnKeySelect();
}

void TVokListBox::mouseMoveEvent(QMouseEvent* event)
{
    if (OnHover)
        OnHover(event->position().toPoint());
    QListWidget::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------
// TVokComboBox

TVokComboBox::TVokComboBox(QWidget* parent)
    : TVokCustomComboBox(parent)
    , m_listBox(new TVokListBox)
{
    DropDownBox().SetShowToolBar(false);
    SetListControl(m_listBox);
    Editor()->installEventFilter(this);
    m_listBox->OnKeySelect = [this] { runGuarded([this] { ListClick(); }); };
    m_listBox->OnHover = [this](const QPoint& pos) { ListMouseMove(pos); };
    connect(m_listBox, &QListWidget::clicked, this, [this] { runGuarded([this] { ListClick(); }); });
    SetItemHeight(14);
}

TVokComboBox::~TVokComboBox()
{
    // The list is created without a parent and deleted here, so the base class lets go of it
    // first.
    SetListControl(nullptr);
    DropDownWindow()->SetContent(nullptr);
    delete m_listBox;
}

// Ignores case and takes the first of several equal items; -1 when none matches.
int TVokComboBox::indexOfText(const QString& text) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TVokComboBox::SetItemIndex(int index)
{
    if (index >= 0 && index < m_items.size()) {
        // Stored before SetText, which returns early on an equal text and then leaves the index
        // alone.
        m_itemIndex = index;
        SetText(m_items[index]);
    } else {
        m_itemIndex = -1;
        SetText(QString());
    }
}

void TVokComboBox::SetItemHeight(int value)
{
    const int textHeight = QFontMetrics(m_listBox->font()).boundingRect(QStringLiteral("Qq")).height();
    m_itemHeight = qMax(value, textHeight);
    for (int i = 0; i < m_listBox->count(); ++i)
        m_listBox->item(i)->setSizeHint(QSize(-1, m_itemHeight));
}

void TVokComboBox::Clear()
{
    TVokCustomComboBox::Clear();
    // Reset after the base call: emptying the text runs EditorChange while the items are still
    // there, and an empty item would be found.
    m_itemIndex = -1;
    m_items.clear();
    m_listBox->clear();
}

void TVokComboBox::DropDown()
{
    m_filling = true;
    m_listBox->clear();
    m_listBox->addItems(m_items);
    for (int i = 0; i < m_listBox->count(); ++i)
        m_listBox->item(i)->setSizeHint(QSize(-1, m_itemHeight));
    m_listBox->setCurrentRow(m_itemIndex);
    m_filling = false;
    TVokCustomComboBox::DropDown();
}

void TVokComboBox::AdjustDropDownWidth()
{
    TVokCustomComboBox::AdjustDropDownWidth();
    // Widen for the longest item.
    const QFontMetrics metrics(m_listBox->font());
    // With a window of 150 the list counts as 146 wide: a text of 160 exceeds 141, so extra
    // becomes 24. A later text widens further only above 165, which leaves at least 5 pixels
    // beside each text.
    const int listWidth = DropDownWindow()->width() - 4;
    int extra = 0;
    for (const QString& item : std::as_const(m_items)) {
        const int textWidth = metrics.horizontalAdvance(item);
        if (textWidth > listWidth - 5 + extra)
            extra = textWidth - listWidth + 10;
    }
    if (extra > 0)
        DropDownWindow()->resize(DropDownWindow()->width() + extra, DropDownWindow()->height());
}

void TVokComboBox::EditorChange()
{
    // Read before the base call, because an OnChanged handler that sets the text also resets the
    // flag.
    const bool typed = !SettingEditor();
    TVokCustomComboBox::EditorChange();
    if (typed && m_autoComplete && !m_erasing)
        autoComplete();
    m_itemIndex = indexOfText(Editor()->text());
}

// Takes the first item that starts with the typed text, case included, and selects the added part
// so that the next key replaces it. With "March" and "May", typing "Ma" gives "March" with "rch"
// selected; "y" then makes it "May". SetEditorText marks the change as the program's, so
// completion does not start again.
void TVokComboBox::autoComplete()
{
    const QString typed = Editor()->text();
    if (typed.isEmpty())
        return;
    for (const QString& item : std::as_const(m_items)) {
        if (!item.startsWith(typed, Qt::CaseSensitive))
            continue;
        if (item != typed) {
            SetEditorText(item);
            Editor()->setSelection(int(typed.size()), int(item.size() - typed.size()));
        }
        return;
    }
}

void TVokComboBox::ListClick()
{
    if (m_filling || !DroppedDown())
        return;
    const int row = m_listBox->currentRow();
    if (row < 0 || row >= m_items.size())
        return;
    // SetText below may look the index up again, so a text replaced by OnSelectItem gives -1 when
    // no item has it.
    m_itemIndex = row;
    QString text = m_items[row];
    if (OnSelectItem)
        OnSelectItem(m_itemIndex, text);
    SetText(text);
    CloseUp(true);
}

void TVokComboBox::ListMouseMove(const QPoint& pos)
{
    QListWidgetItem* item = m_listBox->itemAt(pos);
    if (!item)
        return;
    // ListClick ignores calls while this is set, so hovering never counts as a choice.
    m_filling = true;
    m_listBox->setCurrentItem(item);
    m_filling = false;
}

bool TVokComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Erasing typed text must not complete it again at once.
    if (watched == Editor() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        m_erasing = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    }
    return TVokCustomComboBox::eventFilter(watched, event);
}
