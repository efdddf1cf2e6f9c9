#include "tests/support/DrawnCellTexts.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/grid/paint/DrawGridCellText.h"

#include <QFontInfo>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace
{

class TextEngine : public QPaintEngine
{
public:
    TextEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        texts.push_back({ item.text(), item.width(), QFontInfo(item.font()).pixelSize() });
    }
    Type type() const override { return QPaintEngine::User; }
    QList<TDrawnCellText> texts;
};

// A device of the screen's 96 dots per inch that keeps what is drawn.
class TextDevice : public QPaintDevice
{
public:
    TextDevice(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<TDrawnCellText> texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        case PdmWidthMM:
            return m_width * 254 / 960;
        case PdmHeightMM:
            return m_height * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 96; // the resolutions
        }
    }

private:
    int m_width;
    int m_height;
    mutable TextEngine m_engine;
};

// The rectangle the grid paints a cell's content in: inside its grid lines.
QRect contentRect(TKXGrid& grid, int col, int row)
{
    const QRect block = TKxGridGeometry(grid).CellRectToClient(CellBlock(col, row));
    return PixelRect(block.x() + 1, block.y() + 1, RightOf(block), BottomOf(block));
}

} // namespace

QList<TDrawnCellText> DrawnCellTexts(TKXGrid& grid, int col, int row)
{
    const QRect rect = contentRect(grid, col, row);
    TextDevice device(RightOf(rect) + 1, BottomOf(rect) + 1);
    {
        QPainter painter(&device);
        painter.setFont(grid.Font());
        const QPoint coord(col, row);
        if (grid.DoDrawCell(painter, rect, coord, TKxCustomDrawStage::cdPrePaint))
            grid.GetCell(col, row)->PaintContent(painter, rect, coord);
    }
    return device.texts();
}

int CellTextAreaWidth(TKXGrid& grid, int col, int row)
{
    return GridCellTextWidth(contentRect(grid, col, row), 2);
}
