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

// A key that types into the text: a printable character or Backspace.
bool typesText(QChar key)
{
    return key.unicode() >= 32 || key.unicode() == 8;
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
    if (button == Qt::LeftButton && doubleClick && IsCurrent() && !tellIfRefused())
        BeginEdit();
    TkxCell::MouseDown(button, shift, doubleClick, x, y);
}

bool TKxProEditCell::tellIfRefused()
{
    TKxGridModel* grid = GetGrid();
    if (!grid || grid->Editing() || CanEdit())
        return false;
    grid->DoEditRefused(GetCoord());
    return true;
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
    // A key typed where no text may go is refused with the grid's word.
    if (typesText(key) && IsCurrent() && tellIfRefused()) {
        TkxCell::KeyPress(key);
        return;
    }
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
