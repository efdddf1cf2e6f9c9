#include "controls/kit/small/TMScrollBox.h"

#include "controls/kit/GuardedCall.h"

#include <QScrollBar>

TMScrollBox::TMScrollBox(QWidget* parent)
    : QScrollArea(parent)
{
    // Connected after the scroll area's own handlers, so these run once the
    // content has moved.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnHScroll)
            runGuarded([this] { OnHScroll(this); });
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnVScroll)
            runGuarded([this] { OnVScroll(this); });
    });
}
