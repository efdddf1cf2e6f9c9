#pragma once

// The host of a grid's in-place editor: a window laid over the cell being
// edited that holds the editing control over its whole client, takes the
// cell's colour and font, loads the cell's text into the control and saves
// it back through the cell's write pipeline. Any control can be hosted; a
// control that implements IKxCellEditorControl is loaded, saved and told of
// its cell, and OnEditorLoadCell and OnEditorSaveCell (or the adapter's
// hooks) move text for any control.
//
// The host hides while its cell is scrolled out to the left or top and
// comes back when it scrolls in, with the edit still open. A control other
// than the grid's own borrows the host as parent while editing and goes
// back to its own parent afterwards.

#include "controls/kit/IKxCellEditorHost.h"

#include <QPointer>
#include <QWidget>

class TKxGridModel;
class TkxCell;

class TKxEditor : public QWidget, public IKxCellEditorHost
{
public:
    // grid is the model of gridWidget; the host is made hidden, a child of
    // parent (the grid's viewport).
    TKxEditor(TKxGridModel& grid, QWidget* gridWidget, QWidget* parent);
    ~TKxEditor() override;

    TkxCell* Cell() const { return m_cell; }
    QWidget* Control() const { return m_control; }
    // An edit is open: shown, or hidden while its cell is scrolled out.
    bool IsOpen() const { return m_open; }

    // Hosts control for cell. The present edit is closed first (accepting)
    // and its control goes back to its parent; none detaches.
    void Attach(TkxCell* cell, QWidget* control);
    // Loads the cell, places the host over it, shows it and focuses the
    // control; the grid is editing.
    void Show();
    // Closes the edit: saves when accept (a failure is shown and sets the
    // error flag), closes the control's drop-downs, gives the grid the
    // focus when refocus, hides and detaches.
    void Hide(bool accept, bool refocus);
    // The control takes the cell's text, then OnEditorLoadCell (else the
    // adapter's hook) may change it.
    void Load();
    // The control stores its text, then OnEditorSaveCell (else the
    // adapter's hook) runs.
    void Save();
    // Places the host over the cell, or hides it while the cell is
    // scrolled out; unless noShow the host shows and the control is focused.
    void UpdateBounds(bool noShow);
    void FocusControl();
    // Selects the control's whole text.
    void SelectAll();
    // Passes a typed character on to the control, as if typed there.
    void PassCharacter(QChar character);

    // The rectangle over the cell (client pixels of the grid) the host
    // never shrinks below; FitTo grows the host beyond it for long texts.
    QRect CellEditRect() const { return m_cellRect; }
    void FitTo(const QSize& size);

    // Saving failed at the last Hide.
    bool ErrorFlag() const { return m_error; }
    // The control lost the focus to a window other than the grid.
    bool LostFocus() const { return m_lostFocus; }
    void SetLostFocus(bool lost) { m_lostFocus = lost; }
    QWidget* GridWidget() const { return m_gridWidget; }
    TKxGridModel& Grid() const { return m_grid; }

    // The character filter of the editors: false drops the character (a
    // refused printable one also beeps); the accept-key hook and
    // OnCanEditAcceptKey may replace it.
    bool FilterCharacter(QChar& character, int key) const;
    // How long the reason of a refused key stays under the cell.
    static constexpr int kRefusalShownMs = 4000;

    // The cell is being freed: the edit closes without saving.
    void ForgetCell(TkxCell* cell);

    // IKxCellEditorHost: what a hosted control asks.
    void StoreEditedCell() override;
    void EndEditing(bool accept) override;
    void EditedValueChanged() override;
    void HostKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;
    void HostKeyPress(QChar& character) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    IKxCellEditorControl* editorControl() const;
    void tellRefused(QChar character) const;
    void releaseControl();
    // Where keys for the control go: its focused child, else itself.
    QWidget* keyTarget() const;

    TKxGridModel& m_grid;
    QWidget* m_gridWidget;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_controlParent;
    TkxCell* m_cell = nullptr;
    QRect m_cellRect;
    bool m_hiding = false;
    bool m_open = false;
    bool m_error = false;
    bool m_lostFocus = false;
};
