/*
 * Reads and writes Info.xml and copies its values into a project's record. Reading decodes the
 * file as GB18030, looks for the first ProjectInfo below the root and turns its attributes into
 * TInfoXmlValues, where a number that is malformed or out of range ends in an EQmError. Writing
 * goes the other way: InfoXmlBytes builds the elements, ExchangeXmlBytes adds the declaration and
 * encodes, and WriteInfoXml saves the result.
 */
#include "exchange/InfoXml.h"

#include "platform/QmError.h"
#include "project/manager/ProjectsInfoFields.h"
#include "project/reportdata/SummaryFiles.h"
#include "project/util/UtilityLib.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace
{

QString badFile(const QString& fileName)
{
    // Keeps what follows the last "/", so the message shows the file's name without its folder.
    return QStringLiteral("无法读取文件[%1]！").arg(fileName.section(QLatin1Char('/'), -1));
}

// Never returns, which is why the callers may use their optional value right after the check.
[[noreturn]] void failValue(const QString& fileName, const char* name, const QString& text)
{
    throw EQmError(badFile(fileName),
        QStringLiteral("Info.xml: %1 \"%2\" is no number within its range").arg(QLatin1String(name), text));
}

// A number as Info.xml holds it: "." or, from machines that write the
// locale's separator, "," before the decimals. Infinities and NaN are none.
std::optional<double> parseNumber(QString text)
{
    text = text.trimmed();
    // A lone comma counts as the decimal separator only when there is no point: "12,5" becomes
    // "12.5", while "1,234.5" goes on unchanged.
    if (!text.contains(QLatin1Char('.')) && text.count(QLatin1Char(',')) == 1)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    return ParseNumberText(text);
}

std::optional<int> parseInteger(const QString& text)
{
    bool ok = false;
    // The whole text must be a decimal integer that fits an int; "", "3.0" and "99999999999" give
    // no value.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString textOf(const QXmlStreamAttributes& attributes, const char* name)
{
    // A missing attribute reads as an empty text, just like an empty one.
    return attributes.value(QLatin1String(name)).toString();
}

double money(const QXmlStreamAttributes& attributes, const char* name, const QString& fileName)
{
    const QString text = textOf(attributes, name);
    const std::optional<double> value = parseNumber(text);
    if (!value || !std::isfinite(*value))
        failValue(fileName, name, text);
    return *value;
}

int integer(const QXmlStreamAttributes& attributes, const char* name, int low, int high, const QString& fileName)
{
    const QString text = textOf(attributes, name);
    const std::optional<int> value = parseInteger(text);
    // Both bounds are allowed values. A missing attribute is refused here, whereas digit() takes
    // it as 0.
    if (!value || *value < low || *value > high)
        failValue(fileName, name, text);
    return *value;
}

// No number reads as 0; a number out of range is refused.
int digit(const QXmlStreamAttributes& attributes, const char* name, const QString& fileName)
{
    const QString text = textOf(attributes, name);
    const std::optional<int> value = parseInteger(text);
    // So "" and "abc" give 0, but "2.5" is a number without being an integer and is refused.
    if (!value) {
        // "1E20" or "99999999999" are numbers all the same, only too large.
        if (parseNumber(text))
            failValue(fileName, name, text);
        return 0;
    }
    if (*value < 0 || *value > kMaxInfoDigit)
        failValue(fileName, name, text);
    return *value;
}

// Knows three answers: a missing attribute or any other text gives no value, and InfoXmlBytes then
// leaves the attribute out.
std::optional<bool> boolean(const QXmlStreamAttributes& attributes, const char* name)
{
    const QString text = textOf(attributes, name).trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

TInfoXmlValues readProjectInfo(const QXmlStreamAttributes& a, const QString& fileName)
{
    TInfoXmlValues values;
    values.ProjectName = textOf(a, "ProjectName");
    values.FileName = textOf(a, "FileName");
    values.NeedUpdate = boolean(a, "NeedUpdate");
    values.DealTotalPrice = money(a, "DealTotalPrice", fileName);
    values.PhaseTotalPrice = money(a, "PhaseTotalPrice", fileName);
    values.EndDealTotalPrice = money(a, "EndDealTotalPrice", fileName);
    values.EndChangeTotalPrice = money(a, "EndChangeTotalPrice", fileName);
    values.EndTotalPrice = money(a, "EndTotalPrice", fileName);
    values.PreTotalPrice = money(a, "PreTotalPrice", fileName);
    values.PhasePay = money(a, "PhasePay", fileName);
    // May be absent, and then stays unset so that WriteInfoSummary leaves the record's own value.
    // When present it must be a proper number like the others.
    if (a.hasAttribute(QLatin1String("Deal_BGLTotalPrice")))
        values.Deal_BGLTotalPrice = money(a, "Deal_BGLTotalPrice", fileName);
    values.PhaseCount = integer(a, "PhaseCount", 0, kMaxInfoPhaseCount, fileName);
    // The only value here whose range starts below zero: -1 is accepted.
    values.AuditStatus = integer(a, "AuditStatus", -1, kMaxInfoAuditStatus, fileName);
    values.CommonDigit = digit(a, "CommonDigit", fileName);
    values.DealPayDigit = digit(a, "DealPayDigit", fileName);
    return values;
}

} // namespace

QString InfoXmlNumber(double value)
{
    // Info.xml writes reals as the platform's general text ("1E20").
    return GeneralNumberText(value);
}

QString ReadExchangeXmlText(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EQmError(badFile(fileName), file.errorString());
    QStringDecoder decoder("GB18030");
    // Decoded before hasError() is asked, as the decoder notes bad bytes only while it works.
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        throw EQmError(badFile(fileName), QStringLiteral("not GB18030 text"));
    // The text is decoded already: the declaration must not make the reader
    // decode it again.
    text.remove(QRegularExpression(QStringLiteral("^\\s*<\\?xml[^?]*\\?>")));
    return text;
}

// Expects a body without a declaration of its own. GB18030 writes the characters of GB2312 with
// the same bytes, and ReadExchangeXmlText decodes as GB18030 whatever the declaration says.
QByteArray ExchangeXmlBytes(const QString& body)
{
    const QString document
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n") + body.trimmed() + QLatin1Char('\n');
    return QStringEncoder("GB18030").encode(document);
}

TInfoXmlValues ReadInfoXml(const QString& fileName)
{
    QXmlStreamReader xml(ReadExchangeXmlText(fileName));
    // Steps into the root element, whose name is not checked.
    if (!xml.readNextStartElement())
        throw EQmError(badFile(fileName), xml.errorString());
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("ProjectInfo"))
            return readProjectInfo(xml.attributes(), fileName);
        // Skips the element with all its children, so the loop sees only direct children of the
        // root.
        xml.skipCurrentElement();
    }
    // Also reached when the XML breaks off before a ProjectInfo, since readNextStartElement() then
    // returns false.
    throw EQmError(badFile(fileName), QStringLiteral("Info.xml without ProjectInfo"));
}

QByteArray InfoXmlBytes(const TInfoXmlValues& v)
{
    QString body;
    // Writes into a QString, so the text stays unencoded until ExchangeXmlBytes.
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(true);
    xml.writeStartElement(QStringLiteral("ProjectMangerInfo"));
    xml.writeStartElement(QStringLiteral("ProjectInfo"));
    xml.writeAttribute(QStringLiteral("ProjectName"), v.ProjectName);
    // Left out when unset, so reading the file back gives an unset value again.
    if (v.NeedUpdate)
        xml.writeAttribute(
            QStringLiteral("NeedUpdate"), *v.NeedUpdate ? QStringLiteral("True") : QStringLiteral("False"));
    xml.writeAttribute(QStringLiteral("DealTotalPrice"), InfoXmlNumber(v.DealTotalPrice));
    xml.writeAttribute(QStringLiteral("PhaseTotalPrice"), InfoXmlNumber(v.PhaseTotalPrice));
    xml.writeAttribute(QStringLiteral("EndDealTotalPrice"), InfoXmlNumber(v.EndDealTotalPrice));
    xml.writeAttribute(QStringLiteral("EndChangeTotalPrice"), InfoXmlNumber(v.EndChangeTotalPrice));
    xml.writeAttribute(QStringLiteral("EndTotalPrice"), InfoXmlNumber(v.EndTotalPrice));
    xml.writeAttribute(QStringLiteral("PreTotalPrice"), InfoXmlNumber(v.PreTotalPrice));
    xml.writeAttribute(QStringLiteral("PhasePay"), InfoXmlNumber(v.PhasePay));
    // Unlike NeedUpdate, an unset price is written as 0 and reads back as a set 0.
    xml.writeAttribute(QStringLiteral("Deal_BGLTotalPrice"), InfoXmlNumber(v.Deal_BGLTotalPrice.value_or(0)));
    xml.writeAttribute(QStringLiteral("PhaseCount"), QString::number(v.PhaseCount));
    xml.writeAttribute(QStringLiteral("AuditStatus"), QString::number(v.AuditStatus));
    xml.writeAttribute(QStringLiteral("FileName"), v.FileName);
    xml.writeAttribute(QStringLiteral("CommonDigit"), QString::number(v.CommonDigit));
    xml.writeAttribute(QStringLiteral("DealPayDigit"), QString::number(v.DealPayDigit));
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("TenderProperty"));
    xml.writeEndElement();
    return ExchangeXmlBytes(body);
}

void WriteInfoXml(const QString& fileName, const TInfoXmlValues& values)
{
    QSaveFile file(fileName);
    const QByteArray xml = InfoXmlBytes(values);
    // Stops at the first step that fails. QSaveFile replaces the target only in commit(), so an
    // earlier failure, a short write included, leaves the existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit())
        throw EQmError(QStringLiteral("无法写入文件[Info.xml]！"), file.errorString());
}

// Copies the values into the record's fields of the same names. The status comes from the
// auditStatus parameter; info.AuditStatus is not used.
void WriteInfoSummary(TndDataRecord& record, const TInfoXmlValues& info, int auditStatus)
{
    setListValue(record, "DealTotalPrice", info.DealTotalPrice);
    setListValue(record, "PhaseTotalPrice", info.PhaseTotalPrice);
    setListValue(record, "EndDealTotalPrice", info.EndDealTotalPrice);
    setListValue(record, "EndChangeTotalPrice", info.EndChangeTotalPrice);
    setListValue(record, "EndTotalPrice", info.EndTotalPrice);
    setListValue(record, "PreTotalPrice", info.PreTotalPrice);
    setListValue(record, "PhasePay", info.PhasePay);
    // Without a value in Info.xml the record keeps the price it has.
    if (info.Deal_BGLTotalPrice)
        setListValue(record, "Deal_BGLTotalPrice", *info.Deal_BGLTotalPrice);
    setListValue(record, "PhaseCount", info.PhaseCount);
    setListValue(record, "AuditStatus", auditStatus);
    // The day of this call, as Info.xml carries no date; stored as text such as "2024-03-05".
    setListValue(record, "CreateDate", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    setListValue(record, "CommonDigit", info.CommonDigit);
    setListValue(record, "DealPayDigit", info.DealPayDigit);
}
