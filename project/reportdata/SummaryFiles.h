#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

struct TBillsSummaryRow;

// The two summary files the online approval uploads, as JSON texts of one
// line each. Every value is written as a JSON string through the writer
// below, so no text of a tender can change the shape of the file.

// A JSON object written with its members in the order they are added.
class JsonObjectText
{
public:
    // A member whose value is the text as a JSON string.
    JsonObjectText& add(const QString& key, const QString& text);
    // A member whose value is JSON text made by this writer (an array).
    JsonObjectText& addJson(const QString& key, const QString& json);
    QString text() const { return QLatin1Char('{') + m_members + QLatin1Char('}'); }

private:
    QString m_members;
};

// A number in the shortest general form: up to 15 significant digits, an
// exponent as "E" without "+" or leading zeros (1234.5, 0, 1E20, 1.5E-7).
QString GeneralNumberText(double value);

// {"DealTotalPrice":"…","Bills":[{"Code":"…","B_Code":"…","Name":"…","Units":"…",
// "Price":"…","Quantity":"…","TotalPrice":"…"},…]} in UTF-8. progress is called
// with the position of every 100th node (0, 100, 200 …) as it is written.
QByteArray BillsSummaryJson(
    double dealTotalPrice, const std::vector<TBillsSummaryRow>& rows, const std::function<void(int)>& progress = {});

// The totals of the period summary, in the order they are written.
struct TPhaseSummary {
    double BQHTJL = 0; // the period's contract amount (DealTotalPrice)
    double BQSLBGJL = 0; // the period's quantity changes (QcTotalPrice)
    double JZSQLJWC = 0; // completed up to the previous period (PreGatherTotalPrice)
    double BQWCJL = 0; // completed in the period (GatherTotalPrice)
    double LJWCJL = 0; // completed up to the period (EndGatherTotalPrice)
    double TotalPrice = 0; // the ledger total with every quantity change (EndQcTotalPrice + ledger)
};
QByteArray PhaseSummaryJson(const TPhaseSummary& summary);

// Writes the text and a line break into the file through a side file that
// replaces it only when complete. Raises EQmError when it cannot.
void WriteSummaryFile(const QString& fileName, const QByteArray& json);
