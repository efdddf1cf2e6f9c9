#pragma once

// The grid adapter over a data view: binds a TKXGrid to a TndDataView so
// that the grid keeps no cell texts. The core (TGridDBACore) lays the
// columns out and draws and filters; this binding answers every painted
// cell from the view's records, judges typed keys by the view column's
// field (a lookup by its result), writes typed and pasted texts back
// (appending a record when text is typed into the empty rows below the
// data), keeps the grid's current row and the view's current record in
// step both ways and offers insert, delete and the moves to the grid's
// edit actions.

#include "controls/adapters/TGridDBACore.h"
#include "dataset/IndDataViewListener.h"

#include <functional>

class TndDataRecord;
class TndDataView;
class TndViewColumn;

class TndCustomGridDBA : public TGridDBACore, public IndDataViewListener
{
public:
    explicit TndCustomGridDBA(QObject* parent = nullptr);
    ~TndCustomGridDBA() override;

    // ---- binding
    TndDataView* DataView() const { return m_dataView; }
    virtual void SetDataView(TndDataView* view);
    TndGridColumnList& Columns() { return ColumnList(); }
    const TndGridColumnList& Columns() const { return ColumnList(); }
    void SetColumns(const TndGridColumnList& columns) { ColumnList().Assign(columns); }

    // ---- queries
    bool GetActive() const override;
    int GetRecordCount() const;
    // The visible column shown in a grid column; false outside them.
    bool ColumnAtGridCol(int gridCol, TndGridColumn*& column) const;
    bool ViewColumnAtGridCol(int gridCol, TndViewColumn*& viewColumn) const;
    int ColumnIndexOfField(const QString& name) const { return ColumnList().IndexOfField(name); }
    TndGridColumn* ColumnByFieldName(const QString& name) const { return ColumnList().FindColumn(name); }
    // Position among the visible columns (no fixed-column offset).
    int VisibleIndexOfField(const QString& name) const;

    // ---- IndDataViewListener
    void ClearDataView() override;
    void ActiveChanged() override;
    void RefreshGrid() override;
    void RecordChanged(int index) override;
    void InvalidateColumn(const QString& fieldName) override;
    void GotoRecord(int index) override;
    int GetCurRecordIndex() override;
    void SetCurRecordIndex(int index) override;

    bool SetCurrentByRow(int row) override;

    // ---- update bracket: many record changes, one reload at the end
    virtual void BeginUpdate();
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

    // ---- the grid's hooks
    virtual void GridGetCellText(const QPoint& coord, QString& value, bool displayText);
    virtual void GridSetCellText(const QPoint& coord, QString& value);
    virtual void GridDrawCell(QPainter& canvas, const QRect& rect, const QPoint& coord, bool& defaultDraw);
    virtual void GridCellCanEdit(const QPoint& coord, bool& allow);
    virtual void GridKeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void GridGetCellEditor(const QPoint& coord, QWidget*& control);
    virtual void GridEditorLoadCell(const QPoint& coord, QWidget* control);
    virtual void GridEditorSaveCell(const QPoint& coord, QWidget* control);
    virtual void GridBeforePasteRow(int row);
    virtual void GridAfterPasteRow(int row);

protected:
    // Stores a text through the view at a record position; a failure
    // cancels the record's edit (failed is then called) and passes on.
    void StoreText(TndDataRecord* record, int position, TndViewColumn* viewColumn, const QString& value,
        const std::function<void()>& failed);
    // The record position of each selected grid row, top to bottom, cut to
    // [0, limit).
    void SelectedPositions(int& top, int& bottom) const;
    // Moves the selection by rows with its notices off.
    void ShiftSelection(int firstRow, int rowCount);
    // Makes the record current in the view and the grid where it now stands.
    void FollowRecord(const TndDataRecord* record);

    // ---- the data view's answers to the core
    int SourceRecordCount() const override { return GetRecordCount(); }
    QString SourceText(const TndGridColumn& column, int row, bool displayText) override;
    int SourceCurrentIndex() override { return GetCurRecordIndex(); }
    void BindColumn(TndGridColumn& column, bool bind) override;
    void AddDefaultColumns() override;
    TGridKeyJudge KeyJudgeOf(const TndGridColumn& column) const override;
    bool ColumnShowsFigures(const TndGridColumn& column) const override;
    void SetColumnCellClass(TKXGrid& grid, int gridCol, const TndGridColumn& column) override;
    bool WrapsDataText() const override { return false; }
    bool DrawsDataWhileClosed() const override { return false; }
    void HookGrid(TKXGrid& grid) override;
    void UnhookGrid(TKXGrid& grid) override;

private:
    int m_pendingPasteIndex = -1;
    bool m_pendingPasteBegun = false;
    TndDataRecord* m_pendingPasteRecord = nullptr;
    TndDataView* m_dataView = nullptr;
};

// The adapter as forms place it.
class TndGridDBA : public TndCustomGridDBA
{
public:
    using TndCustomGridDBA::TndCustomGridDBA;
};
