/*
 * Builds names for side files that fit the file system and collide with nothing present.
 * ClaimedSideFileName draws names from SideFileName until one is free, then reports it to the
 * claimer.
 */
#include "platform/FileNames.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <algorithm>

QString CutTextAtCharacter(const QString& text, qsizetype maxUnits, qsizetype maxBytes)
{
    const auto fits = [&](qsizetype units, qsizetype bytes) {
        return (maxUnits < 0 || units <= maxUnits) && (maxBytes < 0 || bytes <= maxBytes);
    };
    if (fits(text.size(), text.toUtf8().size()))
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    // Whole characters are added while they fit; at the end of the text the finder gives -1, which
    // ends the loop. Three Chinese characters of 3 bytes each with maxBytes 7 are cut to two, 6
    // bytes.
    for (qsizetype next = characters.toNextBoundary(); next > end; next = characters.toNextBoundary()) {
        const qsizetype more = QStringView(text).mid(end, next - end).toUtf8().size();
        if (!fits(next, bytes + more))
            break;
        bytes += more;
        end = next;
    }
    return text.left(end);
}

QString SideFileName(const QString& target)
{
    // ".", ".", 8 random characters, ".part" and the zip library's ".XXXXXX".
    constexpr qsizetype kSideBytes = 1 + 1 + 8 + 5 + 7;
    const QFileInfo info(target);
    // The name keeps at most 255 - 22 = 233 bytes. Staying in target's folder keeps the later
    // rename within one file system.
    return info.absolutePath() + QStringLiteral("/.")
        + CutTextAtCharacter(info.fileName(), -1, kMaxFileNameBytes - kSideBytes) + QLatin1Char('.')
        + GetRandomString(8) + QStringLiteral(".part");
}

QString GetRandomString(int length)
{
    static const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString result;
    result.reserve(std::max(0, length));
    for (int i = 0; i < length; ++i)
        result += alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    return result;
}

namespace
{

SideFileClaimer g_sideFileClaimer = nullptr;

} // namespace

void SetSideFileClaimer(SideFileClaimer claimer)
{
    g_sideFileClaimer = claimer;
}

QString ClaimedSideFileName(const QString& target)
{
    // exists() follows links and is false for a dangling one, hence the separate test for links.
    QString side;
    do
        side = SideFileName(target);
    while (QFileInfo(side).exists() || QFileInfo(side).isSymLink());
    if (g_sideFileClaimer)
        g_sideFileClaimer(side);
    return side;
}
