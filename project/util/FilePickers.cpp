/*
 * Runs the file and folder pickers. Each works out a start folder, asks userInteraction() and,
 * only when something was chosen, records the folder and writes the caller's argument. Folders are
 * recorded per kind, a key derived from the extension or the filter's first pattern, so related
 * formats share one. The store is whatever PickerFolders is installed; with none, the pickers
 * still work but remember nothing.
 */
#include "project/util/FilePickers.h"

#include "platform/UserInteraction.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{

// Not owned and used without a lock. The installer must replace it before the object is destroyed,
// since later pickers call through it.
PickerFolders* g_folders = nullptr;

// An empty path stays empty; adding a slash would turn it into the root folder.
QString withTrailingSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString documentsFolder()
{
    // The location Qt names may be empty or not exist on disk, hence the fallback to the home
    // folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void rememberFolder(const QString& kind, const QString& chosenFile)
{
    if (g_folders)
        g_folders->SetLastFolder(kind, QFileInfo(chosenFile).absolutePath());
}

// The save picker's preset: the file name of name in the kind's folder.
QString presetIn(const QString& kind, const QString& name)
{
    // Any folder in name is dropped: /old/plan.xlsx with /work as the start folder is proposed as
    // /work/plan.xlsx. An empty name leaves just the folder.
    return withTrailingSlash(PickerStartFolder(kind)) + QFileInfo(name).fileName();
}

bool selectSave(QString& name, const QString& kind, const QString& ext, const QString& filter)
{
    const std::optional<QString> chosen = userInteraction().selectSaveFile(presetIn(kind, name), ext, filter);
    if (!chosen)
        return false;
    rememberFolder(kind, *chosen);
    name = *chosen;
    return true;
}

} // namespace

QString FileKindOfExtension(const QString& ext)
{
    // "*.XLS", ".xls" and "xls" all reduce to xls, and "*.*" reduces to nothing, which is the kind
    // "Any".
    QString e = ext.toLower();
    while (e.startsWith(QLatin1Char('*')) || e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    if (e.isEmpty())
        return QStringLiteral("Any");
    // Entries must be in lower case without a dot, because they are compared with the reduced
    // extension. An extension not listed becomes its own kind, so ".PDF" is kept under pdf.
    static const std::pair<const char*, const char*> kinds[] = {
        { "xls", "Excel" },
        { "xlsx", "Excel" },
        { "rmf", "Exchange" },
        { "arf", "Exchange" },
        { "mtf", "Tender" },
        { "mpf", "Tender" },
        { "ctf", "Tender" },
        { "sbf", "Tender" },
        { "sgf", "Gather" },
        { "sgfg", "Gather" },
    };
    for (const auto& [extension, kind] : kinds) {
        if (e == QLatin1String(extension))
            return QLatin1String(kind);
    }
    return e;
}

QString FileKindOfFilter(const QString& filter)
{
    // For kReceiveDialogFilter the second part is "*.rmf;*.arf", whose first pattern gives
    // "Exchange". A filter without "|" has no pattern and counts as "Any".
    const QStringList parts = filter.split(QLatin1Char('|'));
    const QString patterns = parts.size() > 1 ? parts[1] : QString();
    return FileKindOfExtension(patterns.section(QLatin1Char(';'), 0, 0).trimmed());
}

// Null is accepted and turns remembering off. The returned pointer lets a caller put the former
// store back.
PickerFolders* InstallPickerFolders(PickerFolders* folders)
{
    PickerFolders* previous = g_folders;
    g_folders = folders;
    return previous;
}

QString PickerStartFolder(const QString& kind)
{
    if (g_folders && !kind.isEmpty()) {
        // A remembered folder may have been deleted or its drive removed since, so it is checked
        // on each use.
        const QString last = g_folders->LastFolder(kind);
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return last;
    }
    return documentsFolder();
}

namespace
{

// The open picker of one file, starting on folder when it exists, else where
// files of the filter's kind were last picked; the folder of the file chosen
// is remembered for its kind.
bool selectOpenFileFrom(QString& name, const QString& filter, const QString& folder)
{
    // The kind comes from the filter, not from the file chosen. A folder given by the caller only
    // sets the start; the chosen file's folder is still recorded, even when it lies elsewhere.
    const QString kind = FileKindOfFilter(filter);
    const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : PickerStartFolder(kind);
    const std::optional<QString> chosen = userInteraction().selectOpenFile(filter, start);
    if (!chosen)
        return false;
    rememberFolder(kind, *chosen);
    name = *chosen;
    return true;
}

} // namespace

// FileKindOfFilter on the result gives the same kind as FileKindOfExtension on ext, so
// SelectOpenFile and SelectOpenFiles share their last folder.
QString MakeFileFilter(const QString& ext)
{
    if (ext.isEmpty())
        return QStringLiteral("所有文件(*.*)|*.*");
    const QString dotted = ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
    return QStringLiteral("(*%1)|*%1").arg(dotted);
}

bool SelectOpenFile(QString& name, const QString& ext)
{
    return SelectOpenFileFiltered(name, MakeFileFilter(ext));
}

bool SelectOpenFileIn(QString& name, const QString& ext, const QString& folder)
{
    return selectOpenFileFrom(name, MakeFileFilter(ext), folder);
}

bool SelectOpenFileFiltered(QString& name, const QString& filter)
{
    return selectOpenFileFrom(name, filter, QString());
}

bool SelectOpenFiles(QStringList& names, const QString& ext)
{
    const QString kind = FileKindOfExtension(ext);
    const std::optional<QStringList> chosen
        = userInteraction().selectOpenFiles(MakeFileFilter(ext), PickerStartFolder(kind));
    // An empty selection counts as a cancel, which also protects the call to first() below.
    if (!chosen || chosen->isEmpty())
        return false;
    rememberFolder(kind, chosen->first());
    names = *chosen;
    return true;
}

bool SelectSaveFile(QString& name, const QString& ext)
{
    return selectSave(name, FileKindOfExtension(ext), ext, MakeFileFilter(ext));
}

bool SelectExcelFile(QString& name)
{
    return SelectOpenFileFiltered(name, kExcelDialogFilter);
}

bool SelectSaveExcelFile(QString& name)
{
    const QString xls = QStringLiteral(".xls");
    const QString xlsx = QStringLiteral(".xlsx");
    // A tender's name may hold a point: only a workbook extension is replaced.
    const bool workbook = name.endsWith(xls, Qt::CaseInsensitive) || name.endsWith(xlsx, Qt::CaseInsensitive);
    // Works on a copy, so name is untouched on a cancel. "plan.xls" is proposed as plan.xlsx, and
    // "V1.2" as V1.2.xlsx rather than losing its ".2".
    QString chosen = name.isEmpty() ? name : workbook ? ChangeFileExtension(name, xlsx) : name + xlsx;
    if (!selectSave(chosen, FileKindOfExtension(xlsx), xlsx, kExcelDialogFilter))
        return false;
    // A name ending in ".xlsx" does not pass this test, as its last four characters are "xlsx".
    const bool typedXls = chosen.endsWith(xls, Qt::CaseInsensitive);
    name = typedXls ? chosen : AppendFileExt(chosen, xlsx);
    return true;
}

bool SelectFolder(QString& folder, const QString& title, const QString& kind)
{
    // The caller's folder takes precedence over the kind's last one. It is tested in expanded
    // form, and an empty one is never expanded.
    QString start = PickerStartFolder(kind);
    if (!folder.isEmpty() && QFileInfo(ExpandAppPath(folder)).isDir())
        start = ExpandAppPath(folder);
    const std::optional<QString> chosen = userInteraction().selectFolder(start, title);
    if (!chosen)
        return false;
    folder = withTrailingSlash(*chosen);
    // With this test and the one in PickerStartFolder, the store is never asked about an empty
    // kind.
    if (g_folders && !kind.isEmpty())
        g_folders->SetLastFolder(kind, StripTrailingBackslash(folder));
    return true;
}
