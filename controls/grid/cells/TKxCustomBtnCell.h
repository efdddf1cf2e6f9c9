#pragma once

// An editable cell with a "..." button at its right edge: the editor stops
// at the button, a press on the button captures the mouse and the button
// shows pushed in while the pointer stays on it. TKxEllipsisBtnCell reports
// a release on the pushed button as a button click (OnCellButtonClick).

#include "controls/grid/cells/TKxCustomComboCell.h"

class TKxCustomBtnCell : public TKxCustomComboCell
{
public:
    using TKxCustomComboCell::TKxCustomComboCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

    bool Pressed() const { return m_pressed; }
    bool Tracking() const { return m_tracking; }

    void AdjustEditorRect(QRect& rect) const override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y) override;
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void CancelMode(TkxCell* clicked) override;

protected:
    void DrawButton(QPainter& canvas, const QRect& rect) override;

private:
    void setPressed(bool pressed);
    void stopTracking();

    bool m_pressed = false;
    bool m_tracking = false;
};

class TKxEllipsisBtnCell : public TKxCustomBtnCell
{
public:
    using TKxCustomBtnCell::TKxCustomBtnCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
};
