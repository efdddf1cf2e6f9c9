/*
 * Stored names are taken unchanged or refused, while free text is repaired into a usable file
 * name. Both ways share one test for reserved characters. Names kept in the list itself are only
 * cut to length or checked, so they may hold characters a file name cannot.
 */
#include "project/manager/TenderListNames.h"

#include "platform/QmError.h"
#include "project/util/UtilityLib.h"

namespace
{

constexpr int kMaxSafeNameLength = 100;

bool isReservedInFileName(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:*?\"<>|").contains(c);
}

} // namespace

bool IsPlainListFileName(const QString& name)
{
    if (!CheckFileNameLegal(name) || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name)
        if (isReservedInFileName(c))
            return false;
    return true;
}

QString ListFilePath(const QString& folder, const QString& name)
{
    return IsPlainListFileName(name) ? folder + name : QString();
}

QString SafeFileNameFromText(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe += isReservedInFileName(c) ? QLatin1Char('_') : c;
    // Replacement comes first, so a tab is already "_" here and stays: ".a/b. " becomes ".a_b. ",
    // then "a_b". For "..." start reaches the end and "_" is returned.
    qsizetype start = 0;
    while (start < safe.size() && (safe[start] == QLatin1Char('.') || safe[start].isSpace()))
        ++start;
    qsizetype end = safe.size();
    while (end > start && (safe[end - 1] == QLatin1Char('.') || safe[end - 1].isSpace()))
        --end;
    safe = CutTextAtCharacter(safe.mid(start, end - start), kMaxSafeNameLength);
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

QString SafeFileNameWithSuffix(const QString& name, const QString& suffix)
{
    // The limit counts bytes: 100 Chinese characters can take 300 in UTF-8.
    const qsizetype room = kMaxFileNameBytes - suffix.toUtf8().size();
    return CutTextAtCharacter(SafeFileNameFromText(name), -1, std::max<qsizetype>(room, 1)) + suffix;
}

QString ListNodeName(const QString& name)
{
    return CutTextAtCharacter(name, kListNameLength);
}

void CheckNodeName(const QString& name)
{
    // Only the copy is trimmed, so " .. " is refused but the caller's text stays unchanged.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw EQmError(QStringLiteral("名称不能为空！"));
    if (trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        throw EQmError(QStringLiteral("名称不能为“%1”！").arg(trimmed));
}
