/*
 * Lets a QPainter draw as usual while keeping only the text. The painter gets its engine and
 * measurements from the device; the engine drops paths, polygons and pixmaps and appends each text
 * item to a list, which the device's accessors copy out. That list is never cleared, so several
 * paintings on one device add up.
 */
#include "tests/support/TextRecordingDevice.h"

#include <QFontInfo>
#include <QPaintEngine>

class TTextRecordingDevice::Engine : public QPaintEngine
{
public:
    Engine()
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
        // QFontInfo resolves the size in pixels even for a font set in points, where
        // QFont::pixelSize() gives -1.
        drawn.push_back({ item.text(), item.width(), QFontInfo(item.font()).pixelSize() });
    }
    Type type() const override { return QPaintEngine::User; }
    QList<TRecordedText> drawn;
};

TTextRecordingDevice::TTextRecordingDevice(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_engine(std::make_unique<Engine>())
{
}

TTextRecordingDevice::~TTextRecordingDevice() = default;

QPaintEngine* TTextRecordingDevice::paintEngine() const
{
    return m_engine.get();
}

QList<TRecordedText> TTextRecordingDevice::drawn() const
{
    return m_engine->drawn;
}

QStringList TTextRecordingDevice::texts() const
{
    QStringList texts;
    for (const TRecordedText& text : m_engine->drawn)
        texts << text.Text;
    return texts;
}

int TTextRecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_width;
    case PdmHeight:
        return m_height;
    case PdmWidthMM:
        // 25.4 mm per inch over 96 dots, kept in integers: 960 pixels give 254 mm, and fractions
        // are cut off.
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
