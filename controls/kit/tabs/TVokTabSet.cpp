/*
 * Implements a strip of text tabs with one selected tab and a scrollable first tab. The tab list
 * stores captions and objects and reports its changes to the strip, which then corrects its
 * indexes, renews the shortcuts and repaints. Mouse presses, shortcuts and code all select through
 * SetTabIndex, which asks CanChange before it stores anything. Layout starts at m_firstIndex,
 * which the scroller, a resize and a new selection can move. Setters rebuild the cached edge
 * images or background pattern only where the property affects them.
 */
#include "controls/kit/tabs/TVokTabSet.h"

#include "controls/kit/GuardedCall.h"
#include "controls/kit/tabs/TVokScroller.h"
#include "platform/QmError.h"

#include <QFontMetrics>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcutEvent>

// ---------------------------------------------------------------------------
// TVokTabList

void TVokTabList::checkIndex(int index) const
{
    // Shared by the methods that need an existing entry; Insert has its own check because it also
    // accepts Count().
    if (index < 0 || index >= Count())
        throw EQmError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TVokTabList::Strings(int index) const
{
    checkIndex(index);
    return m_items[index].text;
}

QObject* TVokTabList::Objects(int index) const
{
    checkIndex(index);
    return m_items[index].object;
}

QStringList TVokTabList::ToStringList() const
{
    QStringList texts;
    for (const Entry& entry : m_items)
        texts << entry.text;
    return texts;
}

int TVokTabList::IndexOf(const QString& text) const
{
    for (int i = 0; i < Count(); ++i) {
        // Case is ignored, and among equal captions the first one wins.
        if (m_items[i].text.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TVokTabList::IndexOfObject(const QObject* object) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[i].object == object)
            return i;
    }
    return -1;
}

int TVokTabList::AddObject(const QString& text, QObject* object)
{
    m_items.append({ text, object });
    m_owner.listChanged();
    return Count() - 1;
}

void TVokTabList::Put(int index, const QString& text)
{
    checkIndex(index);
    m_items[index].text = text;
    // A new caption can carry another mnemonic, so the shortcuts have to be renewed along with the
    // repaint.
    m_owner.listChanged();
}

void TVokTabList::PutObject(int index, QObject* object)
{
    checkIndex(index);
    // The object plays no part in caption or shortcut, so the strip is not told.
    m_items[index].object = object;
}

void TVokTabList::Insert(int index, const QString& text, QObject* object)
{
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count())
        throw EQmError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_items.insert(index, { text, object });
    m_owner.listInserted(index);
}

void TVokTabList::Delete(int index)
{
    checkIndex(index);
    m_items.removeAt(index);
    m_owner.listDeleted(index);
}

void TVokTabList::Clear()
{
    m_items.clear();
    m_owner.listCleared();
}

void TVokTabList::AddStrings(const QStringList& texts)
{
    // One repaint for the whole batch: the owner repaints once at the end.
    m_owner.setUpdatesEnabled(false);
    // Appended directly instead of through AddObject, so the shortcuts are also rebuilt once and
    // not per caption.
    for (const QString& text : texts)
        m_items.append({ text, nullptr });
    m_owner.setUpdatesEnabled(true);
    m_owner.listChanged();
}

// ---------------------------------------------------------------------------
// TVokTabSet

TVokTabSet::TVokTabSet(QWidget* parent)
    : QWidget(parent)
    , m_tabs(new TVokTabList(*this))
    , m_scroller(new TVokScroller(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(185, 25);
    m_scroller->hide();
    m_scroller->move(width() - m_scroller->width() - 2, 3);
    m_scroller->OnChange = [this] {
        // The scroller's position is the index of the first tab shown; a position without a tab is
        // ignored.
        const int position = m_scroller->Position();
        if (position < 0 || position >= m_tabs->Count())
            return;
        m_firstIndex = position;
        update();
    };
    rebuildEdges();
    rebuildPattern();
}

TVokTabSet::~TVokTabSet() = default;

void TVokTabSet::SetTabs(const QStringList& texts)
{
    m_tabs->m_items.clear();
    for (const QString& text : texts)
        m_tabs->m_items.append({ text, nullptr });
    // Without this reset, SetTabIndex(0) below would return early when tab 0 was already selected,
    // and no handler would hear of the new list.
    m_tabIndex = -1;
    clampFirstIndex();
    rebuildShortcuts();
    update();
    if (m_tabs->Count() > 0)
        SetTabIndex(0);
}

void TVokTabSet::SetTabIndex(int value)
{
    // Setting the current index again neither asks CanChange nor raises OnClick.
    if (value == m_tabIndex)
        return;
    // -1 is valid and means no selection.
    if (value < -1 || value >= m_tabs->Count())
        throw EQmError(QStringLiteral("Tab index out of bounds"));
    if (!CanChange(value))
        return;
    // Stored before scrolling and OnClick, as both read the new index; tabWidth measures the
    // selected tab in bold.
    m_tabIndex = value;
    bringSelectionIntoView();
    fireClick();
    update();
}

bool TVokTabSet::CanChange(int newIndex)
{
    bool allow = true;
    if (OnChange)
        OnChange(this, newIndex, allow);
    return allow;
}

void TVokTabSet::MeasureTab(int index, int& tabWidth)
{
    if (OnMeasureTab)
        OnMeasureTab(this, index, tabWidth);
}

void TVokTabSet::DrawTab(QPainter& canvas, const QRect& rect, int index, bool selected)
{
    if (OnDrawTab)
        OnDrawTab(this, canvas, rect, index, selected);
}

void TVokTabSet::fireClick()
{
    if (OnClick)
        OnClick(this);
}

void TVokTabSet::clampFirstIndex()
{
    // A first visible index past the last tab would show an empty strip.
    const int last = qMax(0, m_tabs->Count() - 1);
    if (m_firstIndex > last)
        m_firstIndex = last;
}

void TVokTabSet::listChanged()
{
    rebuildShortcuts();
    update();
}

void TVokTabSet::listInserted(int index)
{
    // Keeps the same tab selected: with tab 2 selected, an insert at 1 makes it 3. A selection of
    // -1 is never moved.
    if (m_tabIndex >= index)
        ++m_tabIndex;
    rebuildShortcuts();
    update();
}

void TVokTabSet::listDeleted(int index)
{
    const bool wasSelected = index == m_tabIndex;
    // If the last of three tabs was selected and is deleted, the selection moves from 2 to 1; an
    // emptied list gives -1.
    if (m_tabIndex >= m_tabs->Count())
        m_tabIndex = m_tabs->Count() - 1;
    clampFirstIndex();
    rebuildShortcuts();
    update();
    // Another tab, or none, now holds the selection. OnClick reports that, but CanChange is not
    // asked.
    if (wasSelected)
        fireClick();
}

void TVokTabSet::listCleared()
{
    // Drops the selection without CanChange or OnClick.
    m_tabIndex = -1;
    m_firstIndex = 0;
    rebuildShortcuts();
    update();
}

int TVokTabSet::tabWidth(int index) const
{
    QFont tabFont = font();
    // The selected tab is measured in bold, so widths change with the selection and must not be
    // kept across it.
    tabFont.setBold(index == m_tabIndex);
    int width = QFontMetrics(tabFont).horizontalAdvance(m_tabs->m_items[index].text);
    if (m_style == TVokTabStyle::tsOwnerDraw)
        const_cast<TVokTabSet*>(this)->MeasureTab(index, width);
    return width;
}

// Counts the tabs that fit from m_firstIndex on and, if spans is given, records where each text
// starts and how wide it is.
int TVokTabSet::layoutTabs(int leftLimit, int rightLimit, QList<TabSpan>* spans) const
{
    if (spans)
        spans->clear();
    const int edge = EdgeWidth();
    int x = leftLimit;
    int fitted = 0;
    for (int t = m_firstIndex; t < m_tabs->Count() && x < rightLimit; ++t) {
        const int width = tabWidth(t);
        const int next = x + width + edge;
        // A tab counts only if its trailing edge fits too. From 14 to 150 with an edge of 14 and
        // widths of 50, tabs start at 14 and 78; a third would end at 206, so two fit.
        if (next > rightLimit)
            break;
        if (spans)
            spans->append({ x, width });
        ++fitted;
        x = next;
    }
    return fitted;
}

void TVokTabSet::bringSelectionIntoView()
{
    const int count = m_tabs->Count();
    if (count == 0 || m_tabIndex < 0)
        return;
    const int edge = EdgeWidth();
    // The selection lies beyond the last visible tab: walk back from it and take as many tabs
    // before it as the room allows.
    if (m_tabIndex > m_firstIndex + m_visibleTabs - 1) {
        int room = width() - m_endMargin;
        // Room for the scroller and a gap is set aside when it is likely to be needed.
        if (m_autoScroll && m_visibleTabs < count - 1)
            room -= m_scroller->width() + 4;
        // The selected tab itself becomes the first one even if it is wider than the room.
        int first = m_tabIndex;
        for (int t = m_tabIndex; t >= 0; --t) {
            // With 185 pixels of room, no start margin, an edge of 14 and widths of 50, selecting
            // tab 4 leaves 121, then 57, then -7, so tab 3 comes first.
            room -= tabWidth(t) + edge;
            if (room < m_startMargin + edge)
                break;
            first = t;
        }
        m_firstIndex = first;
    } else if (m_tabIndex < m_firstIndex) {
        m_firstIndex = m_tabIndex;
    }
}

int TVokTabSet::TabAt(const QPoint& pos) const
{
    // The row is measured from the side where the tabs are, so every pixel of
    // a tab takes a press whatever the control's height.
    const int y = m_tabPosition == TVokTabPosition::jtpTop ? pos.y() - (height() - m_rowHeight) : pos.y();
    if (y < 0 || y > m_rowHeight)
        return -1;
    // An edge of 14 gives 4 pixels of slack in the upper half and 7 in the lower. With 7, a tab at
    // 14 with width 50 takes x = 7 to 70 and the next one starts at 71, so neighbours do not
    // overlap.
    const int tolerance = y < m_rowHeight / 2 ? EdgeWidth() / 3 : EdgeWidth() / 2;
    for (int i = 0; i < m_layout.size(); ++i) {
        const TabSpan& span = m_layout[i];
        if (pos.x() >= span.x - tolerance && pos.x() < span.x + span.width + tolerance)
            return m_firstIndex + i;
    }
    return -1;
}

void TVokTabSet::mousePressEvent(QMouseEvent* event)
{
    runGuarded([&] {
        // Called for any button, before the selection changes.
        if (OnMouseDown)
            OnMouseDown(this, *event);
        if (event->button() != Qt::LeftButton)
            return;
        const int tab = TabAt(event->position().toPoint());
        // Checked against the list again because the handler above may have removed tabs since the
        // last layout.
        if (tab >= 0 && tab < m_tabs->Count())
            SetTabIndex(tab);
    });
}

void TVokTabSet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int count = m_tabs->Count();
    if (count > 1) {
        const int keep = m_firstIndex;
        // layoutTabs starts at m_firstIndex, so it is set to 0 for the count and then put back.
        m_firstIndex = 0;
        const int fit = layoutTabs(m_startMargin + EdgeWidth(), width() - m_endMargin, nullptr);
        m_firstIndex = keep;
        // When more tabs fit than were visible, the strip scrolls back to fill the room: 5 tabs
        // with room for 3 start at tab 2, and with room for all at tab 0.
        if (m_visibleTabs < fit || fit == count)
            m_firstIndex = count - fit;
        clampFirstIndex();
    }
    m_bringIntoViewOnPaint = true;
    update();
}

void TVokTabSet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        rebuildEdges();
        update();
    } else if (event->type() == QEvent::PaletteChange) {
        // The palette feeds both edge images and background pattern, while the font affects only
        // the edges.
        rebuildEdges();
        rebuildPattern();
        update();
    }
}

void TVokTabSet::rebuildShortcuts()
{
    // The old grabs must be released first, or keys of removed captions would stay taken.
    for (int id : std::as_const(m_shortcutIds))
        releaseShortcut(id);
    m_shortcutIds.clear();
    for (const auto& entry : std::as_const(m_tabs->m_items)) {
        const QKeySequence key = QKeySequence::mnemonic(entry.text);
        // Captions without a mnemonic add no id, so positions in this list do not match tab
        // indexes and event() compares keys instead.
        if (!key.isEmpty())
            m_shortcutIds << grabShortcut(key, Qt::WindowShortcut);
    }
}

bool TVokTabSet::event(QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update(); // the selected tab's focus frame
    if (event->type() != QEvent::Shortcut)
        return QWidget::event(event);
    const auto* shortcut = static_cast<QShortcutEvent*>(event);
    for (int t = 0; t < m_tabs->Count(); ++t) {
        // If two captions share a mnemonic, such as &File and &Find, the first tab in the list is
        // selected.
        if (QKeySequence::mnemonic(m_tabs->m_items[t].text) == shortcut->key()) {
            if (t != m_tabIndex)
                runGuarded([&] { SetTabIndex(t); });
            // The key counts as handled even when its tab is already selected.
            return true;
        }
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------
// Property setters: each does nothing when the value is unchanged.

void TVokTabSet::SetTabPosition(TVokTabPosition value)
{
    if (value == m_tabPosition)
        return;
    m_tabPosition = value;
    rebuildEdges();
    update();
}

void TVokTabSet::SetTabStyle(TVokTabDetailStyle value)
{
    if (value == m_tabStyle)
        return;
    m_tabStyle = value;
    rebuildEdges();
    update();
}

void TVokTabSet::SetStyle(TVokTabStyle value)
{
    if (value == m_style)
        return;
    m_style = value;
    rebuildEdges();
    update();
}

void TVokTabSet::SetTabHeight(int value)
{
    if (value == m_tabHeight)
        return;
    const int old = m_tabHeight;
    m_tabHeight = value;
    try {
        rebuildEdges();
    } catch (...) {
        // Restoring the old height keeps it in line with the existing images and lets a later call
        // with the same value try again instead of counting as unchanged.
        m_tabHeight = old;
        throw;
    }
    update();
}

void TVokTabSet::SetStartMargin(int value)
{
    if (value == m_startMargin)
        return;
    // Margins only move the tabs, so the edge images stay valid.
    m_startMargin = value;
    update();
}

void TVokTabSet::SetEndMargin(int value)
{
    if (value == m_endMargin)
        return;
    m_endMargin = value;
    update();
}

void TVokTabSet::SetSelectedColor(kit::TColor value)
{
    if (value == m_selectedColor)
        return;
    m_selectedColor = value;
    rebuildEdges();
    update();
}

void TVokTabSet::SetUnselectedColor(kit::TColor value)
{
    if (value == m_unselectedColor)
        return;
    m_unselectedColor = value;
    rebuildEdges();
    update();
}

void TVokTabSet::SetXPSelectedColor(kit::TColor value)
{
    if (value == m_xpSelectedColor)
        return;
    m_xpSelectedColor = value;
    // The other styles do not need new images now; the stored colour is picked up when SetTabStyle
    // rebuilds them.
    if (m_tabStyle == TVokTabDetailStyle::tdsNew || m_tabStyle == TVokTabDetailStyle::tdsWinXP) {
        rebuildEdges();
        update();
    }
}

void TVokTabSet::SetXPUnSelectedColor(kit::TColor value)
{
    if (value == m_xpUnselectedColor)
        return;
    m_xpUnselectedColor = value;
    if (m_tabStyle == TVokTabDetailStyle::tdsNew || m_tabStyle == TVokTabDetailStyle::tdsWinXP) {
        rebuildEdges();
        update();
    }
}

void TVokTabSet::SetBackgroundColor(kit::TColor value)
{
    if (value == m_backgroundColor)
        return;
    m_backgroundColor = value;
    rebuildPattern();
    // The edges depend on this colour too, because a soft top draws its inner line in the
    // background colour.
    rebuildEdges();
    update();
}

void TVokTabSet::SetDitherBackground(bool value)
{
    if (value == m_ditherBackground)
        return;
    m_ditherBackground = value;
    rebuildPattern();
    update();
}

void TVokTabSet::SetShowEdgeLine(bool value)
{
    if (value == m_showEdgeLine)
        return;
    m_showEdgeLine = value;
    rebuildEdges();
    update();
}

void TVokTabSet::SetSoftTop(bool value)
{
    if (value == m_softTop)
        return;
    m_softTop = value;
    rebuildEdges();
    update();
}

void TVokTabSet::SetAutoScroll(bool value)
{
    if (value == m_autoScroll)
        return;
    m_autoScroll = value;
    // Hidden whichever way the flag changes; with auto scroll off, bringSelectionIntoView also
    // stops reserving room for it.
    m_scroller->hide();
    update();
}
