/*
 * Uses QObject and QString; a childless object gives "0", hence 1.
 */
#include <QObject>
#include <QString>

int probeCore()
{
    QObject o;
    return QString::number(o.children().size()).size();
}
