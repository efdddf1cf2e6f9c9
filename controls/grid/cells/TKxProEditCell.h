#pragma once

// The ordinary editable cell, the grid's default cell class: it edits with
// the grid's in-place editor. F2, a double click, a character typed on the
// current cell (which replaces the text) and, with goAlwaysShowEditor,
// becoming the active cell open the editor; Esc discards the edit and Delete
// empties the cell. Where the cell takes no edit, a typed key or a double
// click tells the grid (DoEditRefused).

#include "controls/grid/model/TkxCell.h"

class TKxEditor;

class TKxProEditCell : public TkxCell
{
public:
    using TkxCell::TkxCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

    bool WantsActivationClick() const override { return true; }
    // Opens the editor (the grid's editor for the cell, else its default
    // one) over the cell when the cell may be edited.
    bool BeginEdit() override;
    // Closes the editor, saving when accept and the cell may be modified.
    void EndEdit(bool accept, bool refocus) override;
    bool IsEditing() const override;
    void UpdateEditor() override;
    void Activated() override;
    void Deactivated() override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y) override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;

protected:
    TKxEditor* Host() const;

private:
    // The current cell takes no edit while no editor is open: tells the grid
    // and answers true.
    bool tellIfRefused();
};
