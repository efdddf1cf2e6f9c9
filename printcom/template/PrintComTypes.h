#pragma once

#include "platform/QmError.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

// The records of a report template: page objects of the bands, parameters and
// fields, active areas, cross-tab objects, charts and shapes. A default-made
// record holds the defaults a template starts from (the record initialisers).
// Every length is in pixels of the unscaled page at a fixed logical 96 dpi.

// A load or parse error of a template; the user message names the object.
QM_DECLARE_ERROR(EPrintComError, EQmError);

// Value type codes of parameters and fields.
namespace ValueType
{
inline constexpr int Unknown = -1;
inline constexpr int Byte = 0;
inline constexpr int Short = 1;
inline constexpr int Int = 2;
inline constexpr int LongInt = 3;
inline constexpr int Float = 4;
inline constexpr int Double = 5;
inline constexpr int Bool = 6;
inline constexpr int Char = 7;
inline constexpr int String = 8;
inline constexpr int Date = 9;
inline constexpr int DateTime = 10;
inline constexpr int Blob = 11;
} // namespace ValueType

// The name of a value type code ("UNKNOWN" for codes outside -1..11).
QString ValueTypeName(int code);

// A rectangle of the page: left, top, right, bottom edges in pixels.
struct TPixelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool operator==(const TPixelRect&) const = default;
};

// Inner padding of a text cell, pixels.
struct TCellPadding {
    int Left = 2;
    int Right = 1;
    int Top = 2;
    int Bottom = 1;
};

// A report font. Size is a font height in pixels; a weight above 599 draws
// bold; italic, underline and strike-out are on above 0; a non-zero angle
// draws rotated text.
struct TFontRec {
    QString Name = QStringLiteral("宋体");
    QString BaseName; // set with Name by a font value; kept when a host replaces Name
    int Size = 16;
    int BaseSize = 0; // set with Size by a font value
    int Color = 0;
    int Weight = 400;
    int Italic = 0;
    int Underline = 0;
    int StrikeOut = 0;
    int Charset = 0; // no key sets it
    double Angle = 0;
};
bool FontRecEqual(const TFontRec& a, const TFontRec& b);

// How a value is shown.
struct TShowInfoRec {
    bool Shrink = true;
    bool ShowZero = true;
    bool WrapText = false;
    int Precision = 0;
    // The template gives 精度: only then is a text field that holds a
    // number printed as a number (a code "0101" prints as stored).
    bool PrecisionSet = false;
    bool FillZero = true;
    bool Narrow = false;
    QString ThousandSep; // empty: no grouping
    QString Prefix;
    QString Suffix;
};
// Equal in Shrink, ShowZero and Precision (the style tables of the workbooks).
bool ShowInfoEqual(const TShowInfoRec& a, const TShowInfoRec& b);

// Where an object sits in its band, kept beside its rectangle so that the
// rectangle can be recomputed: horizontal percents and layers.
struct TPosInfoRec {
    double LeftPercent = 0;
    double RightPercent = 100;
    double TopLayer = 1;
    double LayerSpan = 1;
    bool operator==(const TPosInfoRec&) const = default;
};

// Cell borders, sides in the order left, right, top, bottom. A side whose
// width is 0.2 or less is not drawn.
struct TBorderRec {
    enum Side { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    double Width[4] = { 0, 0, 0, 0 };
    int Color[4] = { 0, 0, 0, 0 };
    int Style[4] = { 0, 0, 0, 0 };
};
bool BorderRecEqual(const TBorderRec& a, const TBorderRec& b);

// A report parameter (a value the caller or the user sets).
struct TParamRec {
    QString Name;
    int ID = -1;
    int ConditionType = -1;
    int DataType = ValueType::String;
    QVariant Value = QString();
};

// A report field: one column of report data, filled by the data fetch.
struct TFieldRec {
    QString Name;
    int ID = -1;
    int DataType = ValueType::String;
    int ValueCount = 0; // values in use
    int SpareCount = 0; // further slots allocated
    bool IsMasterField = false;
    bool IsIDField = false;
    QVector<QVariant> Values;
};
// Sets the count of values in use to n: the array is kept while the spare
// slots suffice, otherwise it grows to n + 2000 slots.
void SetValueCount(TFieldRec& field, int n);

// A query of the bill or flow level.
struct TSQLRec {
    int OpenType = 0;
    QString SQL;
};

// A data-set binding of the bill or flow level, handed to the caller's
// data-set events.
struct TDatasetInfoRec {
    int ID = 0;
    QString Name;
    int DatasetType = 0;
};

// Where the report data comes from.
struct TDBInfoRec {
    int DataKind = 0;
    QString Reserved; // no key sets it
    QString DataPath;
    QString OdbcSource;
    QString ServerName;
    QString DatabaseName;
    QString UserName;
    QString Password;
    QString AdoConnection;
};

// The rectangle every band object starts with.
inline constexpr TPixelRect kDefaultObjectRect { 0, 0, 10, 10 };

// A title object of the title band.
struct TTitleRec {
    QString Name;
    int ID = -1;
    TFieldRec* Field = nullptr;
    TParamRec* Param = nullptr;
    QString Content;
    TFontRec Font;
    int Align = 4;
    TPixelRect Rect = kDefaultObjectRect;
    TPosInfoRec Pos;
};

// A table head or table foot object; shows Prefix, the value, Suffix.
struct THeadRec {
    QString Name;
    int ID = -1;
    QString Prefix;
    QString Suffix;
    QString DefaultValue;
    int Align = 3;
    TFontRec Font;
    TFieldRec* Field = nullptr;
    TParamRec* Param = nullptr;
    TPixelRect Rect = kDefaultObjectRect;
    TPosInfoRec Pos;
    TShowInfoRec ShowInfo;
};

// A column head or column foot object; also the columns to which bill, flow
// and cross-tab objects attach, and the column items of active areas.
struct TColumnRec {
    int ID = -1;
    QString Name;
    QString Content;
    TFontRec Font;
    bool Divided = false;
    int Align = 4;
    TPixelRect Rect = kDefaultObjectRect;
    TPosInfoRec Pos;
    TBorderRec Border;
    bool ExcelOutput = true;
};

// A bill or flow display object: a field shown in a column.
struct TContentRec {
    QString Name;
    TFieldRec* Field = nullptr;
    TColumnRec* Column = nullptr;
    bool Combine = true;
    double TopPercent = 0;
    double BottomPercent = 100;
    TFontRec Font;
    int Align = 4;
    TPixelRect Rect = kDefaultObjectRect;
    TPosInfoRec Pos;
    TPosInfoRec AvgPos; // cross-tab objects only
    TBorderRec Border;
    bool SpecialWhenSum = false; // cross-tab objects only
    TBorderRec SpecialBorder; // cross-tab objects only
    bool Fixed = false;
    TShowInfoRec ShowInfo;
};

// A row head, column head, cell or further role of a cross table.
struct TCrossContentRec {
    int CrossType = -1;
    bool HasSerialNo = false;
    int StartSerialNo = 0;
    int SumType = 0;
    QVariant RowValue = QString();
    QVariant ColValue = QString();
    bool Visible = true;
    bool SumShow = true;
    bool SumAvgOccupy = false;
    int EventTag = -1;
    TContentRec Content;
};

// A caption and a sum shown where the value of a judge field changes in the
// flow.
struct TGroupRec {
    QString Name;
    int ID = -1;
    TFieldRec* JudgeField = nullptr;
    TFieldRec* SumField = nullptr;
    QString GroupContent;
    TPixelRect GroupRect = kDefaultObjectRect;
    TPosInfoRec GroupPos;
    int GroupAlign = 4;
    bool DynamicSum = false;
    TFontRec Font;
    int Align = 4;
    TPixelRect Rect = kDefaultObjectRect;
    TPosInfoRec Pos;
    TBorderRec Border;
    TShowInfoRec ShowInfo;
};

// A totals object (also a totals item of an active area). SumType 1 marks a
// grand total, 2 a bill total.
struct TSumRec {
    QString Name;
    int ID = -1;
    TFieldRec* Field = nullptr;
    TParamRec* Param = nullptr;
    int SumType = 0;
    TFontRec Font;
    int Align = 4;
    TPixelRect Rect = kDefaultObjectRect;
    TPosInfoRec Pos;
    TBorderRec Border;
    TShowInfoRec ShowInfo;
    bool Visible = true;
    bool Capital = false; // written in Chinese capitals
};

// A page-number object, anchored to a band or area.
struct TPageRec {
    int ID = -1;
    QString Name;
    int PageNoType = 0;
    QString AreaName;
    bool PercentMode = true;
    TPixelRect Rect = kDefaultObjectRect;
    TPosInfoRec Pos;
    TFontRec Font;
    int Align = 4;
    bool MovesWithTotals = false;
    bool MovesWithFlow = false;
    int StartPage = 0;
    QString Prefix;
    QString Suffix;
    bool Visible = true;
};

// A shape: 0 a picture file, 1 a line from top-left to bottom-right, 2 a
// rectangle; anchored to a band or area.
struct TPicRec {
    QString Name;
    int ID = -1;
    int ShapeType = 0;
    QString AreaName;
    bool PercentMode = true;
    TPixelRect Rect = kDefaultObjectRect;
    TPosInfoRec Pos;
    bool MovesWithTotals = false;
    bool MovesWithFlow = false;
    double PenWidth = 1.0;
    int PenColor = 0;
    int PenStyle = 0;
    int BrushColor = 0;
    int BrushStyle = 0;
    QString Shape; // the picture file of type 0
};

// The settings of a statistic chart that a template gives; drawing it is
// the chart's own business.
struct TChartSettings {
    int ChartType = 0; // 0 bar chart, 1 line chart
    QString Title;
    QString XTitle;
    QString YTitle;
    bool ShowXAxis = true;
    bool ShowYAxis = true;
    bool Grid[4] = { false, true, false, false };
    int LegendPosition = 0; // 0 none, 1 left, 2 top, 3 bottom, 4 top right, 5 right
    int ValueMarks = 0; // 0 to 5
    bool ShowTable = false;
    TFontRec TitleFont = fontOfSize(24);
    TFontRec AxisTitleFont = fontOfSize(20);
    TFontRec AxisLabelFont = fontOfSize(20);
    TFontRec DataFont = fontOfSize(12);

    static TFontRec fontOfSize(int size)
    {
        TFontRec font;
        font.Size = size;
        return font;
    }
};

// A chart object: the chart (none until a valid "类型" is read), its data
// fields and its anchored rectangle.
struct TFigRec {
    QString Name;
    int ID = -1;
    std::unique_ptr<TChartSettings> Chart;
    QList<TFieldRec*> DataFields; // one entry per ID, nullptr for an unknown ID
    TPixelRect Rect;
    TPosInfoRec Pos;
    bool MovesWithTotals = false;
    bool MovesWithFlow = false;
};

// A text, parameter or field item of an active area.
struct TTextRec {
    QString Name;
    int ID = -1;
    TFieldRec* Field = nullptr;
    TParamRec* Param = nullptr;
    QString DefaultValue;
    TFontRec Font;
    int Align = 4;
    TPixelRect Rect;
    TPosInfoRec Pos;
    TBorderRec Border;
    TShowInfoRec ShowInfo;
};

// Kinds of the items of an active area, by their element names.
namespace AreaItemKind
{
inline constexpr int Other = -1;
inline constexpr int Text = 0; // 文本
inline constexpr int Param = 1; // 参数
inline constexpr int Field = 2; // 字段
inline constexpr int Sum = 3; // 合计
inline constexpr int Shape = 4; // 图形
inline constexpr int Chart = 5; // 参数图形
inline constexpr int PageNo = 6; // 页码
inline constexpr int Column = 7; // 表栏
} // namespace AreaItemKind

// One item of an active area: its kind and the object parsed from it (at
// most one of the three; none for kinds that carry no object).
struct TAreaItem {
    int Kind = AreaItemKind::Other;
    std::unique_ptr<TTextRec> Text;
    std::unique_ptr<TSumRec> Sum;
    std::unique_ptr<TColumnRec> Column;
};

// A free band attached above or below another band, possibly shown only on
// some pages.
struct TActiveAreaRec {
    int ID = 0;
    QString Name;
    int AreaType = -1;
    QString UpperArea;
    QString LowerArea;
    double Height = 0; // template units
    int Layers = 1;
    TPixelRect Rect;
    TPosInfoRec Pos;
    bool MovesWithTotals = false;
    bool MovesWithFlow = false;
    std::vector<TAreaItem> Items;
};

// A band of the page: its rectangle and its layers.
struct TBand {
    TPixelRect Rect;
    int LayerCount = 1;
    double LayerHeight = 0;
};

// The flow band with its rows.
struct TFlowBand : TBand {
    double RowHeight = 1.0; // pixels
    QString RowHeightText; // "层高" as read, template units
    int RowsPerPage = 1;
    int FlowShift = 0;
    int BaseFlowShift = 0;
};
