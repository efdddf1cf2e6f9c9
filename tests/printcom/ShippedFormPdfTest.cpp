// A shipped form of many pages written as PDF and read back by poppler: every
// bill code and amount of its rows is found on its page, and the page
// subtotals and the total add up to them. The PDF and PNGs of its pages stay
// under build/shots/ for a person to look at.
#include "printcom/draw/ReportFonts.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintComXML.h"
#include "tests/printcom/ReportFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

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

// The figures a realistic tender gives the lists of bills at their largest:
// amounts to 999,999,999.99 and quantities to 9,999,999.999, each field its
// own figure so that a word of the PDF names its column.
QString realisticFigure(const TContentRec& object, int& amounts, int& quantities)
{
    if (object.Field->Name == QStringLiteral("Price"))
        return QStringLiteral("1,234.56");
    const int digit = object.ShowInfo.Precision == 3 ? 9 - quantities++ : 9 - amounts++;
    const QString d = QString::number(digit);
    return object.ShowInfo.Precision == 3 ? QStringLiteral("%1,%2,%2.%3").arg(d, d.repeated(3), d.repeated(3))
                                          : QStringLiteral("%1,%1,%1.%2").arg(d.repeated(3), d.repeated(2));
}

// A word of a page as pdftotext -bbox reads it, with its width in points.
struct PdfWord {
    QString text;
    double width = 0;
};

QList<PdfWord> pdfWords(const QString& pdf)
{
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    QList<PdfWord> words;
    const QString html = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({ m.captured(3), m.captured(2).toDouble() - m.captured(1).toDouble() });
    }
    return words;
}

// The size in points a figure printed at, from its width in the PDF and the
// advance of its face per unit of height.
double printedPoints(const PdfWord& word, const TFontRec& font)
{
    return word.width / (QFontMetricsF(ReportFont(font, 100)).horizontalAdvance(word.text) / 100);
}

// The points of a template's size (pixels at 96 per inch) as the PDF draws
// it: in whole pixels at 600 per inch, where a pixel less is 0.12 point.
double pdfPoints(int templateSize)
{
    return RoundEven(templateSize * 600.0 / 96) * 72.0 / 600;
}

// The lists of bills of a period, to date and by period, on a realistic
// tender: every figure of a row and of the totals prints at the size the
// template sets for its column (its cell has room for it), and the list
// sets one size for all its figures. Their pages are left as PNGs under
// build/shots/.
TEST(ShippedFormPdf, RealisticFiguresPrintAtTheirColumnsSize)
{
    ScriptedInteraction ui;
    UserInteractionScope scope(ui);
    const QString shots = QStringLiteral(QM_SHOTS_DIR);
    QDir().mkpath(shots);
    for (const char* path : { "计量明细/本期完成计量清单", "计量明细/累计完成计量清单", "各期完成/各期完成计量清单" }) {
        const QString name = QString::fromUtf8(path).section(QLatin1Char('/'), 1);
        SCOPED_TRACE(name.toStdString());
        QFile source(QStringLiteral(QM_SHIPPED_REPORTS "/") + QString::fromUtf8(path) + QStringLiteral(".xml"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        TPrintComXML report;
        ASSERT_TRUE(report.LoadFromStream(source.readAll())) << report.LastError().toStdString();
        for (int id = 1; id < 100; ++id) {
            if (TFieldRec* field = report.FindFieldByID(id))
                fillField(report, id, { field->DataType == 8 ? QVariant(QStringLiteral("K1标段")) : QVariant(1) });
        }
        for (int id = 100; id < 200; ++id) {
            if (TFieldRec* field = report.FindFieldByID(id))
                fillField(report, id, { field->DataType == 8 ? QVariant(QString()) : QVariant(0.0) });
        }
        report.FindFieldByName(QStringLiteral("B_Code"))->Values[0] = QStringLiteral("203-1-a");
        report.FindFieldByName(QStringLiteral("Name"))->Values[0] = QStringLiteral("挖土方");
        report.FindFieldByName(QStringLiteral("Units"))->Values[0] = QStringLiteral("m3");
        // Each figure column's figure and the font its template sets.
        // A field shown in two columns shows its figure in both.
        std::map<QString, TFontRec> fontOf;
        std::map<const TFieldRec*, QString> figureOf;
        std::set<int> sizes;
        int amounts = 0;
        int quantities = 0;
        for (const auto& object : report.Lists().FlowObjects) {
            if (!object->Field || !object->ShowInfo.PrecisionSet || object->ShowInfo.Precision < 2)
                continue;
            if (!figureOf.count(object->Field))
                figureOf[object->Field] = realisticFigure(*object, amounts, quantities);
            const QString& figure = figureOf[object->Field];
            object->Field->Values[0] = QLocale(QLocale::English).toDouble(figure);
            fontOf[figure] = object->Font;
            sizes.insert(object->Font.Size);
        }
        ASSERT_GE(quantities, 2);
        ASSERT_GE(amounts, 2);
        report.MarkDataFetched();
        report.Paginate();
        ASSERT_EQ(report.GetPageCount(), 1);
        EXPECT_EQ(sizes.size(), 1u) << "one size for the list's figures";

        const QString base = shots + QStringLiteral("/figures_") + name;
        ASSERT_TRUE(SaveReportPdf(report, base + QStringLiteral(".pdf"), 1, 1));
        runTool(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-singlefile"),
                base + QStringLiteral(".pdf"), base });
        std::map<QString, int> seen;
        for (const PdfWord& word : pdfWords(base + QStringLiteral(".pdf"))) {
            const auto font = fontOf.find(word.text);
            if (font == fontOf.end())
                continue;
            ++seen[word.text];
            EXPECT_NEAR(printedPoints(word, font->second), pdfPoints(font->second.Size), 0.05)
                << word.text.toStdString();
        }
        // Every figure printed (an amount of the totals' columns also in
        // 本页小计 and 合计, and checked there too).
        for (const auto& [figure, font] : fontOf)
            EXPECT_GE(seen[figure], 1) << figure.toStdString();
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".png")));
    }
}

} // namespace
