/*
 * Lays out and paints bar and line charts from a grid of values, one row per series and one column
 * per category. A subclass's Draw calls DrawFrame first, which scales the axis, reserves margins
 * for legend, titles and table, paints them and leaves the plot's geometry in m_geometry; bars or
 * markers are then placed from it. Layout is reckoned in unscaled pixels, and coordinates are
 * multiplied by Scale just before painting. The legend margins are members as well, so drawLegend
 * has to run before the titles and offsets that read them.
 */
#include "printcom/draw/TStatisticGraphic.h"

#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/template/PrintComUtils.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

TChartScale ChartScale(const std::vector<std::vector<double>>& values)
{
    int m = 0;
    double v = 0;
    for (const auto& series : values) {
        for (const double value : series) {
            if (m < value) {
                m = RoundEven(value + 0.5);
                v = value;
            }
        }
    }
    // The power of ten with one more zero than m has digits: a value of 73 gives m 74, top 100 and
    // step 10. With no value above 0, m stays 0 and top is 10, which the last branch brings down
    // to a scale of 1 and 1.
    const int digits = m == 0 ? 1 : int(QString::number(m).size());
    int top = int(std::pow(10, digits));
    int step = std::max(1, top / 10);
    TChartScale scale;
    if (top < 5 * m) {
        int c = top;
        // The comparison is strict, so a value lying exactly on a tick keeps a step of headroom:
        // 40 gives a maximum of 50, not 40.
        while (c - step > v)
            c -= step;
        scale.Maximum = c;
        // Six or more even steps are halved to keep the labels sparse: 73 gives a maximum of 80
        // with 8 steps of 10, which become 4 of 20. An odd count such as 7 stays, since double
        // steps would not end on the maximum.
        scale.Step = (c / step >= 5 && (c / step) % 2 == 0) ? step * 2 : step;
        return scale;
    }
    // Values small against their power of ten start from a fifth of it with finer steps: 12 gives
    // top 20 and step 4, and c comes down to a maximum of 16.
    top = std::max(1, top / 5);
    step = std::max(1, top / 5);
    int c = top;
    while (c - step > v)
        c -= step;
    scale.Maximum = c;
    scale.Step = step;
    return scale;
}

// Cells outside the grid read as 0, so drawing code needs no bounds check of its own.
double TStatisticGraphic::GetValue(int series, int category) const
{
    if (series < 0 || series >= int(m_values.size()) || category < 0
        || category >= int(m_values[size_t(series)].size()))
        return 0;
    return m_values[size_t(series)][size_t(category)];
}

// New cells are filled with 0: setting series 2, category 4 in an empty chart makes 3 series of 5
// categories. A negative index is ignored.
void TStatisticGraphic::SetValue(int series, int category, double value)
{
    if (series < 0 || category < 0)
        return;
    if (category >= m_categoryCount)
        SetCategoryCount(category + 1);
    if (series >= int(m_values.size()))
        SetSeriesCount(series + 1);
    m_values[size_t(series)][size_t(category)] = value;
}

void TStatisticGraphic::SetSeriesCount(int n)
{
    if (n <= 0)
        return;
    m_values.resize(size_t(n));
    // Each series is kept exactly m_categoryCount long, which SetValue relies on when it indexes
    // without a further check. SetCategoryCount keeps the same rule from the other side.
    for (auto& series : m_values)
        series.resize(size_t(m_categoryCount), 0);
}

void TStatisticGraphic::SetCategoryCount(int n)
{
    if (n <= 0)
        return;
    m_categoryCount = n;
    for (auto& series : m_values)
        series.resize(size_t(n), 0);
}

QColor TStatisticGraphic::SeriesColor(int series)
{
    static const QColor palette[10]
        = { QColor(251, 130, 0), QColor(128, 0, 128), QColor(0, 128, 0), QColor(255, 0, 0), QColor(255, 255, 0),
              QColor(0, 0, 255), QColor(0, 128, 128), QColor(0, 236, 245), QColor(255, 255, 225), QColor(128, 128, 0) };
    // The remainder of a negative number is negative in C++, so 10 is added before the second one:
    // series 12 gets colour 2 and series -1 gets colour 9.
    return palette[((series % 10) + 10) % 10];
}

// ---- scaled primitives ----------------------------------------------------------

int TStatisticGraphic::TextWidth(const QString& text, const TFontRec& font) const
{
    // Measured at the unscaled font size, because layout is done in unscaled pixels, and rounded
    // up so that a reserved width is not short by a fraction.
    return int(std::ceil(QFontMetricsF(ReportFont(font, std::max(1, font.Size))).horizontalAdvance(text)));
}

// Leaves the painter's pen in the font's colour. Callers that go on to draw lines or outlined
// boxes in black have to set the pen again.
void TStatisticGraphic::TextOut(QPainter& painter, int x, int y, const QString& text, const TFontRec& font) const
{
    const int size = std::max(1, RoundEven(font.Size * Scale));
    const QFont f = ReportFont(font, size);
    painter.setFont(f);
    painter.setPen(ReportColor(font.Color));
    // y is the top of the font's em box: the faces' extra leading is shared
    // above and below it.
    const QFontMetricsF metrics(f);
    // With an ascent of 15, a descent of 5 and a size of 16, the extra leading is 4; half of it is
    // taken off the ascent, and the baseline lies 13 below y.
    const double baseline = metrics.ascent() - (metrics.ascent() + metrics.descent() - size) / 2;
    painter.drawText(QPointF(RoundEven(x * Scale), RoundEven(y * Scale) + baseline), text);
}

void TStatisticGraphic::Line(QPainter& painter, int x1, int y1, int x2, int y2) const
{
    painter.drawLine(RoundEven(x1 * Scale), RoundEven(y1 * Scale), RoundEven(x2 * Scale), RoundEven(y2 * Scale));
}

// The outline is drawn with whatever pen is current, and the fill stays set as the painter's
// brush. That is why drawLegend goes back to NoBrush before it draws a frame.
void TStatisticGraphic::FillRect(QPainter& painter, const TPixelRect& r, const QColor& fill) const
{
    const TPixelRect s = ScaleRect(r, Scale);
    painter.setBrush(fill);
    painter.drawPolygon(QPolygon(
        { QPoint(s.Left, s.Top), QPoint(s.Right, s.Top), QPoint(s.Right, s.Bottom), QPoint(s.Left, s.Bottom) }));
}

// Needs the geometry DrawFrame computed. Maximum / Step is the whole number of ticks, so the full
// scale spans ticks * TickHeight: with a maximum of 80, a step of 20 and a TickHeight of 30, a
// value of 50 is 0.625 * 4 * 30 = 75 high. A negative value gives a negative height.
int TStatisticGraphic::ValueHeight(double value) const
{
    const Geometry& g = m_geometry;
    return RoundEven(value / g.Axis.Maximum * (g.Axis.Maximum / g.Axis.Step) * g.TickHeight);
}

// ---- the common frame ---------------------------------------------------------

void TStatisticGraphic::drawLegend(QPainter& painter, const TPixelRect& rect, const QStringList& names, int titleHeight)
{
    const TFontRec& font = Settings.DataFont;
    const int n = int(names.size());
    // The widest name sets the width of every entry, so swatches and names line up.
    int w = 0;
    for (const QString& name : names)
        w = std::max(w, TextWidth(name, font));
    const int s = font.Size;
    const int h = n * (s + 4);
    const int W = rect.width();
    const int H = rect.height();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    auto column = [&](int left, int right, int top, int nameX) {
        painter.setBrush(Qt::NoBrush);
        const TPixelRect frame = ScaleRect({ left, top, right, top + h }, Scale);
        painter.drawRect(frame.Left, frame.Top, frame.width(), frame.height());
        for (int i = 0; i < n; ++i) {
            FillRect(painter, { left + 4, top + i * (s + 4) + 4, right - w - 4, top + (i + 1) * (s + 4) - 4 },
                SeriesColor(i));
            TextOut(painter, nameX, top + i * (s + 4) + 2, names.at(i), font);
        }
    };
    // Entries follow each other at a pitch of w + 22. With w 40, the first swatch spans 4 to 20
    // from the frame's left and its name starts at 23, while the second swatch starts at 66.
    auto row = [&](int top) {
        const int m2 = (w + 24) * n;
        const int left = rect.Left + RoundEven(W / 2.0 - m2 / 2.0 - n / 2.0);
        const TPixelRect frame = ScaleRect({ left, top, left + m2, top + s + 4 }, Scale);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.Left, frame.Top, frame.width(), frame.height());
        for (int i = 0; i < n; ++i) {
            FillRect(painter, { left + i * (w + 22) + 4, top + 4, (w + 22) * (i + 1) + left - w - 2, top + s },
                SeriesColor(i));
            TextOut(painter, (i + 1) * (w + 22) + left - w + 1, top + 2, names.at(i), font);
        }
    };
    // Each case paints the legend and records the space it takes, measured from the chart's edge,
    // in the m_legend margins that DrawFrame then keeps free. Case 4 claims room both at the top
    // and at the right; an unlisted position draws nothing and leaves the margins at 0.
    switch (Settings.LegendPosition) {
    case 1: {
        const int top = rect.Top + RoundEven(H / 2.0 - h / 2.0) - 2;
        column(rect.Left + 4, rect.Left + w + 24, top, rect.Left + 24 - 2);
        m_legendLeft = w + 24;
        break;
    }
    case 2: {
        const int top = rect.Top + titleHeight + 2;
        row(top);
        m_legendTop = top + s + 4 - rect.Top;
        break;
    }
    case 3:
        row(rect.Bottom - 2 * s - 4);
        m_legendBottom = 2 * s + 4;
        break;
    case 4:
    case 5: {
        const int right = rect.Right - RoundEven(W * 0.02);
        const int left = right - w - 20;
        const int top
            = Settings.LegendPosition == 4 ? rect.Top + titleHeight + 2 : rect.Top + RoundEven(H / 2.0 - h / 2.0) - 2;
        column(left, right, top, right - w - 1);
        if (Settings.LegendPosition == 4)
            m_legendTop = h + titleHeight + 2;
        m_legendRight = rect.Right - left;
        break;
    }
    default:
        break;
    }
}

// Table columns share X0 and ColumnWidth with the plot, so each value stands under its category.
// DrawFrame therefore calls this after the column width has its final value.
void TStatisticGraphic::drawTable(QPainter& painter, const QStringList& names, int top, int rowHeight, int headerWidth)
{
    const Geometry& g = m_geometry;
    const TFontRec& font = Settings.DataFont;
    painter.setPen(Qt::black);
    const int left = g.X0 - headerWidth;
    const int right = g.X0 + g.Columns * g.ColumnWidth;
    for (int i = 0; i < GetSeriesCount(); ++i) {
        const int y = top + i * rowHeight;
        Line(painter, left, y + rowHeight, right, y + rowHeight);
        FillRect(painter, { left + 4, y + 4, left + 4 + rowHeight - 8, y + rowHeight - 4 }, SeriesColor(i));
        TextOut(painter, left + rowHeight, y + 2, i < names.size() ? names.at(i) : QString(), font);
        for (int c = 0; c < g.Columns; ++c) {
            // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
            const QString text = QString::number(GetValue(i, c), 'g', 15);
            const int x = g.X0 + c * g.ColumnWidth + (g.ColumnWidth - TextWidth(text, font)) / 2;
            TextOut(painter, x, y + 2, text, font);
        }
    }
    Line(painter, left, top, left, top + GetSeriesCount() * rowHeight);
    for (int c = 0; c <= g.Columns; ++c)
        Line(painter, g.X0 + c * g.ColumnWidth, top, g.X0 + c * g.ColumnWidth, top + GetSeriesCount() * rowHeight);
}

// Starts at m_legendLeft, so drawLegend must have run. The returned width goes into the plot's
// left offset, and an empty title takes no room.
int TStatisticGraphic::drawYTitle(QPainter& painter, const TPixelRect& rect) const
{
    const QString& title = Settings.YTitle;
    if (title.isEmpty())
        return 0;
    const TFontRec& font = Settings.AxisLabelFont;
    const int width = font.Size + 10;
    const bool latin = std::all_of(title.begin(), title.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (latin) {
        // One line turned a quarter counter-clockwise, reading upward.
        const QFont f = ReportFont(font, std::max(1, RoundEven(font.Size * Scale)));
        const QFontMetricsF metrics(f);
        // The font is already at drawing size, so its measure is divided by Scale to get back to
        // layout pixels.
        const double length = metrics.horizontalAdvance(title) / Scale;
        const int x = rect.Left + m_legendLeft;
        // The text runs upward from y, which is thus its lower end: in a rectangle from 0 to 200,
        // a length of 60 gives y 130 and the title ends at 70, centred on 100.
        const int y = RoundEven(rect.Bottom - (rect.height() / 2.0 - length / 2));
        painter.save();
        painter.setFont(f);
        painter.setPen(ReportColor(font.Color));
        painter.translate(RoundEven(x * Scale), RoundEven(y * Scale));
        painter.rotate(-90);
        // After the turn, the text's downward direction points right on the page, so the ascent
        // moves the baseline right and the letter tops lie at x.
        painter.drawText(QPointF(0, metrics.ascent()), title);
        painter.restore();
        return width;
    }
    // One character per line in a column beside the value labels.
    QStringList characters;
    for (const QChar c : title)
        characters << QString(c);
    const int height = int(title.size()) * (Settings.AxisTitleFont.Size + 2);
    const int top = rect.Top + (rect.height() - height) / 2;
    const int left = rect.Left + m_legendLeft;
    DrawTextInRect(painter, characters.join(QLatin1Char('|')), { left, top, left + width, top + height }, font,
        TCellPadding(), Scale, true, true, 4);
    return width;
}

void TStatisticGraphic::DrawFrame(QPainter& painter, const TPixelRect& rect)
{
    Geometry& g = m_geometry;
    m_legendLeft = m_legendTop = m_legendRight = m_legendBottom = 0;
    const bool table = Settings.ShowTable;
    const int xLabelStrip = Settings.ShowXAxis || table ? Settings.AxisTitleFont.Size + 2 : 0;
    // The scale comes first because the width of its largest label helps decide where the plot
    // begins.
    g.Axis = ChartScale(m_values);
    const int yLabelWidth = TextWidth(QString::number(g.Axis.Maximum), Settings.AxisLabelFont) + 4;
    painter.setPen(Qt::black);
    FillRect(painter, rect, Background);
    int titleHeight = 0;
    if (!Settings.Title.isEmpty()) {
        titleHeight = Settings.TitleFont.Size + 20;
        DrawTextInRect(painter, Settings.Title, { rect.Left, rect.Top, rect.Right, rect.Top + titleHeight },
            Settings.TitleFont, TCellPadding(), Scale, false, false, 4);
    }
    QStringList names = SeriesNames.isEmpty() ? QStringList() : SeriesNames.split(QLatin1Char('|'));
    // Missing names become empty strings, so the legend still shows a swatch for each series.
    while (names.size() < GetSeriesCount())
        names << QString();
    drawLegend(painter, rect, names, titleHeight);
    int xTitleHeight = 0;
    if (!Settings.XTitle.isEmpty()) {
        xTitleHeight = Settings.AxisTitleFont.Size + 14;
        const int bottom = rect.Bottom - m_legendBottom - 4;
        DrawTextInRect(painter, Settings.XTitle, { rect.Left, bottom - xTitleHeight, rect.Right, bottom },
            Settings.AxisTitleFont, TCellPadding(), Scale, false, false, 4);
    }
    const int yTitleWidth = drawYTitle(painter, rect);
    const int rowHeight = Settings.DataFont.Size + 4;
    int headerWidth = 0;
    int tableHeight = 0;
    if (table) {
        tableHeight = GetSeriesCount() * rowHeight;
        for (const QString& name : names)
            headerWidth = std::max(headerWidth, TextWidth(name, Settings.DataFont) + rowHeight + 4);
        headerWidth += 20;
    }
    // Value labels and the table's header share the strip left of the plot, so the wider one
    // decides.
    const int leftOffset = std::max(yLabelWidth, headerWidth) + m_legendLeft + yTitleWidth;
    const int topOffset = m_legendTop + titleHeight;
    const int bottomOffset = xTitleHeight + tableHeight + xLabelStrip + m_legendBottom;
    g.Columns = std::max(1, m_categoryCount);
    const int plotLeft = rect.Left + leftOffset + 20;
    const int plotRight = rect.Right - m_legendRight - 5;
    // The division is rounded up by the extra 1, which can overshoot; the check further down then
    // falls back to plain division. With 325 pixels from X0 to the right limit and 100 categories,
    // 300 / 100 + 1 = 4 would need 400, so the width becomes 3.
    g.ColumnWidth = (plotRight - plotLeft) / g.Columns + 1;
    const int plotTop = rect.Top + topOffset + 5;
    const int plotBottom = rect.Bottom - bottomOffset;
    const int ticks = std::max(1, g.Axis.Maximum / g.Axis.Step);
    g.TickHeight = (plotBottom - plotTop) / ticks + 1;
    g.X0 = rect.Left + leftOffset;
    g.Y0 = rect.Bottom - bottomOffset;
    if (g.X0 + g.ColumnWidth * g.Columns > rect.Right - m_legendRight)
        g.ColumnWidth = std::max(1, (rect.Right - m_legendRight - g.X0) / g.Columns);
    if (ticks * g.TickHeight > g.Y0 - rect.Top - topOffset)
        g.TickHeight = std::max(1, (g.Y0 - rect.Top - topOffset) / ticks);
    const int x1 = g.X0 + g.ColumnWidth * g.Columns;
    // The plot's top follows from whole ticks rather than from plotTop, so the axis maximum falls
    // exactly on the upper frame line.
    const int y1 = g.Y0 - ticks * g.TickHeight;
    painter.setPen(Qt::black);
    if (table)
        drawTable(painter, names, g.Y0 + xLabelStrip, rowHeight, headerWidth);
    Line(painter, g.X0, y1, x1, y1);
    Line(painter, g.X0, g.Y0, x1, g.Y0);
    Line(painter, g.X0, g.Y0, g.X0, y1);
    Line(painter, x1, g.Y0, x1, y1);
    for (int c = 0; c < g.Columns && Settings.ShowXAxis; ++c) {
        const QString label = QString::number(c + 1);
        const int x = g.X0 + c * g.ColumnWidth + (g.ColumnWidth - TextWidth(label, Settings.AxisTitleFont)) / 2;
        TextOut(painter, x, g.Y0 + 1, label, Settings.AxisTitleFont);
        painter.setPen(Qt::black);
        if (!table)
            Line(painter, g.X0 + c * g.ColumnWidth, g.Y0, g.X0 + c * g.ColumnWidth, g.Y0 - 4);
    }
    for (int k = 1; k <= ticks && Settings.ShowYAxis; ++k) {
        const int y = g.Y0 - k * g.TickHeight;
        painter.setPen(Qt::black);
        Line(painter, g.X0, y, g.X0 + 4, y);
        const QString label = QString::number(k * g.Axis.Step);
        // Centres the label on its tick but keeps the topmost one from rising above the chart.
        const int labelTop = std::max(rect.Top, y - Settings.AxisLabelFont.Size / 2);
        TextOut(painter, g.X0 - 2 - TextWidth(label, Settings.AxisLabelFont), labelTop, label, Settings.AxisLabelFont);
    }
    painter.setPen(QPen(Qt::gray));
    // Grid[2] and Grid[3] imply the main lines of their direction as well; their own loops below
    // add the lines halfway between. Starting at 1 and stopping before Columns leaves the frame's
    // sides black.
    for (int k = 1; k < g.Columns && (Settings.Grid[0] || Settings.Grid[2]); ++k)
        Line(painter, g.X0 + k * g.ColumnWidth, g.Y0, g.X0 + k * g.ColumnWidth, y1);
    for (int k = 1; k <= ticks && (Settings.Grid[1] || Settings.Grid[3]); ++k)
        Line(painter, g.X0, g.Y0 - k * g.TickHeight, x1, g.Y0 - k * g.TickHeight);
    for (int k = 1; k <= g.Columns && Settings.Grid[2]; ++k)
        Line(painter, g.X0 + k * g.ColumnWidth - g.ColumnWidth / 2, g.Y0, g.X0 + k * g.ColumnWidth - g.ColumnWidth / 2,
            y1);
    for (int k = 1; k <= ticks && Settings.Grid[3]; ++k)
        Line(painter, g.X0, g.Y0 + g.TickHeight / 2 - k * g.TickHeight, x1, g.Y0 + g.TickHeight / 2 - k * g.TickHeight);
    painter.setPen(Qt::black);
}

void TBarStatGraphic::Draw(QPainter& painter, const TPixelRect& rect)
{
    painter.save();
    DrawFrame(painter, rect);
    const Geometry& g = m_geometry;
    // Two slots more than there are series leave a gap around each group: a ColumnWidth of 60 with
    // 3 series gives slots of 13, with bars from 13 to 52.
    const int slot = g.ColumnWidth / (GetSeriesCount() + 2) + 1;
    painter.setPen(Qt::black);
    for (int c = 0; c < GetCategoryCount(); ++c) {
        for (int i = 0; i < GetSeriesCount(); ++i) {
            const int x = g.X0 + c * g.ColumnWidth + (i + 1) * slot;
            const int top = g.Y0 - ValueHeight(GetValue(i, c));
            // A negative value puts top below the base line, so the two edges are ordered here and
            // the bar hangs down from Y0.
            FillRect(painter, { x, std::min(top, g.Y0), x + slot, std::max(top, g.Y0) }, SeriesColor(i));
            if (Settings.ValueMarks == 1) {
                const QString text = QString::number(GetValue(i, c), 'g', 15);
                TextOut(painter, x + (slot - TextWidth(text, Settings.DataFont)) / 2, top - Settings.DataFont.Size - 2,
                    text, Settings.DataFont);
                painter.setPen(Qt::black);
            }
        }
    }
    painter.restore();
}

void TLineStatGraphic::Draw(QPainter& painter, const TPixelRect& rect)
{
    painter.save();
    DrawFrame(painter, rect);
    const Geometry& g = m_geometry;
    const int slot = g.ColumnWidth / (GetSeriesCount() + 2);
    std::vector<QPolygon> lines(static_cast<size_t>(GetSeriesCount()));
    for (int c = 0; c < GetCategoryCount(); ++c) {
        for (int i = 0; i < GetSeriesCount(); ++i) {
            const int start = g.X0 + (slot + 1) * (i + 1) + c * g.ColumnWidth;
            // Same slots as the bar chart, with the marker at the middle: a ColumnWidth of 60 with
            // 3 series puts the first at 13 + 6 = 19.
            const int x = start + (slot + 1) / 2;
            const int y = g.Y0 - ValueHeight(GetValue(i, c));
            painter.setPen(Qt::black);
            FillRect(painter, { x - 6, y - 6, x + 6, y + 6 }, SeriesColor(i));
            if (Settings.ValueMarks == 1) {
                const QString text = QString::number(GetValue(i, c), 'g', 15);
                TextOut(painter, x - TextWidth(text, Settings.DataFont) / 2, y - 6 - Settings.DataFont.Size - 2, text,
                    Settings.DataFont);
            }
            // Points are stored already scaled because drawPolyline takes device positions and
            // does not pass through Line. The lines are drawn after the loop, over the markers.
            lines[size_t(i)] << QPoint(RoundEven(x * Scale), RoundEven(y * Scale));
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        painter.setPen(QPen(SeriesColor(int(i)), std::max(1, RoundEven(Scale))));
        painter.drawPolyline(lines[i]);
    }
    painter.restore();
}
