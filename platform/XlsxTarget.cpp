/*
 * Settles the name a workbook goes out under, asks before it lands on an existing file, and tells
 * the user when it went somewhere other than chosen. The name comes first, then the question, the
 * write and the note, so a refusal returns before write is called.
 */
#include "platform/XlsxTarget.h"

#include "platform/UserInteraction.h"

#include <QFileInfo>

namespace
{

const QString kOnlyXlsx = QStringLiteral("本程序只写Excel 2007及以上格式的工作簿（.xlsx）");

// Whether the user lets the workbook replace what stands under its name.
bool mayReplace(const QString& target, const QString& file, XlsxReplace replace)
{
    if (!QFileInfo::exists(file))
        return true;
    if (file != target)
        return ShowQuestion(kOnlyXlsx + QStringLiteral("，将保存为“%1”，该文件已存在，是否替换？").arg(file));
    return replace == XlsxReplace::WhenRenamed || ShowQuestion(QStringLiteral("存在同名文件，是否替换？"));
}

} // namespace

QString XlsxFileNameOf(const QString& target)
{
    const QString xls = QStringLiteral(".xls");
    // "Report.XLS" loses its four last characters and becomes "Report.xlsx"; a name already ending
    // ".xlsx" does not match.
    return target.endsWith(xls, Qt::CaseInsensitive) ? target.chopped(xls.size()) + QStringLiteral(".xlsx") : target;
}

QStringList WriteXlsxNamed(
    const QString& target, const std::function<QStringList(const QString& file)>& write, XlsxReplace replace)
{
    const QString file = XlsxFileNameOf(target);
    if (!mayReplace(target, file, replace))
        return {};
    const QStringList written = write(file);
    if (file != target && !written.isEmpty())
        ShowInfo(kOnlyXlsx + QStringLiteral("，已保存为“%1”。").arg(written.join(QStringLiteral("”、“"))));
    return written;
}
