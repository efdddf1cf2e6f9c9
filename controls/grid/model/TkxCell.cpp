/*
 * Implements the base cell, the register of cell classes, the memory pool for cells and the
 * renumbering of rows and columns. A cell holds little itself: colour, alignment and merged area
 * are kept by the grid under the cell's position, and text passes through grid hooks on the way in
 * and out. A write runs from SetText through CanModify to DoSetText, which asks the grid, stores
 * the text, reports the change and repaints. A cell without a grid still works as a plain text
 * holder, so most methods have a fallback for that case.
 */
#include "controls/grid/model/TkxCell.h"

#include "controls/grid/cells/TKxComboCell.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/cells/TKxProFixedCell.h"

#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "dataset/TndConvert.h"

#include <QDataStream>
#include <QPainter>
#include <algorithm>
#include <sanitizer/asan_interface.h>
#include <vector>

namespace
{

// The list is a local static so that it exists before the first class registers, whichever class
// that is.
std::vector<const TkxCellClass*>& registry()
{
    static std::vector<const TkxCellClass*> classes;
    return classes;
}

} // namespace

// ---- TkxCellClass

TkxCellClass::TkxCellClass(const char* name, const TkxCellClass* parent, Factory factory)
    : m_name(QString::fromLatin1(name))
    , m_parent(parent)
    , m_factory(factory)
{
    registry().push_back(this);
}

// Compares addresses, which works because each cell class has a single instance. A class counts as
// inheriting from itself.
bool TkxCellClass::InheritsFrom(const TkxCellClass& other) const
{
    for (const TkxCellClass* c = this; c; c = c->m_parent) {
        if (c == &other)
            return true;
    }
    return false;
}

const TkxCellClass* TkxCellClass::FindByName(const QString& name)
{
    // The classes a stored grid may name are known by name from the start.
    TKxComboCell::Class();
    // A class registers in its constructor, which runs on the first call of its Class(). Without
    // these calls the search below would miss a class that no cell has used yet.
    TKxProFixedCell::Class();
    TKxCheckBoxCell::Class();
    for (const TkxCellClass* c : registry()) {
        if (c->Name() == name)
            return c;
    }
    return nullptr;
}

// ---- TkxCell

const TkxCellClass& TkxCell::Class()
{
    static const TkxCellClass cellClass("TkxCell", nullptr, &TkxCellClass::Make<TkxCell>);
    return cellClass;
}

namespace
{

// Free lists of cell-sized blocks, carved from chunks that are kept for the
// next cells. Cells live on the user-interface thread only. A block on a
// free list is poisoned for the address sanitizer, which so still catches a
// cell used after it was freed.
class CellPool
{
public:
    // Rounds the size up to a multiple of 16 and serves it from the matching slot: 100 bytes give
    // slot (100 - 1) / 16 = 6 and a block of 112. Above 256 bytes the slot number reaches kSlots
    // and the general heap takes over.
    void* take(std::size_t size)
    {
        const std::size_t slot = slotOf(size);
        if (slot >= kSlots)
            return ::operator new(size);
        std::vector<void*>& free = m_free[slot];
        void* block = nullptr;
        if (!free.empty()) {
            block = free.back();
            free.pop_back();
        } else {
            const std::size_t bytes = (slot + 1) * kGrain;
            // The rest of the old chunk is given up when it is too short for this block. With
            // blocks of 112 bytes a chunk yields 585 of them and leaves 16 bytes over.
            if (m_left < bytes) {
                m_chunks.push_back(std::make_unique<std::byte[]>(kChunk));
                m_next = m_chunks.back().get();
                m_left = kChunk;
                ASAN_POISON_MEMORY_REGION(m_next, m_left);
            }
            block = m_next;
            m_next += bytes;
            m_left -= bytes;
        }
        // Unpoisons the requested size, not the whole block, so a write into the rounding at the
        // end is caught as well.
        ASAN_UNPOISON_MEMORY_REGION(block, size);
        return block;
    }
    // The size must be the one passed to take, since it alone decides the slot, or whether the
    // memory came from the general heap.
    void give(void* memory, std::size_t size)
    {
        const std::size_t slot = slotOf(size);
        if (slot >= kSlots) {
            ::operator delete(memory);
            return;
        }
        ASAN_POISON_MEMORY_REGION(memory, size);
        m_free[slot].push_back(memory);
    }
    ~CellPool()
    {
        // The chunks go back to the heap right after this body, and the heap must not receive
        // memory still marked as poisoned.
        for (const std::unique_ptr<std::byte[]>& chunk : m_chunks)
            ASAN_UNPOISON_MEMORY_REGION(chunk.get(), kChunk);
    }

private:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kSlots = 16; // up to 256 bytes
    static constexpr std::size_t kChunk = 64 * 1024;
    static std::size_t slotOf(std::size_t size) { return (std::max<std::size_t>(size, 1) - 1) / kGrain; }

    std::vector<void*> m_free[kSlots];
    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
};

CellPool& cellPool()
{
    static CellPool pool;
    return pool;
}

} // namespace

void* TkxCell::operator new(std::size_t size)
{
    return cellPool().take(size);
}

// As the destructor is virtual, delete passes the size of the complete object, so a derived cell
// deleted through a TkxCell pointer returns to its own slot.
void TkxCell::operator delete(void* memory, std::size_t size)
{
    cellPool().give(memory, size);
}

// The grid is read from the row once and kept; a null row gives a cell without a grid.
TkxCell::TkxCell(TKxGridRow* row, int col)
    : m_row(row)
    , m_grid(row ? row->Grid() : nullptr)
    , m_col(col)
{
}

TkxCell::~TkxCell()
{
    // Takes the cell out of its row so that no pointer to it stays behind. The comparison leaves
    // the slot alone when it is empty or already holds another cell.
    if (m_row && m_row->Cell(m_col) == this)
        m_row->Put(m_col, 0);
    if (m_grid)
        m_grid->CellDestroyed(this);
}

int TkxCell::GetRow() const
{
    // The row number is asked from the row object rather than stored, so moving a row renumbers
    // one object and none of its cells. Without a row it is -1.
    return m_row ? m_row->Index() : -1;
}

TGridRect TkxCell::GetCellRect() const
{
    const int row = GetRow();
    if (m_grid) {
        // The search is for heads only: a cell covered by another cell's area gets its own block
        // here, not the area.
        const int area = m_grid->Unions().IndexOfHead(m_col, row);
        if (area >= 0)
            return m_grid->Unions().Item(area).Rect;
    }
    return CellBlock(m_col, row);
}

QRect TkxCell::GetBoundsRect() const
{
    return m_grid ? TKxGridGeometry(*m_grid).CellRectToClient(GetCellRect()) : QRect();
}

QRect TkxCell::GetClientRect() const
{
    const QRect bounds = GetBoundsRect();
    return QRect(0, 0, bounds.width(), bounds.height());
}

int TkxCell::GetLeft() const
{
    return m_grid ? TKxGridGeometry(*m_grid).GetColLeft(m_col) : 0;
}

int TkxCell::GetWidth() const
{
    return GetCellRect().Width();
}

int TkxCell::GetHeight() const
{
    return GetCellRect().Height();
}

void TkxCell::SetWidth(int width)
{
    const TGridRect rect = GetCellRect();
    // Width counts cells: 3 on an unmerged cell at column 2, row 5 asks for columns 2 to 4 of that
    // row. The height stays as it was.
    SetCellRect({ rect.Left, rect.Top, rect.Left + width, rect.Bottom });
}

void TkxCell::SetHeight(int height)
{
    const TGridRect rect = GetCellRect();
    SetCellRect({ rect.Left, rect.Top, rect.Right, rect.Top + height });
}

void TkxCell::SetCellRect(const TGridRect& rect)
{
    if (m_grid)
        m_grid->SetCellUnion(m_col, GetRow(), rect);
}

QString TkxCell::GetText() const
{
    // The stored text is only the starting value; the grid may replace it. GetDisplayText differs
    // just in the last argument.
    QString value = m_text;
    if (m_grid)
        m_grid->DoGetCellText(GetCoord(), value, false);
    return value;
}

QString TkxCell::GetDisplayText() const
{
    QString value = m_text;
    if (m_grid)
        m_grid->DoGetCellText(GetCoord(), value, true);
    return value;
}

void TkxCell::SetText(const QString& value)
{
    if (!CanModify())
        return;
    DoSetText(value);
}

void TkxCell::DoSetText(const QString& value)
{
    if (!m_grid) {
        m_text = value;
        return;
    }
    const QPoint coord = GetCoord();
    if (m_grid->NotesWrites()) {
        // A block command is being checked: the write is only noted.
        m_grid->NoteWrite(coord, value);
        return;
    }
    // The hook gets a copy that it may change, and the steps below use that copy, not value. A
    // refusal leaves the cell as it was.
    QString text = value;
    if (!m_grid->DoCellTextChanging(coord, text))
        return;
    m_grid->DoSetCellText(coord, text);
    // With goCellNotMaintainData the text lives in the adapter; only the
    // captions of the fixed rows stay in their cells.
    if (m_grid->HasOption(TGridOption::goCellNotMaintainData) && coord.y() >= m_grid->FixedRowCount())
        m_text.clear();
    else
        m_text = std::move(text);
    // Reported after storing, so that a handler reading the cell does not meet the old text.
    m_grid->DoCellTextChanged(this);
    Invalidate();
}

void TkxCell::SetValue(const QVariant& value)
{
    const int type = value.typeId();
    // QVariant's own conversion may write a large number with an exponent, such as 1e+20.
    if (type == QMetaType::Double || type == QMetaType::Float)
        m_text = ndPlainFloatText(value.toDouble());
    else
        m_text = value.toString();
    Invalidate();
}

TColor TkxCell::GetColor() const
{
    return m_grid ? m_grid->GetCellColor(m_col, GetRow()) : TColors::clWindow;
}

void TkxCell::SetColor(TColor color)
{
    if (!m_grid)
        return;
    m_grid->SetAreaColor(GetCellRect(), color);
}

int TkxCell::GetTextAlign() const
{
    return m_grid ? m_grid->TextAligns().GetValue(m_col, GetRow()) : 4;
}

void TkxCell::SetTextAlign(int code)
{
    if (m_grid)
        m_grid->TextAligns().SetValue(m_col, GetRow(), code);
}

Qt::Alignment TkxCell::GetAlignment() const
{
    return TCellTextAligns::CodeToAlignment(GetTextAlign());
}

const QFont& TkxCell::Font() const
{
    if (m_ownFont)
        return *m_ownFont;
    if (m_grid)
        return m_grid->Font();
    static const QFont plain;
    return plain;
}

void TkxCell::SetFont(const QFont& font)
{
    m_ownFont = std::make_unique<QFont>(font);
    Invalidate();
}

void TkxCell::ParentFontChanged()
{
}

bool TkxCell::IsCurrent() const
{
    return m_grid && m_grid->Selection().GetCurrent() == GetCoord();
}

bool TkxCell::IsActive() const
{
    return m_grid && m_grid->ActiveCell() == this;
}

bool TkxCell::CanAcceptKey(QChar& key) const
{
    return !m_grid || m_grid->DoCanEditAcceptKey(key);
}

void TkxCell::SetCapture(bool on)
{
    if (!m_grid)
        return;
    // Releasing takes effect only for the cell that holds the capture, so one cell can't end
    // another's.
    if (on)
        m_grid->SetCapturedCell(this);
    else if (m_grid->CapturedCell() == this)
        m_grid->SetCapturedCell(nullptr);
}

void TkxCell::DoButtonClick()
{
    if (m_grid && m_grid->OnCellButtonClick)
        m_grid->OnCellButtonClick(m_grid, m_col, GetRow());
}

void TkxCell::Assign(const TkxCell& source)
{
    m_ownFont = source.m_ownFont ? std::make_unique<QFont>(*source.m_ownFont) : nullptr;
    // The size comes before the colour because SetColor fills the area as it stands then.
    // SetHeight reads the rectangle again and so keeps the width just set. The text goes through
    // the write pipeline and may be refused.
    SetWidth(source.GetWidth());
    SetHeight(source.GetHeight());
    SetColor(source.GetColor());
    SetText(source.GetDisplayText());
    SetTextAlign(source.GetTextAlign());
}

void TkxCell::PaintBackground(QPainter&, const QRect&, const QPoint&)
{
}

void TkxCell::PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord)
{
    const QString text = GetDisplayText();
    // An empty text still goes on when a draw handler is set, as the handler may paint something
    // of its own. The cell must have a grid here.
    if (text.isEmpty() && !m_grid->HasDrawCellTextHandler())
        return;
    // The painter comes with the grid's font: a cell that follows it draws
    // without switching fonts.
    const QFont saved = canvas.font();
    bool switched = false;
    QFont font = saved;
    // The font hook of the grid comes first, then the cell's own font, then the font already in
    // the painter.
    if (m_grid->DoCellGetFont(coord.x(), coord.y(), font)) {
        canvas.setFont(font);
        switched = true;
    } else if (m_ownFont) {
        canvas.setFont(*m_ownFont);
        switched = true;
    }
    if (m_grid->DoDrawCellText(canvas, rect, coord, text))
        DrawGridCellText(canvas, rect, 2, m_grid->HasOption(TGridOption::goWarpText), GetAlignment(), text, 2);
    // The next cell painted counts on finding the grid's font in the painter.
    if (switched)
        canvas.setFont(saved);
}

bool TkxCell::BeginEdit()
{
    if (m_grid) {
        m_grid->SetEditingFlag(true);
        m_grid->Selection().StopSelecting();
    }
    return true;
}

void TkxCell::EndEdit(bool, bool)
{
    if (m_grid)
        m_grid->SetEditingFlag(false);
    Invalidate();
}

void TkxCell::UpdateEditor()
{
}

void TkxCell::WriteData(QDataStream& writer) const
{
    // A size of 1 is what a reader assumes when the name is absent, so it is left out.
    if (GetWidth() > 1)
        writer << QStringLiteral("Width") << QVariant(GetWidth());
    if (GetHeight() > 1)
        writer << QStringLiteral("Height") << QVariant(GetHeight());
    if (!m_text.isEmpty())
        writer << QStringLiteral("Text") << QVariant(m_text);
    writer << QString();
}

// Reads pairs until the empty name that WriteData puts last, or until the stream fails; properties
// set before a failure stay.
void TkxCell::ReadData(QDataStream& reader)
{
    for (;;) {
        QString name;
        reader >> name;
        if (name.isEmpty() || reader.status() != QDataStream::Ok)
            return;
        QVariant value;
        reader >> value;
        if (reader.status() != QDataStream::Ok)
            return;
        // The result can be ignored: the value of an unknown name has already been read, so the
        // stream stands at the next name.
        SetPublishedProperty(name, value);
    }
}

bool TkxCell::SetPublishedProperty(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("Width"))
        SetWidth(value.toInt());
    else if (name == QLatin1String("Height"))
        SetHeight(value.toInt());
    else if (name == QLatin1String("Text"))
        SetText(value.toString());
    else
        return false;
    return true;
}

int TkxCell::GetCursor() const
{
    return 0;
}

void TkxCell::Invalidate()
{
    if (m_grid && !m_grid->CellPaintHeld())
        m_grid->InvalidateCells(GetCellRect());
}

void TkxCell::Clear()
{
    SetText(QString());
    // While the grid only notes writes, the text has not changed, so the state word must stay too.
    if (!m_grid || !m_grid->NotesWrites())
        m_state = 0;
}

void TkxCell::DeleteText()
{
    // With a grid, TakesBlockWrite decides; CanEdit is asked directly only for a cell without one.
    if (m_grid ? m_grid->TakesBlockWrite(*this, QString()) : CanEdit())
        SetText(QString());
}

void TkxCell::CancelEdit()
{
    // Goes through the virtual EndEdit with accept false, so a derived cell ends its editor in one
    // place.
    EndEdit(false, true);
}

bool TkxCell::IsEmpty() const
{
    return m_text.isEmpty();
}

bool TkxCell::IsBlank() const
{
    // The head of a merged area is not blank even without text, because its area is content too.
    return IsEmpty() && (!m_grid || m_grid->Unions().IndexOfHead(m_col, GetRow()) < 0);
}

bool TkxCell::CanEdit() const
{
    return !m_grid || m_grid->DoCellCanEdit(GetCoord());
}

bool TkxCell::CanModify() const
{
    return !m_grid || m_grid->DoCellCanModify(GetCoord());
}

void TkxCell::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, bool, int, int)
{
}
void TkxCell::MouseMove(Qt::KeyboardModifiers, int, int)
{
}
void TkxCell::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
}
void TkxCell::KeyDown(int&, Qt::KeyboardModifiers)
{
}
void TkxCell::KeyPress(QChar&)
{
}
void TkxCell::KeyUp(int&, Qt::KeyboardModifiers)
{
}

void TkxCell::Activated()
{
}

void TkxCell::Deactivated()
{
    Invalidate();
}

bool TkxCell::IsEditing() const
{
    return false;
}

bool TkxCell::WantSpecialKey(int, Qt::KeyboardModifiers) const
{
    return false;
}

void TkxCell::CancelMode(TkxCell*)
{
}

void TkxCell::MouseEnter()
{
    if (m_grid && m_grid->OnCellMouseEnter)
        m_grid->OnCellMouseEnter(m_grid, m_col, GetRow());
}

void TkxCell::MouseLeave()
{
    if (m_grid && m_grid->OnCellMouseLeave)
        m_grid->OnCellMouseLeave(m_grid, m_col, GetRow());
}

bool TkxCell::WantsActivationClick() const
{
    return true;
}

QWidget* TkxCell::GetEditor() const
{
    if (!m_grid)
        return nullptr;
    // An editor set for this position wins over the default one.
    if (QWidget* editor = m_grid->GetCellEditor(m_col, GetRow()))
        return editor;
    return m_grid->DefaultEditor();
}

void TkxCell::AdjustEditorRect(QRect&) const
{
}

// ---- TKxGridRow

TKxGridRow::TKxGridRow(TCells* cells, int index)
    : m_cells(cells)
    , m_index(index)
{
}

TKxGridRow::~TKxGridRow()
{
    // Freed here, while the row is still whole: a cell being freed looks
    // its row up.
    Clear();
}

TKxGridModel* TKxGridRow::Grid() const
{
    return m_cells ? m_cells->Grid() : nullptr;
}

void TKxGridRow::IndicesChanged(int from, int to)
{
    // Clamped to the columns in use, and positions without a cell are skipped. Cells keep their
    // column themselves, so each one found is renumbered.
    for (int col = std::max(from, 0); col <= std::min(to, HighBound()); ++col) {
        if (TkxCell* cell = Cell(col))
            cell->m_col = col;
    }
}

// ---- TCells

TCells::TCells(TKxGridModel* grid)
    : m_grid(grid)
{
}

TCells::~TCells()
{
    // Frees the rows while this object is whole, since a row reaches the grid through it.
    Clear();
}

void TCells::IndicesChanged(int from, int to)
{
    // Updating the row object is enough, as its cells ask it for their row number.
    for (int row = std::max(from, 0); row <= std::min(to, HighBound()); ++row) {
        if (TKxGridRow* cells = GetObject(row))
            cells->m_index = row;
    }
}
