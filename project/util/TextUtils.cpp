/*
 * Reads and writes delimited lists whose items may stand in double quotes, and builds the merging
 * of lists on that pair. A merge splits its texts, works on the items and joins them again, so the
 * result carries the writer's quoting and not that of the input. The other functions are separate
 * checks and conversions of single texts: password and key filters, Chinese numerals, line breaks
 * and escapes. Nothing is kept between calls except constant tables.
 */
#include "project/util/TextUtils.h"

#include "project/util/RoundUtils.h"
#include "project/util/UtilityLib.h"

#include <algorithm>

namespace
{

// NUL is left out here, while trimControls drops it with the other characters up to 32.
bool isBlankOrControl(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Drops leading and trailing characters up to the blank, as the program's
// texts have always been trimmed (a full-width blank stays).
QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    // Stopping at begin matters for a text of blanks only: both ends meet and the result is empty.
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

qsizetype indexOfIgnoringCase(const QStringList& list, const QString& item)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].compare(item, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Text that ParseNumberText refuses, such as an empty quantity, counts as 0 in a sum.
double numberOrZero(const QString& text)
{
    return ParseNumberText(text).value_or(0.0);
}

} // namespace

// Each turn of the outer loop reads one item and then the delimiter behind it, if there is one: "a
// b;;c" gives a, b, an empty item and c. When the text holds no NUL, indexOf returns -1 and
// left(-1) keeps all of it.
QStringList SplitDelimitedText(const QString& text, QChar delimiter)
{
    const QChar quote = QLatin1Char('"');
    // A NUL ends the text.
    const QString t = text.left(text.indexOf(QChar(u'\0')));
    const qsizetype n = t.size();
    QStringList items;
    qsizetype i = 0;
    while (i < n && isBlankOrControl(t[i]))
        ++i;
    while (i < n) {
        QString item;
        // A quote opens a quoted item only as its first character; further inside an unquoted item
        // it is plain text. Within quotes a doubled quote stands for one, so "x""y" reads as x"y,
        // and without a closing quote the item runs to the end of the text.
        if (t[i] == quote) {
            for (++i; i < n; ++i) {
                if (t[i] != quote) {
                    item += t[i];
                } else if (i + 1 < n && t[i + 1] == quote) {
                    item += quote;
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            const qsizetype start = i;
            while (i < n && t[i].unicode() > 32 && t[i] != delimiter)
                ++i;
            item = t.mid(start, i - start);
        }
        items << item;
        while (i < n && isBlankOrControl(t[i]))
            ++i;
        if (i < n && t[i] == delimiter) {
            // A delimiter that is the last character still has an empty item behind it: "a;" gives
            // a and an empty item. The outer loop ends after this, so the item must be added here.
            if (i + 1 == n)
                items << QString();
            do
                ++i;
            while (i < n && isBlankOrControl(t[i]));
        }
    }
    return items;
}

QString JoinDelimitedText(const QStringList& items, QChar delimiter)
{
    const QChar quote = QLatin1Char('"');
    // A single empty item is written as two quotes, because an empty text would read back as a
    // list with no items.
    if (items.size() == 1 && items.first().isEmpty())
        return QString(2, quote);
    QStringList written;
    for (const QString& item : items) {
        const bool needsQuotes = std::any_of(
            item.cbegin(), item.cend(), [&](QChar c) { return c.unicode() <= 32 || c == quote || c == delimiter; });
        if (!needsQuotes) {
            written << item;
            continue;
        }
        // Inner quotes are doubled before the outer pair goes on, the form that SplitDelimitedText
        // undoes.
        QString quoted = item;
        quoted.replace(quote, QString(2, quote));
        written << quote + quoted + quote;
    }
    return written.join(delimiter);
}

QString StripNulChars(const QString& text)
{
    QString result = text;
    result.remove(QChar(u'\0'));
    return result;
}

bool IsValidPasswordText(const QString& text)
{
    if (text.isEmpty())
        return true;
    if (text.size() < 6 || text.size() > 16)
        return false;
    // Comparing with ASCII ranges keeps out full-width letters and digits, which
    // QChar::isLetterOrNumber would accept.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    });
}

bool FilterNumericKey(QChar& key)
{
    const char16_t u = key.unicode();
    const bool kept
        = u == 8 || u == 13 || (u >= 35 && u <= 40) || u == '+' || u == '-' || u == '.' || (u >= '0' && u <= '9');
    if (!kept)
        key = QChar(u'\0');
    return kept;
}

QString MergeSemicolonList(const QString& a, const QString& b)
{
    QStringList result = SplitDelimitedText(a);
    for (const QString& item : SplitDelimitedText(b)) {
        // Looking in the growing result also drops repeats within b: "A;b" and "B;c;C" give
        // "A;b;c". Repeats already in a stay.
        if (!result.contains(item, Qt::CaseInsensitive))
            result << item;
    }
    return JoinDelimitedText(result);
}

// The lists pair up by position. Codes "A;B" with quantities "1;2", given "b;C" with "3;4", become
// "A;B;C" with 1, 2 + 3 = 5 and 4. Both results are written only after all four texts have been
// split.
void MergeCodeQuantityLists(QString& codes, QString& quantities, const QString& addCodes, const QString& addQuantities)
{
    QStringList codeList = SplitDelimitedText(codes);
    QStringList quantityList = SplitDelimitedText(quantities);
    const QStringList addCodeList = SplitDelimitedText(addCodes);
    const QStringList addQuantityList = SplitDelimitedText(addQuantities);
    for (qsizetype k = 0; k < addCodeList.size(); ++k) {
        // An added code without a quantity at its position gets an empty text, which adds 0 to a
        // sum.
        const QString added = addQuantityList.value(k);
        const qsizetype e = indexOfIgnoringCase(codeList, addCodeList[k]);
        if (e >= 0) {
            // Makes sure that index e exists when there are fewer quantities than codes.
            while (quantityList.size() <= e)
                quantityList << QString();
            quantityList[e] = FloatToText(numberOrZero(quantityList[e]) + numberOrZero(added));
        } else {
            codeList << addCodeList[k];
            quantityList << added;
        }
    }
    codes = JoinDelimitedText(codeList);
    quantities = JoinDelimitedText(quantityList);
}

QString UnescapeLineBreaks(const QString& text)
{
    // Trimming comes first, so a line break spelled out at either end of the text survives as a
    // real one.
    QString result = trimControls(text);
    result.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
    return result;
}

QString ChineseDigitWithUnit(int digit, int unit)
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    static const QString units[]
        = { QString(), QStringLiteral("十"), QStringLiteral("百"), QStringLiteral("千"), QStringLiteral("万") };
    // Ten is written without its numeral: digit 1 with unit 1 gives 十, not 一十.
    const bool tensOne = unit == 1 && digit == 1;
    // The range check comes before the indexing; 0 or a digit outside 1 to 9 leaves the numeral
    // empty and the function returns an empty text.
    const QString numeral = (digit >= 1 && digit <= 9 && !tensOne) ? QString(digits[digit]) : QString();
    if (numeral.isEmpty() && !tensOne)
        return {};
    return numeral + ((unit >= 0 && unit <= 4) ? units[unit] : QString());
}

QString IntToChineseNumber(int n)
{
    if (n < 0 || n > 999)
        return QString::number(n);
    // A place holding 0 adds nothing, so 230 is 二百 + 三十 with no ones.
    return ChineseDigitWithUnit(n / 100, 2) + ChineseDigitWithUnit(n / 10 % 10, 1) + ChineseDigitWithUnit(n % 10, 0);
}

QString EscapeJsonText(const QString& text)
{
    static const std::pair<QString, QString> table[] = {
        { QStringLiteral("{"), QStringLiteral("｛") },
        { QStringLiteral("}"), QStringLiteral("｝") },
        { QStringLiteral(","), QStringLiteral("，") },
        { QStringLiteral(":"), QStringLiteral("：") },
        { QStringLiteral("\""), QStringLiteral("＂") },
        { QStringLiteral("["), QStringLiteral("【") },
        { QStringLiteral("]"), QStringLiteral("】") },
        { QStringLiteral("%"), QStringLiteral("♂") },
    };
    // The order of the table does not matter, since no replacement character is itself looked for
    // by another entry.
    QString result = trimControls(text);
    for (const auto& [from, to] : table)
        result.replace(from, to);
    return result;
}

QString UnescapeJsonText(const QString& text)
{
    QString result = trimControls(text);
    result.replace(QStringLiteral("♂"), QStringLiteral("%"));
    // Spelled-out line breaks are removed here, not converted as in UnescapeLineBreaks: a\r\nb
    // becomes ab.
    result.replace(QStringLiteral("\\r\\n"), QString());
    result.replace(QStringLiteral("\\r"), QString());
    result.replace(QStringLiteral("\\n"), QString());
    return result;
}
