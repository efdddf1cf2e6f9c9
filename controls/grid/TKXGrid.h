#pragma once

// The grid control: the grid model on a scroll area. The viewport paints
// through an off-screen image of the update rectangle; scrolling moves by
// whole cells, the vertical bar counting visible rows only, and moves the
// pixels already drawn instead of painting them again.

#include "controls/grid/model/TKxGridModel.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>

class TKXGrid : public QAbstractScrollArea, public TKxGridModel
{
public:
    enum class TBorderStyle { bsNone, bsSingle };

    explicit TKXGrid(QWidget* parent = nullptr);
    ~TKXGrid() override;

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);

    // Raised first when the grid gains or loses the input focus.
    std::function<void(TKXGrid* sender)> OnEnter;
    std::function<void(TKXGrid* sender)> OnExit;

    void InvalidateCells(const TGridRect& block) override;
    void InvalidateCols(int first, int count) override;
    void InvalidateRows(int first, int count) override;
    void InvalidateGridRect(const QRect& rect) override;
    void InvalidateGrid() override;

    // Brings the scroll bars in line with the counts, sizes and position.
    void UpdateScrollBars();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void ScrollBarsChanged() override;
    void TopLeftChanged(int oldLeft, int oldTop) override;
    void ColWidthChanged(int col, int oldWidth) override;
    void RowHeightChanged(int row, int oldHeight) override;

private:
    void verticalMoved(int position);
    void horizontalMoved(int position);

    TBorderStyle m_borderStyle = TBorderStyle::bsSingle;
    QImage m_buffer; // reused by every paint
    bool m_settingBars = false;
    int m_wheelRest = 0;
};
