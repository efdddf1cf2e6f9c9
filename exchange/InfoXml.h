#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The values of "ProjectInfo" in an exchange file's Info.xml.
struct TInfoXmlValues {
    QString ProjectName;
    std::optional<bool> NeedUpdate; // written by submissions and replies only
    double DealTotalPrice = 0;
    double PhaseTotalPrice = 0;
    double EndDealTotalPrice = 0;
    double EndChangeTotalPrice = 0;
    double EndTotalPrice = 0;
    double PreTotalPrice = 0;
    double PhasePay = 0;
    std::optional<double> Deal_BGLTotalPrice; // read only when the attribute is there
    int PhaseCount = 0;
    int AuditStatus = 0;
    QString FileName;
    int CommonDigit = 0;
    int DealPayDigit = 0;
};

// The ranges a figure of Info.xml must lie in to be taken: amounts are
// finite, periods and audit rounds non-negative (AuditStatus -1 is replied),
// digits those a tender can have.
inline constexpr int kMaxInfoPhaseCount = 9999;
inline constexpr int kMaxInfoAuditStatus = 9999;
inline constexpr int kMaxInfoDigit = 10;

// Reads Info.xml (declared GB2312, read as GB18030, its superset). A missing
// attribute reads as empty text; the money attributes, PhaseCount and
// AuditStatus must be numbers ("." or "," before the decimals) within their
// ranges, or EQmError ends the reading; Deal_BGLTotalPrice is read only when
// present; CommonDigit and DealPayDigit read as 0 when they are no number and
// must lie in 0 .. kMaxInfoDigit when they are. NeedUpdate is "True" or
// "False" in any letter case; anything else leaves it unset, and a reader that
// needs it refuses the file.
TInfoXmlValues ReadInfoXml(const QString& fileName);

class TndDataRecord;
// Writes the summary figures of an Info.xml into a tender-list row, with the
// audit status given and today's date as its creation date.
void WriteInfoSummary(TndDataRecord& record, const TInfoXmlValues& info, int auditStatus);

// Info.xml of the values: the declaration names GB2312 and the text is
// GB18030; root "ProjectMangerInfo", "ProjectInfo" with the attributes in
// their fixed order (NeedUpdate only when set), then the empty
// "TenderProperty".
QByteArray InfoXmlBytes(const TInfoXmlValues& values);

// Writes InfoXmlBytes to a file, replacing it whole. EQmError when it cannot.
void WriteInfoXml(const QString& fileName, const TInfoXmlValues& values);

// A number as Info.xml writes it: up to 15 significant digits, "." before the
// decimals, the exponent as "E" without "+" or leading zeros (1234.5, 0,
// 1E20, 1.5E-7).
QString InfoXmlNumber(double value);

// An XML file written by other programs as the exchange files carry them:
// declared GB2312, decoded as GB18030. EQmError when it cannot be read.
QString ReadExchangeXmlText(const QString& fileName);
// The same text as bytes to write: the declaration names GB2312, the text is
// GB18030.
QByteArray ExchangeXmlBytes(const QString& body);
