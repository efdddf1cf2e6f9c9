#pragma once

// The grid adapter over a data view: binds a TKXGrid to a TndDataView so
// that the grid keeps no cell texts. It lays its columns out on the grid
// (widths, multi-row captions with merges, fonts, alignments, cell classes),
// answers every painted cell from the view's records, writes typed and
// pasted texts back (appending a record when text is typed into the empty
// rows below the data), filters typed keys by the field's type, keeps the
// grid's current row and the view's current record in step both ways and
// offers insert, delete and the moves to the grid's edit actions.

#include "controls/adapters/TndGridColumn.h"
#include "controls/grid/cells/TKxProFixedCell.h"
#include "controls/grid/model/TGridTypes.h"
#include "controls/kit/actions/IGridDBAAction.h"
#include "dataset/IndDataViewListener.h"

#include <QFlags>
#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

class QPainter;
class TKXGrid;
class TndDataRecord;
class TndDataView;
class TndViewColumn;

enum class TndGridDBAOption : quint32 {
    aoAllowInsert = 1u << 0,
    aoAllowEdit = 1u << 1,
    aoAllowDelete = 1u << 2,
    aoAutoInsert = 1u << 3,
    aoAllowUpMove = 1u << 4,
    aoAllowDownMove = 1u << 5,
};
Q_DECLARE_FLAGS(TndGridDBAOptions, TndGridDBAOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TndGridDBAOptions)

inline constexpr TndGridDBAOptions kAllGridDBAOptions = TndGridDBAOptions(0x3F);

enum class TKxMoveDirection { zmdUp, zmdDown, zmdUpLevel, zmdDownLevel };
using TKxGridRowMoveEvent
    = std::function<void(QObject* sender, const QPoint& coord, int distance, TKxMoveDirection direction)>;

// The header cells of a bound grid: never blank in the header rows, so the
// painter leaves merged caption areas whole.
class TndGridDBAFixedCell : public TKxProFixedCell
{
public:
    using TKxProFixedCell::TKxProFixedCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }
    bool IsBlank() const override;
};

class TndCustomGridDBA : public QObject, public IGridDBAAction, public IndDataViewListener, public IndGridColumnOwner
{
public:
    explicit TndCustomGridDBA(QObject* parent = nullptr);
    ~TndCustomGridDBA() override;

    // ---- binding
    TKXGrid* Grid() const { return m_grid; }
    virtual void SetGrid(TKXGrid* grid);
    TndDataView* DataView() const { return m_dataView; }
    virtual void SetDataView(TndDataView* view);
    TndGridColumnList& Columns() { return *m_columns; }
    const TndGridColumnList& Columns() const { return *m_columns; }
    void SetColumns(const TndGridColumnList& columns) { m_columns->Assign(columns); }
    bool ColumnsIncludeFixedCol() const { return m_columnsIncludeFixedCol; }
    void SetColumnsIncludeFixedCol(bool value);
    int ExtendRowCount() const { return m_extendRowCount; }
    void SetExtendRowCount(int value);
    TndGridDBAOptions Options() const { return m_options; }
    void SetOptions(TndGridDBAOptions options) { m_options = options; }
    bool HasOption(TndGridDBAOption option) const { return m_options.testFlag(option); }

    // ---- queries
    bool GetActive() const override;
    int GetRecordCount() const;
    int VisibleColumnCount() const;
    // The visible column shown in a grid column; false outside them.
    bool ColumnAtGridCol(int gridCol, TndGridColumn*& column) const;
    bool ViewColumnAtGridCol(int gridCol, TndViewColumn*& viewColumn) const;
    int ColumnIndexOfField(const QString& name) const { return m_columns->IndexOfField(name); }
    TndGridColumn* ColumnByFieldName(const QString& name) const { return m_columns->FindColumn(name); }
    // Position among the visible columns (no fixed-column offset).
    int VisibleIndexOfField(const QString& name) const;
    bool IsUpdating() const { return m_updateCount > 0; }
    // The grid column of the first visible column.
    int FirstGridCol() const;

    // ---- IndDataViewListener
    void ClearDataView() override;
    void ActiveChanged() override;
    void RefreshGrid() override;
    void RecordChanged(int index) override;
    void InvalidateColumn(const QString& fieldName) override;
    void GotoRecord(int index) override;
    int GetCurRecordIndex() override;
    void SetCurRecordIndex(int index) override;

    virtual bool SetCurrentByRow(int row);

    // ---- update bracket: many record changes, one reload at the end
    virtual void BeginUpdate();
    virtual void EndUpdate();

    // ---- column layout
    void BindColumns(TndGridColumn* column);
    void CreateDefaultColumns();
    void UnbindColumns();
    void ClearDefaultColumns();
    void ApplyColumns();

    // ---- IGridDBAAction
    bool CanInsert() override;
    bool CanDelete() override;
    bool CanUpMove() override;
    bool CanDownMove() override;
    bool Insert() override;
    bool Delete() override;
    bool UpMove() override;
    bool DownMove() override;

    // Raised by the tree adapter around its moves.
    TKxGridRowMoveEvent OnGridRowMoved;
    TKxGridRowMoveEvent OnBeforeGridRowMove;

    // ---- the grid's hooks
    virtual void GridGetCellText(const QPoint& coord, QString& value, bool displayText);
    virtual void GridSetCellText(const QPoint& coord, QString& value);
    virtual void GridDrawCell(QPainter& canvas, const QRect& rect, const QPoint& coord, bool& defaultDraw);
    virtual void GridDrawCellText(
        QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw);
    virtual void GridCanEditAcceptKey(QChar& key, bool& accept);
    virtual void GridCellCanEdit(const QPoint& coord, bool& allow);
    virtual void GridKeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void GridCurrentChanged(int col, int row);
    virtual void GridMoveCurrent(QPoint& newCurrent, TGridDir dir);
    virtual void GridGetCellEditor(const QPoint& coord, QWidget*& control);
    virtual void GridEditorLoadCell(const QPoint& coord, QWidget* control);
    virtual void GridEditorSaveCell(const QPoint& coord, QWidget* control);
    virtual void GridBeforePasteRow(int row);
    virtual void GridAfterPasteRow(int row);

    // IndGridColumnOwner
    void ColumnsChanged() override;
    void ColumnFieldChanged(TndGridColumn* column) override;

protected:
    // The header text of a grid cell (row < FixedRowCount).
    QString HeaderText(const QPoint& coord) const;
    // Draws a header cell's text with the title's font and margins.
    bool DrawHeaderText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text);
    // Draws a data cell's text with the column's font; bold as asked.
    void DrawDataText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text,
        const TndGridColumn& column, int boldState);
    // Stores a text through the view at a record position; a failure
    // cancels the record's edit (failed is then called) and passes on.
    void StoreText(TndDataRecord* record, int position, TndViewColumn* viewColumn, const QString& value,
        const std::function<void()>& failed);
    // The record position of each selected grid row, top to bottom, cut to
    // [0, limit).
    void SelectedPositions(int& top, int& bottom) const;
    // Moves the selection by rows with its notices off.
    void ShiftSelection(int firstRow, int rowCount);
    bool IsDestroying() const { return m_destroying; }
    // A grid column whose cell class the layout leaves alone (the tree's).
    virtual bool KeepsColumnClass(int gridCol) const;

private:
    void attachGrid();
    void detachGrid();
    const class TkxCellClass* classOfEditType(TndGridEditType type) const;

    bool m_columnsIncludeFixedCol = false;
    int m_extendRowCount = 20;
    std::unique_ptr<TndGridColumnList> m_columns;
    TKXGrid* m_grid = nullptr;
    QMetaObject::Connection m_gridGone;
    TndGridDBAOptions m_options = kAllGridDBAOptions;
    int m_updateCount = 0;
    int m_pendingPasteIndex = -1;
    bool m_pendingPasteBegun = false;
    TndDataRecord* m_pendingPasteRecord = nullptr;
    TndDataView* m_dataView = nullptr;
    bool m_destroying = false;
};

// The adapter as forms place it.
class TndGridDBA : public TndCustomGridDBA
{
public:
    using TndCustomGridDBA::TndCustomGridDBA;
};
