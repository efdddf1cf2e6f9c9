/*
 * Holds the column definitions of a grid and passes every reported change up one path: title to
 * column, column to list, list to owner. Inside a BeginUpdate/EndUpdate bracket the list only
 * remembers that something changed and tells the owner once at the end. Titles also split captions
 * and column spans at "|" into one value per title row.
 */
#include "controls/adapters/TndGridColumn.h"

#include "platform/QmError.h"

#include <QStringList>

QFont DefaultGridColumnFont()
{
    return QFont(QStringLiteral("宋体"), 9);
}

// ---------------------------------------------------------------------------

TndGridColumnTitle::TndGridColumnTitle(TndGridColumn* column)
    : m_column(column)
    , m_font(DefaultGridColumnFont())
{
}

void TndGridColumnTitle::changed()
{
    if (m_column)
        m_column->Changed();
}

// "A|B|" gives the parts A and B, since one empty part at the end is dropped; an empty part in the
// middle stays. Without a "|" the list stays empty and CaptionPart falls back to the whole
// caption.
void TndGridColumnTitle::split()
{
    m_parts.clear();
    if (!m_caption.contains(QLatin1Char('|')))
        return;
    const QStringList parts = m_caption.split(QLatin1Char('|'));
    m_parts.assign(parts.begin(), parts.end());
    if (!m_parts.empty() && m_parts.back().isEmpty())
        m_parts.pop_back();
}

void TndGridColumnTitle::SetCaption(const QString& caption)
{
    SetCaptionQuietly(caption);
    changed();
}

// For callers that report the change themselves or must not report it; the parts are still kept in
// step with the caption.
void TndGridColumnTitle::SetCaptionQuietly(const QString& caption)
{
    m_caption = caption;
    split();
}

// An unsplit caption belongs to row 0; rows without a part give an empty text.
QString TndGridColumnTitle::CaptionPart(int row) const
{
    if (m_parts.empty())
        return row == 0 ? m_caption : QString();
    return row >= 0 && row < PartCount() ? m_parts[static_cast<size_t>(row)] : QString();
}

void TndGridColumnTitle::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    changed();
}

void TndGridColumnTitle::SetFont(const QFont& font)
{
    m_font = font;
    changed();
}

QString TndGridColumnTitle::CaptionAcrossCols() const
{
    // The same default as AcrossCols: with nothing set, a title spans one column.
    if (m_acrossCols.empty())
        return QStringLiteral("1");
    QStringList parts;
    for (int n : m_acrossCols)
        parts.append(QString::number(n));
    return parts.join(QLatin1Char('|'));
}

namespace
{

int integerOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // The message quotes the text as typed, before trimming.
    if (!ok)
        throw EQmError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace

// "2|1|" is stored as 2 and 1. A single value that is no number counts as 1, while a bad part of a
// list throws.
void TndGridColumnTitle::SetCaptionAcrossCols(const QString& text)
{
    m_acrossCols.clear();
    if (!text.contains(QLatin1Char('|'))) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        m_acrossCols.push_back(ok ? value : 1);
    } else {
        QStringList parts = text.split(QLatin1Char('|'));
        // The part after the last "|" counts only when it holds something.
        if (parts.last().isEmpty())
            parts.removeLast();
        for (const QString& part : parts)
            m_acrossCols.push_back(integerOf(part));
    }
    changed();
}

int TndGridColumnTitle::AcrossCols(int row) const
{
    return row >= 0 && row < static_cast<int>(m_acrossCols.size()) ? m_acrossCols[static_cast<size_t>(row)] : 1;
}

void TndGridColumnTitle::SetCaptionAcrossRows(int rows)
{
    m_acrossRows = rows;
    changed();
}

void TndGridColumnTitle::SetLeftMargin(int margin)
{
    m_leftMargin = margin;
    changed();
}

void TndGridColumnTitle::SetRightMargin(int margin)
{
    m_rightMargin = margin;
    changed();
}

// The bracket holds back the notice until all values are copied. A title without a column, or
// whose column has no list, copies without one.
void TndGridColumnTitle::Assign(const TndGridColumnTitle& other)
{
    TndGridColumnList* list = m_column ? m_column->Collection() : nullptr;
    if (list)
        list->BeginUpdate();
    m_font = other.m_font;
    m_alignment = other.m_alignment;
    SetCaptionQuietly(other.m_caption);
    m_acrossCols = other.m_acrossCols;
    m_acrossRows = other.m_acrossRows;
    m_leftMargin = other.m_leftMargin;
    m_rightMargin = other.m_rightMargin;
    changed();
    if (list)
        list->EndUpdate();
}

// ---------------------------------------------------------------------------

TndGridColumn::TndGridColumn(TndGridColumnList* list)
    : m_list(list)
    , m_font(DefaultGridColumnFont())
    , m_title(this)
{
}

TndGridColumn::~TndGridColumn() = default;

int TndGridColumn::Index() const
{
    return m_list ? m_list->IndexOf(this) : -1;
}

void TndGridColumn::Changed()
{
    if (m_list)
        m_list->Changed();
}

void TndGridColumn::SetFieldName(const QString& name)
{
    // The caption follows the field name while it is empty or still equals the old name: renaming
    // "id" to "code" turns caption "id" into "code" but leaves "Number" alone. The test must
    // precede the assignment of m_fieldName. Nothing follows while the list is loading.
    if (!(m_list && m_list->Loading()) && (m_title.Caption().isEmpty() || m_title.Caption() == m_fieldName))
        m_title.SetCaptionQuietly(name);
    m_fieldName = name;
    if (m_list && m_list->Owner())
        m_list->Owner()->ColumnFieldChanged(this);
}

QString TndGridColumn::DisplayName() const
{
    return m_fieldName.isEmpty() ? QStringLiteral("TndGridColumn") : m_fieldName;
}

void TndGridColumn::SetAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    Changed();
}

void TndGridColumn::SetFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    Changed();
}

void TndGridColumn::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // The owner is told before m_visible changes, so during this call the column still answers
    // with its old state.
    if (m_list && m_list->Owner())
        m_list->Owner()->ColumnVisibilityChanged(this, visible);
    m_visible = visible;
    Changed();
}

void TndGridColumn::SetWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    Changed();
}

void TndGridColumn::SetFitsFigures(bool fits)
{
    if (fits == m_fitsFigures)
        return;
    m_fitsFigures = fits;
    Changed();
}

void TndGridColumn::SetEditType(TndGridEditType type)
{
    m_editType = type;
    Changed();
}

// Values are written directly instead of through the setters, so the owner gets no
// ColumnFieldChanged or ColumnVisibilityChanged, just the list's general notice. The title's own
// bracket nests inside this one.
void TndGridColumn::Assign(const TndGridColumn& other)
{
    if (m_list)
        m_list->BeginUpdate();
    m_width = other.m_width;
    m_fitsFigures = other.m_fitsFigures;
    m_visible = other.m_visible;
    m_font = other.m_font;
    m_fieldName = other.m_fieldName;
    m_viewColumn = other.m_viewColumn;
    m_title.Assign(other.m_title);
    m_alignment = other.m_alignment;
    m_readOnly = other.m_readOnly;
    Changed();
    if (m_list)
        m_list->EndUpdate();
}

// ---------------------------------------------------------------------------

TndGridColumnList::TndGridColumnList(IndGridColumnOwner* owner)
    : m_owner(owner)
{
}

TndGridColumnList::~TndGridColumnList()
{
    // Silenced first, so that nothing done while the columns are destroyed can reach the owner,
    // which may itself be on its way out.
    m_silent = true;
    m_columns.clear();
}

// The list owns the column, and its address stays valid as others are added. The owner is notified
// before the caller can set a field name.
TndGridColumn* TndGridColumnList::Add()
{
    m_columns.push_back(CreateColumn());
    Changed();
    return m_columns.back().get();
}

// Null for an index out of range; FindColumn relies on this when IndexOfField returns -1.
TndGridColumn* TndGridColumnList::GetItem(int index) const
{
    return index >= 0 && index < Count() ? m_columns[static_cast<size_t>(index)].get() : nullptr;
}

int TndGridColumnList::IndexOf(const TndGridColumn* column) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_columns[static_cast<size_t>(i)].get() == column)
            return i;
    }
    return -1;
}

// Case is ignored, and the first of several columns with the same field wins.
int TndGridColumnList::IndexOfField(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_columns[static_cast<size_t>(i)]->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TndGridColumn* TndGridColumnList::FindColumn(const QString& name) const
{
    return GetItem(IndexOfField(name));
}

void TndGridColumnList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Destroys the column, so pointers to it held elsewhere become invalid.
    m_columns.erase(m_columns.begin() + index);
    Changed();
}

void TndGridColumnList::Clear()
{
    if (m_columns.empty())
        return;
    m_columns.clear();
    Changed();
}

void TndGridColumnList::Assign(const TndGridColumnList& other)
{
    // Clearing the list would otherwise empty the source as well.
    if (&other == this)
        return;
    BeginUpdate();
    m_columns.clear();
    for (int i = 0; i < other.Count(); ++i) {
        // CreateColumn makes the copies, so they have this list's column type whatever the other
        // list holds.
        m_columns.push_back(CreateColumn());
        m_columns.back()->Assign(*other.GetItem(i));
    }
    Changed();
    EndUpdate();
}

// After two BeginUpdate calls the first EndUpdate sends nothing and the second sends the one
// pending notice. A surplus call leaves the count at 0.
void TndGridColumnList::EndUpdate()
{
    m_updateCount = m_updateCount > 0 ? m_updateCount - 1 : 0;
    if (m_updateCount == 0 && m_pending)
        Changed();
}

void TndGridColumnList::Changed()
{
    if (m_silent || !m_owner)
        return;
    if (m_updateCount > 0) {
        m_pending = true;
        return;
    }
    // Cleared before the owner is called, so a change the owner makes in a bracket of its own is
    // recorded anew and not lost.
    m_pending = false;
    m_owner->ColumnsChanged();
}
