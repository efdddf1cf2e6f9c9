// The work area's side bar by keys, and the keys after the report window:
// the bar's highlight always names the view shown.
#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/tabs/TVokPage.h"
#include "ui/project/TProjectFrame.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>

namespace
{

// The view a navigation key in the side bar chooses from the view shown; -1
// for any other key. Left and Right lead nowhere in the one column.
int viewByKey(int key, int shown, int count)
{
    switch (key) {
    case Qt::Key_Up:
        return shown > 0 ? shown - 1 : shown;
    case Qt::Key_Down:
        return shown + 1 < count ? shown + 1 : shown;
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        return 0;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        return count - 1;
    case Qt::Key_Left:
    case Qt::Key_Right:
        return shown;
    default:
        return -1;
    }
}

// Turns the side bar's navigation keys into choices of the view, as clicks
// are: the list's own moves would shift the highlight off the view shown.
class SideBarKeys : public QObject
{
public:
    SideBarKeys(QListWidget& bar, TProjectFrame& area)
        : QObject(&bar)
        , m_area(area)
    {
        bar.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        const int view = viewByKey(key->key(), m_area.ShownView(), m_area.SideBar()->count());
        if (view < 0)
            return QObject::eventFilter(watched, event);
        runGuarded([this, view] { m_area.SideBarClick(view); });
        return true;
    }

private:
    TProjectFrame& m_area;
};

} // namespace

void TProjectFrame::takeSideBarKeys()
{
    new SideBarKeys(*m_sideBar, *this);
    // Whatever else moves the highlight (a drag of the mouse across the
    // items, a typed letter) is undone once the event is handled; clicks
    // still choose, as they are judged by the item pressed.
    const auto keepShownView = [this] {
        const int shown = ShownView();
        QListWidgetItem* item = m_sideBar->item(shown);
        if (item && (m_sideBar->currentRow() != shown || !item->isSelected()))
            selectSideBarItem(shown);
    };
    connect(m_sideBar, &QListWidget::currentRowChanged, this, keepShownView, Qt::QueuedConnection);
    connect(m_sideBar, &QListWidget::itemSelectionChanged, this, keepShownView, Qt::QueuedConnection);
}

bool TProjectFrame::FocusShownPage()
{
    const int shown = ShownView();
    if (shown < 0 || shown >= int(m_mainPages.size()))
        return false;
    TVokPage* page = m_mainPages[size_t(shown)];
    const auto usable = [page](QWidget* widget) {
        return widget && page->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled();
    };
    // The grid of the page the user worked in last (with its open editor),
    // else the page's first grid.
    QWidget* target = page->focusWidget();
    TKXGrid* lastGrid = nullptr;
    for (QWidget* w = target; w && w != page && !lastGrid; w = w->parentWidget())
        lastGrid = dynamic_cast<TKXGrid*>(w);
    if (!lastGrid || !usable(target)) {
        target = nullptr;
        for (TKXGrid* grid : page->findChildren<TKXGrid*>()) {
            if (usable(grid)) {
                target = grid;
                break;
            }
        }
    }
    if (!target)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    return true;
}
