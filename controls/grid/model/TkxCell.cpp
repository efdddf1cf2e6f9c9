#include "controls/grid/model/TkxCell.h"

#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/paint/DrawGridCellText.h"

#include <QDataStream>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace
{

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

TkxCell::TkxCell(TKxGridRow* row, int col)
    : m_row(row)
    , m_grid(row ? row->Grid() : nullptr)
    , m_col(col)
{
    if (m_grid)
        m_font = m_grid->Font();
}

TkxCell::~TkxCell()
{
    if (m_row && m_row->Cell(m_col) == this)
        m_row->Put(m_col, 0);
    if (m_grid)
        m_grid->CellDestroyed(this);
}

int TkxCell::GetRow() const
{
    return m_row ? m_row->Index() : -1;
}

TGridRect TkxCell::GetCellRect() const
{
    const int row = GetRow();
    if (m_grid) {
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
    QString text = value;
    if (!m_grid->DoCellTextChanging(coord, text))
        return;
    m_grid->DoSetCellText(coord, text);
    // With goCellNotMaintainData the text lives in the adapter; only the
    // captions of the fixed rows stay in their cells.
    if (m_grid->HasOption(TGridOption::goCellNotMaintainData) && coord.y() >= m_grid->FixedRowCount())
        m_text.clear();
    else
        m_text = text;
    m_grid->DoCellTextChanged(this);
    Invalidate();
}

void TkxCell::SetValue(const QVariant& value)
{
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

void TkxCell::SetFont(const QFont& font)
{
    m_font = font;
    m_parentFont = false;
    Invalidate();
}

void TkxCell::ParentFontChanged()
{
    if (m_parentFont && m_grid)
        m_font = m_grid->Font();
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
    m_font = source.m_font;
    m_parentFont = source.m_parentFont;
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
    if (text.isEmpty() && !m_grid->HasDrawCellTextHandler())
        return;
    // The painter comes with the grid's font: a cell that follows it draws
    // without switching fonts.
    const QFont saved = canvas.font();
    bool switched = false;
    QFont font = saved;
    if (m_grid->DoCellGetFont(coord.x(), coord.y(), font)) {
        canvas.setFont(font);
        switched = true;
    } else if (!m_parentFont) {
        canvas.setFont(m_font);
        switched = true;
    }
    if (m_grid->DoDrawCellText(canvas, rect, coord, text))
        DrawGridCellText(canvas, rect, 2, m_grid->HasOption(TGridOption::goWarpText), GetAlignment(), text, 2);
    if (switched)
        canvas.setFont(saved);
}

bool TkxCell::BeginEdit()
{
    if (m_grid)
        m_grid->SetEditingFlag(true);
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
    if (GetWidth() > 1)
        writer << QStringLiteral("Width") << QVariant(GetWidth());
    if (GetHeight() > 1)
        writer << QStringLiteral("Height") << QVariant(GetHeight());
    if (!m_text.isEmpty())
        writer << QStringLiteral("Text") << QVariant(m_text);
    writer << QString();
}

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
    if (m_grid && !m_grid->IsUpdating())
        m_grid->InvalidateCells(GetCellRect());
}

void TkxCell::Clear()
{
    SetText(QString());
    m_state = 0;
}

void TkxCell::DeleteText()
{
    if (CanEdit())
        SetText(QString());
}

void TkxCell::CancelEdit()
{
    EndEdit(false, true);
}

bool TkxCell::IsEmpty() const
{
    return m_text.isEmpty();
}

bool TkxCell::IsBlank() const
{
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

bool TkxCell::WantsActivationClick() const
{
    return true;
}

QWidget* TkxCell::GetEditor() const
{
    if (!m_grid)
        return nullptr;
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
    Clear();
}

void TCells::IndicesChanged(int from, int to)
{
    for (int row = std::max(from, 0); row <= std::min(to, HighBound()); ++row) {
        if (TKxGridRow* cells = GetObject(row))
            cells->m_index = row;
    }
}
