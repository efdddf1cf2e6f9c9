#include "project/util/BillsCodeParts.h"

#include "project/util/TextUtils.h"

#include <QStringList>
#include <limits>

namespace
{

// A code of plain characters splits at "-" alone; only codes with blanks,
// control characters or quotes need the full delimited-text reading. Both
// give the same parts for plain codes, the first without building a list.
bool isPlainCode(const QString& code)
{
    for (const QChar c : code) {
        if (c.unicode() <= 32 || c == QLatin1Char('"'))
            return false;
    }
    return true;
}

QStringList splitCode(const QString& code)
{
    if (code.isEmpty())
        return {};
    if (isPlainCode(code))
        return code.split(QLatin1Char('-'));
    return SplitDelimitedText(code, QLatin1Char('-'));
}

} // namespace

BillsCodeParts SplitBillsCodeParts(const QString& code)
{
    BillsCodeParts parts;
    const QStringList p = splitCode(code);
    switch (p.size()) {
    case 0:
    case 1:
        break;
    case 2: {
        bool ok = false;
        const int number = p[1].toInt(&ok);
        parts.xiangCode = IntToChineseNumber(ok ? number : 0);
        break;
    }
    case 3:
        parts.muCode = p[2];
        break;
    case 4:
        parts.jieCode = p[3];
        break;
    default:
        parts.ximuCode = p.mid(4).join(QLatin1Char('-'));
        break;
    }
    return parts;
}

int BCodeChapterOf(const QString& bCode)
{
    qsizetype i = 0;
    while (i < bCode.size() && bCode[i] == QLatin1Char(' '))
        ++i;
    qint64 number = 0;
    constexpr qint64 limit = std::numeric_limits<int>::max();
    for (; i < bCode.size() && bCode[i] >= QLatin1Char('0') && bCode[i] <= QLatin1Char('9'); ++i)
        number = std::min(limit * 100, number * 10 + (bCode[i].unicode() - '0'));
    if (number < 1)
        return -1;
    return static_cast<int>(std::min(limit, number / 100));
}
