#pragma once

// The cell objects of the grid. A cell is a small plain object (not a
// QObject) made from a cell class when somebody first asks for its position;
// the class decides how it paints, edits and reacts to mouse and keys. The
// base cell stores a text, a font and a state word, and reads and writes its
// text through the grid's pipeline of adapter hooks and events.
//
// TKxGridRow holds the cells of one row by column; TCells holds the rows.
// Both renumber their items when rows or columns are inserted or deleted.

#include "controls/grid/model/TGridTypes.h"
#include "controls/grid/slist/TListSList.h"
#include "controls/kit/IKxCellEditorHost.h"

#include <QFont>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <memory>

class QDataStream;
class QPainter;
class QRect;
class QWidget;
class TCells;
class TKxGridRow;
class TkxCell;

// A cell class: its name, its base class and how to make one. Each cell
// class has one instance, reached through its static Class().
class TkxCellClass
{
public:
    using Factory = TkxCell* (*)(TKxGridRow* row, int col);

    TkxCellClass(const char* name, const TkxCellClass* parent, Factory factory);
    TkxCellClass(const TkxCellClass&) = delete;
    TkxCellClass& operator=(const TkxCellClass&) = delete;

    const QString& Name() const { return m_name; }
    const TkxCellClass* Parent() const { return m_parent; }
    // This class or one derived from other.
    bool InheritsFrom(const TkxCellClass& other) const;
    // A new cell of this class at (col, row's index).
    TkxCell* Create(TKxGridRow* row, int col) const { return m_factory(row, col); }
    // A class made by Create when it was registered (all cell classes of
    // the grid are); nullptr when the name is unknown.
    static const TkxCellClass* FindByName(const QString& name);

    template <class T> static TkxCell* Make(TKxGridRow* row, int col) { return new T(row, col); }

private:
    QString m_name;
    const TkxCellClass* m_parent;
    Factory m_factory;
};

// A cell is what the in-place editor's control loads from and stores into.
class TkxCell : public IKxEditedCell
{
public:
    // A cell of row object row at column col; it takes the grid of the row.
    TkxCell(TKxGridRow* row, int col);
    ~TkxCell() override;
    TkxCell(const TkxCell&) = delete;
    TkxCell& operator=(const TkxCell&) = delete;

    static const TkxCellClass& Class();
    virtual const TkxCellClass& ClassType() const { return Class(); }

    // Cells come and go by the hundred thousand (a paste, a large table):
    // they are kept in pools of their own sizes rather than the general heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);

    TKxGridModel* GetGrid() const { return m_grid; }
    TKxGridRow* GetGridRow() const { return m_row; }
    int GetCol() const { return m_col; }
    int GetRow() const;
    QPoint GetCoord() const { return { m_col, GetRow() }; }

    // The merged area for a head, else the cell's own block.
    TGridRect GetCellRect() const;
    // The client pixels of that block.
    QRect GetBoundsRect() const;
    // (0, 0, width, height) of the bounds.
    QRect GetClientRect() const;
    // The client x of the cell's column.
    int GetLeft() const;
    // Width and height in cells: those of the area for a head, else 1.
    int GetWidth() const;
    int GetHeight() const;
    // Merging: on a head or an unmerged cell the block (clipped to the grid)
    // becomes the cell's area; a 1x1 block on a head removes its area. On a
    // cell inside another cell's area nothing changes.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetCellRect(const TGridRect& rect);

    // The stored text through the read pipeline.
    QString GetText() const override;
    QString GetDisplayText() const override;
    // The write pipeline: CanModify, then DoSetText.
    void SetText(const QString& value) override;
    // Stores the value as text (a real number in plain digits) and repaints;
    // no event, no check.
    void SetValue(const QVariant& value);
    // The text the cell itself keeps.
    const QString& StoredText() const { return m_text; }

    // The position's colour, then OnCellGetColor.
    TColor GetColor() const;
    // Stores the colour (over the whole area for a head) and repaints.
    void SetColor(TColor color);
    int GetTextAlign() const;
    void SetTextAlign(int code);
    Qt::Alignment GetAlignment() const;

    // The cell's own font, else the grid's.
    const QFont& Font() const;
    // Copies a font into the cell's font; the cell no longer follows the
    // grid's font.
    void SetFont(const QFont& font);
    bool ParentFont() const { return !m_ownFont; }
    // The grid's font changed (a cell that follows it shows it from now on).
    virtual void ParentFontChanged();

    bool IsCurrent() const;
    bool IsActive() const;
    // The grid's accept-key hook, then OnCanEditAcceptKey; true without grid.
    bool CanAcceptKey(QChar& key) const;
    void SetCapture(bool on);
    // OnCellButtonClick with this cell.
    void DoButtonClick();
    quint32 State() const { return m_state; }

    // Copies font, width, height, colour, display text and alignment code.
    virtual void Assign(const TkxCell& source);
    virtual void PaintBackground(QPainter& canvas, const QRect& rect, const QPoint& coord);
    // Draws the display text with margins 2 and 2, the cell's alignment,
    // wrapped with goWarpText.
    virtual void PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord);
    virtual bool BeginEdit();
    virtual void EndEdit(bool accept, bool refocus);
    virtual void UpdateEditor();
    // Name/value pairs ("Width" and "Height" above 1, "Text" when not empty)
    // ended by an empty name.
    virtual void WriteData(QDataStream& writer) const;
    virtual void ReadData(QDataStream& reader);
    // 0 is the default cursor.
    virtual int GetCursor() const;
    // Repaints the cell's area unless the grid is updating.
    virtual void Invalidate();
    // Writes an empty text and resets the state word.
    virtual void Clear();
    // Writes an empty text when CanEdit (TKxGridModel::TakesBlockWrite).
    virtual void DeleteText();
    virtual void CancelEdit();
    virtual bool IsEmpty() const;
    // Empty and not the head of a merged area.
    virtual bool IsBlank() const;
    virtual bool CanEdit() const;
    virtual bool CanModify() const;

    // The cell became the active cell, or stopped being it (it repaints).
    virtual void Activated();
    virtual void Deactivated();
    // Whether an open editor edits this cell.
    virtual bool IsEditing() const;
    // Keys the cell wants before the grid uses them to move (the grid
    // offers it Tab, Enter, Esc, the arrows and Delete only when it claims
    // them).
    virtual bool WantSpecialKey(int key, Qt::KeyboardModifiers shift) const;
    // The active cell is told to stop what its mouse was doing; clicked is
    // the cell about to be clicked.
    virtual void CancelMode(TkxCell* clicked);
    // The mouse entered or left the cell: OnCellMouseEnter and
    // OnCellMouseLeave after the cell's own handling.
    virtual void MouseEnter();
    virtual void MouseLeave();

    // Mouse and key messages in client pixels; a key set to 0 counts as
    // handled.
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar& key);
    virtual void KeyUp(int& key, Qt::KeyboardModifiers shift);
    virtual bool WantsActivationClick() const;
    // The grid's editor for the cell, else the grid's default editor.
    virtual QWidget* GetEditor() const;
    virtual void AdjustEditorRect(QRect& rect) const;

protected:
    // The write pipeline after CanModify: OnCellTextChanging, the adapter's
    // set-text hook, OnSetCellText, storing, the change events, repaint.
    virtual void DoSetText(const QString& value);
    // Sets one published property read from a stream; false when the cell
    // has none of that name.
    virtual bool SetPublishedProperty(const QString& name, const QVariant& value);
    void SetState(quint32 state) { m_state = state; }

private:
    friend class TKxGridRow;

    TKxGridRow* m_row;
    TKxGridModel* m_grid;
    int m_col;
    std::unique_ptr<QFont> m_ownFont; // none while the cell follows the grid
    QString m_text;
    quint32 m_state = 0;
};

// The cells of one row, by column; owns them.
class TKxGridRow : public TObjectSList<TkxCell>
{
public:
    TKxGridRow(TCells* cells, int index);
    ~TKxGridRow() override;

    int Index() const { return m_index; }
    TCells* Cells() const { return m_cells; }
    TKxGridModel* Grid() const;
    int State() const { return m_state; }
    void SetState(int state) { m_state = state; }
    TkxCell* Cell(int col) const { return GetObject(col); }

    void IndicesChanged(int from, int to) override;

private:
    friend class TCells;

    TCells* m_cells;
    int m_index;
    int m_state = 0;
};

// The rows of cell objects; a row object exists for every row that holds at
// least one cell.
class TCells : public TListSList<TKxGridRow>
{
public:
    explicit TCells(TKxGridModel* grid);
    ~TCells() override;

    TKxGridModel* Grid() const { return m_grid; }
    TkxCell* Cell(int col, int row) const
    {
        const TKxGridRow* cells = GetObject(row);
        return cells ? cells->Cell(col) : nullptr;
    }

    void IndicesChanged(int from, int to) override;

protected:
    TKxGridRow* CreateItem(int index) override { return new TKxGridRow(this, index); }

private:
    TKxGridModel* m_grid;
};
