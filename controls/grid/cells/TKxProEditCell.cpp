#include "controls/grid/cells/TKxProEditCell.h"

#include "controls/grid/editors/TKxEditor.h"
#include "controls/grid/model/TKxGridModel.h"

namespace
{

// Control characters that never open the editor: Ctrl+C, Tab, Enter,
// Ctrl+V, Ctrl+X and Esc.
bool opensEditor(QChar key)
{
    switch (key.unicode()) {
    case 0:
    case 3:
    case 9:
    case 13:
    case 22:
    case 24:
    case 27:
        return false;
    default:
        return true;
    }
}

} // namespace

const TkxCellClass& TKxProEditCell::Class()
{
    static const TkxCellClass cellClass("TKxProEditCell", &TkxCell::Class(), &TkxCellClass::Make<TKxProEditCell>);
    return cellClass;
}

TKxEditor* TKxProEditCell::Host() const
{
    return GetGrid() ? GetGrid()->EditorHost() : nullptr;
}

bool TKxProEditCell::BeginEdit()
{
    if (!CanEdit())
        return false;
    TKxEditor* host = Host();
    QWidget* control = GetEditor();
    if (!host || !control)
        return false;
    // An edit already open on the cell keeps what was typed.
    if (!IsEditing()) {
        host->Attach(this, control);
        host->Show();
    }
    return TkxCell::BeginEdit();
}

void TKxProEditCell::EndEdit(bool accept, bool refocus)
{
    TKxEditor* host = Host();
    if (host && host->Cell() == this)
        host->Hide(accept && CanModify(), refocus);
    TkxCell::EndEdit(accept, refocus);
}

bool TKxProEditCell::IsEditing() const
{
    const TKxEditor* host = Host();
    return host && host->IsOpen() && host->Cell() == this;
}

void TKxProEditCell::UpdateEditor()
{
    if (IsEditing())
        Host()->UpdateBounds(false);
}

void TKxProEditCell::Activated()
{
    TKxGridModel* grid = GetGrid();
    if (grid && grid->HasOption(TGridOption::goAlwaysShowEditor) && IsCurrent() && !grid->IsLoading())
        BeginEdit();
}

void TKxProEditCell::Deactivated()
{
    if (IsEditing())
        EndEdit(true, true);
    TkxCell::Deactivated();
}

void TKxProEditCell::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y)
{
    if (button == Qt::LeftButton && doubleClick && IsCurrent())
        BeginEdit();
    TkxCell::MouseDown(button, shift, doubleClick, x, y);
}

void TKxProEditCell::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Neither is consumed: the grid's own handling of them follows.
    if (key == Qt::Key_Escape)
        EndEdit(false, true);
    else if (key == Qt::Key_Delete)
        DeleteText();
    TkxCell::KeyDown(key, shift);
}

void TKxProEditCell::KeyPress(QChar& key)
{
    TKxGridModel* grid = GetGrid();
    TKxEditor* host = Host();
    if (grid && host && IsCurrent() && !grid->Editing() && opensEditor(key) && CanEdit()) {
        BeginEdit();
        if (IsEditing()) {
            // Typing replaces the text: Backspace, for one, clears it.
            host->SelectAll();
            host->PassCharacter(key);
        }
    }
    TkxCell::KeyPress(key);
}
