#pragma once

#include <QString>

class QWidget;
class QImage;

// Writes a picture of what a widget draws to build/shots/<name>.png, for a
// person to look at, once pending events and layouts have settled. Returns
// the file written (empty when it failed).
QString saveShot(QWidget& widget, const QString& name);
QString saveShot(const QImage& image, const QString& name);
