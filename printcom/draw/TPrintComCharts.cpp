// The charts of a page: each chart object filled with the values of the
// page's data rows and drawn into its rectangle.
#include "printcom/draw/PageDrawState.h"
#include "printcom/draw/TStatisticGraphic.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <QPainter>

void TPrintCom::drawCharts(TPageDrawState& s) const
{
    // The graphic draws directly on the painter and yields no cells, so there is nothing to hand
    // to the grid or export modes.
    if (s.Mode != TDrawMode::Canvas)
        return;
    for (const auto& chart : m_lists.Charts) {
        if (!chart->Chart)
            continue;
        std::unique_ptr<TStatisticGraphic> graphic;
        // Type 1 is a line chart; every other value gives bars.
        if (chart->Chart->ChartType == 1)
            graphic = std::make_unique<TLineStatGraphic>();
        else
            graphic = std::make_unique<TBarStatGraphic>();
        graphic->Settings = *chart->Chart;
        graphic->Scale = Scaling();
        TPixelRect rect = chart->Rect;
        int dy = 0;
        const TTemplateBands& bands = s.Place.Bands;
        if (chart->MovesWithTotals)
            dy += bands.GrandTotalShift + bands.BillTotalShift;
        if (chart->MovesWithFlow)
            dy += bands.Flow.FlowShift;
        rect.Top += dy;
        rect.Bottom += dy;
        QStringList names;
        int series = 0;
        for (const TFieldRec* field : chart->DataFields) {
            // A null field is skipped before it takes a name or a series number, so the two stay
            // aligned.
            if (!field)
                continue;
            names << field->Name;
            // Points count data rows only. A page with data, total, data fills points 0 and 1
            // without a gap.
            int point = 0;
            const auto [first, end] = pageLayoutRows(s);
            for (int i = first; i < end; ++i) {
                const TLayoutRow& row = m_plan.RowLayout[size_t(i)];
                if (row.Kind != LayoutRowKind::Data)
                    continue;
                // A source row past the end of the field's values still sets a point, from an
                // empty value, so later points keep the same position in all series.
                const QVariant value = row.Source < field->ValueCount ? field->Values.at(row.Source) : QVariant();
                graphic->SetValue(series, point++, ReportNumber(value));
            }
            // Set after the rows, so a field counts as a series even when the page has no data
            // rows.
            graphic->SetSeriesCount(series + 1);
            ++series;
        }
        graphic->SeriesNames = names.join(QLatin1Char('|'));
        graphic->Draw(*s.Painter, rect);
    }
}
