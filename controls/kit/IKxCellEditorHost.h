#pragma once

#include <QChar>
#include <QString>
#include <Qt>

// A grid cell as a control inside the cell editor sees it.
class IKxEditedCell
{
public:
    virtual ~IKxEditedCell() = default;
    // The text the cell holds (through the grid's data adapter).
    virtual QString GetText() const = 0;
    // The text shown in the cell (after the grid's display event).
    virtual QString GetDisplayText() const = 0;
    // A user edit, written through the grid's data adapter.
    virtual void SetText(const QString& text) = 0;
};

// A control that can sit inside a grid's cell editor: the editor loads the
// cell being edited into it and stores its value back.
class IKxCellEditorControl
{
public:
    virtual ~IKxCellEditorControl() = default;
    virtual void EditorLoadCell(IKxEditedCell& cell) = 0;
    virtual void EditorSaveCell(IKxEditedCell& cell) = 0;
    // The control now edits this cell, or none.
    virtual void EditorAttachCell(IKxEditedCell* /*cell*/) { }
    // The edit is closing: an open drop-down closes, a mouse action stops.
    virtual void EditorCancelMode() { }
};

// What such a control asks of its parent, the grid's cell editor.
class IKxCellEditorHost
{
public:
    virtual ~IKxCellEditorHost() = default;
    // Stores the control's value into the cell being edited now.
    virtual void StoreEditedCell() = 0;
    // Ends editing: accept takes the control's value into the cell, otherwise
    // it is dropped; the focus goes back to the grid.
    virtual void EndEditing(bool accept) = 0;
    // The control's value changed.
    virtual void EditedValueChanged() = 0;
    // Keys and typed characters the control passes on to the grid. Setting
    // key to 0 (or character to null) consumes it; a character may also be
    // replaced.
    virtual void HostKeyDown(int& key, Qt::KeyboardModifiers modifiers) = 0;
    virtual void HostKeyPress(QChar& character) = 0;
};
