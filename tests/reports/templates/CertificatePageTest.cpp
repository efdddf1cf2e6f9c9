// 中期支付证书 as it is signed: on one sheet of A4 landscape paper. A tender
// typed as a user types it: a bill in each of the seven chapters, a figure
// on every item of the ledger template outside them, the default payment
// items (amounts typed into those without a formula), period 1 approved and
// period 2 reported; and the reprint of period 1 once period 2 has a
// payment item of its own. The form is laid out as the report window lays
// it out (the default print settings applied), written as PDF and read back
// by poppler, and written by both Excel writers of the window and read back
// by openpyxl. The PDFs and the PNGs of their pages go under
// build/shots/certificate_page/.

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/output/TWorkbookExport.h"
#include "printcom/output/XlsxPagesWriter.h"
#include "printcom/template/TPrintComXML.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/DealPaymentText.h"
#include "reports/ReportPrintSettings.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportConfig.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateNode.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/templates/LedgerTyping.h"
#include "tests/reports/templates/PrintedText.h"
#include "tests/reports/templates/TemplateCheck.h"
#include "tests/support/ListedTender.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace
{

const QString kShots = QStringLiteral(QM_SHOTS_DIR "/certificate_page");
const QString kForm = QStringLiteral("中期支付证书");

// One bill under a work item of each chapter, 第100章 to 第700章.
const TypedBill kBills[] = {
    { "101-1-a", "建筑工程一切险", "总额", 680000, 1, 0, 0 },
    { "203-1-a", "挖土方", "m3", 12.5, 800000, 1, 1 },
    { "304-3-a", "水泥稳定碎石基层", "m2", 85, 300000, 2, 2 },
    { "410-2-a", "C30混凝土", "m3", 680, 32000, 3, 7 },
    { "503-1-a", "洞身开挖", "m3", 95, 120000, 4, 1 },
    { "602-1-a", "波形梁钢护栏", "m", 320, 20000, 5, 0 },
    { "703-1-a", "种植乔木", "棵", 260, 15000, 6, 2 },
};
// The share of each bill's contract quantity measured in periods 1 and 2:
// together past the 30 % of the contract where the advance's recovery starts.
constexpr double kPeriod1Share = 0.25;
constexpr double kPeriod2Share = 0.2;

// Every item of the ledger template outside the chapters, by its fixed ID:
// price, contract quantity, and the quantities of periods 1 and 2.
struct FixedItem {
    int id;
    double price, quantity, period1, period2;
};
const FixedItem kFixedItems[] = {
    { 2, 100, 500, 20, 50 }, // 计日工
    { 3, 100000, 1, 0, 0 }, // 暂列金额
    { 7, 1000, 10, 1, 3 }, // 价格调整
    { 34, 2000, 5, 1, 0 }, // 暂估价调整
    { 9, 20000, 1, 0, 1 }, // 索赔
    { 15, 8000, 1, 0, 1 }, // 奖励
    { 16, 5000, 2, 0, 1 }, // 发包人索赔（扣减）
};

// The rows of the certificate before the payment items, in their order.
const char* const kLedgerRows[] = { "第100章 总则", "第200章 路基", "第300章 路面", "第400章 桥梁、涵洞",
    "第500章 隧道", "第600章 安全设施及预埋管线", "第700章 绿化及环境保护设施", "清单合计", "计日工", "变更",
    "价格调整", "索赔", "暂列金额", "暂估价调整", "奖励", "发包人索赔（扣减）" };

// What the foot of a signed sheet holds.
const char* const kSignatures[]
    = { "承包人：（签字、盖章）", "监理工程师 / 总监理工程师 审核意见：", "发包人 审批意见：" };

// A word of a PDF page as pdftotext -bbox reads it: its box in points.
struct Word {
    QString text;
    double left, top, right, bottom;
};

QList<Word> wordsOf(const QString& pdf)
{
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    const QString html
        = withoutRadicals(runTool(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") }));
    auto it = word.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({ m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
            m.captured(4).toDouble() });
    }
    return words;
}

int pdfPages(const QString& pdf)
{
    static const QRegularExpression pages(QStringLiteral("(?:^|\\n)Pages:\\s*(\\d+)"));
    return pages.match(runTool(QStringLiteral("pdfinfo"), { pdf })).captured(1).toInt();
}

// How each sheet of each workbook prints, as openpyxl reads it back: the fit
// (fitToPage, fitToWidth and fitToHeight with the file format's default of 1
// when not written), paper, orientation, its manual page breaks, whether its
// rows, scaled as the fit to the paper's width scales them, fit the paper's
// height within the margins, and its text cells.
const char* const kSheetsOfPaper = R"PY(
import json, math
from openpyxl.utils import get_column_letter
A4 = (595.28, 841.89)  # points
def column_points(sheet, col):
    for dim in sheet.column_dimensions.values():
        if dim.min is not None and dim.min <= col <= dim.max and dim.width:
            return math.floor((256 * dim.width + math.floor(128 / 7)) / 256 * 7) * 0.75
    return 64 * 0.75
for path in books:
    for sheet in openpyxl.load_workbook(path).worksheets:
        pr = sheet.sheet_properties.pageSetUpPr
        ps = sheet.page_setup
        m = sheet.page_margins
        landscape = ps.orientation == 'landscape'
        paper_w, paper_h = (A4[1], A4[0]) if landscape else A4
        width = sum(column_points(sheet, c) for c in range(1, sheet.max_column + 1))
        height = 0
        for r in range(1, sheet.max_row + 1):
            h = sheet.row_dimensions[r].height
            height += 15 if h is None else h
        fit_width = 1 if ps.fitToWidth is None else int(ps.fitToWidth)
        room_w = paper_w - (m.left + m.right) * 72
        room_h = paper_h - (m.top + m.bottom) * 72
        scale = min(100, math.floor(100 * room_w / width)) / 100 if fit_width == 1 else 1
        texts = [c.value for row in sheet.iter_rows() for c in row if isinstance(c.value, str)]
        print(json.dumps({'file': path, 'sheet': sheet.title, 'fitToPage': bool(pr is not None and pr.fitToPage),
            'fitToWidth': fit_width, 'fitToHeight': 1 if ps.fitToHeight is None else int(ps.fitToHeight),
            'paperSize': ps.paperSize, 'orientation': ps.orientation, 'breaks': len(sheet.row_breaks.brk),
            'fits': height * scale <= room_h, 'height': height * scale, 'room': room_h, 'texts': texts},
            ensure_ascii=False))
)PY";

class CertificatePage : public ReportTender
{
protected:
    CertificatePage()
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt"), dealPaymentTxtPath()));
        tender = OpenNewListedTender(QStringLiteral("{ZS1}"), QStringLiteral("ZS-1合同段"));
        RegisterProgramReportModules(manager);
    }

    TDealPaymentData& items() { return tender->FindModule<TDealPaymentModule>()->Data(); }

    // The amount typed into the payment pane's 本期金额 of the item.
    void typePayment(const QString& name, double amount)
    {
        TndDataView& view = items().ndvDealPayment();
        const int row = view.IndexOfRecord(items().FindByName(name));
        ASSERT_GE(row, 0) << name.toStdString();
        view.SetCellText(row, view.FindColumn(QStringLiteral("CurTotalPrice"))->Index(), QString::number(amount));
    }

    // The whole tender: the ledger, the contract, period 1 measured and
    // approved, period 2 measured with the payments that have no formula.
    void buildTender()
    {
        QList<int> bills;
        double contract = 0;
        for (const TypedBill& bill : kBills) {
            bills << TypeLedgerBill(*tender, bill);
            contract += std::round(bill.price * bill.quantity);
        }
        QList<int> fixed;
        for (const FixedItem& item : kFixedItems)
            fixed << TypeLedgerItem(*tender, item.id, item.price, item.quantity);
        TProjProperties& properties = tender->Properties();
        properties.Contract().ProjectName = QStringLiteral("滨江快速路建设项目");
        properties.Contract().DealIndex = QStringLiteral("BJKS-SG-01");
        properties.Contract().CName = QStringLiteral("中江路桥集团有限公司");
        properties.Contract().SName = QStringLiteral("滨江交通建设监理有限公司");
        properties.SaveAll();
        properties.SetDeadline(QStringLiteral("2026-11-25"));
        properties.SetContractPrice(contract);
        properties.SetStartedSubsist(std::round(contract * 0.1));
        properties.SetMaterialSubsist(std::round(contract * 0.05));
        items().CalculateLimits();
        const auto measure = [&](double share, double FixedItem::*quantity) {
            for (int i = 0; i < bills.size(); ++i)
                TypeMeasured(*tender, bills[i], "CurDealQuantity", kBills[i].quantity * share);
            for (int i = 0; i < fixed.size(); ++i)
                if (kFixedItems[i].*quantity != 0)
                    TypeMeasured(*tender, fixed[i], "CurDealQuantity", kFixedItems[i].*quantity);
        };
        OpenNewPeriod(*tender);
        measure(kPeriod1Share, &FixedItem::period1);
        tender->SaveProject();
        tender->LockForSubmit();
        OpenNewPeriod(*tender);
        measure(kPeriod2Share, &FixedItem::period2);
        typePayment(QStringLiteral("材料预付款"), 1000000);
        typePayment(QStringLiteral("扣回材料预付款"), 200000);
        typePayment(QStringLiteral("违约金"), 5000);
        tender->SaveProject();
    }

    // The certificate of the viewed period as the report window lays it out
    // (the print settings of a program without Report.ini), written as PDF
    // under the shot name with a PNG of every page. Returns the PDF's path.
    QString printed(const QString& shot)
    {
        tender->PrepareReportData(true);
        TReportPrepare prepare(*tender);
        TemplateCheckContext context { *tender, manager, prepare, ui };
        const QString file = QStringLiteral(QM_PACKED_TEMPLATES "/") + kForm + QStringLiteral(".srt");
        const TTemplateNode node(file);
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        EXPECT_TRUE(report.LoadFromStream(archiver.ExtractDocument()));
        ApplyReportSettings(report, TReportConfig(), &node, false);
        QByteArray adjusted;
        EXPECT_TRUE(report.SaveToStream(adjusted));
        EXPECT_EQ(CheckTemplate(adjusted, node.HeaderText, context, report), QStringList());
        const TReportStateStamp stamp = ReportStateStampOf(*tender);
        report.WatermarkOn = stamp.Show;
        report.WatermarkText = stamp.Text;
        return PdfWithShots(report, kShots, shot);
    }

    // The rows the certificate prints, in order: the ledger's, then every
    // payment item of the tender in the pane's order, then 本期实际支付.
    QStringList rowLabels()
    {
        QStringList labels;
        for (const char* row : kLedgerRows)
            labels << QString::fromUtf8(row);
        TndDataView& view = items().ndvDealPayment();
        for (int row = 0; row < view.RecordCount(); ++row)
            labels << view.Records(row)->ValueByName(QStringLiteral("Name"))->AsString();
        labels << QStringLiteral("本期实际支付");
        return labels;
    }

    std::unique_ptr<TProjectData> tender;
    TMemoryReportManager manager;
    TPrintComXML report;
};

// The line of the text that begins with the label, trimmed; empty when none.
QString lineOf(const QString& text, const QString& label)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(label))
            return line.trimmed();
    return {};
}

// Every item holding a figure: the certificate is one page, in the PDF and on
// one sheet of paper in each workbook, holding every row, 本期实际支付, the
// payable amount in capitals and the signatures, in rows of a height and a
// type a person reads and signs on paper.
TEST_F(CertificatePage, EveryItemHoldingAFigureFitsOneSheet)
{
    buildTender();
    ASSERT_FALSE(HasFatalFailure());
    const QString pdf = printed(QStringLiteral("中期支付证书_每项有数_第2期"));
    EXPECT_EQ(report.GetPageCount(), 1);
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = PdfText(pdf);
    const QStringList labels = rowLabels();
    qsizetype at = 0;
    for (const QString& label : labels) {
        SCOPED_TRACE(label.toStdString());
        const qsizetype found = text.indexOf(
            QRegularExpression(QStringLiteral("\\n\\s*%1\\s").arg(QRegularExpression::escape(label))), at);
        EXPECT_GT(found, at) << text.toStdString();
        at = std::max(at, found);
    }
    // The last rows with their figures: 本期实际支付 pays this period the
    // amount in capitals and in figures below it.
    EXPECT_TRUE(lineOf(text, QStringLiteral("违约金")).contains(amountText(5000)));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("本期应支付金额（人民币大写）：\\S+元"))))
        << text.toStdString();
    const QString payable = QRegularExpression(QStringLiteral("¥([\\d,]+\\.\\d{2})")).match(text).captured(1);
    ASSERT_FALSE(payable.isEmpty()) << text.toStdString();
    EXPECT_TRUE(lineOf(text, QStringLiteral("本期实际支付")).contains(payable)) << text.toStdString();
    for (const char* signature : kSignatures)
        EXPECT_TRUE(text.contains(QString::fromUtf8(signature))) << signature;
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("第\\s*1\\s*页\\s+共\\s*1\\s*页"))));

    // Legible and signable: the rows' labels in 9-point type, a row about
    // every 5 millimetres (4.6 at the least, as pixels round), the
    // signatures' texts as large.
    const QList<Word> words = wordsOf(pdf);
    const auto firstWord = [&](const QString& label) {
        const QString head = label.section(QLatin1Char(' '), 0, 0);
        const auto it = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == head; });
        return it == words.end() ? std::optional<Word>() : std::optional<Word>(*it);
    };
    constexpr double kLeastType = 8.5; // points, a box of 9-point ideographs
    constexpr double kLeastPitch = 13; // points, 4.6 mm
    std::optional<Word> previous;
    for (const QString& label : labels) {
        SCOPED_TRACE(label.toStdString());
        const std::optional<Word> word = firstWord(label);
        ASSERT_TRUE(word.has_value());
        EXPECT_GE(word->bottom - word->top, kLeastType);
        if (previous) {
            EXPECT_GE(word->top - previous->top, kLeastPitch) << "below " << previous->text.toStdString();
        }
        previous = word;
    }
    for (const QString& signature : { QStringLiteral("承包人：（签字、盖章）"), QStringLiteral("发包人") }) {
        const std::optional<Word> word = firstWord(signature);
        ASSERT_TRUE(word.has_value()) << signature.toStdString();
        EXPECT_GE(word->bottom - word->top, kLeastType) << signature.toStdString();
    }

    // Both workbooks of the report window, all pages on one sheet and a
    // sheet per page: one sheet, one sheet of paper.
    QTemporaryDir dir;
    QStringList books;
    for (const bool oneSheet : { true, false }) {
        const QString output = dir.filePath(QStringLiteral("output%1.xlsx").arg(oneSheet));
        TPrintComOutputData data;
        OutputPages(report, data, nullptr, 1, {}, report.GetPageCount());
        ExportPagesToXlsx(data, report.Settings.PaperName, oneSheet, {}, output);
        const QString workbook = dir.filePath(QStringLiteral("workbook%1.xlsx").arg(oneSheet));
        EXPECT_TRUE(ExportToWorkbook(report, nullptr, 1, nullptr, {}, oneSheet, workbook, report.GetPageCount()));
        books << output << workbook;
    }
    QStringList quoted;
    for (const QString& book : books)
        quoted << QStringLiteral("'%1'").arg(book);
    const QStringList sheets = openpyxl(
        books.first(), QStringLiteral("books = [%1]\n").arg(quoted.join(u',')) + QString::fromUtf8(kSheetsOfPaper))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& book : books) {
        SCOPED_TRACE(book.toStdString());
        int count = 0;
        for (const QString& line : sheets) {
            const QJsonObject sheet = QJsonDocument::fromJson(line.toUtf8()).object();
            ASSERT_FALSE(sheet.isEmpty()) << line.toStdString();
            if (sheet.value(QStringLiteral("file")).toString() != book)
                continue;
            ++count;
            EXPECT_TRUE(sheet.value(QStringLiteral("fitToPage")).toBool());
            EXPECT_EQ(sheet.value(QStringLiteral("fitToWidth")).toInt(), 1);
            EXPECT_EQ(sheet.value(QStringLiteral("fitToHeight")).toInt(), 0);
            EXPECT_EQ(sheet.value(QStringLiteral("paperSize")).toInt(), 9);
            EXPECT_EQ(sheet.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
            EXPECT_EQ(sheet.value(QStringLiteral("breaks")).toInt(), 0);
            EXPECT_TRUE(sheet.value(QStringLiteral("fits")).toBool())
                << sheet.value(QStringLiteral("height")).toDouble() << " points of rows on "
                << sheet.value(QStringLiteral("room")).toDouble();
            QStringList texts;
            for (const QJsonValue value : sheet.value(QStringLiteral("texts")).toArray())
                texts << value.toString();
            for (const QString& label : labels)
                EXPECT_TRUE(texts.contains(label)) << label.toStdString();
            for (const char* signature : kSignatures)
                EXPECT_TRUE(texts.contains(QString::fromUtf8(signature))) << signature;
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                [](const QString& t) { return t.startsWith(QStringLiteral("本期应支付金额（人民币大写）：")); }));
        }
        EXPECT_EQ(count, 1);
    }
}

// A payment item made in period 2 is a row of period 2's certificate, and no
// row of period 1's reprinted afterwards, which stays on one page; an item
// the tender had in period 1 stays a row of it, with a figure or without.
TEST_F(CertificatePage, AReprintListsNoPaymentItemMadeLater)
{
    buildTender();
    ASSERT_FALSE(HasFatalFailure());
    const QString later = QStringLiteral("工期提前奖金");
    TndDataView& view = items().ndvDealPayment();
    // Its name typed into the pane's empty row, as the grid adds an item.
    view.SetNewRecordValues(QStringLiteral("Name"), later);
    TndDataRecord* made = view.AddRecord(true);
    ASSERT_NE(made, nullptr);
    made->ValueByName(QStringLiteral("Name"))->SetAsString(later);
    made->EndUpdate();
    typePayment(later, 30000);
    ASSERT_FALSE(HasFatalFailure());
    tender->SaveProject();

    const QString period2 = PdfText(printed(QStringLiteral("中期支付证书_后增支付项_第2期")));
    EXPECT_EQ(lineOf(period2, later).remove(QRegularExpression(QStringLiteral("\\s+"))),
        later + amountText(30000) + amountText(30000))
        << period2.toStdString();

    tender->SwitchPhase(1);
    const QString pdf = printed(QStringLiteral("中期支付证书_后增支付项_第1期"));
    const QString period1 = PdfText(pdf);
    EXPECT_FALSE(period1.contains(later)) << period1.toStdString();
    EXPECT_EQ(report.GetPageCount(), 1);
    EXPECT_EQ(pdfPages(pdf), 1);
    EXPECT_TRUE(period1.contains(QRegularExpression(QStringLiteral("期数：1\\s")))) << period1.left(600).toStdString();
    for (const char* kept : { "材料预付款", "违约金", "本期应付金额", "本期实际支付" })
        EXPECT_FALSE(lineOf(period1, QString::fromUtf8(kept)).isEmpty()) << kept;
}

} // namespace
