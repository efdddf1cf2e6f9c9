#pragma once

#include "controls/kit/KitColors.h"

#include <QLabel>

// A label on a left-to-right colour gradient: the title strips of the panes.
class TVokGradLabel : public QLabel
{
public:
    explicit TVokGradLabel(QWidget* parent = nullptr);

    kit::TColor ColorBegin() const { return m_colorBegin; }
    void SetColorBegin(kit::TColor value);
    kit::TColor ColorEnd() const { return m_colorEnd; }
    void SetColorEnd(kit::TColor value);
    // A transparent label draws no gradient.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);

    // The colour of column x of a strip of the given width: each of red,
    // green and blue runs from begin to end, rounded half to even.
    static QColor GradientColumn(const QColor& begin, const QColor& end, int x, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::TColor m_colorBegin = kit::clInactiveCaption;
    kit::TColor m_colorEnd = kit::clBtnFace;
    bool m_transparent = false;
};
