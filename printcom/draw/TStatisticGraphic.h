#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QColor>
#include <QString>
#include <vector>

class QPainter;

// The scale of a chart's value axis: the largest label and the step between
// ticks.
struct TChartScale {
    int Maximum = 1;
    int Step = 1;
};
// From the values' largest value: a power of ten above it, stepped down while
// a step still stays above the value; no values give 1 and 1.
TChartScale ChartScale(const std::vector<std::vector<double>>& values);

// A statistic chart of a report page: the values of some fields over the
// page's rows, drawn with its title, legend, axis titles, optional data
// table, scale and grid into a rectangle at a drawing scale.
class TStatisticGraphic
{
public:
    TStatisticGraphic() = default;
    virtual ~TStatisticGraphic() = default;

    double GetValue(int series, int category) const;
    // Grows the counts first when an index lies beyond them.
    void SetValue(int series, int category, double value);
    int GetSeriesCount() const { return int(m_values.size()); }
    int GetCategoryCount() const { return m_categoryCount; }
    // n of 0 or less changes nothing.
    void SetSeriesCount(int n);
    void SetCategoryCount(int n);

    QString SeriesNames; // joined with "|"
    double Scale = 1.0;
    TChartSettings Settings;
    QColor Background = QColor(240, 240, 240);

    virtual void Draw(QPainter& painter, const TPixelRect& rect) = 0;

    // The palette colour of a series.
    static QColor SeriesColor(int series);

    // Geometry DrawFrame computed, pixels of the unscaled chart.
    struct Geometry {
        TChartScale Axis;
        int X0 = 0; // the plot's left edge and base line
        int Y0 = 0;
        int ColumnWidth = 0;
        int Columns = 1;
        int TickHeight = 0;
    };
    const Geometry& geometry() const { return m_geometry; }

protected:
    void DrawFrame(QPainter& painter, const TPixelRect& rect);
    // The bar top (or point) height of a value above the base line.
    int ValueHeight(double value) const;
    void TextOut(QPainter& painter, int x, int y, const QString& text, const TFontRec& font) const;
    void Line(QPainter& painter, int x1, int y1, int x2, int y2) const;
    void FillRect(QPainter& painter, const TPixelRect& r, const QColor& fill) const;
    int TextWidth(const QString& text, const TFontRec& font) const;

    Geometry m_geometry;

private:
    void drawLegend(QPainter& painter, const TPixelRect& rect, const QStringList& names, int titleHeight);
    // The Y title beside the value labels; its width.
    int drawYTitle(QPainter& painter, const TPixelRect& rect) const;
    void drawTable(QPainter& painter, const QStringList& names, int top, int rowHeight, int headerWidth);

    std::vector<std::vector<double>> m_values;
    int m_categoryCount = 0;
    int m_legendLeft = 0;
    int m_legendTop = 0;
    int m_legendRight = 0;
    int m_legendBottom = 0;
};

class TBarStatGraphic : public TStatisticGraphic
{
public:
    void Draw(QPainter& painter, const TPixelRect& rect) override;
};

class TLineStatGraphic : public TStatisticGraphic
{
public:
    void Draw(QPainter& painter, const TPixelRect& rect) override;
};
