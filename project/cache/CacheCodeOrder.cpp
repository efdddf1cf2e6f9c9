/*
 * Makes text order follow code order: PaddedCode widens numeric segments with zeros, and
 * CompareCodeOrder then ranks the resulting keys by ASCII value or code-page bytes.
 */
#include "project/cache/CacheCodeOrder.h"

#include "dataset/TndTextOrder.h"
#include <algorithm>

int CompareCodeOrder(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < common && a[i] == b[i])
        ++i;
    // One text begins the other, so the shorter goes first: "001" before "001-002".
    if (i == common)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    // An ASCII character orders before every other in the code page as in
    // UTF-16; two others are ordered by their code-page bytes.
    if (a[i].unicode() < 0x80 || b[i].unicode() < 0x80)
        return a[i].unicode() < b[i].unicode() ? -1 : 1;
    // A shared high surrogate before the difference is taken along, so that ndCompareText gets
    // whole pairs and not lone low halves.
    if (i > 0 && a[i - 1].isHighSurrogate())
        --i;
    return ndCompareText(a.mid(i), b.mid(i));
}

QString PaddedCode(QStringView code, int width, QChar separator)
{
    QString key;
    if (code.isEmpty())
        return key;
    key.reserve(code.size() + 4 * width);
    qsizetype start = 0;
    for (;;) {
        qsizetype end = code.indexOf(separator, start);
        if (end < 0)
            end = code.size();
        const QStringView segment = code.mid(start, end - start);
        const bool digits = !segment.isEmpty()
            && std::all_of(segment.begin(), segment.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (digits && segment.size() < width)
            key.append(QString(width - segment.size(), QLatin1Char('0')));
        key.append(segment);
        // Tested after the append, so a trailing separator still gets its empty segment: "1-" with
        // width 3 gives "001-".
        if (end == code.size())
            return key;
        key.append(separator);
        start = end + 1;
    }
}

QString CodeSortKey(const QString& code)
{
    return PaddedCode(code, 3, QLatin1Char('-'));
}

QString BillCodeSortKey(const QString& bCode)
{
    return PaddedCode(bCode, 4, QLatin1Char('-'));
}
