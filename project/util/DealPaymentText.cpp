/*
 * Turns the text file of default payment items into DealPaymentDefault records.
 * readDealPaymentFile loads and decodes the whole file and cuts it into lines,
 * splitDealPaymentLine cuts a line into fields, and parseDealPaymentLine maps these to the record
 * by position. A line that gives no item is dropped silently; failing to open or read the file
 * throws EDealPaymentFile.
 */
#include "project/util/DealPaymentText.h"

#include "project/util/AppPaths.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

namespace
{

const QChar delimiter = QLatin1Char(';');
const QChar quote = QLatin1Char('"');

// Tab and space count as blanks, as do the other control characters up to 0x20. NUL is left out
// because it ends the line instead.
bool isBlank(QChar ch)
{
    return ch.unicode() >= 1 && ch.unicode() <= 0x20;
}

// A quoted field starting at the opening quote at pos; pos ends after the
// closing quote. An unclosed quote takes the rest of the line.
QString readQuoted(const QString& line, qsizetype& pos)
{
    QString field;
    ++pos;
    while (pos < line.size()) {
        const QChar ch = line.at(pos);
        if (ch == quote) {
            // A doubled quote has to be tested before the closing one: "a""b" in quotes yields
            // a"b, where a single test would end the field after a.
            if (pos + 1 < line.size() && line.at(pos + 1) == quote) {
                field += quote;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        field += ch;
        ++pos;
    }
    return field;
}

// Reads in the C locale, so the decimal point is "." on every system. "1,000" is refused as a
// number, and so are an empty text, "inf" and "nan".
std::optional<double> plainNumber(const QString& text)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// true/false in any case, or a number that is true unless 0.
bool booleanText(const QString& text)
{
    // The number is tried first: "0.0" is false and "-1" is true. An empty text or a word other
    // than true is false.
    if (const std::optional<double> number = plainNumber(text))
        return *number != 0;
    return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Whether Qt knows GB18030 depends on how it was built, so the system's own 8-bit encoding is
    // the last resort.
    QStringDecoder gbk("GB18030");
    return gbk.isValid() ? gbk.decode(bytes) : QString::fromLocal8Bit(bytes);
}

} // namespace

QString dealPaymentTxtPath()
{
    return GetExePath() + QStringLiteral("DealPayment.txt");
}

// One pass in which each round takes a field, then the blanks and at most one delimiter after it.
// The line a;;"b;c" d; gives five fields: a, an empty one, b;c, d and an empty one.
QStringList splitDealPaymentLine(const QString& text)
{
    // A NUL character ends the line.
    const qsizetype nul = text.indexOf(QChar(0));
    const QString line = nul < 0 ? text : text.left(nul);
    QStringList fields;
    qsizetype pos = 0;
    const qsizetype size = line.size();
    while (pos < size && isBlank(line.at(pos)))
        ++pos;
    while (pos < size) {
        if (line.at(pos) == quote) {
            fields << readQuoted(line, pos);
        } else {
            const qsizetype start = pos;
            // Standing on a delimiter, this loop does not move and the field is empty; the
            // delimiter is consumed below, so the outer loop still advances.
            while (pos < size && !isBlank(line.at(pos)) && line.at(pos) != delimiter)
                ++pos;
            fields << line.mid(start, pos - start);
        }
        while (pos < size && isBlank(line.at(pos)))
            ++pos;
        if (pos < size && line.at(pos) == delimiter) {
            // A delimiter that ends the line still opens an (empty) field.
            if (pos + 1 == size)
                fields << QString();
            do
                ++pos;
            while (pos < size && isBlank(line.at(pos)));
        }
    }
    return fields;
}

std::optional<DealPaymentDefault> parseDealPaymentLine(const QString& line)
{
    const QStringList fields = splitDealPaymentLine(line);
    // The size test guards the fixed indexes up to 6. Empty fields count: x;1;0;;;f; has exactly
    // seven and is accepted.
    if (fields.size() < 7 || fields[0].isEmpty())
        return std::nullopt;
    DealPaymentDefault item;
    item.name = fields[0];
    bool ok = false;
    const int calcType = fields[1].toInt(&ok, 10);
    item.calcType = ok ? calcType : 0;
    item.isMinus = fields[2] == QStringLiteral("1");
    // A field of 0 sets startedPrice to 0, while an empty field leaves it unset with an empty
    // sFormula, so the two stay distinguishable. The range field works the same way.
    if (const std::optional<double> started = plainNumber(fields[3]))
        item.startedPrice = started;
    else
        item.sFormula = fields[3];
    if (const std::optional<double> range = plainNumber(fields[4]))
        item.rangePrice = range;
    else
        item.rFormula = fields[4];
    item.formula = fields[5];
    item.lockedFormula = fields[5].compare(QStringLiteral("bqwc"), Qt::CaseInsensitive) == 0;
    item.preDefined = booleanText(fields[6]);
    return item;
}

std::vector<DealPaymentDefault> readDealPaymentFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDealPaymentFile(QStringLiteral("无法读取默认合同支付项文件“%1”。").arg(path), file.errorString());
    const QString text = decodeText(file.readAll());
    // readAll reports no failure itself; without this test a broken read would pass for a shorter
    // list.
    if (file.error() != QFileDevice::NoError)
        throw EDealPaymentFile(QStringLiteral("无法读取默认合同支付项文件“%1”。").arg(path), file.errorString());

    // Lines end with CR LF, LF or a lone CR.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\n|\\r"));
    std::vector<DealPaymentDefault> items;
    // Lines are cut before quotes are looked at, so a quoted field cannot span two lines. The
    // views point into text, which must outlive the loop.
    for (QStringView line : QStringView(text).split(lineEnd)) {
        if (line.isEmpty())
            continue;
        if (std::optional<DealPaymentDefault> item = parseDealPaymentLine(line.toString()))
            items.push_back(std::move(*item));
    }
    return items;
}
