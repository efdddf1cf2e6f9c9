#pragma once

// The grid control: the grid model on a scroll area. The viewport paints
// through an off-screen image of the update rectangle; scrolling moves by
// whole cells, the vertical bar counting visible rows only, and moves the
// pixels already drawn instead of painting them again.
//
// Keys go to the active cell first (what the grid claims for navigation
// excepted), then to the grid's key table; mouse messages go to the sizing
// borders and the selection's frame first, then to the grid's selection and
// the cell under the pointer. A cell is edited in place by a control in the
// grid's editor host. The grid is the target of the kit's grid edit
// actions.

#include "controls/grid/model/TKxGridModel.h"
#include "controls/kit/actions/IGridEditTarget.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <memory>

class QTimer;
class TKxCellMaskEdit;
class TKXGrid;

using TKxMouseEvent
    = std::function<void(TKXGrid* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;

class TKXGrid : public QAbstractScrollArea, public TKxGridModel, public IGridEditTarget
{
public:
    enum class TBorderStyle { bsNone, bsSingle };

    explicit TKXGrid(QWidget* parent = nullptr);
    ~TKXGrid() override;

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);

    // Raised first when the focus comes into the grid (or its editor) from
    // elsewhere, and when it leaves them.
    std::function<void(TKXGrid* sender)> OnEnter;
    std::function<void(TKXGrid* sender)> OnExit;
    // The ordinary mouse events, after the grid's own handling.
    TKxMouseEvent OnMouseDown;
    TKxMouseEvent OnMouseMove;
    TKxMouseEvent OnMouseUp;

    void InvalidateCells(const TGridRect& block) override;
    void InvalidateCols(int first, int count) override;
    void InvalidateGridRect(const QRect& rect) override;
    void InvalidateRows(int first, int count) override;
    void InvalidateGrid() override;

    // Brings the scroll bars in line with the counts, sizes and position;
    // the editor follows its cell.
    void UpdateScrollBars();

    // ---- editing
    TKxEditor* EditorHost() const override { return m_editor; }
    QWidget* DefaultEditor() const override;
    TKxCellMaskEdit* DefaultMaskEdit() const { return m_maskEdit; }
    // gdNone while the grid's window is shown modally.
    TGridDir GetCurrentMoveDir() const override;
    QPalette GridPalette() const override;

    // The hint over a client pixel: the cell's full text when it is cut
    // off (or what OnShowHint decides), shown at At while the pointer stays
    // in CursorRect; while sizing, the size in millimetres and pixels.
    struct GridHint {
        bool Show = false;
        QString Text;
        QPoint At;
        QRect CursorRect;
    };
    GridHint HintFor(const QPoint& pixel);
    // The cursor the pointer takes over a client pixel.
    Qt::CursorShape CursorShapeAt(const QPoint& pixel, int* gridCursor = nullptr);
    // The auto-scroll timer's interval while it runs, else 0.
    int AutoScrollInterval() const;

    // ---- IGridEditTarget: what the grid edit actions use
    QWidget* EditTargetWidget() override { return this; }
    bool IsEditing() const override { return Editing(); }
    void CopySelection() override;
    void CutSelection() override;
    void PasteAtSelection() override;
    void PasteRemappedAtSelection() override;
    bool TakesPaste() const override { return m_takesPaste; }
    // A grid whose cells take no text says so; the paste commands and
    // "剪切" are off over it.
    void SetTakesPaste(bool takes) { m_takesPaste = takes; }
    int LinkCount() const override { return TKxGridModel::LinkCount(); }
    QObject* GetLink(int index) const override { return TKxGridModel::GetLink(index); }
    int GetCurRow() const override { return TKxGridModel::GetCurRow(); }
    void SetCurRow(int row) override { TKxGridModel::SetCurRow(row); }
    int SelectionAnchorRow() const override;
    void SelectRows(int fromRow, int toRow) override;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void ScrollBarsChanged() override;
    void TopLeftChanged(int oldLeft, int oldTop) override;
    void ColWidthChanged(int col, int oldWidth) override;
    void RowHeightChanged(int row, int oldHeight) override;
    void CellGone(TkxCell* cell) override;
    // The context-menu key or Shift+F10 (not while a cell is edited): a
    // keyboard context-menu request under the current cell, sent to the
    // viewport as a right click's is, so that the grid's pop-up opens there
    // through whatever way its owner listens (customContextMenuRequested
    // with a point of the viewport, or the viewport's context-menu events).
    void PopupMenuKey() override;
    void StartAutoScroll(int interval) override;
    void StopAutoScroll() override;
    bool AutoScrollActive() const override;
    void RepaintNow() override;

private:
    // Paints one rectangle of the client from the off-screen buffer.
    void paintClip(const QRect& clip);
    void verticalMoved(int position);
    void horizontalMoved(int position);
    // Focus coming into or leaving the grid and its editor.
    void focusMoved(QWidget* now);
    bool holds(const QWidget* widget) const;
    void entered();
    void left();
    // Keys and characters: the active cell first, then the grid.
    void dispatchKeyDown(int& key, Qt::KeyboardModifiers shift);
    void dispatchKeyPress(QChar& character);
    // Escape, when the grid has nothing to cancel: the window's key.
    bool passesEscape(int key) const;
    // The mouse: borders and the selection's frame first, then the cells.
    void pressed(QMouseEvent* event, bool doubleClick);
    bool toGridOnly(const QPoint& pixel) const;
    void gridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pixel);
    void gridMouseMove(Qt::KeyboardModifiers shift, const QPoint& pixel);
    void gridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pixel);
    // The existing cell under a pixel (head of a merged area), if any.
    TkxCell* cellUnder(const QPoint& pixel) const;
    void updateHover(const QPoint& pixel);
    void updateCursor(const QPoint& pixel);
    void showHint();
    // Figure columns are fitted once the event loop is back.
    void scheduleFigureFit();

    TBorderStyle m_borderStyle = TBorderStyle::bsSingle;
    bool m_takesPaste = true;
    QImage m_buffer; // reused by every paint
    bool m_settingBars = false;
    int m_wheelRest = 0;
    TKxEditor* m_editor = nullptr; // a child of the viewport
    TKxCellMaskEdit* m_maskEdit = nullptr; // likewise
    std::unique_ptr<QTimer> m_autoScroll;
    std::unique_ptr<QTimer> m_hintTimer;
    std::unique_ptr<QTimer> m_figureFit;
    QMetaObject::Connection m_focusConnection;
    bool m_focusInside = false;
    bool m_swallowRelease = false;
    QPoint m_lastPointer;
    QPoint m_hintCell { -1, -1 };
    int m_cursorShape = -1;
};
