#pragma once

// The core of the grid adapters: what binding a TKXGrid to data asks
// whatever the data are. It owns the column list and the grid's hooks
// frame, lays the columns out on the grid (widths, multi-row captions with
// merges, fonts, alignments, cell classes), draws header and data texts,
// filters typed keys by the field under the current column and runs the
// Ctrl record keys. The data are reached through a few questions its
// bindings answer: TndCustomGridDBA over data views, TKxCustomGridDBA over
// record sets.

#include "controls/adapters/TndGridColumn.h"
#include "controls/grid/cells/TKxProFixedCell.h"
#include "controls/grid/model/TGridTypes.h"
#include "controls/kit/actions/IGridDBAAction.h"
#include "dataset/TndTypes.h"

#include <QFlags>
#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

class QPainter;
class TKXGrid;
class TkxCellClass;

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

// The hourglass for the length of a scope, when there is a screen.
class TGridWaitCursor
{
public:
    TGridWaitCursor();
    ~TGridWaitCursor();
    TGridWaitCursor(const TGridWaitCursor&) = delete;
    TGridWaitCursor& operator=(const TGridWaitCursor&) = delete;

private:
    bool m_on;
};

// How the keys typed into a column are judged: by a field of the data
// (a decimal field takes the full stops of a Chinese input method as its
// decimal point) or, without one, all alike.
struct TGridKeyJudge {
    bool decimal = false;
    std::function<bool(QChar)> accepts;
    // The reason shown under the cell for a refused key; none: no reason.
    std::function<QString(QChar)> refusal;
};

// Whether the values of a field of that type, shown with that display
// format, are figures that a grid column widens to show whole: every number
// type, and any other type given a number format (a text kept to a set
// precision).
bool FieldShowsFigures(TndFieldType type, const QString& displayFormat);

class TGridDBACore : public QObject, public IGridDBAAction, public IndGridColumnOwner
{
public:
    using ColumnsFactory = std::unique_ptr<TndGridColumnList> (*)(IndGridColumnOwner* owner);

    TGridDBACore(QObject* parent, ColumnsFactory makeColumns);
    ~TGridDBACore() override;

    // ---- binding
    TKXGrid* Grid() const { return m_grid; }
    virtual void SetGrid(TKXGrid* grid);
    bool ColumnsIncludeFixedCol() const { return m_columnsIncludeFixedCol; }
    void SetColumnsIncludeFixedCol(bool value);
    int ExtendRowCount() const { return m_extendRowCount; }
    void SetExtendRowCount(int value);
    TndGridDBAOptions Options() const { return m_options; }
    void SetOptions(TndGridDBAOptions options) { m_options = options; }
    bool HasOption(TndGridDBAOption option) const { return m_options.testFlag(option); }
    bool IsUpdating() const { return m_updateCount > 0; }

    // ---- columns
    int VisibleColumnCount() const;
    // The grid column of the first visible column.
    int FirstGridCol() const;
    // The visible column shown in a grid column; nullptr outside them.
    TndGridColumn* ColumnAt(int gridCol) const;
    void BindColumns(TndGridColumn* column);
    void CreateDefaultColumns();
    void UnbindColumns();
    void ClearDefaultColumns();
    void ApplyColumns();

    // IndGridColumnOwner
    void ColumnsChanged() override;
    void ColumnFieldChanged(TndGridColumn* column) override;

    // Makes the record of a grid row the data's current one.
    virtual bool SetCurrentByRow(int row) = 0;

    // Raised by the moves of the record-set adapter and of the tree adapters.
    TKxGridRowMoveEvent OnGridRowMoved;
    TKxGridRowMoveEvent OnBeforeGridRowMove;

    // ---- the grid's hooks both bindings answer alike
    virtual void GridDrawCellText(
        QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw);
    virtual void GridCanEditAcceptKey(QChar& key, bool& accept);
    virtual void GridCurrentChanged(int col, int row);
    virtual void GridMoveCurrent(QPoint& newCurrent, TGridDir dir);

protected:
    TndGridColumnList& ColumnList() const { return *m_columns; }
    bool IsDestroying() const { return m_destroying; }
    void MarkDestroying();
    void OpenUpdate() { ++m_updateCount; }
    void CloseUpdate() { m_updateCount = m_updateCount > 0 ? m_updateCount - 1 : 0; }

    // The text of a cell: a header row's caption part, the data's text of a
    // record's row, else empty.
    QString CellText(const QPoint& coord, bool displayText);
    // The header text of a grid cell (row < FixedRowCount).
    QString HeaderText(const QPoint& coord) const;
    // Draws a header cell's text with the title's font and margins.
    bool DrawHeaderText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text);
    // Draws a data cell's text with the column's font; bold as asked
    // (1 bold, 0 plain, -1 as the font is).
    void DrawDataText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text,
        const TndGridColumn& column, int boldState);
    // Ctrl+Up, Ctrl+Down, Ctrl+Insert and Ctrl+Delete run the record
    // operations and use the key up (0); false for any other key. Ctrl+Delete
    // is the delete command's (DeleteSelectedRows): the adapter's question
    // first, then every selected row.
    bool RunRecordKey(int& key, Qt::KeyboardModifiers shift);
    // Leaves the grid as a closed data source shows it: its own columns
    // unbound, the made ones gone, empty rows only.
    void ShowClosed();
    // The start of a refresh: nothing without a grid or while updating,
    // empty rows only while the data are closed. False when the data's rows
    // are still to be shown.
    bool RefreshWithoutData();
    // A grid column whose cell class the layout leaves alone (the tree's).
    virtual bool KeepsColumnClass(int gridCol) const;
    // Whether the column shows figures (its field's or as the frame set):
    // it fits them, and any other column draws its texts as text.
    bool HoldsFigures(const TndGridColumn& column) const;

    // ---- what the bindings answer about their data
    virtual int SourceRecordCount() const = 0;
    // The text of a column's field at a record's row.
    virtual QString SourceText(const TndGridColumn& column, int row, bool displayText) = 0;
    // The row of the data's current record.
    virtual int SourceCurrentIndex() = 0;
    // Binds a column to its field (bind false: to none).
    virtual void BindColumn(TndGridColumn& column, bool bind) = 0;
    // Adds one made column per field shown by default.
    virtual void AddDefaultColumns() = 0;
    // A made column with its caption, centred.
    TndGridColumn* AddDefaultColumn(const QString& caption);
    virtual TGridKeyJudge KeyJudgeOf(const TndGridColumn& column) const = 0;
    // Whether the column's bound field shows figures (FieldShowsFigures):
    // such a column fits its figures whatever the frame set.
    virtual bool ColumnShowsFigures(const TndGridColumn& column) const = 0;
    // Sets the cell class of a laid-out grid column from its column.
    virtual void SetColumnCellClass(TKXGrid& grid, int gridCol, const TndGridColumn& column) = 0;
    // Before the columns are laid out on the grid's new column count.
    virtual void PrepareColumnCells(TKXGrid&) { }
    // Whether data texts wrap as the grid's own option says (else never).
    virtual bool WrapsDataText() const = 0;
    // Whether data texts are drawn by the adapter while the data are closed.
    virtual bool DrawsDataWhileClosed() const = 0;
    // Installs and removes the binding's handlers of the grid's events.
    virtual void HookGrid(TKXGrid& grid) = 0;
    virtual void UnhookGrid(TKXGrid& grid) = 0;
    // The grid is being destroyed before the adapter.
    virtual void GridGone() { }

private:
    void attachGrid();
    void detachGrid();

    TKXGrid* m_grid = nullptr;
    QMetaObject::Connection m_gridGone;
    std::unique_ptr<TndGridColumnList> m_columns;
    bool m_columnsIncludeFixedCol = false;
    int m_extendRowCount = 20;
    TndGridDBAOptions m_options = kAllGridDBAOptions;
    int m_updateCount = 0;
    bool m_destroying = false;
};
