#include "tests/support/Shots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace
{

QString shotPath(const QString& name)
{
    const QString folder = QStringLiteral(QM_SHOTS_DIR);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

// What a person would see: widgets a layout shows later, sizes and scroll
// bars that wait for a layout pass, and queued repaints all settle before
// the picture is taken. Two rounds, as a layout pass may post another.
void settle(QWidget& widget)
{
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        for (QWidget* child : widget.findChildren<QWidget*>()) {
            if (QLayout* layout = child->layout())
                layout->activate();
        }
        if (QLayout* layout = widget.layout())
            layout->activate();
    }
    QCoreApplication::sendPostedEvents();
}

} // namespace

QString saveShot(const QImage& image, const QString& name)
{
    const QString path = shotPath(name);
    return image.save(path, "PNG") ? path : QString();
}

QString saveShot(QWidget& widget, const QString& name)
{
    settle(widget);
    return saveShot(widget.grab().toImage(), name);
}
