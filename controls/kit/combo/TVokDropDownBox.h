#pragma once

// The settings of a combo box's pop-up window that carry over from one
// opening to the next (a size dragged with the grip is written back here).
class TVokDropDownBox
{
public:
    enum class TBorderStyle { bsNone, bsSingle };

    bool ShowToolBar() const { return m_showToolBar; }
    void SetShowToolBar(bool value) { m_showToolBar = value; }
    int Height() const { return m_height; }
    // Never below 35.
    void SetHeight(int value) { m_height = value < 35 ? 35 : value; }
    int Width() const { return m_width; }
    void SetWidth(int value) { m_width = value; }
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value) { m_borderStyle = value; }
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool value) { m_ctl3D = value; }
    // Widen the window to the combo box and to the longest item.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value) { m_autoSize = value; }

    // Copies everything but AutoSize.
    void Assign(const TVokDropDownBox& other)
    {
        m_ctl3D = other.m_ctl3D;
        m_borderStyle = other.m_borderStyle;
        m_height = other.m_height;
        m_width = other.m_width;
        m_showToolBar = other.m_showToolBar;
    }

private:
    bool m_showToolBar = true;
    int m_height = 140;
    int m_width = 0;
    TBorderStyle m_borderStyle = TBorderStyle::bsSingle;
    bool m_ctl3D = false;
    bool m_autoSize = true;
};
