#include "project/cache/CacheCodeOrder.h"

#include "dataset/TndTextOrder.h"
#include "project/util/UtilityLib.h"

#include <algorithm>

int CompareCodeOrder(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < common && a[i] == b[i])
        ++i;
    if (i == common)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    // An ASCII character orders before every other in the code page as in
    // UTF-16; two others are ordered by their code-page bytes.
    if (a[i].unicode() < 0x80 || b[i].unicode() < 0x80)
        return a[i].unicode() < b[i].unicode() ? -1 : 1;
    if (i > 0 && a[i - 1].isHighSurrogate())
        --i;
    return ndCompareText(a.mid(i), b.mid(i));
}

QString CodeSortKey(const QString& code)
{
    return ConvertDigitCode(code, 3, QLatin1Char('-'));
}

QString BillCodeSortKey(const QString& bCode)
{
    return ConvertDigitCode(bCode, 4, QLatin1Char('-'));
}
