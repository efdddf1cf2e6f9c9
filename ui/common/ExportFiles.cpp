/*
 * Builds output paths and settles where an export may write.
 */
#include "ui/common/ExportFiles.h"

#include "platform/UserInteraction.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TSupportManager.h"
#include "project/tender/TProgramContext.h"
#include "project/util/FilePickers.h"

#include <QDir>
#include <QFileInfo>

QString OutputFileOf(const QString& name)
{
    const QString folder = GetSupportManager().ConfigInfo().GetOutputPath();
    QDir().mkpath(folder);
    // Joined without a separator, so the folder has to end with one.
    return folder + name;
}

QString ReplaceFileQuestion(const QString& path)
{
    // Only the last extension is dropped: "a.b.xlsx" is shown as "a.b".
    return QStringLiteral("存在同名文件“%1”，是否替换？").arg(QFileInfo(path).completeBaseName());
}

bool AskExportFile(QString& target, const QString& name, const QString& extension)
{
    target = OutputFileOf(name) + extension;
    if (!SelectSaveFile(target, extension))
        return false;
    // Tests the path chosen in the dialog, not the proposed one; a new file raises no question.
    return !QFileInfo::exists(target) || ShowQuestion(ReplaceFileQuestion(target));
}
