#include "project/util/FilePickers.h"

#include "platform/UserInteraction.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"

#include <QFileInfo>

namespace
{

QString withTrailingSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

QString MakeFileFilter(const QString& ext)
{
    if (ext.isEmpty())
        return QStringLiteral("所有文件(*.*)|*.*");
    const QString dotted = ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
    return QStringLiteral("(*%1)|*%1").arg(dotted);
}

bool SelectOpenFile(QString& name, const QString& ext)
{
    const std::optional<QString> chosen = userInteraction().selectOpenFile(MakeFileFilter(ext));
    if (!chosen)
        return false;
    name = *chosen;
    return true;
}

bool SelectOpenFiles(QStringList& names, const QString& ext)
{
    const std::optional<QStringList> chosen = userInteraction().selectOpenFiles(MakeFileFilter(ext));
    if (!chosen)
        return false;
    names = *chosen;
    return true;
}

bool SelectSaveFile(QString& name, const QString& ext)
{
    const std::optional<QString> chosen = userInteraction().selectSaveFile(name, ext, MakeFileFilter(ext));
    if (!chosen)
        return false;
    name = *chosen;
    return true;
}

bool SelectExcelFile(QString& name)
{
    const std::optional<QString> chosen = userInteraction().selectOpenFile(kExcelDialogFilter);
    if (!chosen)
        return false;
    name = *chosen;
    return true;
}

bool SelectSaveExcelFile(QString& name)
{
    const QString xls = QStringLiteral(".xls");
    const QString xlsx = QStringLiteral(".xlsx");
    const std::optional<QString> chosen = userInteraction().selectSaveFile(name, xls, kExcelDialogFilter);
    if (!chosen)
        return false;
    name = AppendFileExt(*chosen, chosen->endsWith(xlsx, Qt::CaseInsensitive) ? xlsx : xls);
    return true;
}

bool SelectFolder(QString& folder, const QString& title)
{
    QString start;
    if (!folder.isEmpty() && QFileInfo(ExpandAppPath(folder)).isDir())
        start = ExpandAppPath(folder);
    const std::optional<QString> chosen = userInteraction().selectFolder(start, title);
    if (!chosen)
        return false;
    folder = withTrailingSlash(*chosen);
    return true;
}
