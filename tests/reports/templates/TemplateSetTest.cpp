// The shipped report templates, each checked against a generated tender as
// the report window would show it, and a broken copy of a few of them that
// the check must refuse. Pages of the main forms are drawn under
// build/shots/ for a person to look at.
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "gather/project/TProjGather.h"
#include "gather/project/TrpgGatherData.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/SqlDatabase.h"
#include "printcom/layout/TPagePlacement.h"
#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/output/TWorkbookExport.h"
#include "printcom/output/XlsxPagesWriter.h"
#include "printcom/template/TPrintComXML.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/TInteractInfo.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateNode.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/printcom/WorkbookReadBack.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/templates/TemplateCheck.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"
#include "tools/TenderGenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <optional>

namespace
{

const QString kPacked = QStringLiteral(QM_PACKED_TEMPLATES);
const QString kSources = QStringLiteral(QM_TEMPLATE_SOURCES);

QStringList sourceNames()
{
    QStringList names;
    QDirIterator it(kSources, { QStringLiteral("*.xml") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QFileInfo(it.next()).completeBaseName();
    names.sort();
    return names;
}

QByteArray sourceDocument(const QString& name)
{
    QDirIterator it(kSources, { name + QStringLiteral(".xml") }, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext())
        return {};
    QFile file(it.next());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two intermediate measurement certificates of the viewed period over the
// planted bills of the fixture (their figures are the stage's).
void plantCertificates(SqlDatabase& period)
{
    const int first = period.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM ZJJL"))->toInt();
    period.execute(
        QStringLiteral("INSERT INTO ZJJL (ID, BillsID, Code, PegName, DrawingCode, FormulaMemo) VALUES "
                       "(?, 9002, 'ZJ-003-001', 'K1+000～K1+200 左幅', 'S-2', '(12.5+10.0)/2×3.2×20 − 涵洞 0.8×2'), "
                       "(?, 9003, 'ZJ-003-002', 'K1+200～K2+500 右幅填方段', 'S-3', '断面法：见附图')"),
        { first, first + 1 });
    period.execute(
        QStringLiteral("INSERT INTO ZJJL_Detail (ID, BillsID) VALUES (?, 9101), (?, 9102), (?, 9103), (?, 9104)"),
        { first, first, first + 1, first + 1 });
}

// The contract's parties and the payment items of the viewed period, as a
// tender in use has them: each item's contract amount and its amounts before,
// in and up to the period at every stage.
void plantContract(SqlDatabase& main, SqlDatabase& period)
{
    const std::pair<const char*, const char*> properties[]
        = { { "ProjectName", "沿江高速公路建设项目" }, { "DealName", "YJ-3合同段" },
              { "CName", "华路桥梁工程有限公司" }, { "SName", "江城交通监理咨询公司" }, { "Deadline", "2026-11-25" } };
    for (const auto& [name, value] : properties) {
        main.execute(QStringLiteral("DELETE FROM ProjProperties WHERE Name = ?"), { QString::fromUtf8(name) });
        main.execute(QStringLiteral("INSERT INTO ProjProperties (ID, Name, PropValue) "
                                    "SELECT COALESCE(MAX(ID), 0) + 1, ?, ? FROM ProjProperties"),
            { QString::fromUtf8(name), QString::fromUtf8(value) });
    }
    struct Item {
        int id;
        const char* name;
        int calcType;
        bool minus;
        double contract, pre, cur;
    };
    const Item items[]
        = { { 1, "开工预付款", 0, false, 8000000, 8000000, 0 }, { 2, "材料预付款", 0, false, 0, 1200000, 350000 },
              { 3, "扣回开工预付款", 0, true, 8000000, 0, 892600.48 }, { 4, "扣回材料预付款", 0, true, 0, 0, 420000 },
              { 5, "质量保证金", 0, true, 0, 0, 9573.83 }, { 6, "违约金", 0, true, 0, 0, 0 },
              { 7, "本期应付金额", 1, false, 0, 9200000, 319154894.00 - 892600.48 - 70000 - 9573.83 } };
    for (const Item& item : items) {
        main.execute(QStringLiteral("INSERT INTO DealPayment (ID, Name, CalcType, IsMinus, TotalPrice, SerialNo) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
            { item.id, QString::fromUtf8(item.name), item.calcType, item.minus, item.contract, item.id });
        QStringList columns { QStringLiteral("ID") };
        QVariantList values { item.id };
        for (int stage = 0; stage <= 2; ++stage) {
            columns << QStringLiteral("TotalPrice%1").arg(stage) << QStringLiteral("PreTotalPrice%1").arg(stage)
                    << QStringLiteral("EndTotalPrice%1").arg(stage);
            values << item.cur << item.pre << item.pre + item.cur;
        }
        period.execute(QStringLiteral("INSERT INTO PhasePay (%1) VALUES (%2)")
                           .arg(columns.join(QLatin1Char(',')),
                               QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            values);
    }
}

// Two materials whose price the period adjusts (价差).
void plantMaterials(SqlDatabase& main)
{
    main.execute(QStringLiteral(
        "INSERT INTO ProjectGL (ID, Code, Name, Specs, Units, BasePrice, InfoPrice, RiskRange, DeltaPrice, "
        "ValidDeltaPrice, PAL_UsedQuantity, PAL_Total) VALUES "
        "(1, 'C-01', '钢筋', 'HRB400', 't', 4200, 4680, 5, 480, 270, 350.25, 94567.5), "
        "(2, 'C-02', '水泥', 'P.O 42.5', 't', 480, 520, 5, 40, 16, 1200, 19200)"));
}

class ShippedTemplates : public ReportTender
{
protected:
    // Without planted payment items the tender keeps those its payment pane
    // made and calculated.
    explicit ShippedTemplates(bool plantPayments = true)
        : tender(plantPayments ? openTender() : openTenderWithPaymentItems())
        , prepare(*tender)
        , context { *tender, manager, prepare, ui }
    {
        // The certificate pane's certificates by bill of the measured bills,
        // then two by work item written as the pane keeps them.
        TZJJLData& certificates = TZJJLModule::Of(tender->PhaseData())->Data();
        certificates.BuildByGcl();
        certificates.Save();
        plantCertificates(tender->PhaseData().GetConnection());
        plantMaterials(tender->GetConnection());
        if (plantPayments)
            plantContract(tender->GetConnection(), tender->PhaseData().GetConnection());
        else
            enterPaymentAmount();
        tender->PrepareReportData(!plantPayments);
        RegisterProgramReportModules(manager);
        pickTheWindowsTender();
    }

    // The tender selection of the reports that span tenders and the pick of
    // a comparison, as a user answers them: the window's own tender (open in
    // the program), which every such report must take.
    void pickTheWindowsTender()
    {
        const int id = tender->ID();
        manager.FindOpenTender = [this, id](int asked) { return asked == id ? tender.get() : nullptr; };
        manager.FindTenderRecord = [this, id](int asked) -> std::optional<TTenderListRecord> {
            if (asked != id)
                return std::nullopt;
            TTenderListRecord record;
            record.ID = id;
            record.Name = tender->Name();
            return record;
        };
        manager.SelectTendersDialog = [id](QList<TSelectProject>& selection, int, int) {
            TSelectProject own;
            own.ProjectID = id;
            own.IsTender = true;
            selection = { own };
            return true;
        };
        manager.PickTenderDialog = [id](const QList<TSelectProject>&, int) -> std::optional<int> { return id; };
    }

    // A user types the period's amount of the first ordinary payment item
    // in the payment pane; the result item follows.
    void enterPaymentAmount()
    {
        TPhasePayData* pay = tender->FindModule<TDealPaymentModule>()->PhasePayData();
        ASSERT_NE(pay, nullptr);
        TndDataRecord* row = pay->FindRecord(2);
        ASSERT_NE(row, nullptr);
        row->ValueByName(TPhasePayData::TotalPriceField(tender->GetCurrentStage()))->SetAsFloat(123456.78);
    }

    // The project gather of two generated tender files of the tender list.
    std::unique_ptr<TrpgGatherData> gatherTwoTenders()
    {
        QList<TGatherProjInfo> tenders;
        for (int id : { 1, 2 }) {
            TenderSpec spec;
            spec.bills = 200;
            spec.seed = 40 + id;
            spec.periods = 2;
            spec.auditRounds = 1;
            spec.paymentItems = 4;
            spec.measuredShare = 0.5;
            TGatherProjInfo info;
            info.ID = id;
            info.Name = id == 1 ? QStringLiteral("YJ-1合同段") : QStringLiteral("YJ-2合同段");
            info.FileName = info.Name + QStringLiteral(".dat");
            info.PhaseCount = 2;
            writeTenderFile(GetProjectsPath() + info.FileName, spec);
            tenders << info;
        }
        auto data = std::make_unique<TrpgGatherData>();
        TProjGather run(0, 0, [&](TProjGather& done) { data->WriteGather(done); });
        run.Run(tenders, std::nullopt);
        return data;
    }

    // A generated tender whose payment items the pane calculates.
    std::unique_ptr<TProjectData> openTenderWithPaymentItems()
    {
        TenderSpec spec;
        spec.bills = 300;
        spec.seed = 46;
        spec.periods = 3;
        spec.auditRounds = 2;
        spec.paymentItems = 6;
        spec.measuredShare = 0.5;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{P}"), spec);
        return OpenListedTender(QStringLiteral("{P}"), QStringLiteral("支付标段"));
    }

    QStringList check(const QString& name, const QByteArray& document)
    {
        return CheckTemplate(document,
            TTemplateNode(kPacked + QLatin1Char('/') + name + QStringLiteral(".srt")).HeaderText, context, report);
    }

    // Page pageNo of the last checked report on a white sheet, saved as
    // build/shots/<name>.png.
    QImage shoot(int pageNo, const QString& name)
    {
        QImage image(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_GT(report.DrawPage(pageNo, painter), 0) << name.toStdString();
        painter.end();
        QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
        EXPECT_TRUE(image.save(QStringLiteral(QM_SHOTS_DIR "/") + name + QStringLiteral(".png")));
        return image;
    }

    std::unique_ptr<TProjectData> tender;
    TMemoryReportManager manager;
    TReportPrepare prepare;
    TemplateCheckContext context;
    TPrintComXML report;
};

TEST_F(ShippedTemplates, EveryTemplateUnpacksLoadsBindsAndPaginates)
{
    const std::unique_ptr<TrpgGatherData> gather = gatherTwoTenders();
    context.Gather = &gather->Connection();
    const QStringList names = sourceNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString file = kPacked + QLatin1Char('/') + name + QStringLiteral(".srt");
        ASSERT_TRUE(QFileInfo::exists(file));
        const TTemplateNode node(file);
        EXPECT_FALSE(node.Name.isEmpty());
        EXPECT_FALSE(node.CategoryName.isEmpty());
        EXPECT_FALSE(node.SubCategoryName.isEmpty());
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        const QByteArray document = archiver.ExtractDocument();
        EXPECT_EQ(document, sourceDocument(name));
        EXPECT_EQ(check(name, document), QStringList());
        // Rows grow with their texts (行高自动调整) on every form with rows.
        if (!report.Lists().FlowObjects.empty()) {
            EXPECT_TRUE(document.contains(QStringLiteral("行高自动调整=\"是\"").toUtf8()));
        }
    }
}

// Every shipped form, laid out with a 12-digit amount in each amount field
// (the first row's; the others 0, so that the totals print it too), shows
// it grouped and with its decimals on one line of its cell in the cell's
// font: the engine neither wraps nor shrinks it.
TEST_F(ShippedTemplates, EveryAmountColumnTakesATwelveDigitAmount)
{
    const std::unique_ptr<TrpgGatherData> gather = gatherTwoTenders();
    context.Gather = &gather->Connection();
    QStringList documents = sourceNames();
    const TTemplateNode perPeriod(kPacked + QStringLiteral("/近五期完成计量台账.srt"));
    documents << perPeriod.DocumentFileName(tender->PhaseIndex());
    for (const QString& name : documents) {
        SCOPED_TRACE(name.toStdString());
        const bool variant = name.endsWith(QLatin1String(".srt"));
        TReportArchiver archiver;
        archiver.OpenArchive(variant ? name : kPacked + QLatin1Char('/') + name + QStringLiteral(".srt"));
        const QString header = variant
            ? perPeriod.HeaderText
            : TTemplateNode(kPacked + QLatin1Char('/') + name + QStringLiteral(".srt")).HeaderText;
        ASSERT_EQ(CheckTemplate(archiver.ExtractDocument(), header, context, report), QStringList());
        const QList<TFieldRec*> amounts = AmountFields(report);
        if (amounts.isEmpty())
            continue;
        for (TFieldRec* field : amounts) {
            for (int row = 0; row < field->ValueCount; ++row) {
                const double value = row == 0 ? 123456789012.0 : 0.0;
                field->Values[row] = field->DataType == 8 ? QVariant(QString::number(value, 'f', 2)) : QVariant(value);
            }
        }
        // The ledger breakdown's quantities (ledger, contract, difference)
        // take millions too.
        const bool breakdown = name == QStringLiteral("0号台账清单分解表");
        for (const char* quantity : { "Quantity", "DealQuantity", "DifferQuantity" }) {
            TFieldRec* field = breakdown ? report.FindFieldByName(QLatin1String(quantity)) : nullptr;
            for (int row = 0; field && row < field->ValueCount; ++row)
                field->Values[row] = row == 0 ? 1234567.89 : 0.0;
        }
        report.MarkDataFetched();
        report.Paginate();
        if (breakdown) {
            const AmountFit millions = FitOfAmounts(report, QStringLiteral("1,234,567.890"));
            EXPECT_GE(millions.Shown, 3);
            EXPECT_EQ(millions.Overflowing, QStringList());
        }
        const AmountFit fit = FitOfAmounts(report, QStringLiteral("123,456,789,012.00"));
        EXPECT_GT(fit.Shown, 0);
        EXPECT_EQ(fit.ColumnsNotShown, QStringList());
        EXPECT_EQ(fit.Overflowing, QStringList());
        // The breakdown, the certificate and the forms of most amount columns.
        static const QStringList shown { QStringLiteral("0号台账清单分解表"), QStringLiteral("中间计量表"),
            QStringLiteral("逐期支付汇总表"), QStringLiteral("各期完成计量清单") };
        if (shown.contains(name))
            shoot(1, QStringLiteral("amounts_%1_p1").arg(name));
    }
}

// How many times each figure at its limit stands whole in the texts: not
// inside a longer figure, its sign allowed before it.
std::map<QString, int> wholeFigures(const QString& text)
{
    std::map<QString, int> counts;
    for (const char* figure :
        { "9,999,999.999", "99,999,999.99", "999,999,999,999.99", "9999999.999", "99999999.99", "999999999999.99" }) {
        const QRegularExpression whole(
            QStringLiteral("(?<![\\d,.])%1(?![\\d,])").arg(QRegularExpression::escape(QString::fromUtf8(figure))));
        int count = 0;
        for (auto it = whole.globalMatch(text); it.hasNext(); it.next())
            ++count;
        if (count > 0)
            counts[QString::fromUtf8(figure)] = count;
    }
    return counts;
}

// Every shipped form and every period variant, with the figures at the
// tender's limits in its number fields (SetFiguresAtTheirLimits), written as
// PDF and read back by pdftotext -layout: each figure the pages show stands
// whole on one line, as many times as the engine placed it. Figures wider
// than their cells are drawn smaller, never wrapped.
TEST_F(ShippedTemplates, EveryFigureAtItsLimitPrintsWholeOnOneLine)
{
    const std::unique_ptr<TrpgGatherData> gather = gatherTwoTenders();
    context.Gather = &gather->Connection();
    QStringList documents = sourceNames();
    const TTemplateNode perPeriod(kPacked + QStringLiteral("/近五期完成计量台账.srt"));
    for (int period = 1; period <= 50; ++period)
        documents << perPeriod.DocumentFileName(period);
    QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
    int figuresSeen = 0;
    for (const QString& name : documents) {
        SCOPED_TRACE(name.toStdString());
        const bool variant = name.endsWith(QLatin1String(".srt"));
        const QString file = variant ? name : kPacked + QLatin1Char('/') + name + QStringLiteral(".srt");
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        const QString header = variant ? perPeriod.HeaderText : TTemplateNode(file).HeaderText;
        ASSERT_EQ(CheckTemplate(archiver.ExtractDocument(), header, context, report), QStringList());
        if (SetFiguresAtTheirLimits(report) == 0)
            continue;
        report.MarkDataFetched();
        report.Paginate();
        // The first bills and the totals: the first pages and the last.
        const int count = report.GetPageCount();
        std::vector<std::pair<int, int>> ranges { { 1, std::min(count, 2) } };
        if (count > 2)
            ranges.emplace_back(count, count);
        for (const auto& [from, to] : ranges) {
            const QString pdf
                = QDir(QStringLiteral(QM_SHOTS_DIR))
                      .filePath(QStringLiteral("limits_%1_p%2.pdf").arg(QFileInfo(name).baseName()).arg(from));
            ASSERT_TRUE(SaveReportPdf(report, pdf, from, to));
            const QString printed
                = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
            const std::map<QString, int> placed = wholeFigures(PageCellTexts(report, from, to).join(QLatin1Char('\n')));
            EXPECT_EQ(wholeFigures(printed), placed) << "pages " << from << "-" << to << "\n"
                                                     << printed.left(4000).toStdString();
            for (const auto& [figure, times] : placed)
                figuresSeen += times;
            const bool forTheEye = !variant && from == 1
                && (name == QStringLiteral("清单支付报表") || name == QStringLiteral("0号台账清单分解表")
                    || name == QStringLiteral("中间计量表"));
            if (forTheEye) {
                runTool(QStringLiteral("pdftoppm"),
                    { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-f"),
                        QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                        pdf, pdf.chopped(4) });
            }
            QFile::remove(pdf);
        }
    }
    EXPECT_GT(figuresSeen, 500);
}

// Bill codes that look like numbers print as stored in the main payment
// forms: no zero lost, no decimals added or rounded away. A code wider than
// its column is drawn whole on one line, shrunk as a figure is, never broken
// inside; both workbook writers store it exactly.
TEST_F(ShippedTemplates, BillCodesPrintAsStored)
{
    const QStringList codes { QStringLiteral("0101"), QStringLiteral("010101001001"), QStringLiteral("2.5") };
    for (const char* form : { "清单支付报表", "中间计量表", "中间计量汇总表" }) {
        SCOPED_TRACE(form);
        const QString name = QString::fromUtf8(form);
        ASSERT_EQ(check(name, sourceDocument(name)), QStringList());
        TFieldRec* code = report.FindFieldByName(QStringLiteral("B_Code"));
        ASSERT_NE(code, nullptr);
        ASSERT_GE(code->ValueCount, int(codes.size()));
        for (int row = 0; row < codes.size(); ++row)
            code->Values[row] = codes.at(row);
        report.MarkDataFetched();
        report.Paginate();
        const int pages = std::min(report.GetPageCount(), 3);
        const QString pdf = QDir(QStringLiteral(QM_SHOTS_DIR)).filePath(QStringLiteral("codes_%1.pdf").arg(name));
        QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
        ASSERT_TRUE(SaveReportPdf(report, pdf, 1, pages));
        const QString printed
            = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
        runTool(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("90"), QStringLiteral("-f"),
                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                pdf.chopped(4) });
        QFile::remove(pdf);
        // Drawn whole: one cell holds the code and no line break.
        const QStringList drawn = PageCellTexts(report, 1, pages);
        for (const QString& shown : codes) {
            EXPECT_TRUE(drawn.contains(shown)) << shown.toStdString() << "\n"
                                               << drawn.join(QLatin1Char('\n')).left(2000).toStdString();
            const QRegularExpression token(
                QStringLiteral("(?<![\\w.])%1(?![\\w.])").arg(QRegularExpression::escape(shown)));
            EXPECT_TRUE(printed.contains(token)) << shown.toStdString() << "\n" << printed.left(3000).toStdString();
        }
        // Both workbook writers hold the code exactly.
        QTemporaryDir dir;
        TPrintComOutputData data;
        OutputPages(report, data, nullptr, 1, {}, pages);
        const QString output = dir.filePath(QStringLiteral("output.xlsx"));
        ExportPagesToXlsx(data, report.Settings.PaperName, true, {}, output);
        const QString workbook = dir.filePath(QStringLiteral("workbook.xlsx"));
        ASSERT_TRUE(ExportToWorkbook(report, nullptr, 1, nullptr, {}, true, workbook, pages));
        for (const QString& path : { output, workbook }) {
            SCOPED_TRACE(path.toStdString());
            QStringList texts;
            for (const ReadBackCell& cell : ReadWorkbookCells(path))
                texts << (cell.type == QLatin1String("s") ? cell.text : cell.shown);
            for (const QString& shown : codes)
                EXPECT_TRUE(texts.contains(shown)) << shown.toStdString();
        }
    }
}

// The bills payment statement ends with its total whatever the codes: a
// twelve-digit code, whose number is beyond any chapter number, stays in its
// chapter by the ledger, above the total.
TEST_F(ShippedTemplates, TheBillsStatementEndsWithItsTotalWhateverTheCodes)
{
    SqlDatabase& main = tender->GetConnection();
    const int leaf = main.scalar(QStringLiteral("SELECT MIN(ID) FROM Bills WHERE IsLeaf = 1 AND "
                                                "COALESCE(B_Code, '') != '' AND COALESCE(TotalPrice, 0) != 0"))
                         ->toInt();
    main.execute(QStringLiteral("UPDATE Bills SET B_Code = '010101001001' WHERE ID = ?"), { leaf });
    const QString name = QStringLiteral("清单支付报表");
    ASSERT_EQ(check(name, sourceDocument(name)), QStringList());
    const TFieldRec* names = report.FindFieldByName(QStringLiteral("Name"));
    const TFieldRec* codes = report.FindFieldByName(QStringLiteral("B_Code"));
    ASSERT_TRUE(names && codes);
    ASSERT_GT(names->ValueCount, 2);
    EXPECT_EQ(names->Values.at(names->ValueCount - 1).toString(), QStringLiteral("合计"));
    int totals = 0;
    int codeRow = -1;
    for (int row = 0; row < names->ValueCount; ++row) {
        totals += names->Values.at(row).toString() == QStringLiteral("合计") ? 1 : 0;
        if (codes->Values.at(row).toString() == QStringLiteral("010101001001"))
            codeRow = row;
    }
    EXPECT_EQ(totals, 1);
    ASSERT_GE(codeRow, 0);
    // Its chapter's subtotal follows it before the total.
    int subtotal = codeRow + 1;
    while (subtotal < names->ValueCount && names->Values.at(subtotal).toString() != QStringLiteral("本章小计"))
        ++subtotal;
    EXPECT_LT(subtotal, names->ValueCount - 1);
}

// The folder of the sources a shipped template's document stands in.
QString sourceFolder(const QString& name)
{
    QDirIterator it(kSources, { name + QStringLiteral(".xml") }, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? QFileInfo(it.next()).dir().dirName() : QString();
}

// A form over several tenders (a gather, a comparison of tenders): its
// 合同段 and 期数 name what was gathered, not the window's tender.
bool spansTenders(const QString& name)
{
    return sourceFolder(name) == QStringLiteral("多标段汇总") || name.contains(QStringLiteral("标段"));
}

// The head of every shipped form follows one rule, printed for a tender whose
// name (一标段) differs from its contract's name: 合同段 is the tender's name,
// 期数 the plain number of the viewed period, and 编号 either the blank the
// user writes the number in, or the program's number of the form, the
// contract's number, the form's own letters and the period ("合同编号-XX-03");
// no two forms share their letters. A form over several tenders keeps its own
// 合同段 and 期数; its 编号 follows the rule.
TEST_F(ShippedTemplates, EveryFormHeadsByOneRule)
{
    const std::unique_ptr<TrpgGatherData> gather = gatherTwoTenders();
    context.Gather = &gather->Connection();
    TContractInfo& contract = tender->Properties().Contract();
    contract.DealName = QStringLiteral("HY-03合同段");
    contract.DealIndex = QStringLiteral("JLGS-SG-03");
    tender->Properties().SaveAll();
    ASSERT_EQ(tender->Name(), QStringLiteral("一标段"));
    ASSERT_EQ(tender->PhaseIndex(), 3);
    static const QRegularExpression numbered(QStringLiteral("^JLGS-SG-03-([A-Z]{2})-03$"));
    std::map<QString, QString> formOfLetters;
    QStringList documents = sourceNames();
    const TTemplateNode perPeriod(kPacked + QStringLiteral("/近五期完成计量台账.srt"));
    documents << perPeriod.DocumentFileName(tender->PhaseIndex());
    for (const QString& name : documents) {
        SCOPED_TRACE(name.toStdString());
        const bool variant = name.endsWith(QLatin1String(".srt"));
        const QString file = variant ? name : kPacked + QLatin1Char('/') + name + QStringLiteral(".srt");
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        const QString header = variant ? perPeriod.HeaderText : TTemplateNode(file).HeaderText;
        ASSERT_EQ(CheckTemplate(archiver.ExtractDocument(), header, context, report), QStringList());
        if (report.GetPageCount() < 1)
            continue;
        QStringList tenderHeads, periodHeads, numberHeads;
        for (const QString& text : PageCellTexts(report, 1, 1)) {
            if (text.startsWith(QStringLiteral("合同段：")))
                tenderHeads << text;
            else if (text.startsWith(QStringLiteral("期数：")))
                periodHeads << text;
            else if (text.startsWith(QStringLiteral("编号：")))
                numberHeads << text;
        }
        if (variant || !spansTenders(name)) {
            EXPECT_EQ(tenderHeads, QStringList { QStringLiteral("合同段：一标段") });
            for (const QString& period : periodHeads)
                EXPECT_EQ(period, QStringLiteral("期数：3"));
        }
        EXPECT_EQ(numberHeads.size(), 1) << numberHeads.join(QLatin1Char('\n')).toStdString();
        if (numberHeads.size() != 1)
            continue;
        QString number = numberHeads.first().mid(3);
        number.remove(QStringLiteral("单位：元"));
        number = number.trimmed();
        if (number.isEmpty())
            continue;
        const QRegularExpressionMatch match = numbered.match(number);
        EXPECT_TRUE(match.hasMatch()) << number.toStdString();
        if (!match.hasMatch())
            continue;
        const QString letters = match.captured(1);
        const QString form = variant ? QStringLiteral("近五期完成计量台账") : name;
        EXPECT_TRUE(formOfLetters.emplace(letters, form).second)
            << letters.toStdString() << " also on " << formOfLetters[letters].toStdString();
    }
    // The forms of a period's payment carry their numbers.
    EXPECT_EQ(formOfLetters.size(), 5u);
}

// A form that changes by period is listed once and read from the variant of
// the period the tender shows: every period the data can give has one, and
// each shows the five latest periods up to its own.
TEST_F(ShippedTemplates, APerPeriodFormHasAVariantForEveryPeriod)
{
    const QString listed = kPacked + QStringLiteral("/近五期完成计量台账.srt");
    const TTemplateNode node(listed);
    ASSERT_TRUE(node.MultiTableFilter);
    for (int period = 1; period <= 50; ++period) {
        SCOPED_TRACE(period);
        const QString file = node.DocumentFileName(period);
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_EQ(TTemplateNode(file).HeaderText, node.HeaderText);
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        const QByteArray document = archiver.ExtractDocument();
        EXPECT_EQ(CheckTemplate(document, node.HeaderText, context, report), QStringList());
        const int last = std::max(period, 5);
        for (int shown = 1; shown <= 50; ++shown) {
            const bool inForm = shown > last - 5 && shown <= last;
            EXPECT_EQ(document.contains(QStringLiteral("[内容^第%1期]").arg(shown).toUtf8()), inForm) << shown;
        }
        EXPECT_NE(report.FindFieldByName(QStringLiteral("TotalPrice%1").arg(last)), nullptr);
    }
}

TEST_F(ShippedTemplates, ABrokenCopyIsRefused)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* problem;
    };
    const Case cases[] = {
        { "本期完成计量清单", "[名称^Units]", "[名称^Unitz]", "\"Unitz\" stands where the data have \"Units\"" },
        { "中期支付证书", "FROM DealPayment AS D", "FROM DealPaymentz AS D", "query does not prepare" },
        { "清单支付报表", "PS.EndGatherTotalPrice,", "PS.EndGatherTotalPrice + ,", "query does not prepare" },
        { "变更令执行情况表", "DATASET类型=\"5\"", "DATASET类型=\"99\"", "data type 99 has no data" },
        { "变更令执行情况表", "[名称^TotalPrice][ID^107][数据类型^5]",
            "[名称^TotalPrice][ID^107][数据类型^5]\"/><指标对象 内容=\"[名称^Extra][ID^108][数据类型^5]",
            "9 fields, the data give only 8" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray document = sourceDocument(QString::fromUtf8(c.name));
        ASSERT_TRUE(document.contains(c.from));
        document.replace(c.from, c.to);
        const QStringList problems = check(QString::fromUtf8(c.name), document);
        EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.problem)))
            << problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ShippedTemplates, PagesOfTheMainFormsForTheEye)
{
    const std::unique_ptr<TrpgGatherData> gather = gatherTwoTenders();
    context.Gather = &gather->Connection();
    for (const char* name : { "中期支付证书", "清单支付报表", "中间计量表", "项目计量支付汇总表（按标段）" }) {
        SCOPED_TRACE(name);
        const QString title = QString::fromUtf8(name);
        ASSERT_EQ(check(title, sourceDocument(title)), QStringList());
        shoot(1, QStringLiteral("template_%1_p1").arg(title));
        if (report.GetPageCount() > 1)
            shoot(report.GetPageCount(), QStringLiteral("template_%1_last").arg(title));
    }
}

// Texts long enough to wrap over several lines in the bill names, the
// certificates' places and formulas and a dozen more payment items, so that
// wrapped rows meet the page ends of the main forms.
void lengthenTexts(SqlDatabase& main)
{
    const QString longName
        = QStringLiteral("（含挖除、装运、弃方运距超过一公里部分及临时排水、防护、清理现场等全部工作内容）");
    main.execute(QStringLiteral("UPDATE Bills SET Name = Name || ? WHERE IsLeaf = 1 AND ID % 3 = 0"), { longName });
    main.execute(QStringLiteral(
        "UPDATE P_ZJJL SET PegName = COALESCE(PegName, '') || '～K9+999 左右幅及中央分隔带范围内全部工程', "
        "FormulaMemo = COALESCE(FormulaMemo, '') || ' + (2.5+3.5)/2×4.0×120 − 涵洞及通道所占体积 2×1.5×8'"));
    for (int i = 1; i <= 14; ++i)
        main.execute(QStringLiteral("INSERT INTO DealPayment (ID, Name, CalcType, IsMinus, TotalPrice, SerialNo) "
                                    "VALUES (?, ?, 0, 0, ?, ?)"),
            { 100 + i,
                QStringLiteral("其他支付项目第%1项：按合同专用条款约定的计日工、暂列金额及安全生产费用等").arg(i),
                12500.0 * i, 100 + i });
}

// A number printed on a form ("1,234.50"), or nullopt for any other text.
std::optional<double> printedNumber(QString text)
{
    bool ok = false;
    const double value = text.remove(QLatin1Char(',')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The cells of each page of a report in the output-data mode.
class PageCells : public TPageCellSink
{
public:
    void AddCell(const TPageCell& cell) override { current.push_back(cell); }
    void EndPage(int, int) override
    {
        pages.push_back(current);
        current.clear();
    }
    std::vector<TPageCell> current;
    std::vector<std::vector<TPageCell>> pages;
};

// On every page each page subtotal is the sum of the amounts printed in its
// column above it (group subtotal rows aside), and the page subtotals add up
// to the grand total of the last page, or on a form of one bill per sheet to
// each bill's total.
void expectPageTotalsAddUp(TPrintComXML& report)
{
    PageCells sink;
    for (int page = 1; page <= report.GetPageCount(); ++page)
        report.DrawPage(page, TDrawMode::OutputData, sink);
    const TTemplateLists& lists = report.Lists();
    const bool perBill = !lists.MasterKeyFields.isEmpty();
    for (const auto& sum : lists.Sums) {
        if (sum->SumType != 0 || !sum->Field)
            continue;
        const TContentRec* column = report.FindFlowObjectByFieldID(sum->Field->ID);
        ASSERT_NE(column, nullptr);
        SCOPED_TRACE(sum->Name.toStdString());
        double pageTotals = 0;
        std::optional<double> grand;
        for (size_t page = 0; page < sink.pages.size(); ++page) {
            SCOPED_TRACE(page + 1);
            const TFlowBand flow = report.LayoutAreas(int(page) + 1).Bands.Flow;
            QList<int> groupTops;
            for (const TPageCell& cell : sink.pages[page]) {
                for (const auto& group : lists.Groups)
                    if (cell.Text == group->GroupContent)
                        groupTops << cell.Rect.Top;
            }
            double drawn = 0;
            std::vector<std::pair<int, double>> below; // (top, value) below the flow
            for (const TPageCell& cell : sink.pages[page]) {
                const std::optional<double> value = printedNumber(cell.Text);
                if (cell.Rect.Left != column->Rect.Left || !value)
                    continue;
                if (cell.Rect.Bottom <= flow.Rect.Bottom) {
                    if (!groupTops.contains(cell.Rect.Top))
                        drawn += *value;
                } else {
                    below.push_back({ cell.Rect.Top, *value });
                }
            }
            std::sort(below.begin(), below.end());
            ASSERT_FALSE(below.empty());
            EXPECT_NEAR(below.front().second, drawn, 0.005);
            pageTotals += below.front().second;
            const bool last = page + 1 == sink.pages.size();
            // The grand total on the last page; on a form of one bill per
            // sheet (master and detail) the bill's total on its last page,
            // which closes the bill's pages.
            if ((last || perBill) && below.size() > 1) {
                EXPECT_NEAR(pageTotals, below.back().second, 0.005);
                pageTotals = 0;
                if (last)
                    grand = below.back().second;
            }
        }
        ASSERT_TRUE(grand.has_value());
    }
}

// The main forms with rows that wrap at page ends: no row is split, the
// page subtotals add up to what each page prints; every page is drawn as a
// PNG and the form written as a PDF under build/shots/ for a person to look
// at, the PDF read back by poppler.
TEST_F(ShippedTemplates, MainFormsWithRowsWrappingAtPageEnds)
{
    lengthenTexts(tender->GetConnection());
    const QString shots = QStringLiteral(QM_SHOTS_DIR);
    QDir().mkpath(shots);
    for (const char* name : { "清单支付报表", "中间计量表", "中期支付证书" }) {
        SCOPED_TRACE(name);
        const QString title = QString::fromUtf8(name);
        ASSERT_EQ(check(title, sourceDocument(title)), QStringList());
        ASSERT_GT(report.GetPageCount(), 1);
        // A wrapped row met a page end and went whole to the next page.
        const std::vector<TLayoutRow>& rows = report.Plan().RowLayout;
        bool moved = false;
        for (size_t i = 1; i < rows.size(); ++i)
            moved = moved
                || (rows[i - 1].Kind == LayoutRowKind::Blank && rows[i].Kind == LayoutRowKind::Data
                    && rows[i].Lines > 1);
        EXPECT_TRUE(moved);
        expectPageTotalsAddUp(report);
        for (int page = 1; page <= report.GetPageCount(); ++page)
            shoot(page, QStringLiteral("wrapped_%1_p%2").arg(title).arg(page));
        const QString pdf = shots + QStringLiteral("/wrapped_%1.pdf").arg(title);
        ASSERT_TRUE(SaveReportPdf(report, pdf, 1, report.GetPageCount()));
        const QString info = runTool(QStringLiteral("pdfinfo"), { pdf });
        const QRegularExpression pages(QStringLiteral("^Pages:\\s*(\\d+)"), QRegularExpression::MultilineOption);
        EXPECT_EQ(pages.match(info).captured(1).toInt(), report.GetPageCount()) << info.toStdString();
        runTool(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                shots + QStringLiteral("/wrapped_%1_pdf").arg(title) });
    }
}

// The opinion page asks for an approver per position and prints what the
// audit-opinion dialog stored: every position has its row, a chosen one its
// approver and the opinion with its stored line breaks ("|", which the
// report engine draws as a line break).
TEST_F(ShippedTemplates, TheOpinionPageShowsTheChosenApproversOpinions)
{
    const QString name = QStringLiteral("审核意见及签字页");
    const TTemplateNode node(kPacked + QLatin1Char('/') + name + QStringLiteral(".srt"));
    ASSERT_TRUE(node.HasExtras);
    ASSERT_NE(node.InteractInfo, nullptr);
    EXPECT_EQ(node.InteractType, 1);
    const QStringList positions { QStringLiteral("监理工程师"), QStringLiteral("总监理工程师"),
        QStringLiteral("发包人代表") };
    EXPECT_EQ(node.InteractInfo->AuditPositions, positions);
    // What the dialog writes when OK is pressed with the second position chosen.
    tender->GetConnection().execute(QStringLiteral("DELETE FROM P_ReportData"));
    tender->GetConnection().execute(
        QStringLiteral(
            "INSERT INTO P_ReportData (Flag, SubFlag, SerialNo, Select1, Result1, Result2) VALUES "
            "(?, ?, 1, '-1', '', ''), (?, ?, 2, '0', '同意计量。|请按期支付。', '李工'), (?, ?, 3, '-1', '', '')"),
        { node.InteractType, node.InteractSubType, node.InteractType, node.InteractSubType, node.InteractType,
            node.InteractSubType });
    ASSERT_EQ(check(name, sourceDocument(name)), QStringList());
    const TFieldRec* position = report.FindFieldByName(QStringLiteral("Position"));
    const TFieldRec* opinion = report.FindFieldByName(QStringLiteral("Opinion"));
    const TFieldRec* auditor = report.FindFieldByName(QStringLiteral("Auditor"));
    ASSERT_TRUE(position && opinion && auditor);
    ASSERT_EQ(position->ValueCount, 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(position->Values.at(row).toString(), positions.at(row));
    EXPECT_EQ(opinion->Values.at(1).toString(), QStringLiteral("同意计量。|请按期支付。"));
    EXPECT_EQ(auditor->Values.at(1).toString(), QStringLiteral("李工"));
    EXPECT_EQ(auditor->Values.at(0).toString(), QString());
    shoot(1, QStringLiteral("template_审核意见及签字页_p1"));
}

// The main forms written as PDF by the report engine, read back by poppler:
// every page there, the title and a figure or code of the tender on the
// first page searchable. The PDFs stay under build/shots/ beside a PNG of
// their first page.
TEST_F(ShippedTemplates, MainFormsAsPdf)
{
    const std::unique_ptr<TrpgGatherData> gather = gatherTwoTenders();
    context.Gather = &gather->Connection();
    QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
    const std::pair<const char*, const char*> forms[]
        = { { "中期支付证书", "开工预付款" }, { "清单支付报表", "安全生产费(2)" }, { "中间计量表", "挖土方" },
              { "多标段工程量清单完成汇总表", "建筑工程一切险(1)" },
              { "项目计量支付汇总表（按标段）", "4,987,558,096.00" } }; // YJ-1's ledger total
    for (const auto& [name, shown] : forms) {
        SCOPED_TRACE(name);
        const QString title = QString::fromUtf8(name);
        ASSERT_EQ(check(title, sourceDocument(title)), QStringList());
        const QString png = QStringLiteral(QM_SHOTS_DIR "/template_pdf_%1").arg(title);
        const QString pdf = png + QStringLiteral(".pdf");
        ASSERT_TRUE(SaveReportPdf(report, pdf, 1, report.GetPageCount()));
        const QString info = runTool(QStringLiteral("pdfinfo"), { pdf });
        const QRegularExpression pages(QStringLiteral("^Pages:\\s*(\\d+)"), QRegularExpression::MultilineOption);
        EXPECT_EQ(pages.match(info).captured(1).toInt(), report.GetPageCount()) << info.toStdString();
        // Read back as drawn: no ideograph turned into a radical.
        const QString firstPage = runTool(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-") });
        EXPECT_TRUE(firstPage.contains(title)) << firstPage.left(1500).toStdString();
        EXPECT_TRUE(firstPage.contains(QString::fromUtf8(shown))) << firstPage.left(3000).toStdString();
        // Amounts read as figures, not exponent forms such as "8e+06".
        EXPECT_FALSE(firstPage.contains(QRegularExpression(QStringLiteral("\\de[+-]\\d"))));
        runTool(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                png });
        EXPECT_TRUE(QFile::exists(png + QStringLiteral(".png")));
    }
}

// The interim payment certificate shows each payment item with the figures
// the contract payment pane shows for the viewed period and stage, and its
// limit as the contract figure.
class CertificateAgainstPane : public ShippedTemplates
{
protected:
    CertificateAgainstPane()
        : ShippedTemplates(false)
    {
    }
};

TEST_F(CertificateAgainstPane, EveryPaymentItemShowsThePanesFigures)
{
    const QString name = QStringLiteral("中期支付证书");
    ASSERT_EQ(check(name, sourceDocument(name)), QStringList());
    const TndDataSet& items = tender->FindModule<TDealPaymentModule>()->Data().nddDealPayment();
    ASSERT_GT(items.RecordCount(), 3);
    const TFieldRec* item = report.FindFieldByName(QStringLiteral("Item"));
    ASSERT_NE(item, nullptr);
    TPhasePayData* pay = tender->FindModule<TDealPaymentModule>()->PhasePayData();
    ASSERT_NE(pay, nullptr);
    const int stage = tender->GetCurrentStage();
    auto amount = [](const TndDataRecord* record, const QString& field) {
        const TndValue* value = record ? record->ValueByName(field) : nullptr;
        return value && !value->IsNull() ? value->AsFloat() : 0.0;
    };
    int compared = 0;
    for (int i = 0; i < items.RecordCount(); ++i) {
        const TndDataRecord* record = items.Records(i);
        const QString itemName = record->ValueByName(QStringLiteral("Name"))->AsString();
        SCOPED_TRACE(itemName.toStdString());
        const int row = item->Values.mid(0, item->ValueCount).indexOf(QVariant(itemName));
        ASSERT_GE(row, 0);
        const TndDataRecord* period = pay->FindRecord(record->ValueByName(QStringLiteral("ID"))->AsInteger());
        const std::pair<const char*, double> expected[] = {
            // The item's contract figure is its limit, not its running total.
            { "ContractAmount", amount(record, QStringLiteral("RangePrice")) },
            { "CurAmount", amount(period, TPhasePayData::TotalPriceField(stage)) },
            { "PreAmount", amount(period, TPhasePayData::PreTotalPriceField(stage)) },
            { "EndAmount", amount(period, TPhasePayData::EndTotalPriceField(stage)) },
        };
        for (const auto& [reportField, value] : expected) {
            const TFieldRec* field = report.FindFieldByName(QLatin1String(reportField));
            ASSERT_NE(field, nullptr);
            EXPECT_DOUBLE_EQ(field->Values.at(row).toDouble(), value) << reportField;
            compared += value != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(compared, 0);
}

} // namespace
