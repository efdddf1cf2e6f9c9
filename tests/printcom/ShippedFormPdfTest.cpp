// A shipped form of many pages written as PDF and read back by poppler: every
// bill code and amount of its rows is found on its page, and the page
// subtotals and the total add up to them. The PDF and PNGs of its pages stay
// under build/shots/ for a person to look at.
#include "printcom/output/TReportPdf.h"
#include "printcom/template/TPrintComXML.h"
#include "tests/printcom/ReportFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace
{

// Three figures of a row, in cents so that sums are exact.
struct BillRow {
    QString code;
    qint64 amount = 0; // 本期计量 field 109
    qint64 current = 0; // field 111
    qint64 toDate = 0; // field 127
};

QString money(qint64 cents)
{
    return QLocale(QLocale::English).toString(double(cents) / 100, 'f', 2);
}

std::vector<BillRow> billRows(int count)
{
    std::vector<BillRow> rows;
    for (int i = 0; i < count; ++i) {
        BillRow row;
        row.code = QStringLiteral("%1-%2-%3").arg(101 + i / 12).arg(i % 12 + 1).arg(QChar(u'a' + i % 3));
        row.amount = 1234567 + qint64(i) * 98731; // 12,345.67 and on
        row.current = 50025 + qint64(i) * 1999;
        row.toDate = row.amount + row.current * 3;
        rows.push_back(row);
    }
    return rows;
}

void fillField(TPrintCom& report, int id, const QVector<QVariant>& values)
{
    TFieldRec* field = report.FindFieldByID(id);
    ASSERT_NE(field, nullptr) << id;
    SetValueCount(*field, int(values.size()));
    for (int i = 0; i < values.size(); ++i)
        field->Values[i] = values.at(i);
}

void fillForm(TPrintCom& report, const std::vector<BillRow>& rows)
{
    // The head's fields, as many as the template lists.
    for (int id = 1; id < 100; ++id) {
        const TFieldRec* field = report.FindFieldByID(id);
        if (field == nullptr)
            continue;
        fillField(report, id, { field->DataType == 8 ? QVariant(QStringLiteral("K1标段")) : QVariant(1) });
    }
    const int n = int(rows.size());
    for (int id = 100; id <= 129; ++id) {
        const TFieldRec* field = report.FindFieldByID(id);
        ASSERT_NE(field, nullptr) << id;
        fillField(report, id, QVector<QVariant>(n, field->DataType == 8 ? QVariant(QString()) : QVariant(0.0)));
    }
    for (int i = 0; i < n; ++i) {
        const BillRow& row = rows[size_t(i)];
        report.FindFieldByID(100)->Values[i] = row.code;
        report.FindFieldByID(102)->Values[i] = QStringLiteral("土方开挖");
        report.FindFieldByID(103)->Values[i] = QStringLiteral("m3");
        report.FindFieldByID(109)->Values[i] = double(row.amount) / 100;
        report.FindFieldByID(111)->Values[i] = double(row.current) / 100;
        report.FindFieldByID(127)->Values[i] = double(row.toDate) / 100;
    }
    report.MarkDataFetched();
    report.Paginate();
}

QString pageText(const QString& pdf, int page)
{
    return runTool(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page), pdf, QStringLiteral("-") });
}

// The line of the text that starts (after blanks) with the word.
QString lineStartingWith(const QString& text, const QString& word)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(word))
            return line;
    return {};
}

TEST(ShippedFormPdf, EveryRowAndPageSubtotalReadsBackFromThePdf)
{
    ScriptedInteraction ui;
    UserInteractionScope scope(ui);
    const QString name = QStringLiteral("本期合同计量清单");
    QFile source(QStringLiteral(QM_SHIPPED_REPORTS "/计量明细/") + name + QStringLiteral(".xml"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    TPrintComXML report;
    ASSERT_TRUE(report.LoadFromStream(source.readAll())) << report.LastError().toStdString();
    const std::vector<BillRow> rows = billRows(50);
    fillForm(report, rows);
    ASSERT_GE(report.GetPageCount(), 3);

    const QString shots = QStringLiteral(QM_SHOTS_DIR);
    QDir().mkpath(shots);
    const QString pdf = shots + QStringLiteral("/form_pdf_") + name + QStringLiteral(".pdf");
    ASSERT_TRUE(SaveReportPdf(report, pdf, 1, report.GetPageCount()));
    runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
            shots + QStringLiteral("/form_pdf_") + name });

    // The row of each code, found once in the whole document, on one page.
    std::map<QString, const BillRow*> byCode;
    for (const BillRow& row : rows)
        byCode[row.code] = &row;
    std::map<QString, int> seen;
    BillRow grand;
    for (int page = 1; page <= report.GetPageCount(); ++page) {
        SCOPED_TRACE(page);
        const QString text = pageText(pdf, page);
        EXPECT_TRUE(text.contains(name));
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("第\\s*%1\\s*页").arg(page))))
            << text.toStdString();
        BillRow sum;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QString first = line.trimmed().section(QLatin1Char(' '), 0, 0);
            const auto found = byCode.find(first);
            if (found == byCode.end())
                continue;
            const BillRow& row = *found->second;
            ++seen[row.code];
            // Its three amounts, in column order, on its line.
            const QRegularExpression figures(QStringLiteral("%1\\s(?:.*\\s)?%2\\s(?:.*\\s)?%3\\s(?:.*\\s)?%4(\\s|$)")
                                                 .arg(QRegularExpression::escape(row.code), money(row.amount),
                                                     money(row.current), money(row.toDate)));
            EXPECT_TRUE(figures.match(line).hasMatch()) << line.toStdString();
            sum.amount += row.amount;
            sum.current += row.current;
            sum.toDate += row.toDate;
        }
        EXPECT_GT(sum.amount, 0) << "rows on the page";
        const QString subtotal = lineStartingWith(text, QStringLiteral("本页小计"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\s%1\\s(?:.*\\s)?%2\\s(?:.*\\s)?%3(\\s|$)")
                                           .arg(money(sum.amount), money(sum.current), money(sum.toDate)))
                        .match(subtotal)
                        .hasMatch())
            << "本页小计 of the page's rows " << money(sum.amount).toStdString() << " "
            << money(sum.current).toStdString() << " " << money(sum.toDate).toStdString() << " in "
            << subtotal.toStdString();
        grand.amount += sum.amount;
        grand.current += sum.current;
        grand.toDate += sum.toDate;
    }
    EXPECT_EQ(seen.size(), rows.size()) << "every bill code is in the PDF";
    for (const auto& [code, times] : seen)
        EXPECT_EQ(times, 1) << code.toStdString();
    const QString last = pageText(pdf, report.GetPageCount());
    const QString total = lineStartingWith(last, QStringLiteral("合计"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\s%1\\s(?:.*\\s)?%2\\s(?:.*\\s)?%3(\\s|$)")
                                       .arg(money(grand.amount), money(grand.current), money(grand.toDate)))
                    .match(total)
                    .hasMatch())
        << total.toStdString();
    EXPECT_TRUE(QFile::exists(shots + QStringLiteral("/form_pdf_") + name + QStringLiteral("-1.png")));
}

} // namespace
