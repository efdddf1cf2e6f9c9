#pragma once

// The grid adapter over a record set: the binding of the core
// (TGridDBACore) that does the job of TndGridDBA for the small tables that
// live in record sets (lists of dialogs and frames).
// Every record is reached through the adapter's link by switching the row
// its fields read, so painting never moves the cursor. Record order lives
// in an optional integer serial-number field that inserts renumber and
// moves swap. The adapter takes over the grid's own events and offers its
// OnGrid… events in their place, and edits lookup fields with a lookup
// combo box.

#include "controls/adapters/TGridDBACore.h"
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

class TKxCustomGridDBA : public TGridDBACore, public IGridDataSetDBA
{
public:
    explicit TKxCustomGridDBA(QObject* parent = nullptr);
    ~TKxCustomGridDBA() override;

    // ---- binding
    TRecordSet* DataSet() const { return m_link.RecordSet(); }
    virtual void SetDataSet(TRecordSet* dataSet);
    TKxGridColumns& Columns() { return static_cast<TKxGridColumns&>(ColumnList()); }
    const QString& SerialNoFieldName() const { return m_serialNoFieldName; }
    void SetSerialNoFieldName(const QString& name);
    TRecordField* SerialField() const { return m_serialField; }
    TKxDBLookupComboBox* LookupComboBox() const { return m_lookupComboBox; }

    // ---- queries
    bool GetActive() const override { return m_link.Active(); }
    int RecordCount() const { return m_link.RecordCount(); }
    int ActiveRecordIndex() const { return m_link.ActiveRecord(); }
    void SetActiveRecord(int index) { m_link.SetActiveRecord(index); }
    // Makes row index the one the fields read; previous gets the former.
    bool MoveToRecord(int index, int& previous);
    bool ColumnAtGridCol(int gridCol, TKxGridColumn*& column) const;
    bool FieldAtGridCol(int gridCol, TRecordField*& field) const;
    int ColumnIndexOfField(const QString& name) const { return ColumnList().IndexOfField(name); }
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
    bool SetCurrentByRow(int row) override;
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

    // ---- handlers of the grid's events
    virtual void GridGetCellText(TKxGridModel* sender, const QPoint& coord, QString& value, bool displayText);
    virtual void GridSetCellText(TKxGridModel* sender, const QPoint& coord, QString& value);
    virtual void GridDrawCell(const QPoint& coord, bool& defaultDraw);
    virtual void GridCellCanEdit(TKxGridModel* sender, const QPoint& coord, bool& allow);
    virtual void GridKeyDown(TKxGridModel* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void GridGetCellEditor(TKxGridModel* sender, const QPoint& coord, QWidget*& control);
    virtual void GridEditorLoadCell(TKxGridModel* sender, const QPoint& coord, QWidget* control);
    virtual void GridEditorSaveCell(TKxGridModel* sender, const QPoint& coord, QWidget* control);

    // IndGridColumnOwner
    void ColumnVisibilityChanged(TndGridColumn* column, bool visible) override;

    // The text shown for a record set's failed conversion of typed text.
    static QString BadDataText();

protected:
    // Reads a field of row `row` without moving the cursor.
    QString FieldText(TRecordField* field, int row, bool displayText);

    // ---- the record set's answers to the core
    int SourceRecordCount() const override { return m_link.RecordCount(); }
    QString SourceText(const TndGridColumn& column, int row, bool displayText) override;
    int SourceCurrentIndex() override { return ActiveRecordIndex(); }
    void BindColumn(TndGridColumn& column, bool bind) override;
    void AddDefaultColumns() override;
    TGridKeyJudge KeyJudgeOf(const TndGridColumn& column) const override;
    bool ColumnShowsFigures(const TndGridColumn& column) const override;
    void SetColumnCellClass(TKXGrid& grid, int gridCol, const TndGridColumn& column) override;
    void PrepareColumnCells(TKXGrid& grid) override;
    bool WrapsDataText() const override { return true; }
    bool DrawsDataWhileClosed() const override { return true; }
    void HookGrid(TKXGrid& grid) override;
    void UnhookGrid(TKXGrid& grid) override;
    void GridGone() override { m_lookupComboBox = nullptr; }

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
    bool swapSerials(bool down);

    Link m_link { *this };
    TKxDBLookupComboBox* m_lookupComboBox = nullptr; // owned by the grid
    TRecordField* m_serialField = nullptr;
    QString m_serialNoFieldName;
};

class TKxGridDBA : public TKxCustomGridDBA
{
public:
    using TKxCustomGridDBA::TKxCustomGridDBA;
};
