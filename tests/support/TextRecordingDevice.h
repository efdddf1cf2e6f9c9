#pragma once

// A paint device that keeps the texts drawn on it instead of painting them,
// to read what a grid cell, a chart or a page shows.

#include <QList>
#include <QPaintDevice>
#include <QString>
#include <QStringList>
#include <memory>

// One text handed to the paint engine, with the width it takes and the pixel
// size of its font.
struct TRecordedText {
    QString Text;
    double Width = 0;
    int FontPixels = 0;
};

// A device of the screen's 96 dots per inch.
class TTextRecordingDevice : public QPaintDevice
{
public:
    TTextRecordingDevice(int width, int height);
    ~TTextRecordingDevice() override;

    QPaintEngine* paintEngine() const override;
    // What was drawn, in the order drawn.
    QList<TRecordedText> drawn() const;
    // The texts alone, in the order drawn.
    QStringList texts() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    int m_width;
    int m_height;
    std::unique_ptr<Engine> m_engine;
};
