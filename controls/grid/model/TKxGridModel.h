#pragma once

// The data model of the grid, without a widget: counts, fixed rows and
// columns, sizes, lazily made cell objects, merged areas, the position-keyed
// tables of colours, alignments and cell classes, the text pipeline through
// adapter hooks and events, update brackets and the scroll position.
//
// TKXGrid is this model on a scroll area; the model alone paints nothing and
// its repaint requests do nothing, so everything here can be tested without a
// screen. Rows and columns are numbered from 0, fixed ones included; blocks
// have exclusive right and bottom edges.
//
// Bad requests are refused silently: negative indexes, counts of 0 or less,
// insert positions outside the grid and unchanged values are ignored;
// deletions are cut to what exists.

#include "controls/grid/model/TCellInfos.h"
#include "controls/grid/model/TGridTypes.h"
#include "controls/grid/model/TSizes.h"
#include "controls/grid/model/TUnions.h"
#include "dataset/TndBracketGuard.h"

#include <QFont>
#include <QSize>
#include <memory>
#include <vector>

class QDataStream;
class QObject;
class QPainter;
class QPalette;
class QRect;
class QWidget;
class TCellClassManager;
class TCells;
class TKxEditor;
class TKxGridRow;
class TKxGridSizing;
class TKxSheet;
class TSelection;
class TkxCell;
class TkxCellClass;

// What a cell that refused a typed key takes: numbers, numbers or a formula,
// or something else the key does not fit.
enum class TKeyRefusal { Number, NumberOrFormula, Other };
// The one wording every grid tells a refused key in, under the cell.
QString KeyRefusalText(QChar key, TKeyRefusal kind);

class TKxGridModel
{
public:
    TKxGridModel();
    virtual ~TKxGridModel();
    TKxGridModel(const TKxGridModel&) = delete;
    TKxGridModel& operator=(const TKxGridModel&) = delete;

    // ---- options and looks
    TGridOptions Options() const { return m_options; }
    bool HasOption(TGridOption option) const { return m_options.testFlag(option); }
    void SetOptions(TGridOptions options);
    TGridOptionsEx OptionsEx() const { return m_optionsEx; }
    void SetOptionsEx(TGridOptionsEx options);
    int FixedColFirstNo() const { return m_fixedColFirstNo; }
    void SetFixedColFirstNo(int value);
    int FixedRowFirstNo() const { return m_fixedRowFirstNo; }
    void SetFixedRowFirstNo(int value);
    TGridFrame FixedCellFrame() const { return m_fixedCellFrame; }
    void SetFixedCellFrame(TGridFrame frame);
    TColor SelectColor() const { return m_selectColor; }
    void SetSelectColor(TColor color);
    TGridDir CurrentMoveDir() const { return m_currentMoveDir; }
    void SetCurrentMoveDir(TGridDir dir) { m_currentMoveDir = dir; }
    int HintPause() const { return m_hintPause; }
    void SetHintPause(int value) { m_hintPause = value; }
    TKxCellStyle CellStyle() const { return m_cellStyle; }
    void SetCellStyle(TKxCellStyle style);
    // The background, and the colour of cells without their own.
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    // The colour of the client area outside the cells.
    TColor BgColor() const { return m_bgColor; }
    void SetBgColor(TColor color);
    const QFont& Font() const { return m_font; }
    // Every cell that follows the grid's font takes it; the grid repaints.
    void SetFont(const QFont& font);

    // ---- counts and sizes
    int ColCount() const { return m_colCount; }
    int RowCount() const { return m_rowCount; }
    int FixedColCount() const { return m_fixedColCount; }
    int FixedRowCount() const { return m_fixedRowCount; }
    void SetColCount(int value);
    void SetRowCount(int value);
    void SetFixedColCount(int value);
    void SetFixedRowCount(int value);
    int GetColWidths(int col) const { return m_colWidths.GetSize(col); }
    int GetRowHeights(int row) const { return m_rowHeights.GetSize(row); }
    void SetColWidths(int col, int width);
    void SetRowHeights(int row, int height);
    void SetColWidthRange(int first, int count, int width);
    void SetRowHeightRange(int first, int count, int height);
    int DefaultColWidth() const { return m_colWidths.Default(); }
    int DefaultRowHeight() const { return m_rowHeights.Default(); }
    int DefaultFixedColWidth() const { return m_defaultFixedColWidth; }
    int DefaultFixedRowHeight() const { return m_defaultFixedRowHeight; }
    void SetDefaultColWidth(int value);
    void SetDefaultRowHeight(int value);
    void SetDefaultFixedColWidth(int value);
    void SetDefaultFixedRowHeight(int value);
    const TSizes& ColWidths() const { return m_colWidths; }
    const TSizes& RowHeights() const { return m_rowHeights; }

    // A column that fits its figures widens, never narrows, so that no
    // number it shows turns into "#" marks: the width it was given stays its
    // least. Kept by column index (a column laid out again is marked again).
    void SetColFitsFigures(int col, bool fits);
    bool ColFitsFigures(int col) const;
    // The row-number column (the last fixed column, while goFixedColShowNo
    // is set) fits its numbers as a figure column does; -1 when there is
    // none.
    int RowNumberCol() const;
    // The number the row-number column shows at a row ("20000"); empty for
    // header rows and while row numbers are off.
    QString RowNumberText(int row) const;
    // Whether there is a figure column or a row-number column to fit.
    bool HasFigureColumns() const;
    // Widens the figure columns and the row-number column to the numbers
    // of the data rows in view (rows above them and below are measured when
    // they come into view); true when one widened. The grid control runs it
    // after every repaint request, scroll and resize.
    bool FitFigureColumns();
    // The font a cell's text is drawn with: the cell's (or the grid's), the
    // adapter's, then OnCellGetFont.
    QFont CellTextFont(int col, int row);
    // The width of a cell's text drawn in that font; a number is measured
    // bold too, as the top rows of tree grids draw it.
    int CellTextWidth(int col, int row, const QString& text);

    // A row of height 0 is hidden. Hiding keeps the row's height aside;
    // showing gives it back.
    bool IsRowVisible(int row) const { return GetRowHeights(row) > 0; }
    void SetRowVisible(int row, bool visible);
    // flags[i] is the wanted state of row first + i.
    void SetRowsVisible(int first, const std::vector<bool>& flags);
    int HiddenRowCount() const { return m_rowHeights.ZeroCount(0, m_rowCount); }
    // With goUnequalRowHeight, goAutoRowHeight and goWarpText, fits the row
    // to its tallest wrapped text (never below DefaultRowHeight).
    void AutoSizeRow(int row, bool fromDefault);
    void AutoSizeRows();

    // ---- inserting and deleting rows and columns
    virtual void InsertRows(int index, int count) { DoInsertRows(index, count); }
    virtual void InsertCols(int index, int count) { DoInsertCols(index, count); }
    virtual void DeleteRows(int index, int count) { DoDeleteRows(index, count); }
    virtual void DeleteCols(int index, int count) { DoDeleteCols(index, count); }
    // False after an insertion makes the next inserted rows hidden; every
    // insertion sets it back to true.
    bool InsertedRowsVisible() const { return m_insertedRowsVisible; }
    void SetInsertedRowsVisible(bool visible) { m_insertedRowsVisible = visible; }

    // ---- cells
    // The cell at a position, made on demand (also beyond the counts).
    TkxCell* GetCell(int col, int row);
    TkxCell* Cells(int col, int row) { return GetCell(col, row); }
    TkxCell* GetCellAt(const QPoint& coord) { return GetCell(coord.x(), coord.y()); }
    // The cell at a position when it exists.
    TkxCell* FindCell(int col, int row) const;
    TKxGridRow* GetGridRow(int row);
    const TCells& CellRows() const { return *m_cells; }
    // The display text of a position without making its cell.
    QString GetDisplayTextAt(int col, int row);
    // The active cell gets the keys first and owns the in-place editor; it
    // follows the current cell.
    TkxCell* ActiveCell() const { return m_activeCell; }
    TkxCell* CapturedCell() const { return m_capturedCell; }
    TkxCell* HoveredCell() const { return m_hoveredCell; }
    bool Editing() const { return m_editing; }
    // Deactivates the active cell (it is told so) and activates cell.
    void ActivateCell(TkxCell* cell);
    // True asks the active cell to open its editor, false closes an open
    // editor accepting its text.
    void SetEditing(bool editing);
    void SetCapturedCell(TkxCell* cell) { m_capturedCell = cell; }
    void SetHoveredCell(TkxCell* cell) { m_hoveredCell = cell; }

    // ---- current cell and selection
    TSelection& Selection() { return *m_selection; }
    const TSelection& Selection() const { return *m_selection; }
    int GetCurCol() const;
    int GetCurRow() const;
    TkxCell* GetCurCell();
    void SetCurCol(int col);
    void SetCurRow(int row);
    // Where Enter moves the current cell: CurrentMoveDir, or gdNone while
    // the grid's window is shown modally (the widget knows).
    virtual TGridDir GetCurrentMoveDir() const { return m_currentMoveDir; }
    // Keyboard movement; ends an open edit (accepting) unless extending.
    void MoveCurrent(TGridDir dir, bool extend);
    // Stops what the mouse is doing and cancels the active cell's edit.
    void CancelCurrentAction();
    // Whether CancelCurrentAction has anything to stop: an open edit, a
    // selection, drag or fill the mouse is making, a row or column being
    // sized. Escape is the grid's only then; otherwise it passes on to the
    // window (a dialog's 取消).
    bool HasActionToCancel() const;

    // ---- keys (TKxGridModelInput.cpp)
    // Whether a key goes to the grid even while a cell has the keyboard:
    // Tab, Enter, Esc, the arrows, Delete and the like, unless the active
    // cell claims it.
    bool WantNavigationKey(int key, Qt::KeyboardModifiers shift) const;
    // The grid's key-down handling: OnKeyDown, the adapter's hook, then the
    // key table (moves, paging, Home and End, Esc, Delete, F2, and the keys
    // of the pop-up menu). Keys reach it directly or from an open editor.
    void KeyDown(int& key, Qt::KeyboardModifiers shift);
    // Characters: OnKeyPress, then Ctrl+C, Ctrl+V and Ctrl+X (as the
    // control characters 3, 22 and 24) on the selected block.
    void KeyPress(QChar& key);

    // ---- the mouse
    TGridMouseMode MouseMode() const { return m_mouseMode; }
    void SetMouseMode(TGridMouseMode mode) { m_mouseMode = mode; }
    // Row and column sizing by their borders.
    TKxGridSizing& Sizing() { return *m_sizing; }
    const TKxGridSizing& Sizing() const { return *m_sizing; }
    // Ends a sizing drag as a button release would.
    void EndMouseMode();

    // ---- clipboard (TKxGridModelClipboard.cpp); each operation raises its
    // event first and does nothing when refused or while an editor is open
    // (answering false)
    //
    // The commands that write a block of cells (a paste, the transposed
    // paste, a cut's clear, a dragged block moved or copied, the fill
    // handle) are checked whole before any cell changes: OnBeforeBlockWrite
    // hears every write the command would make (the cells that may be
    // edited, with their new texts) and every cell of the block it passes
    // by because it takes no edit (marked read-only, with the text it would
    // have taken), and a refusal writes nothing of the block. A grid may so
    // say why a cell it keeps read-only by a rule the user can lift stays.
    // While a command of a grid with that event runs, a message shown again
    // for another of its cells is not repeated (MessageBatchScope).
    // Such a grid's OnCustomPaste writes through the cells' SetText, each
    // cell asked with TakesBlockWrite first.
    bool CopyToClipboard(const TGridRect& bounds);
    // A refused cut leaves the clipboard as it was: a copy taken without the
    // clear would paste the block a second time where the user meant to
    // move it.
    bool CutToClipboard(const TGridRect& bounds);
    bool PasteFromClipboard(const TGridRect& bounds);
    // The parsed block transposed (its rows become columns).
    bool PasteRemapped(const TGridRect& bounds);
    // CopyToClipboard of the source, then PasteFromClipboard at the target;
    // false when nothing was pasted.
    bool CopyBlockTo(const TGridRect& source, const TGridRect& target);
    // The clipboard's cut and paste directly, without OnCut and OnPaste;
    // false when the block's check refused it.
    bool MoveBlockTo(const TGridRect& source, const TGridRect& target);
    // The fill handle: the block goes onto the clipboard and is pasted
    // repeatedly with the paste repeat flag over the rest of target (which
    // extends the block downwards or to the right), one paste per block's
    // height (width), the last cut to the target. Each paste asks OnPaste,
    // all before the first is written. False when nothing was pasted.
    bool FillBlockTo(const TGridRect& block, const TGridRect& target);
    // Writes a sheet from the top-left of bounds into every cell there that
    // may be edited (or hands it to OnCustomPaste). With the paste repeat
    // flag the sheet is cut or padded to the size of bounds.
    void PasteSheet(TKxSheet& sheet, const TGridRect& bounds);
    // The empty text into every cell of the block that may be edited (a
    // cut's clear).
    void ClearEditableCells(const TGridRect& block);
    // Whether a block command writes text into the cell: when it may be
    // edited (CanEdit). While the command's writes are checked, a cell that
    // may not be is noted as passed by, with the text as the cell would
    // take it.
    bool TakesBlockWrite(TkxCell& cell, const QString& text);
    bool PasteRepeat() const { return m_pasteRepeat; }
    void SetPasteRepeat(bool repeat) { m_pasteRepeat = repeat; }

    // ---- merged areas
    const TUnions& Unions() const { return m_unions; }
    // The area holding the cell, else its own block.
    TGridRect GetUnionRect(int col, int row) const;
    // The head of the area holding the cell, else the cell itself.
    QPoint GetUnionHead(int col, int row) const;
    // Removes every area meeting the block and repaints it.
    void Unmerge(const TGridRect& block);

    // ---- position-keyed tables
    TCellColors& CellColors() { return m_colors; }
    const TCellColors& CellColors() const { return m_colors; }
    TCellTextAligns& TextAligns() { return m_aligns; }
    const TCellTextAligns& TextAligns() const { return m_aligns; }
    void SetColTextAlign(int col, int code) { m_aligns.SetColValue(col, code); }
    // The position's colour, then OnCellGetColor.
    TColor GetCellColor(int col, int row);
    // Gives every position of the block the colour, then repaints it once.
    void SetAreaColor(const TGridRect& block, TColor color);

    // ---- cell classes
    TCellClassManager& ClassManager() { return *m_classManager; }
    void SetCellClass(int col, int row, const TkxCellClass* cellClass);
    void SetColCellClass(int col, const TkxCellClass* cellClass);
    void SetRowCellClass(int row, const TkxCellClass* cellClass);
    void SetFixedCellClass(const TkxCellClass* cellClass);
    const TkxCellClass* GetColCellClass(int col) const;
    const TkxCellClass* GetRowCellClass(int row) const;
    const TkxCellClass& GetDefaultCellClass() const;
    const TkxCellClass& GetCellClass(int col, int row) const;
    void InsertColClass(int col);
    void DeleteColClass(int col);
    void RecreateCells(const TGridRect& block);

    // ---- texts in bulk
    // Clear on every data cell, then resets every row object's state.
    void ClearCells();
    void ClearRange(const TGridRect& block);
    // DeleteText on every cell of the block, checked as a block command
    // (see the clipboard's).
    void DeleteTexts(const TGridRect& block);

    // ---- brackets
    // While updating, cell repaints are skipped and the text and current-cell
    // notifications are not raised; the outermost EndUpdate repaints all.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    bool IsUpdating() const { return m_updateCount > 0; }
    using UpdateGuard = TndBracketGuard<&TKxGridModel::BeginUpdate, &TKxGridModel::EndUpdate>;
    // While held, cells do not ask to be repainted one by one (a paste
    // repaints its block once); events run as ever.
    void BeginCellPaint() { ++m_cellPaintLock; }
    void EndCellPaint() { m_cellPaintLock = m_cellPaintLock > 0 ? m_cellPaintLock - 1 : 0; }
    bool CellPaintHeld() const { return m_cellPaintLock > 0 || m_updateCount > 0; }
    // While locked, the adapter's current-changed hook is not called.
    void LockNotify() { ++m_notifyLock; }
    void UnlockNotify() { m_notifyLock = m_notifyLock > 0 ? m_notifyLock - 1 : 0; }
    bool IsNotifyLocked() const { return m_notifyLock > 0; }
    // Setting up a grid as a form file does: the fixed counts are set as
    // they are, without inserting rows or columns.
    void BeginLoading() { ++m_loading; }
    void EndLoading() { m_loading = m_loading > 0 ? m_loading - 1 : 0; }
    bool IsLoading() const { return m_loading > 0; }

    // ---- links: the adapters attached to the grid, in the order they
    // attached; the grid actions look for the interfaces they need there
    void AddLink(QObject* link);
    void RemoveLink(QObject* link);
    int LinkCount() const { return static_cast<int>(m_links.size()); }
    QObject* GetLink(int index) const { return m_links[static_cast<std::size_t>(index)]; }

    // ---- scroll position
    // The first data column and row shown after the fixed ones.
    int LeftCol() const { return m_leftCol; }
    int TopRow() const { return m_topRow; }
    // Clamps to the data area; a hidden TopRow moves on in the direction of
    // the change to a visible row (not past the first data row or the last
    // row).
    void SetTopLeft(int col, int row);
    void SetLeftCol(int col) { SetTopLeft(col, m_topRow); }
    void SetTopRow(int row) { SetTopLeft(m_leftCol, row); }
    // The pixel size of the area the grid is drawn in.
    QSize ClientSize() const { return m_clientSize; }
    void SetClientSize(const QSize& size);
    // Scrolls so that the cell is visible; a partly shown column counts as
    // visible, a partly shown row does not.
    void MakeCellVisible(const QPoint& coord);

    // ---- repaint requests: the model alone paints nothing
    virtual void InvalidateCells(const TGridRect& block);
    virtual void InvalidateCols(int first, int count);
    virtual void InvalidateRows(int first, int count);
    virtual void InvalidateGridRect(const QRect& rect);
    virtual void InvalidateGrid();

    // ---- editors
    // OnGetCellEditor, else the adapter's hook, else nullptr.
    virtual QWidget* GetCellEditor(int col, int row);
    // The grid's own editor control (none until an editor host exists).
    virtual QWidget* DefaultEditor() const { return nullptr; }
    // The in-place editor host; none without a widget.
    virtual TKxEditor* EditorHost() const { return nullptr; }
    // The palette system colours are taken from.
    virtual QPalette GridPalette() const;

    // ---- the auto-scroll timer and immediate repaints (the widget's)
    virtual void StartAutoScroll(int /*interval*/) { }
    virtual void StopAutoScroll() { }
    virtual bool AutoScrollActive() const { return false; }
    virtual void RepaintNow() { }
    // Raises OnCellGetFont; whether it is assigned.
    virtual bool DoCellGetFont(int col, int row, QFont& font);

    // ---- streams of cell contents
    // (column, row, the cell's data) for every cell that writes something,
    // ended by a column of -1.
    virtual void WriteCells(QDataStream& stream);
    virtual void ReadCells(QDataStream& stream);

    // ---- the pipeline steps, used by cells, painter and selection
    // OnDrawCell with ADefaultDraw starting false, else the adapter's hook
    // with it starting true; the answer.
    bool DoDrawCell(QPainter& canvas, const QRect& rect, const QPoint& coord, TKxCustomDrawStage stage);
    bool HasDrawCellTextHandler() const { return OnDrawCellText || m_adapterDrawCellText; }
    // OnDrawCellText, else the adapter's hook; ADefaultDraw starts true.
    bool DoDrawCellText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text);
    void DoGetCellText(const QPoint& coord, QString& value, bool displayText);
    // OnCellTextChanging (not while updating); false when refused.
    bool DoCellTextChanging(const QPoint& coord, QString& value);
    // The adapter's set-text hook, then OnSetCellText (not while updating).
    void DoSetCellText(const QPoint& coord, QString& value);
    // OnCellTextChanged, else OnCellValueChanged (not while updating).
    void DoCellTextChanged(TkxCell* cell);
    bool DoCellCanEdit(const QPoint& coord);
    bool DoCellCanModify(const QPoint& coord);
    // The user asked to edit a cell that takes no edit (a typed key, F2 or a
    // double-click on the current cell): OnEditRefused may say why.
    void DoEditRefused(const QPoint& coord);
    bool DoCanEditAcceptKey(QChar& key);
    // Why the hooks of the last DoCanEditAcceptKey refused its key, in the
    // user's words; empty when they gave no reason. The editor tells it.
    const QString& KeyRefusal() const { return m_keyRefusal; }
    void SetKeyRefusal(const QString& reason) { m_keyRefusal = reason; }
    // The adapter's current-changed hook (not while notifications are
    // locked), then OnCurrentChanged.
    void DoCurrentChanged(int col, int row);
    // OnMoveCurrent, else the adapter's move-current hook.
    void DoMoveCurrent(QPoint& newCurrent, TGridDir dir);

    // ---- events
    TKxCellQueryEvent OnCurrentChanging;
    TKxCellNotifyEvent OnCurrentChanged;
    TKxCellEvent OnCellValueChanged;
    TKxCustomDrawCellEvent OnDrawCell;
    TKxCanEditAcceptKeyEvent OnCanEditAcceptKey;
    TKxGetCellTextEvent OnGetCellText;
    TKxGetCellTextEvent OnSetCellText;
    TKxCellTextChanging OnCellTextChanging;
    TKxCellNotifyEvent OnCellTextChanged;
    TKxCustomDrawCellTextEvent OnDrawCellText;
    TKxCellQueryEvent OnCellCanEdit;
    TKxCellQueryEvent OnCellCanModify;
    TKxCellNotifyEvent OnEditRefused;
    TKxCellNotifyEvent OnCellButtonClick;
    TKxGridMoveCurrentEvent OnMoveCurrent;
    TKxGetCellEditorEvent OnGetCellEditor;
    TKxCellEditorEvent OnEditorLoadCell;
    TKxCellEditorEvent OnEditorSaveCell;
    TKxCellNotifyEvent OnCellMouseEnter;
    TKxCellNotifyEvent OnCellMouseLeave;
    TKxCellGetColorEvent OnCellGetColor;
    TKxCellGetFontEvent OnCellGetFont;
    TKxColRowSizeChangeEvent OnColWidthChange;
    TKxColRowSizeChangeEvent OnRowHeightChange;
    TExpandMouseDownEvent OnExpandMouseDown;
    TKxKeyDownEvent OnKeyDown;
    TKxKeyPressEvent OnKeyPress;
    TKxGridShowHintEvent OnShowHint;
    TKxGridQueryEvent OnBeforePaste;
    TKxGridNotifyEvent OnAfterPaste;
    TKxGridPasteEvent OnCustomPaste;
    TKxGridQueryEvent OnCopy;
    TKxGridQueryEvent OnCut;
    TKxGridQueryEvent OnPaste;
    TKxBlockWriteQueryEvent OnBeforeBlockWrite;

    // ---- adapter hooks (set by the data-aware adapters)
    void SetAdapterKeyDown(TKxKeyDownEvent hook) { m_adapterKeyDown = std::move(hook); }
    void SetAdapterCurrentChanged(TKxCellNotifyEvent hook) { m_adapterCurrentChanged = std::move(hook); }
    void SetAdapterCellCanEdit(TKxCellQueryEvent hook) { m_adapterCellCanEdit = std::move(hook); }
    void SetAdapterDrawCell(TKxCustomDrawCellEvent hook) { m_adapterDrawCell = std::move(hook); }
    void SetAdapterDrawCellText(TKxCustomDrawCellTextEvent hook) { m_adapterDrawCellText = std::move(hook); }
    void SetAdapterGetCellEditor(TKxGetCellEditorEvent hook) { m_adapterGetCellEditor = std::move(hook); }
    void SetAdapterEditorLoadCell(TKxCellEditorEvent hook) { m_adapterEditorLoadCell = std::move(hook); }
    void SetAdapterEditorSaveCell(TKxCellEditorEvent hook) { m_adapterEditorSaveCell = std::move(hook); }
    void SetAdapterGetCellText(TKxGetCellTextEvent hook) { m_adapterGetCellText = std::move(hook); }
    void SetAdapterSetCellText(TKxGetCellTextEvent hook) { m_adapterSetCellText = std::move(hook); }
    void SetAdapterCanEditAcceptKey(TKxCanEditAcceptKeyEvent hook) { m_adapterCanEditAcceptKey = std::move(hook); }
    void SetAdapterMoveCurrent(TKxGridMoveCurrentEvent hook) { m_adapterMoveCurrent = std::move(hook); }
    void SetAdapterBeforePasteRow(TKxCellNotifyEvent hook) { m_adapterBeforePasteRow = std::move(hook); }
    void SetAdapterCellFont(TKxCellGetFontEvent hook) { m_adapterCellFont = std::move(hook); }
    void SetAdapterAfterPasteRow(TKxCellNotifyEvent hook) { m_adapterAfterPasteRow = std::move(hook); }
    void SetAdapterChangeScale(TKxChangeScaleEvent hook) { m_adapterChangeScale = std::move(hook); }
    const TKxKeyDownEvent& AdapterKeyDown() const { return m_adapterKeyDown; }
    const TKxCellEditorEvent& AdapterEditorLoadCell() const { return m_adapterEditorLoadCell; }
    const TKxCellEditorEvent& AdapterEditorSaveCell() const { return m_adapterEditorSaveCell; }
    const TKxCellNotifyEvent& AdapterBeforePasteRow() const { return m_adapterBeforePasteRow; }
    const TKxCellNotifyEvent& AdapterAfterPasteRow() const { return m_adapterAfterPasteRow; }
    const TKxChangeScaleEvent& AdapterChangeScale() const { return m_adapterChangeScale; }

protected:
    virtual void DoInsertRows(int index, int count);
    virtual void DoInsertCols(int index, int count);
    virtual void DoDeleteRows(int index, int count);
    virtual void DoDeleteCols(int index, int count);

    // Hooks for the widget: the scroll ranges may have changed; the scroll
    // position moved; a column or row changed size (not while updating).
    virtual void ScrollBarsChanged() { }
    virtual void TopLeftChanged(int /*oldLeft*/, int /*oldTop*/) { }
    virtual void ColWidthChanged(int /*col*/, int /*oldWidth*/) { }
    virtual void RowHeightChanged(int /*row*/, int /*oldHeight*/) { }
    // A cell object is being freed (the editor must forget it).
    virtual void CellGone(TkxCell* /*cell*/) { }
    // The context-menu key or Shift+F10 reached the key table: the widget
    // opens the grid's pop-up menu under the current cell.
    virtual void PopupMenuKey() { }
    // Closes an open in-place editor (counts are about to change).
    void CloseEditor(bool accept);
    // After rows or columns moved: the active cell is the current one.
    void SyncActiveCell();

    void SetEditingFlag(bool editing) { m_editing = editing; }
    void SetActiveCell(TkxCell* cell) { m_activeCell = cell; }

private:
    friend class TkxCell;
    friend class TCellClassManager;
    friend class TKxEditor;
    class BlockCommand;

    // While a block command's writes are checked, the cells note the texts
    // they would take instead of taking them.
    bool NotesWrites() const { return m_notedWrites != nullptr; }
    void NoteWrite(const QPoint& coord, const QString& text);
    // A sheet's texts into the cells of target, as PasteSheet writes them.
    void writeSheet(TKxSheet& sheet, const TGridRect& target);
    // The clipboard's paste (transposed or not) at bounds as one checked
    // block command.
    bool pasteClipboard(const TGridRect& bounds, bool remapped);

    void keyTable(int& key, Qt::KeyboardModifiers shift);
    void pageMove(bool down, bool extend);
    // Widens one column to the numbers of rows firstRow..lastRow.
    bool fitFigureColumn(int col, int firstRow, int lastRow);

    // A cell is being destroyed: forget it as active, captured, hovered.
    void CellDestroyed(TkxCell* cell);
    // Merging through a cell's Width, Height or cell rectangle.
    void SetCellUnion(int col, int row, TGridRect rect);
    // The colour table changed at (col, row); -1 stands for all.
    void CellInfoChanged(int col, int row);
    void InvalidateUnionsAt(bool columns, int index);
    void setColCountRaw(int value);
    void setRowCountRaw(int value);
    void shiftRows(int index, int delta);
    void shiftCols(int index, int delta);
    int clampTop(int row) const;
    int clampLeft(int col) const;

    // Declared in the order they are freed last to first: the cells go
    // first, with them the rows.
    std::vector<QObject*> m_links;
    TCellTextAligns m_aligns;
    TCellColors m_colors;
    std::unique_ptr<TCellClassManager> m_classManager;
    TUnions m_unions;
    TSizes m_colWidths;
    TSizes m_rowHeights;
    TSizes m_hiddenHeights; // the heights of hidden rows, to show them again
    std::unique_ptr<TSelection> m_selection;
    std::unique_ptr<TKxGridSizing> m_sizing;
    std::unique_ptr<TCells> m_cells;

    TGridCellWrites* m_notedWrites = nullptr;
    // The write being noted is one a cell that takes no edit passes by.
    bool m_notingReadOnly = false;
    // A block command passed its check: the pastes it makes are not checked
    // again.
    bool m_blockChecked = false;
    int m_updateCount = 0;
    int m_cellPaintLock = 0;
    int m_notifyLock = 0;
    int m_loading = 0;
    int m_quietInfos = 0; // while above 0 the colour and alignment tables repaint nothing
    TkxCell* m_activeCell = nullptr;
    TkxCell* m_capturedCell = nullptr;
    TkxCell* m_hoveredCell = nullptr;
    TGridOptions m_options;
    TGridOptionsEx m_optionsEx;
    int m_rowCount = 5;
    int m_colCount = 5;
    int m_leftCol = 1;
    int m_topRow = 1;
    int m_fixedRowCount = 1;
    int m_fixedColCount = 1;
    int m_defaultFixedRowHeight = 19;
    int m_defaultFixedColWidth = 40;
    int m_fixedColFirstNo = 1;
    int m_fixedRowFirstNo = 1;
    bool m_insertedRowsVisible = true;
    bool m_pasteRepeat = false;
    bool m_editing = false;
    TGridMouseMode m_mouseMode = TGridMouseMode::None;
    TGridDir m_currentMoveDir = TGridDir::gdDown;
    TGridFrame m_fixedCellFrame = TGridFrame::frFlatUp;
    TKxCellStyle m_cellStyle = TKxCellStyle::gcsDefault;
    TColor m_selectColor = TColors::clHighlight;
    TColor m_color = TColors::clWindow;
    TColor m_bgColor = TColors::clWindow;
    int m_hintPause = 100;
    QFont m_font;
    QSize m_clientSize { 300, 200 };

    TKxKeyDownEvent m_adapterKeyDown;
    TKxCellNotifyEvent m_adapterCurrentChanged;
    TKxCellQueryEvent m_adapterCellCanEdit;
    TKxCustomDrawCellEvent m_adapterDrawCell;
    TKxCustomDrawCellTextEvent m_adapterDrawCellText;
    TKxGetCellEditorEvent m_adapterGetCellEditor;
    TKxCellEditorEvent m_adapterEditorLoadCell;
    TKxCellEditorEvent m_adapterEditorSaveCell;
    TKxGetCellTextEvent m_adapterGetCellText;
    TKxGetCellTextEvent m_adapterSetCellText;
    TKxCanEditAcceptKeyEvent m_adapterCanEditAcceptKey;
    QString m_keyRefusal;
    TKxGridMoveCurrentEvent m_adapterMoveCurrent;
    TKxCellNotifyEvent m_adapterBeforePasteRow;
    TKxCellGetFontEvent m_adapterCellFont;
    std::vector<bool> m_figureCols;
    TKxCellNotifyEvent m_adapterAfterPasteRow;
    TKxChangeScaleEvent m_adapterChangeScale;
};
