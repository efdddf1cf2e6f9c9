/*
 * Looks the folder up afresh on each call, from the environment, the application object or the
 * running process.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

QString programFolder()
{
    const QString home = qEnvironmentVariable("QUMETRA_HOME");
    if (!home.isEmpty())
        return withSlash(QDir::cleanPath(QDir(home).absolutePath()));
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    // Works before an application object exists. Section 0 to -2 drops the file name: "/a/b/app"
    // gives "/a/b".
    return withSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2));
}
