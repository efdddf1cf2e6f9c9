/*
 * Formats expected figures and reads printed ones back: PdfWithShots saves a report and returns
 * the path that PdfText passes to poppler.
 */
#include "tests/reports/templates/PrintedText.h"

#include "printcom/output/TReportPdf.h"
#include "printcom/template/TPrintCom.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

QString amountText(double value)
{
    // The fixed English locale keeps grouping independent of the machine's settings.
    return QLocale(QLocale::English).toString(value, 'f', 2);
}

QString quantityText(double value)
{
    return QLocale(QLocale::English).toString(value, 'f', 3);
}

QString withoutRadicals(const QString& text)
{
    QString result;
    // Normalizing only this range turns U+2F08 into U+4EBA but spares U+FF1A, which NFKC would
    // make an ASCII colon.
    for (const QChar ch : text)
        result += ch.unicode() >= 0x2E80 && ch.unicode() <= 0x2FDF
            ? QString(ch).normalized(QString::NormalizationForm_KC)
            : QString(ch);
    return result;
}

QString PdfWithShots(TPrintCom& report, const QString& folder, const QString& shot)
{
    QDir().mkpath(folder);
    const QString pdf = folder + QLatin1Char('/') + shot + QStringLiteral(".pdf");
    // A failed save is recorded, yet the path is still returned.
    EXPECT_TRUE(SaveReportPdf(report, pdf, 1, report.GetPageCount())) << pdf.toStdString();
    runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf, folder + QLatin1Char('/') + shot });
    return pdf;
}

QString PdfText(const QString& pdf)
{
    // "-" sends the text to standard output.
    return withoutRadicals(
        runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") }));
}
