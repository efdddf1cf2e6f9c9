#pragma once

// The grid adapter over a record set: the same job as TndGridDBA for the
// small tables that live in record sets (lists of dialogs and frames).
// Every record is reached through the adapter's link by switching the row
// its fields read, so painting never moves the cursor. Record order lives
// in an optional integer serial-number field that inserts renumber and
// moves swap. The adapter takes over the grid's own events and offers its
// OnGrid… events in their place, and edits lookup fields with a lookup
// combo box.

#include "controls/adapters/TndGridColumn.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/kit/actions/IGridDBAAction.h"
#include "dataset/recordset/TRecordSet.h"
#include "dataset/recordset/TRecordSetLink.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TKXGrid;
class TKxCustomGridDBA;
class TKxDBLookupComboBox;
class TRecordField;

// The failures this adapter reports; the message is for the user.
QM_DECLARE_ERROR(EKxGridDBA, EQmError);

using TKxGridDBAOption = TndGridDBAOption;
using TKxGridDBAOptions = TndGridDBAOptions;
using TKxGridColumnTitle = TndGridColumnTitle;
using TKxGridDBAFixedCell = TndGridDBAFixedCell;
using TKxGridCellTextEvent = std::function<void(QObject* sender, const QPoint& coord, QString& value)>;

// A column bound to a field of the record set.
class TKxGridColumn : public TndGridColumn
{
public:
    using TndGridColumn::TndGridColumn;

    TRecordField* Field() const { return m_field; }
    void SetField(TRecordField* field) { m_field = field; }
    // A read-only field makes the column read-only.
    bool ReadOnly() const override;

private:
    TRecordField* m_field = nullptr;
};

class TKxGridColumns : public TndGridColumnList
{
public:
    using TndGridColumnList::TndGridColumnList;
    TKxGridColumn* GetItem(int index) const { return static_cast<TKxGridColumn*>(TndGridColumnList::GetItem(index)); }
    TKxGridColumn* Add() { return static_cast<TKxGridColumn*>(TndGridColumnList::Add()); }

protected:
    std::unique_ptr<TndGridColumn> CreateColumn() override { return std::make_unique<TKxGridColumn>(this); }
};

// The rows of a grid's selection as bookmarks of the adapter's record set,
// top to bottom, collected when the list is made (which moves the cursor).
class TDBABookMarkList : public IDBABookMarkList
{
public:
    explicit TDBABookMarkList(TKxCustomGridDBA& adapter);

    int Count() const override { return static_cast<int>(m_bookmarks.size()); }
    bool GotoIndex(int index) override;
    // For each still valid bookmark in order: go there, run proc.
    void ForEach(const std::function<void()>& proc);

private:
    TKxCustomGridDBA& m_adapter;
    std::vector<TRecordBookmark> m_bookmarks;
};

class TKxCustomGridDBA : public QObject, public IGridDBAAction, public IGridDataSetDBA, public IndGridColumnOwner
{
public:
    explicit TKxCustomGridDBA(QObject* parent = nullptr);
    ~TKxCustomGridDBA() override;

    // ---- binding
    TRecordSet* DataSet() const { return m_link.RecordSet(); }
    virtual void SetDataSet(TRecordSet* dataSet);
    TKXGrid* Grid() const { return m_grid; }
    virtual void SetGrid(TKXGrid* grid);
    TKxGridColumns& Columns() { return *m_columns; }
    bool ColumnsIncludeFixedCol() const { return m_columnsIncludeFixedCol; }
    void SetColumnsIncludeFixedCol(bool value);
    int ExtendRowCount() const { return m_extendRowCount; }
    void SetExtendRowCount(int value);
    TKxGridDBAOptions Options() const { return m_options; }
    void SetOptions(TKxGridDBAOptions options) { m_options = options; }
    bool HasOption(TKxGridDBAOption option) const { return m_options.testFlag(option); }
    const QString& SerialNoFieldName() const { return m_serialNoFieldName; }
    void SetSerialNoFieldName(const QString& name);
    TRecordField* SerialField() const { return m_serialField; }
    TKxDBLookupComboBox* LookupComboBox() const { return m_lookupComboBox; }

    // ---- queries
    bool GetActive() const override { return m_link.Active(); }
    bool IsUpdating() const { return m_updateCount > 0; }
    int RecordCount() const { return m_link.RecordCount(); }
    int ActiveRecordIndex() const { return m_link.ActiveRecord(); }
    void SetActiveRecord(int index) { m_link.SetActiveRecord(index); }
    // Makes row index the one the fields read; previous gets the former.
    bool MoveToRecord(int index, int& previous);
    bool ColumnAtGridCol(int gridCol, TKxGridColumn*& column) const;
    bool FieldAtGridCol(int gridCol, TRecordField*& field) const;
    int ColumnIndexOfField(const QString& name) const { return m_columns->IndexOfField(name); }
    int GridColOfColumn(int index) const;
    int GridColOfField(const QString& name) const { return GridColOfColumn(ColumnIndexOfField(name)); }
    int BufferCount() const { return m_link.BufferCount(); }

    // ---- IGridDataSetDBA
    void RenumberSerialNo() override;
    std::unique_ptr<IDBABookMarkList> CreateBookMarkList() override;

    // ---- the link's notices
    virtual void ActiveChanged();
    virtual void RefreshGrid();
    virtual void RecordChanged(TRecordField* field);
    // Rows of a tree adapter; nothing here.
    virtual void RebuildRows() { }
    virtual bool SetCurrentByRow(int row);
    // BeginUpdate(true) shows no records until the bracket ends.
    virtual void BeginUpdate(bool clearBuffer = false);
    virtual void EndUpdate();

    // ---- IGridDBAAction
    bool CanInsert() override;
    bool CanDelete() override;
    bool CanUpMove() override;
    bool CanDownMove() override;
    bool Insert() override;
    bool Delete() override;
    bool UpMove() override;
    bool DownMove() override;

    // ---- events raised by the handlers of the grid's events
    TKxGridCellTextEvent OnGridGetCellText;
    TKxGridCellTextEvent OnGridSetCellText;
    TKxGetCellEditorEvent OnGridGetCellEditor;
    TKxCellQueryEvent OnGridCellCanEdit;
    TKxCellEditorEvent OnGridEditorLoadCell;
    TKxCellEditorEvent OnGridEditorSaveCell;
    TKxKeyDownEvent OnGridKeyDown;
    TKxGridRowMoveEvent OnGridRowMoved;
    TKxGridRowMoveEvent OnBeforeGridRowMove;

    // ---- handlers of the grid's events
    virtual void GridGetCellText(TKxGridModel* sender, const QPoint& coord, QString& value, bool displayText);
    virtual void GridSetCellText(TKxGridModel* sender, const QPoint& coord, QString& value);
    virtual void GridDrawCell(const QPoint& coord, bool& defaultDraw);
    virtual void GridDrawCellText(
        QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw);
    virtual void GridCanEditAcceptKey(QChar& key, bool& accept);
    virtual void GridCellCanEdit(TKxGridModel* sender, const QPoint& coord, bool& allow);
    virtual void GridKeyDown(TKxGridModel* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void GridCurrentChanged(int col, int row);
    virtual void GridMoveCurrent(QPoint& newCurrent, TGridDir dir);
    virtual void GridGetCellEditor(TKxGridModel* sender, const QPoint& coord, QWidget*& control);
    virtual void GridEditorLoadCell(TKxGridModel* sender, const QPoint& coord, QWidget* control);
    virtual void GridEditorSaveCell(TKxGridModel* sender, const QPoint& coord, QWidget* control);

    // ---- column layout
    void BindColumns(TKxGridColumn* column);
    void CreateDefaultColumns();
    void UnbindColumns();
    void ClearDefaultColumns();
    void ApplyColumns();

    // IndGridColumnOwner
    void ColumnsChanged() override;
    void ColumnFieldChanged(TndGridColumn* column) override;
    void ColumnVisibilityChanged(TndGridColumn* column, bool visible) override;

    // The text shown for a record set's failed conversion of typed text.
    static QString BadDataText();

protected:
    // The grid column of a visible column's position (no offset: -1).
    int FirstGridCol() const;
    // Reads a field of row `row` without moving the cursor.
    QString FieldText(TRecordField* field, int row, bool displayText);
    // Draws a data cell's text with the column's font (bold as asked).
    void DrawDataText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text,
        const TndGridColumn& column, int boldState);
    bool DrawHeaderText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text);
    // A grid column whose cell class the layout leaves alone (the tree's).
    virtual bool KeepsColumnClass(int) const { return false; }

    class Link : public TRecordSetLink
    {
    public:
        explicit Link(TKxCustomGridDBA& adapter)
            : m_adapter(adapter)
        {
        }

    protected:
        void ActiveChanged() override { m_adapter.ActiveChanged(); }
        // Scrolls and row changes report the current record changed first.
        void DataSetChanged() override
        {
            m_adapter.RecordChanged(nullptr);
            m_adapter.RefreshGrid();
        }
        void RecordChanged(TRecordField* field) override { m_adapter.RecordChanged(field); }

    private:
        TKxCustomGridDBA& m_adapter;
    };
    Link& DataLink() { return m_link; }

private:
    void attachGrid();
    void detachGrid();
    bool swapSerials(bool down);

    Link m_link { *this };
    TKXGrid* m_grid = nullptr;
    QMetaObject::Connection m_gridGone;
    std::unique_ptr<TKxGridColumns> m_columns;
    bool m_columnsIncludeFixedCol = false;
    int m_extendRowCount = 20;
    TKxGridDBAOptions m_options = kAllGridDBAOptions;
    TKxDBLookupComboBox* m_lookupComboBox = nullptr; // owned by the grid
    TRecordField* m_serialField = nullptr;
    QString m_serialNoFieldName;
    int m_updateCount = 0;
    bool m_destroying = false;
};

class TKxGridDBA : public TKxCustomGridDBA
{
public:
    using TKxCustomGridDBA::TKxCustomGridDBA;
};
