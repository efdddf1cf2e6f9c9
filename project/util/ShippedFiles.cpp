/*
 * Fills a program folder with the shipped files it lacks. SeedProgramFolder takes each entry of
 * ShippedItems, lets filesOfItem expand it to relative file paths below source, and passes those
 * missing at the target to copyIfMissing. A failure is noted in the result and the run goes on. An
 * item absent from source yields no files, so it is listed neither as copied nor as failed.
 */
#include "project/util/ShippedFiles.h"

#include "project/util/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace
{

// The files below source for one shipped item, relative to source.
QStringList filesOfItem(const QDir& source, const QString& item)
{
    if (!item.endsWith(QLatin1Char('/')))
        return QFileInfo(source.filePath(item)).isFile() ? QStringList { item } : QStringList {};
    QStringList files;
    QDirIterator it(source.filePath(item), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << source.relativeFilePath(it.next());
    files.sort();
    return files;
}

// Copies one file beside its target, then renames it into place; the rename
// refuses an existing target, so nothing is ever replaced.
bool copyIfMissing(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to))
        return true;
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return false;
    const QString side = to + QStringLiteral(".seed");
    // A side file left by a broken run has to go first, as QFile::copy does not overwrite.
    QFile::remove(side);
    if (!QFile::copy(from, side))
        return false;
    // The copy takes over the source's permissions, so a read-only shipped file would otherwise
    // stay read-only for the user.
    QFile::setPermissions(side, QFile::permissions(side) | QFileDevice::WriteOwner);
    if (QFile::rename(side, to))
        return true;
    QFile::remove(side);
    // The rename can also fail because the target has appeared meanwhile; that counts as done.
    return QFileInfo::exists(to);
}

} // namespace

const QStringList& ShippedItems()
{
    static const QStringList items {
        QStringLiteral("Data/Base.dat"),
        QStringLiteral("Data/Template.xls"),
        QStringLiteral("DealPayment.txt"),
        QStringLiteral("ZazuveDor.ini"),
        QStringLiteral("README.md"),
        QStringLiteral("标准清单/"),
        QStringLiteral("ReportTemplates/"),
    };
    return items;
}

SeedResult SeedProgramFolder(const QString& source)
{
    SeedResult result;
    const QDir from(source);
    const QDir to(GetExePath());
    if (QFileInfo(from.absolutePath()).canonicalFilePath() == QFileInfo(to.absolutePath()).canonicalFilePath())
        return result;
    for (const QString& item : ShippedItems()) {
        for (const QString& file : filesOfItem(from, item)) {
            const QString target = to.filePath(file);
            // copyIfMissing returns true for an existing target, so without this test such files
            // would be listed as copied.
            if (QFileInfo::exists(target))
                continue;
            if (copyIfMissing(from.filePath(file), target))
                result.copied << file;
            else
                result.failed << file;
        }
    }
    return result;
}
