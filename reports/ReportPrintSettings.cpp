/*
 * Rewrites a loaded template's paper, margins and line widths from the report settings, and
 * adjusts fonts and labels while drawing. ApplyReportSettings runs the first part: it sets the
 * decimals switch and the paper, then hands the lines to helpers that fetch the engine's objects
 * by pointer, change them in place and save them back. In the flow, cross-tab and area helpers the
 * order counts, since general widths are set first and edge lines are corrected afterwards. The
 * drawing adjustments answer through reference parameters and leave them untouched when their rule
 * does not apply.
 */
#include "reports/ReportPrintSettings.h"

#include "printcom/template/PrintComTypes.h"
#include "printcom/template/TPrintCom.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TProjectData.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateNode.h"

#include <QList>

namespace
{

constexpr int kSolidPen = 0;
constexpr int kClearPen = 5;
// Line widths at or below this are not drawn.
constexpr double kHairline = 0.2;
const QString kNarrowFace = QStringLiteral("Arial Narrow");

bool atLeftEdge(const TPosInfoRec& pos)
{
    return pos.LeftPercent == 0;
}

bool atRightEdge(const TPosInfoRec& pos)
{
    return pos.RightPercent == 100;
}

// A cell's drawn lines take the grid width; hairlines stay as they are.
void widenDrawnLines(TBorderRec& border, double gridWidth)
{
    // A grid width of 0.2 or less would turn drawn lines into undrawn ones, so the border is then
    // left alone. With a grid width of 1, a line of 0.5 becomes 1 and one of 0.2 stays.
    if (gridWidth <= kHairline)
        return;
    for (double& width : border.Width) {
        if (width > kHairline)
            width = gridWidth;
    }
}

void setHorizontal(TBorderRec& border, double width)
{
    border.Width[TBorderRec::Top] = width;
    border.Width[TBorderRec::Bottom] = width;
}

void setVertical(TBorderRec& border, double width)
{
    border.Width[TBorderRec::Left] = width;
    border.Width[TBorderRec::Right] = width;
}

// Top and bottom lines that are drawn take the width given.
void setDrawnHorizontal(TBorderRec& border, double width)
{
    for (int side : { TBorderRec::Top, TBorderRec::Bottom }) {
        if (border.Width[side] >= kHairline)
            border.Width[side] = width;
    }
}

void applyColumnLines(TPrintCom& report, const TReportConfig& config)
{
    QList<TColumnRec*> columns;
    for (int kind : { 0, 1 }) {
        if (kind == 0)
            report.GetColumnHeadObjects(&columns);
        else
            report.GetColumnFootObjects(&columns);
        for (TColumnRec* column : columns) {
            widenDrawnLines(column->Border, config.GridLineWidth);
            report.SaveColumnObject(kind, column);
        }
    }
}

// The table's frame lines: horizontal ones follow the border's horizontal
// switch, vertical ones at the table's left or right edge its vertical one.
void applyFrameLines(TPrintCom& report, const TReportConfig& config)
{
    QList<TPicRec*> lines;
    report.GetShapesByType(1, &lines);
    for (TPicRec* line : lines) {
        line->PenWidth = config.BorderLineWidth;
        const TPosInfoRec& pos = line->Pos; // x1, x2, y1, y2
        // A line from x 0 to 100 at one height follows the horizontal switch; one at x 100 running
        // downwards follows the vertical switch. A vertical line at 50 takes the new width but
        // keeps its pen style.
        if (pos.LeftPercent != pos.RightPercent)
            line->PenStyle = config.BorderHorzLines ? kSolidPen : kClearPen;
        // LayerSpan holds the end height y2 here, so unequal values mean the line is not
        // horizontal.
        if (pos.TopLayer != pos.LayerSpan && (pos.LeftPercent == 0 || pos.LeftPercent == 100))
            line->PenStyle = config.BorderVertLines ? kSolidPen : kClearPen;
        report.SaveFigureObject(line);
    }
}

void applyFlowLines(TPrintCom& report, const TReportConfig& config)
{
    QList<TContentRec*> flow;
    report.GetFlowObjects(&flow);
    for (TContentRec* object : flow) {
        setHorizontal(object->Border, config.GetGridHorzLineWidth());
        setVertical(object->Border, config.GetGridVertLineWidth());
    }
    // The first and last objects in list order stand for the table's outer sides; a single object
    // loses both lines. This must follow the loop above, which would set the widths again, and
    // come before the saves. The empty test guards first() and last(), which need an element.
    if (!config.BorderVertLines && !flow.isEmpty()) {
        flow.first()->Border.Width[TBorderRec::Left] = 0;
        flow.last()->Border.Width[TBorderRec::Right] = 0;
    }
    for (TContentRec* object : flow)
        report.SaveFlowObject(object);
}

void applyCrossTabLines(TPrintCom& report, const TReportConfig& config)
{
    QList<TCrossContentRec*> crossTab;
    report.GetCrossTabObjects(&crossTab);
    for (TCrossContentRec* object : crossTab) {
        TContentRec& content = object->Content;
        setHorizontal(content.Border, config.GetGridHorzLineWidth());
        setVertical(content.Border, config.GetGridVertLineWidth());
        // The outer lines of the table go with the border's vertical switch:
        // an object on the edge of its column at the table's edge loses them.
        const TColumnRec* column = content.Column;
        if (!config.BorderVertLines && column != nullptr) {
            // Both tests are needed: an object in an edge column but not at that column's own side
            // has an inner line there, which stays. In a column from 0 to 40, an object from 20 to
            // 40 keeps its left line.
            if (atLeftEdge(column->Pos) && content.Pos.LeftPercent == column->Pos.LeftPercent)
                content.Border.Width[TBorderRec::Left] = 0;
            if (atRightEdge(column->Pos) && content.Pos.RightPercent == column->Pos.RightPercent) {
                content.Border.Width[TBorderRec::Right] = 0;
                if (object->CrossType == 1 && object->Content.SpecialWhenSum)
                    content.SpecialBorder.Width[TBorderRec::Right] = 0;
            }
        }
        report.SaveCrossTabObject(object);
    }
}

// Text-like items take the border width at the table's edges, column items the vertical grid
// width. Side lines away from the edges are not changed here, and an item of another kind, or
// without its object, passes through unchanged.
void applyAreaItem(TAreaItem& item, const TReportConfig& config)
{
    const bool textLike
        = item.Kind == AreaItemKind::Text || item.Kind == AreaItemKind::Param || item.Kind == AreaItemKind::Field;
    if (textLike && item.Text) {
        TBorderRec& border = item.Text->Border;
        if (atLeftEdge(item.Text->Pos))
            border.Width[TBorderRec::Left] = config.GetBorderLineWidth();
        if (atRightEdge(item.Text->Pos))
            border.Width[TBorderRec::Right] = config.GetBorderLineWidth();
        setDrawnHorizontal(border, config.GetGridHorzLineWidth());
    } else if (item.Kind == AreaItemKind::Column && item.Column) {
        TBorderRec& border = item.Column->Border;
        if (atLeftEdge(item.Column->Pos))
            border.Width[TBorderRec::Left] = config.GetGridVertLineWidth();
        if (atRightEdge(item.Column->Pos))
            border.Width[TBorderRec::Right] = config.GetGridVertLineWidth();
        setDrawnHorizontal(border, config.GetGridHorzLineWidth());
    }
}

void applyAreaLines(TPrintCom& report, const TReportConfig& config)
{
    QList<TActiveAreaRec*> areas;
    report.GetActiveAreas(&areas);
    // Column items of every area first take the grid width.
    for (TActiveAreaRec* area : areas) {
        for (TAreaItem& item : area->Items) {
            if (item.Kind == AreaItemKind::Column && item.Column) {
                widenDrawnLines(item.Column->Border, config.GridLineWidth);
                report.SaveActiveArea(&item);
            }
        }
    }
    // Runs after the first pass because the edge widths set here must win over the general grid
    // width. Areas of a type outside 0..2 keep the result of the first pass.
    for (TActiveAreaRec* area : areas) {
        if (area->AreaType < 0 || area->AreaType > 2)
            continue;
        for (TAreaItem& item : area->Items) {
            applyAreaItem(item, config);
            report.SaveActiveArea(&item);
        }
    }
}

} // namespace

TReportStateStamp ReportStateStampOf(TProjectData& tender)
{
    TProjProperties& properties = tender.Properties();
    const bool replied = properties.GetAuditStatus() != -1 && tender.PhaseIndex() >= tender.PhaseCount();
    return { properties.ReportShowState() && (!properties.ReportShowStateWithoutReply() || replied),
        properties.ReportShowStateText() };
}

void ApplyPaper(TPrintCom& report, const TReportConfig& config)
{
    // Read before the two calls below, so that a paper name other than A3 or A4 ends with the
    // template's code whatever they set.
    const int previousCode = report.Settings.PaperCode;
    report.ReadPageInfo(QStringLiteral("[%1][%2]").arg(config.PaperName, report.Settings.OrientationText));
    report.SetPaperName(config.PaperName);
    if (config.PaperName == QStringLiteral("A3"))
        report.Settings.PaperCode = 8;
    else if (config.PaperName == QStringLiteral("A4"))
        report.Settings.PaperCode = 9;
    else
        report.Settings.PaperCode = previousCode;

    // Millimetres of the settings into the template's unit.
    const double unitsPerCm = (96.0 / 2.54) / report.Settings.PixelsPerUnit;
    // 96 pixels per inch make about 37.8 pixels per centimetre. With one pixel per unit, a margin
    // of 25 mm is 2.5 cm and becomes about 94.49 units. PixelsPerUnit must not be 0.
    const double margins[4] = { config.LeftMargin / 10.0 * unitsPerCm, config.RightMargin / 10.0 * unitsPerCm,
        config.TopMargin / 10.0 * unitsPerCm, config.BottomMargin / 10.0 * unitsPerCm };
    report.ReadMargins(
        QStringLiteral("[%1][%2][%3][%4]").arg(margins[0]).arg(margins[1]).arg(margins[2]).arg(margins[3]));
    // The text above carries six significant digits, QString::arg's default for a double; these
    // saves pass the full values in the same order: left, right, top, bottom.
    for (int i = 0; i < 4; ++i)
        report.SaveMargin(i, margins[i]);
}

void ApplyLineSettings(TPrintCom& report, const TReportConfig& config, const TTemplateNode* node)
{
    // A null node counts as a template without its own format.
    if (node != nullptr && node->OwnFormat != 0)
        return;
    applyColumnLines(report, config);
    applyFrameLines(report, config);
    applyFlowLines(report, config);
    applyCrossTabLines(report, config);
    applyAreaLines(report, config);
}

void ApplyReportSettings(TPrintCom& report, const TReportConfig& config, const TTemplateNode* node, bool padDecimals)
{
    report.Settings.PadDecimals = padDecimals;
    ApplyPaper(report, config);
    ApplyLineSettings(report, config, node);
}

void NarrowContentFont(
    const TReportConfig& config, TFontRec& font, int dataType, bool reading, int drawType, bool printing)
{
    if (!config.NarrowContent)
        return;
    const int height = config.BodyFont.PixelHeight();
    const bool narrowType = dataType == 4 || dataType == 5;
    if (printing) {
        font.Name = kNarrowFace;
        // Multiplying first keeps the integer division from losing the factor: 13 * 4 / 3 is 17,
        // while 4 / 3 alone would be 1.
        font.Size = height * 4 / 3;
    } else if (drawType == 2 || drawType == 3 || drawType == 5) {
        if (!narrowType)
            font.Name = config.BodyFont.Name;
        font.Size = height;
    } else if (narrowType) {
        font.Name = kNarrowFace;
        font.Size = reading ? height * 7 / 6 : height * 4 / 3;
    } else {
        font.Name = config.BodyFont.Name;
        font.Size = height;
    }
}

void CrossTabLabelShow(const TPrintCom& report, int valueIndex, double& left, double& right, bool& show, int showType)
{
    if (showType == -1)
        return;
    const TFieldRec* field = report.FindFieldByID(6);
    // The count and the list size are both checked, so at() stays in range even when they differ.
    if (field == nullptr || valueIndex < 0 || valueIndex >= field->ValueCount || valueIndex >= field->Values.size())
        return;
    if (field->Values.at(valueIndex).toDouble() != 15000)
        return;
    if (showType == 1) {
        show = false;
    } else if (showType == 2) {
        left = 0;
        right = 100;
    }
}
