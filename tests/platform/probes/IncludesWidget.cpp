/*
 * Returns a new widget's width; Qt needs a QApplication before the call.
 */
#include <QtWidgets/QWidget>

int probeWidget()
{
    QWidget w;
    return w.width();
}
