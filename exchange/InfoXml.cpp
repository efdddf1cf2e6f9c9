#include "exchange/InfoXml.h"

#include "platform/QmError.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

namespace
{

QString badFile(const QString& fileName)
{
    return QStringLiteral("无法读取文件[%1]！").arg(fileName.section(QLatin1Char('/'), -1));
}

double number(const QXmlStreamAttributes& attributes, const char* name, const QString& fileName)
{
    bool ok = false;
    const double value = attributes.value(QLatin1String(name)).toString().trimmed().toDouble(&ok);
    if (!ok)
        throw EQmError(badFile(fileName), QStringLiteral("Info.xml: %1 is not a number").arg(QLatin1String(name)));
    return value;
}

int integer(const QXmlStreamAttributes& attributes, const char* name, const QString& fileName)
{
    bool ok = false;
    const int value = attributes.value(QLatin1String(name)).toString().trimmed().toInt(&ok);
    if (!ok)
        throw EQmError(badFile(fileName), QStringLiteral("Info.xml: %1 is not an integer").arg(QLatin1String(name)));
    return value;
}

int integerOrZero(const QXmlStreamAttributes& attributes, const char* name)
{
    bool ok = false;
    const int value = attributes.value(QLatin1String(name)).toString().trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString ReadExchangeXmlText(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EQmError(badFile(fileName), file.errorString());
    QStringDecoder decoder("GB18030");
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        throw EQmError(badFile(fileName), QStringLiteral("not GB18030 text"));
    // The text is decoded already: the declaration must not make the reader
    // decode it again.
    text.remove(QRegularExpression(QStringLiteral("^\\s*<\\?xml[^?]*\\?>")));
    return text;
}

QByteArray ExchangeXmlBytes(const QString& body)
{
    const QString document
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n") + body.trimmed() + QLatin1Char('\n');
    return QStringEncoder("GB18030").encode(document);
}

TInfoXmlValues ReadInfoXml(const QString& fileName)
{
    QXmlStreamReader xml(ReadExchangeXmlText(fileName));
    if (!xml.readNextStartElement())
        throw EQmError(badFile(fileName), xml.errorString());
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("ProjectInfo")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        TInfoXmlValues values;
        values.ProjectName = a.value(QLatin1String("ProjectName")).toString();
        values.FileName = a.value(QLatin1String("FileName")).toString();
        values.DealTotalPrice = number(a, "DealTotalPrice", fileName);
        values.PhaseTotalPrice = number(a, "PhaseTotalPrice", fileName);
        values.EndDealTotalPrice = number(a, "EndDealTotalPrice", fileName);
        values.EndChangeTotalPrice = number(a, "EndChangeTotalPrice", fileName);
        values.EndTotalPrice = number(a, "EndTotalPrice", fileName);
        values.PreTotalPrice = number(a, "PreTotalPrice", fileName);
        values.PhasePay = number(a, "PhasePay", fileName);
        if (a.hasAttribute(QLatin1String("Deal_BGLTotalPrice")))
            values.Deal_BGLTotalPrice = number(a, "Deal_BGLTotalPrice", fileName);
        values.PhaseCount = integer(a, "PhaseCount", fileName);
        values.AuditStatus = integer(a, "AuditStatus", fileName);
        values.CommonDigit = integerOrZero(a, "CommonDigit");
        values.DealPayDigit = integerOrZero(a, "DealPayDigit");
        return values;
    }
    throw EQmError(badFile(fileName), QStringLiteral("Info.xml without ProjectInfo"));
}
