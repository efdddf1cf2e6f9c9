/*
 * Turns template words and codes into values and back, tests and formats number texts, splits
 * lists, places rectangles and keeps one setting on disk. The number routines build on
 * IsNumberText: FormatDecimals and GroupThousands return a text it rejects unchanged, and
 * LooksNumeric widens its answer. AlignCode, AlignWord and PlaceInRect share one numbering of
 * positions, so a change to it must reach all three. Unusable input mostly gets a fallback value;
 * the one explicit throw is in SetDefaultPrinter. Apart from constant word lists, nothing stays in
 * memory between calls.
 */
#include "printcom/template/PrintComUtils.h"

#include "platform/ProgramFolder.h"
#include "project/util/RoundUtils.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSettings>
#include <algorithm>
#include <cmath>
#include <limits>

int RoundEven(double x)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(x))
        return 0;
    const double r = std::nearbyint(x); // the default rounding mode: ties to even
    // The limits are tested as doubles before the cast, because converting an out-of-range double
    // to int is undefined. 3e9 gives the largest int.
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

bool YesWord(const QString& text)
{
    static const QStringList yes = { QStringLiteral("是"), QStringLiteral("正确"), QStringLiteral("确定"),
        QStringLiteral("Y"), QStringLiteral("YES"), QStringLiteral("T"), QStringLiteral("TRUE") };
    // Upper-casing lets "yes" and "True" match. The text is not trimmed, so "Y" with a space
    // beside it counts as no.
    return yes.contains(text.toUpper());
}

QString BoolToTF(bool value)
{
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

namespace
{

// The position in this list is the alignment code, row * 3 + column for the first nine words: "右上"
// is 2, "左下" is 6. Reordering it would change the meaning of codes in AlignCode, AlignWord and
// PlaceInRect together.
const QStringList& alignWords()
{
    static const QStringList words = { QStringLiteral("左上"), QStringLiteral("中上"), QStringLiteral("右上"),
        QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右"), QStringLiteral("左下"),
        QStringLiteral("中下"), QStringLiteral("右下"), QStringLiteral("全部") };
    return words;
}

} // namespace

int AlignCode(const QString& word)
{
    // The one-character words for top and bottom are not in the list, so they are mapped by hand
    // to the centred codes of their rows. AlignWord(1) then gives "中上": the code survives a round
    // trip, the spelling does not.
    if (word == QStringLiteral("上"))
        return 1;
    if (word == QStringLiteral("下"))
        return 7;
    const int code = int(alignWords().indexOf(word));
    // indexOf gives -1 for an unknown word, which becomes 4, the centre.
    return code < 0 ? 4 : code;
}

QString AlignWord(int code)
{
    // QStringList::at needs a valid index, so the range is checked first; the fallback word is the
    // one for code 4.
    if (code < 0 || code > 9)
        return QStringLiteral("中");
    return alignWords().at(code);
}

double UnitFactor(const QString& unitWord)
{
    // Only the Latin unit names are affected by the upper-casing; "cm" and "Inch" match as well.
    const QString word = unitWord.toUpper();
    if (word == QStringLiteral("厘米") || word == QStringLiteral("CM"))
        return kLogicalDpi / 2.54;
    if (word == QStringLiteral("英寸") || word == QStringLiteral("INCH"))
        return kLogicalDpi;
    return 1.0;
}

// The factor that turns a length in unit a into one in unit b: UnitRatio("INCH", "CM") is 96 / (96
// / 2.54) = 2.54. UnitFactor never returns zero, so the division is defined for unknown words too.
double UnitRatio(const QString& a, const QString& b)
{
    return UnitFactor(a) / UnitFactor(b);
}

QString ColorWord(int color)
{
    // Only these exact values have a name and near shades are not matched: 0x008000 is GREEN,
    // while 0x00FF00 takes the default.
    switch (color) {
    case 0x000000:
        return QStringLiteral("BLACK");
    case 0x0000FF:
        return QStringLiteral("RED");
    case 0x008000:
        return QStringLiteral("GREEN");
    case 0x00FFFF:
        return QStringLiteral("YELLOW");
    case 0x808080:
        return QStringLiteral("GRAY");
    case 0xFF0000:
        return QStringLiteral("BLUE");
    case 0xFFFFFF:
        return QStringLiteral("WHITE");
    default:
        return QStringLiteral("BLACK");
    }
}

// Checks the form, not the range: a digit string too long for an int still passes, so a caller
// that converts it must test the conversion too.
bool IsIntegerText(const QString& text)
{
    if (text.isEmpty())
        return false;
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // A lone "-" has no digits after the sign.
    if (start == text.size())
        return false;
    for (int i = start; i < text.size(); ++i) {
        // isDigit also accepts digits of other scripts, such as full-width ones; the ASCII limit
        // keeps those out.
        if (!text.at(i).isDigit() || text.at(i).unicode() > 127)
            return false;
    }
    return true;
}

bool IsNumberText(const QString& text)
{
    QString t = text;
    // Spaces are dropped wherever they stand, so "1 234" passes. A caller that converts the text
    // has to remove them itself, as FormatDecimals does.
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return false;
    bool digitSeen = false;
    bool pointSeen = false;
    // Index of the exponent letter, -1 until one is seen. In "1e-5" it becomes 1, which allows the
    // "-" at index 2 and rules out a later "." or second exponent.
    int exponentAt = -1;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digitSeen = true;
        } else if (c == QLatin1Char('.')) {
            if (pointSeen || exponentAt >= 0)
                return false;
            pointSeen = true;
        } else if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
            // "e5" fails for want of a digit before the letter, "1e" because nothing follows it.
            if (exponentAt >= 0 || !digitSeen || i == t.size() - 1)
                return false;
            exponentAt = i;
        } else if (c == QLatin1Char('-')) {
            if (i != 0 && i != exponentAt + 1)
                return false;
            if (i != 0 && exponentAt < 0)
                return false;
        } else {
            return false;
        }
    }
    // An exponent needs digits after it, a mantissa needs digits before.
    if (exponentAt >= 0) {
        // The loop lets "1e-" through, since the letter is not last there; this catches an
        // exponent that is only a sign.
        const QString exponent = t.mid(exponentAt + 1);
        if (exponent == QStringLiteral("-"))
            return false;
    }
    // ".5" and "5." pass, while "." and "-" hold no digit and fail.
    return digitSeen;
}

bool LooksNumeric(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Accepts exponent forms such as "1e5", which the character test below would refuse because of
    // the letter.
    if (IsNumberText(t))
        return true;
    static const QString allowed = QStringLiteral(",-./%");
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('-') && i != 0)
            return false;
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !allowed.contains(c))
            return false;
    }
    return true;
}

// Commas inside parentheses belong to a nested call and are not counted: "a,f(b,c)" gives 2.
// Quotes and other brackets give no such shelter.
int CountArgs(const QString& text)
{
    if (text.isEmpty())
        return 0;
    int depth = 0;
    int count = 1;
    for (const QChar c : text) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            depth = std::max(0, depth - 1);
        else if (c == QLatin1Char(',') && depth == 0)
            ++count;
    }
    return count;
}

bool ReplaceAll(QString& text, const QString& oldPart, const QString& newPart)
{
    // Qt replaces left to right in one pass; the callers never pass a new
    // part that holds the old one, so one pass gives the same result as
    // searching again from the start.
    if (oldPart.isEmpty() || !text.contains(oldPart))
        return false;
    text.replace(oldPart, newPart);
    return true;
}

void DeleteAll(QString& text, const QString& part)
{
    if (!part.isEmpty())
        text.remove(part);
}

QStringList SplitText(const QString& text, QChar separator)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The null character stands in for the neighbour of the last character, which keeps the
        // look-ahead inside the text.
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        const bool lineBreakPair = (c == QLatin1Char('\r') && next == QLatin1Char('\n'))
            || (c == QLatin1Char('\n') && next == QLatin1Char('\r'));
        if (!lineBreakPair && c != separator)
            continue;
        // The part before the separator is added even when empty: "a,,b" gives "a", "" and "b", so
        // positions in the list stay meaningful.
        parts << text.mid(start, i - start);
        // Steps over the second character of the pair; otherwise it would start the next part, or
        // split again if it is the separator itself.
        if (lineBreakPair)
            ++i;
        start = i + 1;
    }
    // The rest after the last separator is also a part, so "a," ends with an empty one.
    parts << text.mid(start);
    return parts;
}

// Gives "a" and "b" for "[a][b]". The parts are filled while reading, before the form is known:
// "[a]x" returns false but leaves "a" in the list, so the result must be checked before the parts
// are used.
bool SplitBrackets(const QString& text, QStringList& parts)
{
    parts.clear();
    int opened = 0;
    int closed = 0;
    int lastOpen = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('[')) {
            ++opened;
            lastOpen = i;
        } else if (c == QLatin1Char(']')) {
            ++closed;
            // A part is taken when the counts meet, at the bracket that closes it. The second test
            // covers a text without an opening bracket so far.
            if (opened == closed && lastOpen >= 0)
                parts << text.mid(lastOpen + 1, i - lastOpen - 1);
        }
    }
    return opened > 0 && opened == closed && text.endsWith(QLatin1Char(']'));
}

QString PlainValueText(const QVariant& value)
{
    // QVariant writes large and small reals in exponent form ("8e+06"); a
    // report shows every real as its shortest plain decimal. Sums and
    // products of reals carry binary noise past the 15 significant digits a
    // double holds (0.1 + 0.2 is 0.30000000000000004): the value is taken at
    // those 15 digits first, so it prints as "0.3".
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        double real = value.toDouble();
        // Infinities and NaN have no decimal digits to round and go straight to the output.
        if (std::isfinite(real))
            real = QString::number(real, 'g', 15).toDouble();
        return QString::number(real, 'f', QLocale::FloatingPointShortest);
    }
    return value.toString();
}

QString ValueToText(int typeCode, const QVariant& value)
{
    switch (typeCode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 15:
    case 98:
        return PlainValueText(value);
    case 6:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case 9:
        // Dates and times follow the default locale's short format, so their text can differ
        // between machines, unlike the reals above.
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case 10:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    default:
        return {};
    }
}

QString AddAffixes(const TShowInfoRec& show, const QString& text)
{
    return show.Prefix + text + show.Suffix;
}

QString HeadText(const THeadRec& head)
{
    return head.Prefix + head.DefaultValue + head.Suffix;
}

QString FormatDecimals(const QString& text, int precision, bool pad)
{
    if (precision < 0 || !IsNumberText(text))
        return text;
    QString plain = text;
    plain.remove(QLatin1Char(' '));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // A number beyond the range of double, such as "1e999", is well formed but has no finite
    // value, so its text is kept.
    if (!ok || !std::isfinite(value))
        return text;
    // A double holds about 15 significant digits; more decimals are zeros.
    const int shown = std::min(precision, 15);
    double rounded = SafeRoundTo(-shown, RoundMode::HalfAwayFromZero, value);
    // Negative zero equals 0 too, so this assignment replaces it: "-0.001" at two decimals becomes
    // "0.00".
    if (rounded == 0)
        rounded = 0; // no "-0.00"
    QString result = QString::number(rounded, 'f', shown);
    // Must come before the trimming below, which would strip integer zeros where there is no
    // decimal point and turn "100" into "1".
    if (precision == 0)
        return result;
    if (pad) {
        // Supplies the decimals cut off by the limit of 15: a precision of 18 appends three zeros.
        result += QString(precision - shown, QLatin1Char('0'));
        return result;
    }
    // "2.50" becomes "2.5"; "3.00" becomes "3." here and loses its point below. The point stops
    // the loop before it reaches the integer part.
    while (result.endsWith(QLatin1Char('0')))
        result.chop(1);
    if (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result;
}

QString GroupThousands(const QString& text, const QString& separator)
{
    if (separator.isEmpty() || !IsNumberText(text))
        return text;
    // The sign is set aside so that it is not counted as a digit; "-123456" would otherwise get a
    // separator right after the "-".
    const int sign = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int integerEnd = int(text.indexOf(QLatin1Char('.')));
    if (integerEnd < 0)
        integerEnd = int(text.size());
    for (int i = sign; i < integerEnd; ++i) {
        if (!text.at(i).isDigit())
            return text; // exponent forms are left as they are
    }
    QString integer = text.mid(sign, integerEnd - sign);
    // Works from the right so that the positions still to come do not shift: "1234567" is cut at
    // 4, then at 1, giving "1,234,567". Stopping at 0 avoids a leading separator.
    for (int at = int(integer.size()) - 3; at > 0; at -= 3)
        integer.insert(at, separator);
    return text.left(sign) + integer + text.mid(integerEnd);
}

namespace
{

// Where a length starts between near and far: at near (code 0), centred (1)
// or against far (2).
int AlignedStart(int code, int near, int far, int length)
{
    switch (code) {
    case 0:
        return near;
    case 1:
        // A length of 30 between 0 and 100 starts at 35. When it is longer than the room the
        // offset turns negative and it sticks out on both sides.
        return near + (far - near - length) / 2;
    default:
        return far - length;
    }
}

} // namespace

// Only the size of inner matters, not its position. Nothing is clipped, so an inner rectangle
// larger than outer reaches beyond it.
TPixelRect PlaceInRect(int alignment, const TPixelRect& outer, const TPixelRect& inner)
{
    if (alignment == 9)
        return outer;
    const int w = inner.width();
    const int h = inner.height();
    const bool known = alignment >= 0 && alignment <= 8; // else centred both ways
    TPixelRect r;
    // The code splits into column and row: 5 gives 5 % 3 = 2, against the right edge, and 5 / 3 =
    // 1, centred vertically.
    r.Left = AlignedStart(known ? alignment % 3 : 1, outer.Left, outer.Right, w);
    r.Top = AlignedStart(known ? alignment / 3 : 1, outer.Top, outer.Bottom, h);
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    return r;
}

void AddInt(QList<int>& list, int value)
{
    list << value;
}

void AddRectEdges(const TPixelRect& rect, QList<int>& xs, QList<int>& ys)
{
    xs << rect.Left << rect.Right;
    ys << rect.Top << rect.Bottom;
}

QList<int> SortUnique(const QList<int>& list)
{
    QList<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    // std::unique drops only neighbouring repeats, hence the sort first: 5, 2, 5 becomes 2, 5, 5
    // and then 2, 5. The caller's list is untouched.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

namespace
{

QString reportSettingsPath()
{
    // The name is joined without a separator, so programFolder() has to end with one.
    return programFolder() + QStringLiteral("Report.ini");
}

// Shared by the writer and the reader below; in the INI file the part before the slash is the
// section.
const QString kPrinterKey = QStringLiteral("Printer/Default");

} // namespace

void SetDefaultPrinter(const QString& printerName)
{
    QSettings settings(reportSettingsPath(), QSettings::IniFormat);
    settings.setValue(kPrinterKey, printerName);
    // QSettings delays its writing. The sync forces it now, so that status() can report a failure
    // while there is still a caller to tell.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw EPrintComError(QStringLiteral("无法保存报表打印机的设置：%1").arg(reportSettingsPath()));
}

QString DefaultPrinter()
{
    const QSettings settings(reportSettingsPath(), QSettings::IniFormat);
    // A missing file or key yields an invalid QVariant, whose text is empty.
    return settings.value(kPrinterKey).toString();
}
