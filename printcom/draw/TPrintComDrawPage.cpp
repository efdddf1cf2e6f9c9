// Page drawing: the walk over a page's object groups in every mode, the cell
// drawer, the value texts of a page and picture cells.
#include "printcom/draw/LineBreaks.h"
#include "printcom/draw/PageDrawState.h"
#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/formula/FormulaValue.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include "platform/UserInteraction.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace
{

// Rounds up for non-negative a, so 45 slots at 20 rows a page give (45 + 19) / 20 = 3. A divisor
// of 0 or less gives 0 instead of a division error.
int ceilDiv(int a, int b)
{
    return b <= 0 ? 0 : (a + b - 1) / b;
}

// A missing field or a row outside 0..ValueCount-1 gives an invalid QVariant, so a caller may pass
// -1 for a row that has no data.
QVariant valueAt(const TFieldRec* field, int row)
{
    return field && row >= 0 && row < field->ValueCount ? field->Values.at(row) : QVariant();
}

bool isZeroText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return IsNumberText(trimmed) && trimmed.toDouble() == 0;
}

// Lengths in centimetres for the worksheet page set-up.
QString marginText(double units, const QString& unitName)
{
    // The floor of 0.1 cm applies after the conversion, so a margin of zero or less still comes
    // out positive.
    const double cm = std::max(0.1, units * UnitRatio(unitName, QStringLiteral("厘米")));
    return FormatDecimals(QString::number(cm, 'f', 10), 5, true);
}

// The types whose values the report formats as numbers with decimals.
bool isNumberType(int dataType)
{
    return dataType == ValueType::Float || dataType == ValueType::Double || dataType == 15;
}

} // namespace

// Recovers the number behind a printed text, and accepts it only if formatting the number again
// gives the same characters. With prefix "¥" and separator ",", the text "¥1,234.50" becomes
// "1234.50", value 1234.5 with 2 decimals, which writes back identically. Anything else returns an
// invalid number and the cell stays text.
TCellNumber PrintedNumber(const QString& text, const QString& prefix, const QString& suffix, const QString& separator)
{
    // The length test stops prefix and suffix from claiming the same characters: with "a" as both,
    // the text "a" would pass the other two tests and leave a length of -1 for mid().
    if (text.size() < prefix.size() + suffix.size() || !text.startsWith(prefix) || !text.endsWith(suffix))
        return {};
    if (!separator.isEmpty() && separator != QLatin1String(","))
        return {}; // a workbook groups thousands by "," only
    const QString shown = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
    QString digits = shown;
    digits.remove(QLatin1Char(','));
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch match = plain.match(digits);
    // Regrouping the bare digits must reproduce the shown text, so commas in other places than
    // GroupThousands puts them are refused.
    if (!match.hasMatch() || GroupThousands(digits, separator) != shown)
        return {};
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // Without a fraction the group is empty and this is 0. The test below then refuses "-0", "007"
    // (written back as "7") and numbers with more digits than a double can hold.
    const int decimals = int(match.capturedLength(1));
    // The digits written back from the number: what a workbook shows.
    if (!ok || !std::isfinite(value) || (value == 0 && digits.startsWith(QLatin1Char('-')))
        || QString::number(value, 'f', decimals) != digits)
        return {};
    // The full text travels with the number so that emitCell can tell whether an event changed the
    // cell afterwards.
    return { true, value, decimals, !separator.isEmpty(), prefix, suffix, text };
}

// ---- entry points -------------------------------------------------------------

int TPrintCom::DrawPage(int pageNo, QPainter& painter, int offsetX, int offsetY, TDrawMode mode)
{
    TPageDrawState s;
    // This overload supplies a painter but no sink and no edge lists, so every mode except Layout
    // is drawn as Canvas.
    s.Mode = mode == TDrawMode::Layout ? TDrawMode::Layout : TDrawMode::Canvas;
    s.Painter = &painter;
    // The set belongs to the report and not to the page, so a warning shown on one page is not
    // repeated on the next.
    s.Warned = &m_warned;
    TTextFaces faces(&painter);
    s.Faces = &faces;
    painter.save();
    painter.translate(offsetX, offsetY);
    int bottom = -1;
    // The caller's painter must get its state back even when drawing throws; otherwise the
    // translation would carry over into whatever is drawn next.
    try {
        bottom = drawPage(pageNo, s);
    } catch (...) {
        painter.restore();
        throw;
    }
    painter.restore();
    return bottom;
}

// Sends a page to a sink in two passes: a Grid pass gathers the cell edges, then a second pass
// sends the cells. BeginPage needs the complete edges before the first cell arrives, so the passes
// cannot be merged.
int TPrintCom::DrawPage(int pageNo, TDrawMode mode, TPageCellSink& sink)
{
    TPageDrawState s;
    s.Mode = mode == TDrawMode::Workbook ? TDrawMode::Workbook : TDrawMode::OutputData;
    s.Sink = &sink;
    s.Warned = &m_warned;
    QList<int> xs;
    QList<int> ys;
    // Rows come before columns in this call, the reverse of BeginPage. A page outside the plan
    // leaves here, before the sink has been told of it.
    if (CollectPageGrid(pageNo, ys, xs) < 0)
        return -1;
    // exportBorder compares cells with the first and last of these edges to find the outer
    // columns, so they must be set before the cells are drawn.
    s.ExportColumns = xs;
    if (s.Mode == TDrawMode::Workbook)
        sink.BeginPage(pageNo, xs, ys, workbookPageSetup());
    const int bottom = drawPage(pageNo, s);
    // EndPage gets a zero-based page index, unlike BeginPage, and the height left under the last
    // content: with a page bottom of 1000 and content down to 940 it is 60.
    if (s.Mode == TDrawMode::OutputData)
        sink.EndPage(pageNo - 1, Settings.PageRect.Bottom - bottom);
    return bottom;
}

// Runs the normal walk in Grid mode, where cells add their edges to the lists and nothing is
// painted. The lists are appended to and not cleared, then sorted and stripped of duplicates.
int TPrintCom::CollectPageGrid(int pageNo, QList<int>& rowEdges, QList<int>& colEdges)
{
    TPageDrawState s;
    s.Mode = TDrawMode::Grid;
    s.Warned = &m_warned;
    // Seeding the page's own left and top puts these edges into the grid even if no cell touches
    // them.
    colEdges << Settings.PageRect.Left;
    rowEdges << Settings.PageRect.Top;
    s.Xs = &colEdges;
    s.Ys = &rowEdges;
    const int bottom = drawPage(pageNo, s);
    colEdges = SortUnique(colEdges);
    rowEdges = SortUnique(rowEdges);
    return bottom;
}

TWorkbookPageSetup TPrintCom::workbookPageSetup() const
{
    const TTemplateSettings& t = Settings;
    TWorkbookPageSetup setup;
    setup.Landscape = t.PageHeight < t.PageWidth;
    setup.MarginLeft = marginText(t.MarginLeft, t.UnitName);
    // The cap of 0.7 is in the template's unit and is applied before the conversion to
    // centimetres.
    setup.MarginRight = marginText(t.MarginRight > 0.7 ? 0.7 : t.MarginRight, t.UnitName);
    // Top and bottom depend on the page's shape alone. A square page is not Landscape above, yet
    // takes the 0.7 here.
    const double topBottom = t.PageWidth < t.PageHeight ? 0.6 : 0.7;
    setup.MarginTop = marginText(topBottom, t.UnitName);
    setup.MarginBottom = setup.MarginTop;
    setup.PaperCode = t.PaperCode;
    return setup;
}

// Paints the blank sheet with a shadow: one black strip below it and one to its right, each moved
// by e so that the sheet seems to lie above the background.
void TPrintCom::DrawPageSheet(QPainter& painter, int x, int y) const
{
    const int w = RoundEven(Settings.PageWidth * Scaling());
    const int h = RoundEven(Settings.PageHeight * Scaling());
    const int e = RoundEven(Scaling() * 10);
    painter.save();
    painter.setPen(QPen(Qt::black));
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygon({ QPoint(x, y), QPoint(x + w, y), QPoint(x + w, y + h), QPoint(x, y + h) }));
    painter.fillRect(QRect(QPoint(x + e, y + h), QPoint(x + e + w, y + h + e)), Qt::black);
    painter.fillRect(QRect(QPoint(x + w, y + e), QPoint(x + w + e, y + e + h)), Qt::black);
    painter.restore();
}

// ---- the walk -------------------------------------------------------------------

int TPrintCom::drawPage(int askedPage, TPageDrawState& s) const
{
    // The order of the steps below matters: each group paints over the earlier ones, and the feet
    // need the shift that the flow rows work out.
    const TPagePlan& p = m_plan;
    int page = askedPage;
    // Cross-tab pages may be shown in another order. From here on page selects the content, while
    // askedPage stays the number the caller asked for and is what OnProgress reports.
    if (s.Mode != TDrawMode::Layout && CrossTab.Mode && CrossTab.DisplayOrder != 0)
        page = p.Cross.MapPage(
            page, CrossTab.DisplayOrder, std::max(1, GetRowsPerPage()), std::max(1, CrossTab.ColumnsPerPage));
    s.Page = page;
    s.AskedPage = askedPage;
    s.Place = LayoutAreas(page);
    s.EmptyBefore = 0;
    for (int i = 0; i < page - 1 && i < int(p.PageRows.size()); ++i)
        s.EmptyBefore += p.PageRows[size_t(i)] <= 0 ? 1 : 0; // 0, or -1 after a bill without rows
    // Used as 0 or 1 in the page arithmetic of pageRowRange and billOfPage. The bounds are tested
    // because Layout mode gets here with pages outside the plan too.
    s.EmptyHere = p.PageCount > 0 && page >= 1 && page <= int(p.PageRows.size()) && p.PageRows[size_t(page - 1)] <= 0;
    // Layout shows the template without data, so it needs no planned page. In the other modes -1
    // tells the callers that the page does not exist.
    if (s.Mode != TDrawMode::Layout && (page < 1 || page > p.PageCount))
        return -1;
    s.TotalRows = p.TotalRows;
    // In continuous display each bill fills one page, so the page number selects the bill and the
    // row total is that bill's alone.
    if (Settings.ContinuousDisplay && p.BillRowSpans.size() > 1)
        s.TotalRows = page - 1 < int(p.BillRowSpans.size()) ? p.BillRowSpans[size_t(page - 1)] : 0;
    if (s.Mode != TDrawMode::Layout)
        pageRowRange(s);
    // An export walks each page twice; leaving out the Grid pass keeps the progress to one report
    // a page.
    if (OnProgress && s.Mode != TDrawMode::Grid)
        OnProgress(Settings.TemplateName, p.PageCount, askedPage);
    // Drawn first so that the page's content paints over it.
    if (s.canvas() && WatermarkOn)
        drawWatermark(s);
    drawVerticalColumns(s);
    drawTitles(s);
    drawHeads(s, m_lists.TableHeads, 0);
    const TTemplateBands& bands = s.Place.Bands;
    drawColumns(s, m_lists.ColumnHeads, bands.ColumnHead, 0);
    if (CrossTab.Mode && s.Mode != TDrawMode::Layout)
        drawCrossCells(s);
    else if (s.Mode != TDrawMode::Layout)
        drawFlowRows(s);
    // Takes the bottom of the rows into s.Bottom before the totals place cells of their own.
    endGroup(s);
    drawTotals(s);
    // bands refers to s.Place, so this reads the FlowShift that drawFlowRows has just written.
    // Computed any earlier, it would leave the feet where the template has them.
    const int footShift = bands.Flow.FlowShift + bands.GrandTotalShift + bands.BillTotalShift;
    drawColumns(s, m_lists.ColumnFoots, bands.ColumnFoot, footShift);
    drawHeads(s, m_lists.TableFoots, footShift);
    drawPageNumbers(s);
    drawShapes(s);
    drawCharts(s);
    drawBillObjects(s);
    drawAreas(s);
    return s.Bottom;
}

// Takes the bottom of the last placed cell, not the lowest one, into the page's bottom, and does
// nothing if no cell was placed since the previous call.
void TPrintCom::endGroup(TPageDrawState& s) const
{
    if (s.Placed)
        s.Bottom = std::max(s.Bottom, s.LastCellBottom);
    s.Placed = false;
}

void TPrintCom::drawWatermark(TPageDrawState& s) const
{
    TFontRec font;
    font.Name = QStringLiteral("黑体");
    font.Size = 48;
    font.Color = 12639424;
    // Without a known printer page the template's page size stands in.
    const TPixelRect printer
        = PrinterPage.width() > 0 ? PrinterPage : TPixelRect { 0, 0, Settings.PageWidth, Settings.PageHeight };
    // Above the table head, at the right of the title: over the table foot
    // it would cover the approvers' opinions.
    const int bottom = std::max(s.Place.Bands.Title.Rect.Bottom - 30, printer.Top + 60);
    const TPixelRect r { printer.Left + printer.width() * 2 / 3, printer.Top, printer.Right - 50, bottom };
    DrawLineText(*s.Painter, WatermarkText, r, font, Settings.CellPadding, Scaling());
}

// ---- cells --------------------------------------------------------------------

void TPrintCom::emitCell(TPageDrawState& s, const TPixelRect& rect, QString text, const TFontRec& font, int align,
    const TShowInfoRec& show, const TBorderRec& border, const TCellNumber& number, bool figure) const
{
    // Kept before OnReplaceString may edit the text; a text that differs afterwards is no longer
    // laid out as a figure.
    const QString asFormatted = figure ? text : QString();
    // Set in every mode, Grid included, so that the page's bottom is measured the same way in each
    // pass.
    s.Placed = true;
    s.LastCellBottom = rect.Bottom;
    switch (s.Mode) {
    case TDrawMode::Grid:
        // The Grid pass leaves before OnReplaceString, so the handler does not see a cell once for
        // the edges and again for the output.
        AddRectEdges(rect, *s.Xs, *s.Ys);
        return;
    case TDrawMode::Workbook:
    case TDrawMode::OutputData: {
        // Workbook cells skip the replacement and keep their text as formatted.
        if (s.Mode == TDrawMode::OutputData && OnReplaceString)
            OnReplaceString(text);
        // A text an event changed is no longer the figure of the number.
        const bool isNumber = number.Valid && number.Text == text;
        TPageCell cell { rect, text, font, align, show, border, {}, isNumber ? number : TCellNumber(),
            figure && text == asFormatted };
        s.Sink->AddCell(cell);
        return;
    }
    default:
        break;
    }
    if (OnReplaceString)
        OnReplaceString(text);
    TCellPadding padding = Settings.CellPadding;
    if (font.Name == QStringLiteral("Arial Narrow"))
        padding.Bottom = -1;
    QPainter& painter = *s.Painter;
    // Layout ignores the object's own border and Shrink option: every cell gets the same thin
    // frame and has its text shrunk to fit.
    if (s.Mode == TDrawMode::Layout) {
        TBorderRec dotted;
        for (int side = 0; side < 4; ++side) {
            dotted.Width[side] = 1;
            dotted.Color[side] = 12632256;
            dotted.Style[side] = 2;
        }
        DrawCellBorders(painter, rect, dotted, Scaling());
        DrawTextInRect(painter, *s.Faces, text, rect, font, padding, Scaling(), true, true, align);
        return;
    }
    // A rotated font takes precedence over the figure layout, so a figure in such a font is drawn
    // as vertical text.
    if (font.Angle != 0)
        DrawVerticalText(painter, text, rect, font, padding, Scaling(), align);
    else if (figure && text == asFormatted)
        DrawFigureInRect(painter, *s.Faces, text, rect, font, padding, Scaling(), show.Shrink, align);
    else
        DrawTextInRect(painter, *s.Faces, text, rect, font, padding, Scaling(), true, show.Shrink, align);
    DrawCellBorders(painter, rect, border, Scaling());
}

// Warnings are told apart by text alone; the title does not count. The text is recorded before the
// box opens, so drawing that happens while it is open does not raise it again. Without a set, each
// call shows the box.
void TPrintCom::warnOnce(TPageDrawState& s, const QString& text, const QString& title) const
{
    if (s.Warned && s.Warned->contains(text))
        return;
    if (s.Warned)
        s.Warned->insert(text);
    WarningMessageBox(text, title);
}

void TPrintCom::emitPicture(TPageDrawState& s, const TPixelRect& cell, const QString& file, int align,
    const TBorderRec& border, bool flowCell) const
{
    const QFileInfo info(file);
    const bool ole = info.suffix().compare(QStringLiteral("ole"), Qt::CaseInsensitive) == 0;
    if (!s.canvas()) {
        if (s.Mode == TDrawMode::Grid) {
            emitCell(s, cell, {}, TFontRec(), align, TShowInfoRec(), border);
            return;
        }
        s.Placed = true;
        s.LastCellBottom = cell.Bottom;
        // A missing file or an OLE object is sent with an empty path, so the cell keeps its place
        // and border in the output.
        TPageCell out { cell, {}, TFontRec(), align, TShowInfoRec(), border, info.exists() && !ole ? file : QString() };
        s.Sink->AddCell(out);
        return;
    }
    QImage image;
    // A file that exists but cannot be read draws nothing, not even a border, and does not count
    // towards the page's bottom. Flow cells stay silent, since one column could raise this on row
    // after row.
    if (info.exists() && !ole && !image.load(file)) {
        if (!flowCell)
            warnOnce(s, QStringLiteral("没有流"), QStringLiteral("Warning!"));
        return;
    }
    if (!info.exists() || ole) {
        if (!flowCell)
            warnOnce(s, QStringLiteral("Defer realizing OLE"), QStringLiteral("Warning!"));
        else if (!ole)
            DrawCellBorders(*s.Painter, cell, border, Scaling());
        return;
    }
    s.Placed = true;
    s.LastCellBottom = cell.Bottom;
    // The tighter of the two ratios keeps the proportions: a 400x200 image in a 200x200 cell gives
    // min(0.5, 1) = 0.5, so 200x100. The lower bound of 1 avoids dividing by zero.
    const double scale = std::min(
        double(cell.width()) / std::max(1, image.width()), double(cell.height()) / std::max(1, image.height()));
    const TPixelRect fitted
        = PlaceInRect(align, cell, { 0, 0, RoundEven(image.width() * scale), RoundEven(image.height() * scale) });
    DrawCellBorders(*s.Painter, fitted, border, Scaling());
    DrawCellBorders(*s.Painter, cell, border, Scaling());
    const TPixelRect r = ScaleRect(fitted, Scaling());
    // The image starts one pixel inside the left and top edges, because it is painted after the
    // borders and would cover them there.
    s.Painter->drawImage(QRect(r.Left + 1, r.Top + 1, r.width() - 1, r.height() - 1), image);
}

// ---- texts --------------------------------------------------------------------

int TPrintCom::billOfPage(const TPageDrawState& s, int* pageInBill) const
{
    // Numbers the page without the empty ones, then takes off each bill's pages in turn. With
    // bills of 3 and 2 pages, page 5 leaves 5 - 3 = 2, which is page 2 of the second bill. An
    // empty first page gives 0, hence the lower bound of 1 below.
    int q = s.Page - s.EmptyBefore - s.EmptyHere;
    const intArray& spans = m_plan.BillRowSpans;
    for (size_t b = 0; b < spans.size(); ++b) {
        const int pages = billPages(int(b));
        if (q <= pages) {
            if (pageInBill)
                *pageInBill = std::max(1, q);
            return int(b);
        }
        q -= pages;
    }
    if (pageInBill)
        *pageInBill = 1;
    // A page past the last bill counts to the last one. Without bills this is -1, which
    // fieldPageValue clamps to the first value.
    return int(spans.size()) - 1;
}

int TPrintCom::billPages(int bill) const
{
    const TPagePlan& p = m_plan;
    // Wrapped rows take several slots, so slot counts are preferred where the plan has them. A
    // bill without rows still gets one page.
    const int slots = bill < int(p.BillSlots.size()) ? p.BillSlots[size_t(bill)] : p.BillRowSpans[size_t(bill)];
    return std::max(1, ceilDiv(slots, std::max(1, GetRowsPerPage())));
}

// Finds the first group whose last entry lies on this page or a later one, which relies on the
// groups being in page order. Pages after the last group belong to it; without groups the result
// is -1.
int TPrintCom::crossGroupOfPage(int page) const
{
    const intArray& ends = m_plan.BillLastEntries;
    for (size_t g = 0; g < ends.size(); ++g) {
        if (page <= pageOfEntry(ends[g]))
            return int(g);
    }
    return int(ends.size()) - 1;
}

QString TPrintCom::fieldPageValue(const TPageDrawState& s, const TFieldRec& field) const
{
    const int count = field.ValueCount;
    // Clamping needs at least one value, since an upper bound of -1 is not allowed. PageValueText
    // tests ValueCount before it calls here.
    auto at = [&](int index) { return field.Values.at(std::clamp(index, 0, count - 1)); };
    int index = 0;
    if (m_plan.LayoutKind == 3) {
        index = s.Page - s.EmptyBefore - s.EmptyHere - 1;
    } else if (m_lists.MasterKeyFields.isEmpty()) {
        index = 0;
    } else if (CrossTab.Mode) {
        index = crossGroupOfPage(s.Page);
    } else {
        int n = 1;
        const int bill = billOfPage(s, &n);
        if (field.DataType == 99)
            return at(s.Page - 1).toString();
        // The bill's value is a list with one line for each of its pages: "A", "B", "C" prints "B"
        // on the bill's second page and nothing from the fourth on. "\r\n" is replaced before "\n"
        // so that no "\r" stays behind.
        if (field.DataType == 98) {
            QString value = at(bill).toString();
            value.replace(QStringLiteral("\r\n"), QStringLiteral("`")).replace(QLatin1Char('\n'), QLatin1Char('`'));
            const QStringList lines = value.split(QLatin1Char('`'));
            return n - 1 < lines.size() ? lines.at(n - 1) : QString();
        }
        // The bill's first page shows the plain value, and later ones add a counter that starts at
        // 1: "X", "X(1)", "X(2)".
        if (field.DataType == 97)
            return n >= 2 ? QStringLiteral("%1(%2)").arg(at(bill).toString()).arg(n - 1) : at(bill).toString();
        index = bill;
    }
    if (field.DataType >= 97 && field.DataType <= 99)
        return at(index).toString();
    return ValueToText(field.DataType, at(index));
}

QString TPrintCom::PageValueText(const TPageDrawState& s, const QString& own, const TFieldRec* field,
    const TParamRec* param, const TShowInfoRec& show, bool* figure) const
{
    // A field with values wins over a parameter, and a parameter over the object's own text. The
    // type stays -1 for own text, which is therefore neither grouped nor blanked as zero.
    QString text = own;
    int dataType = -1;
    if (field && field->ValueCount > 0) {
        text = fieldPageValue(s, *field);
        dataType = field->DataType;
    } else if (param) {
        text = ValueToText(param->DataType, param->Value);
        dataType = param->DataType;
    }
    const bool valued = dataType >= 0;
    // A text prints as stored unless its object gives a precision.
    const bool asNumber
        = valued ? dataType == 4 || dataType == 5 || (dataType == 8 && show.PrecisionSet) : show.PrecisionSet;
    if (asNumber && IsNumberText(text.trimmed())) {
        text = FormatDecimals(text.trimmed(), show.Precision, Settings.PadDecimals);
        if (valued)
            text = GroupThousands(text, show.ThousandSep);
        // Set to true here but not reset, so the caller has to start it at false.
        if (figure)
            *figure = true;
    }
    // Tested on the formatted text, so what counts is the zero that would print. Affixes come
    // last, so a blanked value does not leave a lone prefix or unit.
    if (valued && ((dataType >= 0 && dataType <= 5) || dataType == 8) && !show.ShowZero && isZeroText(text))
        text.clear();
    return text.isEmpty() ? text : AddAffixes(show, text);
}

TCellNumber TPrintCom::PageValueNumber(
    const QString& text, const TFieldRec* field, const TParamRec* param, const TShowInfoRec& show) const
{
    // Must choose between field and parameter as PageValueText does, or the type would not belong
    // to the printed text.
    const int dataType = field && field->ValueCount > 0 ? field->DataType : param ? param->DataType : -1;
    return isNumberType(dataType) ? PrintedNumber(text, show.Prefix, show.Suffix, show.ThousandSep) : TCellNumber();
}

QString TPrintCom::RowValueText(const TContentRec& object, int source, bool* figure) const
{
    const TFieldRec* field = object.Field;
    if (!field)
        return {};
    QString text = ValueToText(field->DataType, valueAt(field, source));
    const int type = field->DataType;
    // A text prints as stored unless its object gives a precision.
    if (type == 4 || type == 5 || type == 15 || (type == 8 && object.ShowInfo.PrecisionSet)) {
        // Judged before grouping, while the text is still a bare number.
        if (figure)
            *figure = IsNumberText(text);
        text = GroupThousands(
            FormatDecimals(text, object.ShowInfo.Precision, Settings.PadDecimals), object.ShowInfo.ThousandSep);
    } else if (figure) {
        // A code (one run of letters, digits and their signs) is laid out as a
        // figure: whole on one line, shrunk where its cell is too narrow.
        *figure = IsUnbrokenRun(text);
    }
    if (((type >= 0 && type <= 5) || type == 8) && !object.ShowInfo.ShowZero && isZeroText(text))
        text.clear();
    return text.isEmpty() ? text : AddAffixes(object.ShowInfo, text);
}

// Expects the finished text of RowValueText, because PrintedNumber strips the same affixes and
// separators again.
TCellNumber TPrintCom::RowValueNumber(const TContentRec& object, const QString& text) const
{
    if (!object.Field || !isNumberType(object.Field->DataType))
        return {};
    const TShowInfoRec& show = object.ShowInfo;
    return PrintedNumber(text, show.Prefix, show.Suffix, show.ThousandSep);
}

// Leaves out the affixes and the zero rule, unlike SumText; drawGroupTotal adds the affixes
// itself.
QString TPrintCom::NumberText(double value, const TShowInfoRec& show) const
{
    const QString text = FormulaValue::toText(QVariant(value));
    return GroupThousands(FormatDecimals(text, show.Precision, Settings.PadDecimals), show.ThousandSep);
}

QString TPrintCom::SumText(double value, const TShowInfoRec& show) const
{
    const QString text = FormatDecimals(FormulaValue::toText(QVariant(value)), show.Precision, Settings.PadDecimals);
    // The zero test comes before grouping and affixes, since it recognises a bare number only.
    if (!show.ShowZero && isZeroText(text))
        return {}; // "显示0" off: a sum of 0 stays blank
    return AddAffixes(show, GroupThousands(text, show.ThousandSep));
}

void TPrintCom::raiseContentDisplay(TFontRec& font, const QString& text, const TFieldRec* field, const TParamRec* param,
    const TShowInfoRec& show, const TPageDrawState& s) const
{
    if (!OnContentDisplay || !show.Narrow)
        return;
    // A text that looks like a number is reported as type 5 whatever its field's type. The font is
    // passed by reference, so this has to run before the cell is drawn.
    const int dataType = LooksNumeric(text) ? 5 : field ? field->DataType : param ? param->DataType : -1;
    OnContentDisplay(font, dataType, Printing, int(s.Mode), false);
}
