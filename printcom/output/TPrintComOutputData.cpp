/*
 * Collects the text cells of exported pages as plain records, each naming its font, alignment and
 * border by a string key. AddCell finds the page, fits the font when the text is a figure or has
 * line breaks, then gets its keys from the FindOrAdd methods, which let cells with equal settings
 * share an entry. Each key list runs parallel to its record vector, so a key's position is the
 * record's index, and the ByKey methods rely on that. PageOffset and the pages must be in place
 * before cells arrive.
 */
#include "printcom/output/TPrintComOutputData.h"

#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/template/PrintComUtils.h"

#include <QFontMetricsF>
#include <cmath>

namespace
{

QFontMetricsF metricsOf(const TFontRec& font, QPaintDevice* device)
{
    const QFont f = ReportFont(font, font.Size);
    return device ? QFontMetricsF(f, device) : QFontMetricsF(f);
}

// Shrinks the font of a text with line breaks until its lines fit the cell.
void fitFont(
    QPaintDevice* device, const QString& text, const TPixelRect& cell, const TCellPadding& padding, TFontRec& font)
{
    // The text is wrapped again at every size, since smaller letters change both the number of
    // lines and how many fit. A font that starts above 3 goes no lower than 3, even if the lines
    // still do not fit.
    for (;;) {
        const int fit = LineCapacity(font.Size, cell, padding);
        const QStringList lines = WrapLines(cell, padding, true, metricsOf(font, device), text);
        if (fit >= lines.size())
            return;
        --font.Size;
        if (font.Size <= 3)
            return;
    }
}

// A figure's font: the height at which it fits the cell on one line.
void fitFigure(
    QPaintDevice* device, const QString& text, const TPixelRect& cell, const TCellPadding& padding, TFontRec& font)
{
    font.Size = FigureFontHeight(font.Size, cell, padding, [&](int height) {
        TFontRec sized = font;
        sized.Size = height;
        return LineAdvance(metricsOf(sized, device), text);
    });
}

int roundUp(double width)
{
    // A thin line must not vanish: 0.5 becomes 1 and 1.2 becomes 2, while 0 stays 0.
    return int(std::ceil(width));
}

} // namespace

void AlignmentWords(int alignCode, QString* horizontal, QString* vertical)
{
    // The code counts across first: 5 gives 5 % 3 = 2, right, and 5 / 3 = 1, center.
    static const char* const across[3] = { "left", "center", "right" };
    static const char* const down[3] = { "top", "center", "bottom" };
    if (alignCode < 0 || alignCode > 8) {
        *horizontal = QString();
        *vertical = QString();
        return;
    }
    *horizontal = QLatin1String(across[alignCode % 3]);
    *vertical = QLatin1String(down[alignCode / 3]);
}

QString TPrintComOutputData::orientation() const
{
    return PageInfo.PaperWidth > PageInfo.PaperHeight ? QStringLiteral("landscape") : QStringLiteral("portrait");
}

void TPrintComOutputData::SetPaperSize(double width, double height)
{
    // Both sides are stored before the loop, because orientation() reads them from PageInfo.
    PageInfo.PaperWidth = width;
    PageInfo.PaperHeight = height;
    for (TPageItem& page : m_pages)
        page.Orientation = orientation();
}

void TPrintComOutputData::SetMargin(const QString& side, double value)
{
    if (side == QLatin1String("Left"))
        PageInfo.LeftMargin = value;
    else if (side == QLatin1String("Right"))
        PageInfo.RightMargin = value;
    else if (side == QLatin1String("Top"))
        PageInfo.TopMargin = value;
    else if (side == QLatin1String("Bottom"))
        PageInfo.BottomMargin = value;
}

int TPrintComOutputData::AddPage(int number)
{
    TPageItem page;
    page.Number = number;
    page.Orientation = orientation();
    m_pages.push_back(std::move(page));
    return int(m_pages.size()) - 1;
}

// page counts the report's pages from 0. In an export from page 3, PageOffset is 2, so page 2 is
// the first element. A page before the export's first wraps to a huge index in the cast, and at()
// throws std::out_of_range for it as for one past the end.
TPageItem& TPrintComOutputData::pageAt(int page)
{
    // Pages and cells come from the same run: a page not added is a fault of
    // the caller.
    return m_pages.at(size_t(page - PageOffset));
}

void TPrintComOutputData::AddCell(QPaintDevice* device, int page, const QString& text, const TPixelRect& cell,
    TFontRec font, const TShowInfoRec& show, const TBorderRec& lines, int alignCode, const TCellPadding& padding,
    const TCellNumber& number, bool figure)
{
    if (page < 0)
        return;
    // A missing page throws here, before the key tables are touched.
    TPageItem& target = pageAt(page);
    TShowInfoRec control = show;
    if (figure && !text.contains(QLatin1Char('|'))) {
        fitFigure(device, text, cell, padding, font);
        control.Shrink = true;
        control.WrapText = false;
    } else if (text.contains(QLatin1Char('|'))) {
        fitFont(device, text, cell, padding, font);
    }
    TOutputCellRecord record;
    record.FontKey = FindOrAddFont(font);
    record.BorderKey = FindOrAddStyle(lines);
    record.AlignKey = FindOrAddControl(alignCode, control);
    record.Text = text;
    // The number is kept only when its own text is what the cell shows; otherwise the record stays
    // plain text.
    if (number.Valid && number.Text == text)
        record.Number = number;
    record.Left = cell.Left;
    record.Right = cell.Right;
    record.Top = cell.Top;
    record.Bottom = cell.Bottom;
    target.Cells.push_back(std::move(record));
}

void TPrintComOutputData::SetBottomSpace(int page, int pixels)
{
    if (page >= 0)
        pageAt(page).BottomSpace = pixels;
}

// Brings the font into its stored form first, so that the search compares like with like; weights
// of 600 and up count as bold.
QString TPrintComOutputData::FindOrAddFont(const TFontRec& font)
{
    TOutputFontRec rec;
    rec.Name = font.Name;
    rec.Size = font.Size;
    rec.Color = ColorWord(font.Color);
    rec.Bold = BoolToTF(font.Weight >= 600);
    rec.Italic = BoolToTF(font.Italic == 1);
    rec.Underline = BoolToTF(font.Underline == 1);
    rec.StrikeOut = BoolToTF(font.StrikeOut == 1);
    rec.Angle = RoundEven(font.Angle);
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        const TOutputFontRec& f = m_fonts[i];
        // The colour takes no part: the workbook writes every text black.
        if (f.Name == rec.Name && f.Size == rec.Size && f.Bold == rec.Bold && f.Italic == rec.Italic
            && f.Underline == rec.Underline && f.StrikeOut == rec.StrikeOut && f.Angle == rec.Angle)
            return m_fontKeys[int(i)];
    }
    // The key is numbered before the append, so the first is font_0 and the number equals the
    // index of the record pushed next. Both lists must grow together.
    m_fontKeys.append(QStringLiteral("font_%1").arg(m_fontKeys.size()));
    m_fonts.push_back(rec);
    return m_fontKeys.last();
}

QString TPrintComOutputData::FindOrAddControl(int alignCode, const TShowInfoRec& show)
{
    QString horizontal, vertical;
    AlignmentWords(alignCode, &horizontal, &vertical);
    // A code outside 0..8 is not looked up: each such call appends an entry with empty words.
    if (alignCode >= 0 && alignCode <= 8) {
        for (size_t i = 0; i < m_controls.size(); ++i) {
            const TCtrlRec& c = m_controls[i];
            if (YesWord(c.Shrink) == show.Shrink && YesWord(c.ShowZero) == show.ShowZero
                && YesWord(c.Wrap) == show.WrapText && c.Horizontal == horizontal && c.Vertical == vertical)
                return m_alignKeys[int(i)];
        }
    }
    m_alignKeys.append(QStringLiteral("ctrl_%1").arg(m_alignKeys.size()));
    m_controls.push_back(
        { BoolToTF(show.Shrink), BoolToTF(show.ShowZero), horizontal, vertical, BoolToTF(show.WrapText) });
    return m_alignKeys.last();
}

QString TPrintComOutputData::FindOrAddStyle(const TBorderRec& lines)
{
    int widths[4];
    for (int side = 0; side < 4; ++side)
        widths[side] = roundUp(lines.Width[side]);
    // Only the rounded widths are compared, so 0.6 and 1 share a key, and the entry keeps the
    // colours of the cell that first made it.
    for (size_t i = 0; i < m_styles.size(); ++i) {
        const TStyleRec& s = m_styles[i];
        if (s.Left.Width == widths[0] && s.Right.Width == widths[1] && s.Top.Width == widths[2]
            && s.Bottom.Width == widths[3])
            return m_borderKeys[int(i)];
    }
    TStyleRec rec;
    TLineRec* sides[4] = { &rec.Left, &rec.Right, &rec.Top, &rec.Bottom };
    for (int side = 0; side < 4; ++side) {
        sides[side]->Width = widths[side];
        sides[side]->Color = ColorWord(lines.Color[side]);
    }
    m_borderKeys.append(QStringLiteral("style_%1").arg(m_borderKeys.size()));
    m_styles.push_back(rec);
    return m_borderKeys.last();
}

// The pointer goes into m_fonts: a later FindOrAddFont that appends may move the records, so it
// must not be held across one.
const TOutputFontRec* TPrintComOutputData::FontByKey(const QString& key) const
{
    const int i = m_fontKeys.indexOf(key);
    return i < 0 ? nullptr : &m_fonts[size_t(i)];
}

const TCtrlRec* TPrintComOutputData::ControlByKey(const QString& key) const
{
    const int i = m_alignKeys.indexOf(key);
    return i < 0 ? nullptr : &m_controls[size_t(i)];
}

const TStyleRec* TPrintComOutputData::StyleByKey(const QString& key) const
{
    const int i = m_borderKeys.indexOf(key);
    return i < 0 ? nullptr : &m_styles[size_t(i)];
}
