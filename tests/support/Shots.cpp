#include "tests/support/Shots.h"

#include <QDir>
#include <QImage>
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

} // namespace

QString saveShot(const QImage& image, const QString& name)
{
    const QString path = shotPath(name);
    return image.save(path, "PNG") ? path : QString();
}

QString saveShot(QWidget& widget, const QString& name)
{
    return saveShot(widget.grab().toImage(), name);
}
