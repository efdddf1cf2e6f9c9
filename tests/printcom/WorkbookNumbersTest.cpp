// The figures of a report written as numbers into workbooks: which drawn
// texts are figures of numbers, the format codes that show them as printed,
// and both workbook writers read back by openpyxl.
#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/output/TWorkbookExport.h"
#include "printcom/output/WorkbookCells.h"
#include "printcom/output/XlsxPagesWriter.h"
#include "printcom/template/TPrintComXML.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/printcom/WorkbookReadBack.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace
{

TEST(PrintedNumber, OnlyTheFigureOfANumberIsOne)
{
    const struct {
        const char* text;
        const char* prefix;
        const char* suffix;
        const char* separator;
        bool valid;
        double value;
        int decimals;
    } cases[] = {
        { "70,000", "", "", ",", true, 70000, 0 },
        { "267,750.00", "", "", ",", true, 267750, 2 },
        { "-1,234.5", "", "", ",", true, -1234.5, 1 },
        { "¥1,234.50", "¥", "", ",", true, 1234.5, 2 },
        { "本页小计：12.000元", "本页小计：", "元", "", true, 12, 3 },
        { "0.00", "", "", "", true, 0, 2 },
        { "1234.5", "", "", ",", false, 0, 0 }, // not grouped as the report groups
        { "1,23", "", "", ",", false, 0, 0 },
        { "1 234.50", "", "", " ", false, 0, 0 }, // a workbook groups by "," only
        { "203-1-a", "", "", "", false, 0, 0 },
        { "K12+300", "", "", "", false, 0, 0 },
        { "第1期", "", "", "", false, 0, 0 },
        { "0101", "", "", "", false, 0, 0 }, // a code: its leading zero would be lost
        { "-0", "", "", "", false, 0, 0 },
        { "1e5", "", "", "", false, 0, 0 },
        { "12345678901234567890", "", "", "", false, 0, 0 }, // more digits than a number keeps
        { "12.5", "¥", "", "", false, 0, 0 }, // the prefix is not there
        { "", "", "", "", false, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const TCellNumber number = PrintedNumber(
            text, QString::fromUtf8(c.prefix), QString::fromUtf8(c.suffix), QString::fromUtf8(c.separator));
        EXPECT_EQ(number.Valid, c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(number.Value, c.value);
        EXPECT_EQ(number.Decimals, c.decimals);
        EXPECT_EQ(number.Grouped, *c.separator != 0);
        EXPECT_EQ(number.Text, text);
    }
}

TEST(ExcelNumberFormat, WritesTheFigureAsPrinted)
{
    const struct {
        TCellNumber number;
        const char* code;
    } cases[] = {
        { { true, 0, 0, false, {}, {}, {} }, "0" },
        { { true, 0, 2, true, {}, {}, {} }, "#,##0.00" },
        { { true, 0, 3, false, {}, {}, {} }, "0.000" },
        // With a prefix the minus sign follows it, as the report prints "¥-5.00".
        { { true, 0, 2, true, QStringLiteral("¥"), {}, {} }, R"("¥"#,##0.00;"¥"-#,##0.00)" },
        { { true, 0, 0, false, {}, QStringLiteral("元"), {} }, R"(0"元";-0"元")" },
        { { true, 0, 1, false, QStringLiteral("a\"b"), {}, {} }, R"("a"\""b"0.0;"a"\""b"-0.0)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExcelNumberFormat(c.number), QString::fromUtf8(c.code));
}

// The flow-list template ("变更令清单") with a page total and a grand total
// under its amount column, whose zeros stay blank (显示0 off).
QByteArray flowListWithTotals()
{
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/flow_list.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(file.readAll());
    xml.replace(QStringLiteral("[精度^2][千分位^,][合并^F]"), QStringLiteral("[精度^2][千分位^,][合并^F][显示0^F]"));
    xml.replace(QStringLiteral("</报表模板>"),
        QStringLiteral("<合计信息 高度=\"1.4\" 层数=\"2\">"
                       "<合计 内容=\"[名称^本页][指标ID^3][类型^0][上下层^1|1][左右位置^0|100][精度^2][千分位^,]"
                       "[前缀^本页小计：]\"/>"
                       "<合计 内容=\"[名称^总计][指标ID^3][类型^1][上下层^2|1][左右位置^0|100][精度^2][千分位^,]"
                       "[前缀^¥]\"/></合计信息></报表模板>"));
    return xml.toUtf8();
}

struct Row {
    const char* code;
    double amount;
};

// Codes that look like figures or hold digits, amounts with a zero among them.
const Row kRows[] = { { "203-1-a", 70000 }, { "K12+300", 267750 }, { "第1期", 0 }, { "2024", -1234.5 } };

class WorkbookNumbers : public ::testing::Test
{
protected:
    void load(bool padDecimals)
    {
        ASSERT_TRUE(report.LoadFromStream(flowListWithTotals())) << report.LastError().toStdString();
        report.Settings.PadDecimals = padDecimals;
        TFieldRec* serial = report.FindFieldByID(1);
        TFieldRec* code = report.FindFieldByID(2);
        TFieldRec* amount = report.FindFieldByID(3);
        const int rows = int(std::size(kRows));
        for (TFieldRec* f : { serial, code, amount })
            SetValueCount(*f, rows);
        for (int i = 0; i < rows; ++i) {
            serial->Values[i] = i + 1;
            code->Values[i] = QString::fromUtf8(kRows[i].code);
            amount->Values[i] = kRows[i].amount;
        }
        report.MarkDataFetched();
        report.Paginate();
        ASSERT_EQ(report.GetPageCount(), 1);
    }

    QTemporaryDir dir;
    TPrintComXML report;
};

// Each writer of the report window's Excel export: the workbook export and
// the .xlsx writer of the output data.
const struct {
    const char* name;
    std::function<void(TPrintCom&, const QString&)> write;
} kWriters[] = {
    { "workbook",
        [](TPrintCom& report, const QString& path) {
            ASSERT_TRUE(ExportToWorkbook(report, nullptr, 1, nullptr, {}, true, path, 1));
        } },
    { "output data",
        [](TPrintCom& report, const QString& path) {
            TPrintComOutputData data;
            OutputPages(report, data, nullptr, 1, {}, 1);
            ExportPagesToXlsx(data, report.Settings.PaperName, true, {}, path);
        } },
};

TEST_F(WorkbookNumbers, AmountsAndTotalsAreNumbersCodesStayTexts)
{
    struct Shown {
        const char* figure; // as the page prints it; nullptr blank
        const char* code; // its number format
    };
    const struct {
        bool pad;
        Shown amounts[4];
        Shown pageTotal;
    } cases[] = {
        { true,
            { { "70,000.00", "#,##0.00" }, { "267,750.00", "#,##0.00" }, { nullptr, nullptr },
                { "-1,234.50", "#,##0.00" } },
            { "本页小计：336,515.50", R"("本页小计："#,##0.00;"本页小计："-#,##0.00)" } },
        // Without padding the report prints the decimals a figure has.
        { false, { { "70,000", "#,##0" }, { "267,750", "#,##0" }, { nullptr, nullptr }, { "-1,234.5", "#,##0.0" } },
            { "本页小计：336,515.5", R"("本页小计："#,##0.0;"本页小计："-#,##0.0)" } },
    };
    for (const auto& c : cases) {
        load(c.pad);
        for (const auto& writer : kWriters) {
            SCOPED_TRACE(testing::Message() << writer.name << " pad " << c.pad);
            const QString path = dir.filePath(QStringLiteral("numbers.xlsx"));
            writer.write(report, path);
            const std::vector<ReadBackCell> cells = ReadWorkbookCells(path);
            auto find = [&](const QString& shown) -> const ReadBackCell* {
                for (const ReadBackCell& cell : cells)
                    if (cell.shown == shown)
                        return &cell;
                return nullptr;
            };
            for (size_t i = 0; i < std::size(kRows); ++i) {
                SCOPED_TRACE(kRows[i].code);
                const ReadBackCell* code = find(QString::fromUtf8(kRows[i].code));
                ASSERT_NE(code, nullptr);
                EXPECT_EQ(code->type, QStringLiteral("s"));
                // The amount of the row: the number cell right of the code,
                // none where the zero is blank.
                const ReadBackCell* amount = nullptr;
                for (const ReadBackCell& cell : cells)
                    if (cell.sheet == code->sheet && cell.row == code->row && cell.col > code->col)
                        amount = &cell;
                if (!c.amounts[i].figure) {
                    EXPECT_EQ(amount, nullptr) << amount->shown.toStdString();
                    continue;
                }
                ASSERT_NE(amount, nullptr);
                EXPECT_EQ(amount->type, QStringLiteral("n"));
                EXPECT_EQ(amount->number, kRows[i].amount);
                EXPECT_EQ(amount->shown, QString::fromUtf8(c.amounts[i].figure));
                EXPECT_EQ(amount->format, QString::fromUtf8(c.amounts[i].code));
            }
            const ReadBackCell* total = find(QString::fromUtf8(c.pageTotal.figure));
            ASSERT_NE(total, nullptr);
            EXPECT_EQ(total->type, QStringLiteral("n"));
            EXPECT_EQ(total->number, 336515.5);
            EXPECT_EQ(total->format, QString::fromUtf8(c.pageTotal.code));
            const ReadBackCell* grand = find(c.pad ? QStringLiteral("¥336,515.50") : QStringLiteral("¥336,515.5"));
            ASSERT_NE(grand, nullptr);
            EXPECT_EQ(grand->type, QStringLiteral("n"));
            EXPECT_EQ(grand->number, 336515.5);
            // Serial numbers (an integer field) and the template's own words
            // stay texts.
            for (const char* text : { "变更令清单", "金额（元）", "1" }) {
                const ReadBackCell* cell = find(QString::fromUtf8(text));
                ASSERT_NE(cell, nullptr) << text;
                EXPECT_EQ(cell->type, QStringLiteral("s")) << text;
            }
        }
    }
}

// A text field prints its text as stored, in the PDF and in both workbook
// writers (a text cell); only an object that gives a precision formats a
// text that holds a number, as the forms that keep amounts as text ask.
TEST(TextFields, PrintAsStoredUnlessTheirObjectGivesAPrecision)
{
    const struct {
        const char* keys; // the code object's display keys
        const char* stored;
        const char* printed;
    } cases[] = {
        { "", "0101", "0101" },
        { "", "010101001001", "010101001001" },
        { "", "2.5", "2.5" },
        { "", "03", "03" },
        { "[精度^0]", "2.5", "3" },
        { "[精度^2][千分位^,]", "1234.5", "1,234.50" },
    };
    QTemporaryDir dir;
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/flow_list.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    const QString codeKeys = QStringLiteral("[对齐^左][合并^T]");
    ASSERT_TRUE(xml.contains(codeKeys));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << " " << c.stored);
        TPrintComXML report;
        ASSERT_TRUE(
            report.LoadFromStream(QString(xml).replace(codeKeys, codeKeys + QString::fromUtf8(c.keys)).toUtf8()));
        const QVariant row[] = { 1, QString::fromUtf8(c.stored), 100.0 };
        for (int id = 1; id <= 3; ++id) {
            TFieldRec* field = report.FindFieldByID(id);
            SetValueCount(*field, 1);
            field->Values[0] = row[id - 1];
        }
        report.MarkDataFetched();
        report.Paginate();
        const QString printed = QString::fromUtf8(c.printed);
        const QString pdf = dir.filePath(QStringLiteral("codes.pdf"));
        ASSERT_TRUE(SaveReportPdf(report, pdf, 1, 1));
        const QRegularExpression whole(
            QStringLiteral("(?<![\\w.,])%1(?![\\w.,])").arg(QRegularExpression::escape(printed)));
        const QString text = runTool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        EXPECT_TRUE(text.contains(whole)) << text.toStdString();
        for (const auto& writer : kWriters) {
            SCOPED_TRACE(writer.name);
            const QString path = dir.filePath(QStringLiteral("codes.xlsx"));
            writer.write(report, path);
            const std::vector<ReadBackCell> cells = ReadWorkbookCells(path);
            const auto found = std::find_if(
                cells.begin(), cells.end(), [&](const ReadBackCell& cell) { return cell.shown == printed; });
            ASSERT_NE(found, cells.end());
            EXPECT_EQ(found->type, QStringLiteral("s"));
            EXPECT_EQ(found->text, printed);
        }
    }
}

// An amount wider than its column, in an object that asks for wrapping:
// both writers keep it a number cell on one line that shrinks to fit, in a
// font smaller than the column's (the one the page draws it with).
TEST(Figures, StayOnOneLineInBothWorkbookWriters)
{
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/flow_list.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(file.readAll());
    const QString amountKeys = QStringLiteral("[精度^2][千分位^,][合并^F]");
    ASSERT_TRUE(xml.contains(amountKeys));
    xml.replace(amountKeys, amountKeys + QStringLiteral("[自动折行^T][缩放^F]"));
    xml.replace(QStringLiteral("[左右位置^60.125|100]"), QStringLiteral("[左右位置^60.125|70]"));
    TPrintComXML report;
    ASSERT_TRUE(report.LoadFromStream(xml.toUtf8()));
    const QVariant row[] = { 1, QStringLiteral("BG-001"), -999999999999.99 };
    for (int id = 1; id <= 3; ++id) {
        TFieldRec* field = report.FindFieldByID(id);
        SetValueCount(*field, 1);
        field->Values[0] = row[id - 1];
    }
    report.MarkDataFetched();
    report.Paginate();
    QTemporaryDir dir;
    for (const auto& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const QString path = dir.filePath(QStringLiteral("figure.xlsx"));
        writer.write(report, path);
        const QString out = openpyxl(path,
            "for row in ws.iter_rows():\n"
            "    for c in row:\n"
            "        if isinstance(c.value, float):\n"
            "            print(c.value, bool(c.alignment.wrap_text), bool(c.alignment.shrink_to_fit), c.font.sz < "
            "12)\n");
        EXPECT_EQ(out, QStringLiteral("-999999999999.99 False True True"));
    }
}

} // namespace
