#pragma once

#include <QWidget>
#include <functional>

// The two-arrow scroller of a tab set: a 23 x 13 strip with a left and a
// right arrow that steps Position between Min and Max. An arrow acts on the
// release of the mouse inside the half where it was pressed.
class TVokScroller : public QWidget
{
public:
    explicit TVokScroller(QWidget* parent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    int Change() const { return m_change; }
    // Min can only be set below Max, Max only above Min.
    void SetMin(int value);
    void SetMax(int value);
    // Raises OnChange when the value changes.
    void SetPosition(int value);
    void SetChange(int value) { m_change = value; }
    // Sets the range and position in one go without raising OnChange (the
    // owner mirrors its own state).
    void SetState(int min, int max, int position);

    bool CanScrollLeft() const { return m_position > m_min; }
    bool CanScrollRight() const { return m_position < m_max; }
    // Whether an arrow is drawn pressed now (0 left, 1 right).
    bool LooksDown(int button) const { return m_pressed && m_lookDown && m_button == button; }

    // Raised when Position changes.
    std::function<void()> OnChange;

    static constexpr int kWidth = 23;
    static constexpr int kHeight = 13;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int buttonAt(int x) const { return x < kArrowWidth ? 0 : 1; }
    bool insideButton(const QPoint& pos, int button) const;

    static constexpr int kArrowWidth = 12;

    int m_min = 0;
    int m_max = 0;
    int m_position = 0;
    int m_change = 1;
    bool m_pressed = false;
    int m_button = 0;
    bool m_lookDown = false;
};
