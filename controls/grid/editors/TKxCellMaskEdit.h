#pragma once

// The grid's own in-place editor: a borderless edit that grows with its
// text over the following cells instead of scrolling it away (in height,
// with word wrap, when the grid wraps its text). It loads the cell's stored
// text, saves through the cell's write pipeline and fits the row to the new
// text. Tab, Enter, Esc, the vertical arrows, paging and F1 to F12 go to
// the grid (with Ctrl they stay here); the horizontal arrows, Home and End
// leave the text only from its ends. Typed characters pass the grid's key
// filter and the cell's edit permission.

#include "controls/kit/IKxCellEditorHost.h"

#include <QPlainTextEdit>

class TKxEditor;
class TKxGridModel;
class TkxCell;

class TKxCellMaskEdit : public QPlainTextEdit, public IKxCellEditorControl
{
public:
    // grid is the grid that owns the editor (none: a plain edit).
    TKxCellMaskEdit(TKxGridModel* grid, QWidget* parent);

    QString Text() const { return toPlainText(); }
    void SetText(const QString& text);
    TkxCell* Cell() const { return m_cell; }

    void EditorLoadCell(IKxEditedCell& cell) override;
    void EditorSaveCell(IKxEditedCell& cell) override;
    void EditorAttachCell(IKxEditedCell* cell) override;

    // Grows the host to the text: without word wrap to the text's width,
    // with it to the wrapped text's height, never below the cell.
    void Refit();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    TKxEditor* host() const;
    bool wraps() const;
    void applyWrap();
    // Whether a key leaves the text for the grid.
    bool keyForGrid(int key, Qt::KeyboardModifiers modifiers) const;

    TKxGridModel* m_grid;
    TkxCell* m_cell = nullptr;
};
