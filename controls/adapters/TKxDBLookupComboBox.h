#pragma once

// The in-place editor of lookup fields in a grid bound to a record set: a
// flat drop-down list of the lookup values that sits inside a grid cell.
// While its list is closed, navigation keys and typed characters go back to
// the grid; Alt+Up and Alt+Down open the list or close it taking the
// highlighted value, and a value taken from the list is posted at once,
// without leaving the cell.

#include "controls/kit/IKxCellEditorHost.h"

#include <QComboBox>
#include <QPointer>

class TRecordField;
class TRecordSet;

class TKxDBLookupComboBox : public QComboBox, public IKxCellEditorControl
{
public:
    explicit TKxDBLookupComboBox(QWidget* parent = nullptr);

    // The record set edited, and the lookup field of it this control edits.
    TRecordSet* DataSource() const { return m_dataSource; }
    void SetDataSource(TRecordSet* dataSet) { m_dataSource = dataSet; }
    const QString& DataField() const { return m_dataField; }
    void SetDataField(const QString& name);
    int DropDownRows() const { return maxVisibleItems(); }
    void SetDropDownRows(int rows) { setMaxVisibleItems(rows); }

    // The lookup record set the values come from is open.
    bool ListActive() const;
    bool ListVisible() const { return m_listVisible; }
    void DropDown();
    // Closes the list; with accept the highlighted value goes into the
    // field and the record is posted.
    void CloseUp(bool accept);

    // How the drop button is drawn.
    enum class ButtonLook { Inactive, Pushed, Plain };
    ButtonLook Button() const;
    int ButtonWidth() const;

    void EditorLoadCell(IKxEditedCell& cell) override;
    void EditorSaveCell(IKxEditedCell&) override { }
    void EditorCancelMode() override;

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    IKxCellEditorHost* host() const;
    TRecordField* field() const;
    void fillList();
    void store(const QString& text);

    TRecordSet* m_dataSource = nullptr;
    QString m_dataField;
    QString m_cellText; // the text of the cell being edited
    bool m_listVisible = false;
};
