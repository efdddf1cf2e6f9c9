/*
 * Builds the program's paths by appending fixed names to the program folder, which therefore has
 * to end with "/". Apart from GetAppTempPath, the getters do not check that a path exists;
 * PrepareProgramFolder creates the working folders.
 */
#include "project/util/AppPaths.h"

#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

QString underExe(const QString& relative)
{
    return GetExePath() + relative;
}

} // namespace

QString GetExePath()
{
    return programFolder();
}

QString GetProjectsPath()
{
    return underExe(QStringLiteral("我的项目/"));
}
QString GetBaseDatPath()
{
    return underExe(QStringLiteral("Data/Base.dat"));
}
QString GetTemplateXlsPath()
{
    return underExe(QStringLiteral("Data/Template.xls"));
}
QString GetBasicXlsPath()
{
    return underExe(QStringLiteral("Data/Basic.xls"));
}
QString GetTenderBackupPath()
{
    return underExe(QStringLiteral("TenderBackup/"));
}
QString GetReportTemplatesPath()
{
    return underExe(QStringLiteral("ReportTemplates/"));
}
QString GetLogPath()
{
    return underExe(QStringLiteral("log/"));
}
QString GetDataPath()
{
    return underExe(QStringLiteral("Data/"));
}

QString GetAppTempPath()
{
    const QString path = underExe(QStringLiteral("Temp/"));
    QDir().mkpath(path);
    return path;
}

QString ExpandAppPath(const QString& path)
{
    if (QDir::isAbsolutePath(path))
        return path;
    // One leading separator is dropped, since the program folder already ends with one:
    // "\Data\a.dat" becomes that folder followed by "Data\a.dat".
    QString relative = path;
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\')))
        relative.remove(0, 1);
    return GetExePath() + relative;
}

QStringList PrepareProgramFolder()
{
    QStringList created;
    for (const QString& folder :
        { GetDataPath(), GetLogPath(), underExe(QStringLiteral("Temp/")), GetProjectsPath() }) {
        if (QFileInfo::exists(folder))
            continue;
        // A folder that cannot be created is left out of the list; no error is raised.
        if (QDir().mkpath(folder))
            created << folder;
    }
    return created;
}
