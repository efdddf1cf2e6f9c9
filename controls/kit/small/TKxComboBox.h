#pragma once

#include "controls/kit/IKxCellEditorHost.h"

#include <QComboBox>

// A standard combo box prepared to edit a grid cell inside the grid's cell
// editor: it loads the cell's text, stores its own text back, stores a
// chosen item at once, and passes the navigation keys and typed characters
// on to the editor (and so to the grid) while its list is closed.
class TKxComboBox : public QComboBox, public IKxCellEditorControl
{
public:
    explicit TKxComboBox(QWidget* parent = nullptr);

    // Loading adds a cell text the items lack (and selects it).
    bool AutoAddNewText() const { return m_autoAddNewText; }
    void SetAutoAddNewText(bool value) { m_autoAddNewText = value; }
    // Storing writes the combo box's text into the cell.
    bool AutoSaveText() const { return m_autoSaveText; }
    void SetAutoSaveText(bool value) { m_autoSaveText = value; }
    bool PopupOpen() const { return m_popupOpen; }

    void EditorLoadCell(IKxEditedCell& cell) override;
    void EditorSaveCell(IKxEditedCell& cell) override;
    // The edit closes: an open list closes with it.
    void EditorCancelMode() override;

    void showPopup() override;
    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    IKxCellEditorHost* host() const;
    // Whether a key goes to the host rather than staying here.
    bool keyForHost(const QKeyEvent& event) const;

    bool m_autoAddNewText = false;
    bool m_autoSaveText = true;
    bool m_popupOpen = false;
};
