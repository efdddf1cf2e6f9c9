#pragma once

#include <QString>
#include <optional>

// The values of "ProjectInfo" in an exchange file's Info.xml, as the readers
// of tender files take them.
struct TInfoXmlValues {
    QString ProjectName;
    QString FileName;
    double DealTotalPrice = 0;
    double PhaseTotalPrice = 0;
    double EndDealTotalPrice = 0;
    double EndChangeTotalPrice = 0;
    double EndTotalPrice = 0;
    double PreTotalPrice = 0;
    double PhasePay = 0;
    std::optional<double> Deal_BGLTotalPrice; // only when the attribute is there
    int PhaseCount = 0;
    int AuditStatus = 0;
    int CommonDigit = 0;
    int DealPayDigit = 0;
};

// Reads Info.xml (declared GB2312, read as GB18030, its superset). A missing
// attribute reads as empty text; the money attributes, PhaseCount and
// AuditStatus must be numbers, or EQmError ends the reading; CommonDigit and
// DealPayDigit read as 0 when they are not.
TInfoXmlValues ReadInfoXml(const QString& fileName);

// An XML file written by other programs as the exchange files carry them:
// declared GB2312, decoded as GB18030. EQmError when it cannot be read.
QString ReadExchangeXmlText(const QString& fileName);
// The same text as bytes to write: the declaration names GB2312, the text is
// GB18030.
QByteArray ExchangeXmlBytes(const QString& body);
