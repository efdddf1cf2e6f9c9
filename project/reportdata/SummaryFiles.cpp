/*
 * Builds the bills summary and the phase summary as JSON texts and writes such a text to disk.
 * JsonObjectText collects the members as one comma-separated string and adds the braces only in
 * text(), so objects can be nested by passing finished text to addJson. Numbers given as double go
 * through GeneralNumberText first and so end up as JSON strings too.
 */
#include "project/reportdata/SummaryFiles.h"

#include "platform/QmError.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/util/BillsJsonExport.h"

#include <QSaveFile>

JsonObjectText& JsonObjectText::add(const QString& key, const QString& text)
{
    return addJson(key, JsonStringLiteral(text));
}

JsonObjectText& JsonObjectText::addJson(const QString& key, const QString& json)
{
    // A member holds at least its key and a colon, so the string is empty only before the first
    // one.
    if (!m_members.isEmpty())
        m_members += QLatin1Char(',');
    m_members += JsonStringLiteral(key) + QLatin1Char(':') + json;
    return *this;
}

QString GeneralNumberText(double value)
{
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // No exponent means plain notation, which is already final: 1234.5 stays 1234.5.
    if (e < 0)
        return text;
    QString exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    if (negative || exponent.startsWith(QLatin1Char('+')))
        exponent.remove(0, 1);
    // The last digit is kept even when it is zero. For 1.5e-07 the sign is taken off first, 07
    // becomes 7, and the result is 1.5E-7.
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

QByteArray BillsSummaryJson(
    double dealTotalPrice, const std::vector<TBillsSummaryRow>& rows, const std::function<void(int)>& progress)
{
    QString bills;
    for (size_t i = 0; i < rows.size(); ++i) {
        // An empty progress function must not be called, as std::function would throw.
        if (progress && i % 100 == 0)
            progress(int(i));
        const TBillsSummaryRow& row = rows[i];
        if (i > 0)
            bills += QLatin1Char(',');
        bills += JsonObjectText()
                     .add(QStringLiteral("Code"), row.Code)
                     .add(QStringLiteral("B_Code"), row.B_Code)
                     .add(QStringLiteral("Name"), row.Name)
                     .add(QStringLiteral("Units"), row.Units)
                     .add(QStringLiteral("Price"), row.Price)
                     .add(QStringLiteral("Quantity"), row.Quantity)
                     .add(QStringLiteral("TotalPrice"), row.TotalPrice)
                     .text();
    }
    return JsonObjectText()
        .add(QStringLiteral("DealTotalPrice"), GeneralNumberText(dealTotalPrice))
        .addJson(QStringLiteral("Bills"), QLatin1Char('[') + bills + QLatin1Char(']'))
        .text()
        .toUtf8();
}

QByteArray PhaseSummaryJson(const TPhaseSummary& summary)
{
    return JsonObjectText()
        .add(QStringLiteral("BQHTJL"), GeneralNumberText(summary.BQHTJL))
        .add(QStringLiteral("BQSLBGJL"), GeneralNumberText(summary.BQSLBGJL))
        .add(QStringLiteral("JZSQLJWC"), GeneralNumberText(summary.JZSQLJWC))
        .add(QStringLiteral("BQWCJL"), GeneralNumberText(summary.BQWCJL))
        .add(QStringLiteral("LJWCJL"), GeneralNumberText(summary.LJWCJL))
        .add(QStringLiteral("TotalPrice"), GeneralNumberText(summary.TotalPrice))
        .text()
        .toUtf8();
}

void WriteSummaryFile(const QString& fileName, const QByteArray& json)
{
    QSaveFile file(fileName);
    const QByteArray text = json + "\r\n";
    // Until commit succeeds the existing file is untouched; a short write counts as a failure and
    // leaves it as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw EQmError(QStringLiteral("无法写入文件[%1]！").arg(fileName), file.errorString());
}
