// Reading the bands of a template's XML form: title, table head, column
// head, table foot, column foot and totals bands with their objects, the
// flow band and its rows, and the cross-tab section.
#include "printcom/template/KeyList.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintComXML.h"

#include <QDomDocument>

namespace
{

// Height and layers of a band element; a band without a height is empty.
struct BandAttributes {
    // In template units; placeBand converts it to pixels.
    double Height = 0;
    int Layers = 0; // 0: not given
};

BandAttributes bandAttributes(const QDomElement& element)
{
    const TKeyReader reader(QStringLiteral("“%1”").arg(element.tagName()));
    BandAttributes band;
    const QString height = element.attribute(QStringLiteral("高度"));
    if (!height.isEmpty())
        band.Height = reader.toReal({ QStringLiteral("高度"), height }, 0, 1e4);
    const QString layers = element.attribute(QStringLiteral("层数"));
    if (!layers.isEmpty()) {
        band.Layers = reader.toInt({ QStringLiteral("层数"), layers }, 0, 1000);
        // Leaving the layer count out is allowed, but an explicit 0 is an error, which is why the
        // range above lets 0 through to this message.
        if (band.Layers == 0)
            reader.fail(QStringLiteral("“层数”为 0，无法划分各层"));
    }
    return band;
}

// The band's rectangle from its top (fromTop) or its bottom edge, with its
// layers.
void placeBand(
    TBand& band, const BandAttributes& attributes, double pixelsPerUnit, int left, int right, int edge, bool fromTop)
{
    const TBandExtent extent = ComputeBandExtent(attributes.Height, attributes.Layers, pixelsPerUnit);
    band.Rect.Left = left;
    band.Rect.Right = right;
    // When not placed from the top, edge is the bottom and the band grows upwards: edge 700 and
    // extent 50 give 650 to 700.
    band.Rect.Top = fromTop ? edge : edge - extent.Extent;
    band.Rect.Bottom = fromTop ? edge + extent.Extent : edge;
    // Without a layer count the band keeps the LayerCount and LayerHeight it already has.
    if (attributes.Layers > 0) {
        band.LayerCount = attributes.Layers;
        band.LayerHeight = extent.LayerHeight;
    }
}

} // namespace

void TPrintComXML::readBands()
{
    const double s = Settings.PixelsPerUnit;
    // By now the vertical strips have been taken off, so all bands share the narrowed left and
    // right edges.
    const TPixelRect page = Settings.PageRect;
    // Places the band of a section, then reads its objects, each appended to list.
    auto readBand = [&](const QString& name, TBand& band, int edge, bool fromTop,
                        void (TPrintCom::*readObject)(const QString&), const auto& list) {
        const QDomElement element = section(name);
        placeBand(band, bandAttributes(element), s, page.Left, page.Right, edge, fromTop);
        readObjects(element, {}, [&](const QDomElement& e, const QString& text) {
            (this->*readObject)(text);
            // Relies on readObject having appended exactly the record for this element to list.
            remember(list.back().get(), e);
        });
    };
    // Each head band starts at the bottom of the one before, so these calls cannot change places:
    // with the page top at 10, a title of 30 and a table head of 20 pixels, the column head starts
    // at 60.
    readBand(QStringLiteral("表题信息"), Bands.Title, page.Top, true, &TPrintCom::ReadTitleObject, m_lists.Titles);
    readBand(QStringLiteral("表头信息"), Bands.TableHead, Bands.Title.Rect.Bottom, true,
        &TPrintCom::ReadTableHeadObject, m_lists.TableHeads);
    readBand(QStringLiteral("栏头信息"), Bands.ColumnHead, Bands.TableHead.Rect.Bottom, true,
        &TPrintCom::ReadColumnHeadObject, m_lists.ColumnHeads);
    // The foot bands are stacked the other way, from the page bottom upwards, so the table foot
    // must be placed before the column foot that stands on it.
    readBand(QStringLiteral("表尾信息"), Bands.TableFoot, page.Bottom, false, &TPrintCom::ReadTableFootObject,
        m_lists.TableFoots);
    readBand(QStringLiteral("栏尾信息"), Bands.ColumnFoot, Bands.TableFoot.Rect.Top, false,
        &TPrintCom::ReadColumnFootObject, m_lists.ColumnFoots);
}

void TPrintComXML::readTotals()
{
    const QDomElement sums = section(QStringLiteral("合计信息"));
    const BandAttributes attributes = bandAttributes(sums);
    // The totals stand directly on the column foot, so readBands must have run.
    placeBand(Bands.Totals, attributes, Settings.PixelsPerUnit, Settings.PageRect.Left, Settings.PageRect.Right,
        Bands.ColumnFoot.Rect.Top, false);
    // Kept in template units as read, beside the pixel rectangle.
    Bands.TotalsHeight = attributes.Height;
    readObjects(sums, {}, [this](const QDomElement& e, const QString& text) {
        ReadSumObject(text);
        remember(m_lists.Sums.back().get(), e);
    });
    // Called once all sum objects are in the list.
    UpdateSumShifts();
}

void TPrintComXML::setRows(const TKeyReader& reader, const QString& rowHeightText)
{
    TFlowBand& band = Bands.Flow;
    band.RowHeightText = rowHeightText;
    // Without a row height a row is one template unit high.
    double rowUnits = 1;
    if (!rowHeightText.isEmpty())
        rowUnits = reader.toReal({ QStringLiteral("层高"), rowHeightText }, 0, 1e4);
    band.RowHeight = rowUnits * Settings.PixelsPerUnit;
    // Taking half a pixel off before rounding drops the fraction: 20.7 becomes 20.2 and counts as
    // 20, so slightly more rows may fit.
    const int rowPixels = RoundEven(band.RowHeight - 0.5);
    // The division below relies on fail not returning, as rowPixels would be 0 or less.
    if (rowPixels <= 0)
        reader.fail(QStringLiteral("行高不足 1 像素，无法划分流水行"));
    const int height = band.Rect.height();
    band.RowsPerPage = height / rowPixels;
    if (band.RowsPerPage <= 0)
        reader.fail(QStringLiteral("流水区域（高 %1 像素）容不下一行（行高 %2 像素）").arg(height).arg(rowPixels));
    // The rows are stretched to use up the remainder. A band of 505 pixels with rows of 20 holds
    // 25 rows, and each becomes 20.2 high.
    band.RowHeight = double(height) / band.RowsPerPage;
    band.FlowShift = 0;
    band.BaseFlowShift = 0;
    band.Rect.Bottom = band.Rect.Top + RoundEven(band.RowsPerPage * band.RowHeight);
}

void TPrintComXML::resetFlowBand()
{
    const TPixelRect& page = Settings.PageRect;
    // The space between the column head and the totals, so readBands and readTotals must both have
    // run.
    Bands.Flow.Rect = { page.Left, Bands.ColumnHead.Rect.Bottom, page.Right, Bands.Totals.Rect.Top };
}

void TPrintComXML::readFlow()
{
    const QDomElement flow = section(QStringLiteral("流水显示对象信息"));
    const TKeyReader reader(QStringLiteral("“流水显示对象信息”"));
    Settings.LayoutKind = 2;
    QStringList parts;
    // Four values mean an explicit region; with any other number of parts the band falls back to
    // the space between the other bands.
    if (SplitBrackets(flow.attribute(QStringLiteral("绝对区域")), parts) && parts.size() == 4) {
        const TKeyItem item { QStringLiteral("绝对区域"), flow.attribute(QStringLiteral("绝对区域")) };
        double v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = reader.partToReal(item, parts.at(i));
        const TPixelRect& page = Settings.PageRect;
        const double s = Settings.PixelsPerUnit;
        // The values come as left, right, top, bottom. The first two are percentages of the page
        // width, the others heights in template units, not shifted by the page top. With a page
        // from 100 to 600 and 4 pixels per unit, 10, 90, 5, 25 give left 150, right 550, top 20,
        // bottom 100.
        Bands.Flow.Rect = { page.Left + RoundEven(v[0] * page.width() / 100), RoundEven(v[2] * s),
            page.Left + RoundEven(v[1] * page.width() / 100), RoundEven(v[3] * s) };
    } else {
        resetFlowBand();
    }
    // Needs the rectangle set above, because the rows are counted from its height.
    setRows(reader, flow.attribute(QStringLiteral("层高")));
    // Multiplied after setRows, so the row height still belongs to one column: 25 rows in 2
    // columns make 50 per page.
    Bands.Flow.RowsPerPage *= Settings.ColumnsPerPage;
    readObjects(flow, {}, [this](const QDomElement& e, const QString& text) {
        // Children with any other tag are passed over.
        if (e.tagName() == QStringLiteral("显示对象")) {
            ReadContentObject(text, 0);
            remember(m_lists.FlowObjects.back().get(), e);
        } else if (e.tagName() == QStringLiteral("分组汇总对象")) {
            ReadGroupObject(text);
            remember(m_lists.Groups.back().get(), e);
        }
    });
    if (!YesWord(flow.attribute(QStringLiteral("行高自动调整"))))
        return;
    const QString judges = flow.attribute(QStringLiteral("调整判断指标"));
    // The ids are separated by commas and blank pieces are skipped, so "3,,5" names 3 and 5.
    for (const QString& id : judges.split(QLatin1Char(','))) {
        if (id.trimmed().isEmpty())
            continue;
        // The search needs the flow objects read above; an id without an object is ignored.
        const TContentRec* content
            = FindFlowObjectByFieldID(reader.partToInt({ QStringLiteral("调整判断指标"), judges }, id));
        if (content)
            m_lists.WrappedFlowObjects << const_cast<TContentRec*>(content);
    }
}

void TPrintComXML::readCrossTab()
{
    const QDomElement cross = section(QStringLiteral("交叉字段信息"));
    // An empty section, including one that section() has just created, means the template has no
    // cross-tab.
    if (cross.firstChildElement().isNull())
        return;
    Settings.LayoutKind = 5;
    const QString rowHeight = cross.attribute(QStringLiteral("层高"));
    // Without a row height the layout kind has already changed, but the flow band from readFlow
    // and the cross-tab defaults stay.
    if (rowHeight.isEmpty())
        return;
    const TKeyReader reader(QStringLiteral("“交叉字段信息”"));
    // Replaces the band readFlow made, including an explicit region and the rows multiplied by
    // columns.
    resetFlowBand();
    setRows(reader, rowHeight);
    CrossTab.ColumnsPerPage = 1;
    // An absent attribute leaves the flag at its present value, so absent and "no" are different
    // cases.
    auto yes = [&cross](const QString& name, bool& flag) {
        const QString value = cross.attribute(name);
        if (!value.isEmpty())
            flag = YesWord(value);
    };
    yes(QStringLiteral("横向调整"), CrossTab.HorizontalAdjust);
    yes(QStringLiteral("横向统计"), CrossTab.HorizontalSum);
    yes(QStringLiteral("横向填充"), CrossTab.HorizontalFill);
    yes(QStringLiteral("纵向统计"), CrossTab.VerticalSum);
    yes(QStringLiteral("纵向填充"), CrossTab.VerticalFill);
    const QString minWidth = cross.attribute(QStringLiteral("最小宽度"));
    // Stored in pixels, unlike the attribute, which is in template units.
    if (!minWidth.isEmpty())
        CrossTab.MinWidth = reader.toReal({ QStringLiteral("最小宽度"), minWidth }, 0, 1e4) * Settings.PixelsPerUnit;
    const QString outputType = cross.attribute(QStringLiteral("输出类型"));
    if (!outputType.isEmpty())
        CrossTab.OutputType = reader.toInt({ QStringLiteral("输出类型"), outputType }, -1000, 1000);
    const QString order = cross.attribute(QStringLiteral("显示顺序"));
    if (!order.isEmpty())
        CrossTab.DisplayOrder = reader.toInt({ QStringLiteral("显示顺序"), order }, -1000, 1000);
    // Set only when a row height was given and the attributes above were read without an error.
    CrossTab.Mode = true;
    readObjects(cross, {}, [this](const QDomElement& e, const QString& text) {
        ReadCrossTabObject(text);
        remember(m_lists.CrossTabs.back().get(), e);
    });
}
