#pragma once

#include <QWidget>

class QSizeGrip;
class TVokCustomComboBox;
class TDropDownToolStrip;

// The borderless pop-up window of a combo box: the list fills it, an
// optional 20-pixel tool strip with OK and Close buttons and a size grip
// runs along its bottom (along its top when it opens above the combo box).
// Esc, Alt+Up, Close, a press outside or losing the window close it without
// accepting; Enter (with AutoCloseUp), OK or a press on the combo box close
// it accepting.
class TDropDownWindow : public QWidget
{
public:
    explicit TDropDownWindow(TVokCustomComboBox& combo);

    // Places the content (the list control) in the window.
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }
    void SetToolStrip(bool shown, bool onTop);
    bool ToolStripShown() const;
    bool ToolStripOnTop() const { return m_stripOnTop; }
    TDropDownToolStrip* ToolStrip() const { return m_strip; }
    // Frame: none, a raised dialog frame (Ctl3D) or a two-line frame.
    void SetFrame(bool bordered, bool ctl3D);

    // Shows the window growing to its target bounds in a short animation.
    void ShowAnimated(const QRect& target, bool above);
    // Hides it without counting as a deactivation.
    void HideClosing();
    bool Closing() const { return m_closing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutChildren();
    bool handleKey(QKeyEvent* event);

    TVokCustomComboBox& m_combo;
    QWidget* m_content = nullptr;
    TDropDownToolStrip* m_strip;
    bool m_stripOnTop = false;
    bool m_bordered = true;
    bool m_ctl3D = false;
    bool m_closing = false;
    bool m_animating = false;
};

// The tool strip of the pop-up window.
class TDropDownToolStrip : public QWidget
{
public:
    static constexpr int kHeight = 20;
    enum class Button { None, Ok, Close };

    explicit TDropDownToolStrip(TDropDownWindow& window, TVokCustomComboBox& combo);

    void SetOnTop(bool onTop);
    QRect ButtonRect(Button button) const;
    QSizeGrip* Grip() const { return m_grip; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Button buttonAt(const QPoint& pos) const;
    void drawButton(QPainter& painter, Button button) const;

    TDropDownWindow& m_window;
    TVokCustomComboBox& m_combo;
    QSizeGrip* m_grip;
    bool m_onTop = false;
    Button m_hover = Button::None;
    Button m_pressed = Button::None;
};
