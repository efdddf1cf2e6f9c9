// The standard forms of a realistic tender, built as a user builds it: the
// template ledger with 21 bills under chapters 100, 200 and 400, the
// contract's properties, the default payment items, period 1 reported,
// audited and approved, period 2 reported and audited in round 1 by the
// supervisor. The forms are written as PDF by the report engine and read back
// by poppler; every figure they print is compared with one worked out here
// from the quantities, prices and the contract. The PDFs and a PNG of every
// page go under build/shots/.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/ledger/BillsAmount.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/output/TWorkbookExport.h"
#include "printcom/output/XlsxPagesWriter.h"
#include "printcom/template/TPrintComXML.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TStaffData.h"
#include "project/util/AppPaths.h"
#include "project/util/DealPaymentText.h"
#include "reports/ReportPrintSettings.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateNode.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/printcom/WorkbookReadBack.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/templates/LedgerTyping.h"
#include "tests/reports/templates/PrintedText.h"
#include "tests/reports/templates/TemplateCheck.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

using namespace PaymentValues;

namespace
{

const QString kPacked = QStringLiteral(QM_PACKED_TEMPLATES);

// A bill of the ledger: code, name, unit, unit price, contract quantity and
// the template's chapter (index under 清单合计) and work item it goes under.
using Bill = TypedBill;

// 203-1-a and 204-1-a stand twice, under two work items, as one bill.
const Bill kBills[] = {
    { "101-1-a", "建筑工程一切险", "总额", 68000, 1, 0, 0 },
    { "101-1-b", "第三者责任险", "总额", 12000, 1, 0, 0 },
    { "102-1", "竣工文件", "总额", 30000, 1, 0, 1 },
    { "102-2", "施工环保费", "总额", 25000, 1, 0, 1 },
    { "102-3", "安全生产费", "总额", 480000, 1, 0, 1 },
    { "103-1", "临时道路修建、养护与拆除", "总额", 120000, 1, 0, 2 },
    { "104-1", "承包人驻地建设", "总额", 180000, 1, 0, 3 },
    { "202-1-a", "清理现场", "m2", 1.8, 85000, 1, 0 },
    { "203-1-a", "挖土方", "m3", 12.5, 80000, 1, 1 },
    { "203-1-b", "挖石方", "m3", 38.6, 40000, 1, 1 },
    { "203-1-a", "挖土方", "m3", 12.5, 40000, 1, 2 },
    { "204-1-a", "利用土方填筑", "m3", 9.8, 60000, 1, 2 },
    { "204-1-a", "利用土方填筑", "m3", 9.8, 35000, 1, 3 },
    { "204-1-b", "借土填方", "m3", 26.4, 30000, 1, 2 },
    { "207-1-a", "浆砌片石边沟", "m3", 420, 2600, 1, 4 },
    { "403-1-a", "光圆钢筋(HPB300)", "kg", 5.2, 45000, 3, 0 },
    { "403-1-b", "带肋钢筋(HRB400)", "kg", 5.05, 180000, 3, 0 },
    { "405-1-a", "钻孔灌注桩 桩径1.2m", "m", 1450, 1600, 3, 2 },
    { "410-2-a", "C30混凝土", "m3", 680, 3200, 3, 7 },
    { "419-1-a", "钢筋混凝土圆管涵1-Φ1.5m", "m", 2650, 240, 3, 16 },
    { "420-1-a", "盖板涵 4m×3m", "m", 9800, 60, 3, 17 },
};
constexpr int kBillCount = int(std::size(kBills));

// The quantities of one stage by ledger row (index into kBills).
using Quantities = QMap<int, double>;

double amountOf(int bill, double quantity)
{
    return std::round(kBills[bill].price * quantity); // whole yuan, the tender's digits
}

double contractOf(int bill)
{
    return amountOf(bill, kBills[bill].quantity);
}

double completion(const Quantities& quantities, int chapter = -1)
{
    double sum = 0;
    for (auto it = quantities.begin(); it != quantities.end(); ++it)
        if (chapter < 0 || kBills[it.key()].chapter == chapter)
            sum += amountOf(it.key(), it.value());
    return sum;
}

// The figures of the first line of the text that begins with the label, in
// their order on the line.
QStringList figuresOfRow(const QString& text, const QString& label)
{
    static const QRegularExpression number(QStringLiteral("-?\\d{1,3}(?:,\\d{3})*(?:\\.\\d+)?"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(label))
            continue;
        QStringList figures;
        auto it = number.globalMatch(trimmed.mid(label.size()));
        while (it.hasNext())
            figures << it.next().captured();
        return figures;
    }
    return { QStringLiteral("no row ") + label };
}

// The figures of every line that begins with the label, each line's joined
// by blanks.
QStringList allRows(const QString& text, const QString& label)
{
    QStringList rows;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(label))
            rows << figuresOfRow(line, label).join(QLatin1Char(' '));
    return rows;
}

// The figures of the line that begins with the code and holds the name,
// after the name and the unit (both may hold digits).
QStringList figuresAfter(const QString& text, const QString& code, const QString& name, const QString& unit)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const qsizetype at = trimmed.indexOf(name);
        const qsizetype unitAt = at > 0 ? trimmed.indexOf(unit, at + name.size()) : -1;
        if (trimmed.startsWith(code + QLatin1Char(' ')) && unitAt > 0)
            return figuresOfRow(trimmed.mid(unitAt + unit.size()), QString());
    }
    return { QStringLiteral("no row ") + code };
}

// A quantity and its amount, blank when 0.
QStringList shownQuantity(double quantity, double amount)
{
    return quantity == 0 ? QStringList() : QStringList { quantityText(quantity), amountText(amount) };
}

// The expected figures of a row: the non-zero ones, in column order (the
// forms leave 0 blank).
QStringList shown(std::initializer_list<double> values)
{
    QStringList figures;
    for (double value : values)
        if (std::abs(value) >= 0.005)
            figures << amountText(value);
    return figures;
}

class StandardForms : public ReportTender
{
protected:
    // The amounts of the payment items this test works out, by item name.
    using Payments = QMap<QString, double>;

    StandardForms()
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt"), dealPaymentTxtPath()));
        tender = OpenNewListedTender(QStringLiteral("{YJ3}"), QStringLiteral("YJ-3合同段"));
        RegisterProgramReportModules(manager);
    }

    TLedgerModules& ledger() { return *TLedgerModules::Of(*tender); }
    TDealPaymentData& items() { return tender->FindModule<TDealPaymentModule>()->Data(); }
    TBillsMeasureData& measure() { return *TMeasureModule::Of(*tender)->MeasureData(); }

    void typeLedger(int id, const char* field, const QString& text) { TypeLedgerText(*tender, id, field, text); }

    void fillLedger()
    {
        for (const Bill& bill : kBills)
            billIDs << TypeLedgerBill(*tender, bill);
    }

    void fillProperties()
    {
        TProjProperties& properties = tender->Properties();
        TContractInfo& contract = properties.Contract();
        contract.ProjectName = QStringLiteral("沿江高速公路建设项目");
        contract.DealName = QStringLiteral("沿江高速公路YJ-3合同段土建工程施工合同");
        contract.DealIndex = QStringLiteral("YJGS-SG-03");
        contract.CName = QStringLiteral("华路桥梁工程有限公司");
        contract.SName = QStringLiteral("江城交通监理咨询公司");
        properties.SaveAll();
        properties.SetDeadline(QStringLiteral("2026-11-25"));
        double contractPrice = 0;
        for (int bill = 0; bill < kBillCount; ++bill)
            contractPrice += contractOf(bill);
        properties.SetContractPrice(contractPrice);
        properties.SetStartedSubsist(std::round(contractPrice * 0.1));
        items().CalculateLimits();
    }

    void measureQuantities(const Quantities& quantities)
    {
        TndDataView& view = measure().ndvBillsMeasure();
        const int column = view.FindColumn(QStringLiteral("CurDealQuantity"))->Index();
        for (auto it = quantities.begin(); it != quantities.end(); ++it) {
            const int row = view.IndexOfRecord(ledger().BillsData().FindRecord(billIDs.at(it.key())));
            view.SetCellText(row, column, QString::number(it.value()));
        }
    }

    void signRound(int period, int stage, const QString& company)
    {
        TRecordSet& rows = tender->StaffData().cdsStaff();
        ASSERT_TRUE(rows.Locate(QStringLiteral("PhaseID;StageID"), QVariantList { period, stage }));
        rows.Edit();
        rows.FieldByName(QStringLiteral("Company")).SetAsString(company);
        rows.Post();
    }

    void newPeriod() { OpenNewPeriod(*tender); }

    // The report is saved and submitted; the supervisor's round begins from it.
    void auditRound(int period)
    {
        tender->SaveProject();
        tender->LockForReply();
        tender->AddAuditToOpenPhases();
        tender->SwitchPhase(period);
        signRound(period, 1, QStringLiteral("江城交通监理咨询公司"));
    }

    // The whole road: period 1 reported, audited (one quantity cut) and
    // approved; period 2 reported and audited (one quantity cut).
    void buildTender()
    {
        ASSERT_TRUE(tender->IsNewFile());
        fillLedger();
        fillProperties();
        newPeriod();
        measureQuantities(period1Report);
        auditRound(1);
        measureQuantities({ { 9, period1Audit[9] } });
        tender->LockForSubmit();
        newPeriod();
        measureQuantities(period2Report);
        auditRound(2);
        measureQuantities({ { 18, period2Audit[18] } });
        tender->SaveProject();
    }

    double contractPrice() const
    {
        double sum = 0;
        for (int bill = 0; bill < kBillCount; ++bill)
            sum += contractOf(bill);
        return sum;
    }

    // The default payment items worked out for a period: its completion, the
    // completion to its end and the items' amounts before it.
    Payments payments(double periodCompleted, double endCompleted, const Payments& before) const
    {
        const double htj = contractPrice();
        const double advance = std::round(htj * 0.1);
        const auto limit = [](double amount, double range, double previous) {
            return range == 0 ? amount : std::min(amount, range - previous);
        };
        Payments a;
        a[QStringLiteral("本期完成清单金额")] = periodCompleted;
        a[QStringLiteral("开工预付款")] = limit(advance, advance, before.value(QStringLiteral("开工预付款")));
        a[QStringLiteral("材料预付款")] = 0;
        const double threshold = htj * 0.3;
        const double base
            = before.value(QStringLiteral("扣回开工预付款")) == 0 ? endCompleted - threshold : periodCompleted;
        a[QStringLiteral("扣回开工预付款")] = endCompleted >= threshold
            ? limit(std::round(base * advance * 2 / htj), advance, before.value(QStringLiteral("扣回开工预付款")))
            : 0;
        a[QStringLiteral("扣回材料预付款")] = 0;
        a[QStringLiteral("质量保证金")] = limit(
            std::round(periodCompleted * 0.05), std::round(htj * 0.03), before.value(QStringLiteral("质量保证金")));
        a[QStringLiteral("违约金")] = 0;
        a[QStringLiteral("本期应付金额")] = a[QStringLiteral("本期完成清单金额")] + a[QStringLiteral("开工预付款")]
            - a[QStringLiteral("扣回开工预付款")] - a[QStringLiteral("质量保证金")];
        return a;
    }

    // The certificate's form of the viewed period and stage as PDF text; the
    // PDF and its pages as PNGs go to build/shots/ under the shot name.
    QString printed(const QString& form, const QString& shot)
    {
        tender->PrepareReportData(true);
        TReportPrepare prepare(*tender);
        TemplateCheckContext context { *tender, manager, prepare, ui };
        const QString file = kPacked + QLatin1Char('/') + form + QStringLiteral(".srt");
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        const QStringList problems
            = CheckTemplate(archiver.ExtractDocument(), TTemplateNode(file).HeaderText, context, report);
        EXPECT_EQ(problems, QStringList());
        // The stamp of a tender not yet approved, as the report window sets it.
        const TReportStateStamp stamp = ReportStateStampOf(*tender);
        report.WatermarkOn = stamp.Show;
        report.WatermarkText = stamp.Text;
        return PdfText(PdfWithShots(report, QStringLiteral(QM_SHOTS_DIR "/standard_forms"), shot));
    }

    // The head every form on the tender's tables prints.
    static void expectHead(const QString& text, int period, const QString& form)
    {
        EXPECT_TRUE(text.contains(QStringLiteral("合同段：YJ-3合同段"))) << text.left(800).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("合同编号：YJGS-SG-03")));
        EXPECT_TRUE(
            text.contains(QStringLiteral("编号：YJGS-SG-03-%1-%2").arg(form).arg(period, 2, 10, QLatin1Char('0'))));
    }

    // The bills payment statement: one row per bill (code and price) with
    // its ledger rows summed, the chapter heads, subtotals of every amount
    // column and the total.
    void expectBillsStatement(
        const QString& text, int period, const QString& round, const Quantities& before, const Quantities& current)
    {
        SCOPED_TRACE(round.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("期数：%1").arg(period)));
        EXPECT_TRUE(text.contains(QStringLiteral("审核：") + round));
        expectHead(text, period, QStringLiteral("QD"));
        struct Sums {
            double contract = 0, pre = 0, cur = 0, end = 0;
        };
        const auto rate = [](double end, double contract) { return std::round(10000.0 * end / contract) / 100; };
        QMap<int, Sums> chapters;
        Sums total;
        QStringList seen;
        for (int bill = 0; bill < kBillCount; ++bill) {
            const QString code = QString::fromUtf8(kBills[bill].code);
            if (seen.contains(code))
                continue;
            seen << code;
            SCOPED_TRACE(code.toStdString());
            double quantity = 0, preQ = 0, curQ = 0;
            for (int row = bill; row < kBillCount; ++row) {
                if (QString::fromUtf8(kBills[row].code) != code)
                    continue;
                quantity += kBills[row].quantity;
                preQ += before.value(row);
                curQ += current.value(row);
            }
            const double price = kBills[bill].price;
            const auto amount = [&](double q) { return std::round(price * q); };
            Sums row { amount(quantity), amount(preQ), amount(curQ), amount(preQ + curQ) };
            const QStringList expected
                = QStringList { amountText(price), quantityText(quantity), amountText(row.contract) }
                + shownQuantity(preQ, row.pre) + shownQuantity(curQ, row.cur) + shownQuantity(preQ + curQ, row.end)
                + shown({ rate(row.end, row.contract) });
            EXPECT_EQ(
                figuresAfter(text, code, QString::fromUtf8(kBills[bill].name), QString::fromUtf8(kBills[bill].unit)),
                expected);
            Sums& chapter = chapters[kBills[bill].chapter];
            for (Sums* sums : { &chapter, &total }) {
                sums->contract += row.contract;
                sums->pre += row.pre;
                sums->cur += row.cur;
                sums->end += row.end;
            }
        }
        QStringList subtotals;
        for (const Sums& c : chapters)
            subtotals << shown({ c.contract, c.pre, c.cur, c.end, rate(c.end, c.contract) }).join(QLatin1Char(' '));
        EXPECT_EQ(allRows(text, QStringLiteral("本章小计")), subtotals);
        EXPECT_EQ(figuresOfRow(text, QStringLiteral("合计")),
            shown({ total.contract, total.pre, total.cur, total.end, rate(total.end, total.contract) }));
        for (const char* head : { "第100章 总则", "第200章 路基", "第400章 桥梁、涵洞" })
            EXPECT_TRUE(
                text.contains(QRegularExpression(QStringLiteral("\\n\\s*%1\\s*\\n").arg(QString::fromUtf8(head)))))
                << head;
    }

    // Before the period's certificates are built their form has no page, and
    // its template says what to do (the report window shows it).
    void expectNoCertificatesYet()
    {
        const QString file = kPacked + QStringLiteral("/中间计量表.srt");
        tender->PrepareReportData(true);
        TReportPrepare prepare(*tender);
        TemplateCheckContext context { *tender, manager, prepare, ui };
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        CheckTemplate(archiver.ExtractDocument(), TTemplateNode(file).HeaderText, context, report);
        EXPECT_EQ(report.GetPageCount(), 0);
        const QString hint = TTemplateNode(file).NoDataHint;
        EXPECT_TRUE(hint.contains(QStringLiteral("尚未生成中间计量证书"))) << qPrintable(hint);
        EXPECT_TRUE(hint.endsWith(QStringLiteral("再打开此报表。"))) << "the whole hint: " << qPrintable(hint);
    }

    // The intermediate measurement certificates built by work item: every
    // measured bill of the stage in its certificate with quantity, price and
    // amount; the summary's total is the stage's completion.
    void expectCertificates(const Quantities& current)
    {
        expectNoCertificatesYet();
        TZJJLData& certificates = TZJJLModule::Of(tender->PhaseData())->Data();
        certificates.BuildByXmj();
        certificates.Save();
        const QString sheets = printed(QStringLiteral("中间计量表"), QStringLiteral("中间计量表_第2期_第1审"));
        for (auto it = current.begin(); it != current.end(); ++it) {
            const Bill& bill = kBills[it.key()];
            SCOPED_TRACE(bill.code);
            QStringList rows;
            for (const QString& line : sheets.split(QLatin1Char('\n')))
                if (line.contains(QLatin1Char(' ') + QString::fromUtf8(bill.code) + QLatin1Char(' ')))
                    rows << figuresOfRow(line.trimmed(), QString()).join(QLatin1Char(' '));
            const QStringList expected { quantityText(it.value()), amountText(bill.price),
                amountText(amountOf(it.key(), it.value())) };
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QString& row) {
                return row.endsWith(expected.join(QLatin1Char(' ')));
            })) << rows.join(QLatin1Char('\n')).toStdString();
        }
        // One certificate per sheet, as the supervisor signs them one by one:
        // every page holds the rows of one certificate, its total, its own
        // sketch box and signature block, and no certificate runs over two
        // pages' totals.
        static const QRegularExpression certificateRow(
            QStringLiteral("^\\s*(\\d+-\\d+)\\s+\\d{3}-\\S*\\s.*\\s(-?[\\d,]+\\.\\d{2})\\s*$"));
        QStringList certificatesSeen;
        double certificatesTotal = 0;
        const QStringList pages = sheets.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (int page = 0; page < pages.size(); ++page) {
            SCOPED_TRACE(page + 1);
            QStringList codes;
            double sum = 0;
            for (const QString& line : pages[page].split(QLatin1Char('\n'))) {
                const QRegularExpressionMatch m = certificateRow.match(line);
                if (!m.hasMatch())
                    continue;
                if (!codes.contains(m.captured(1)))
                    codes << m.captured(1);
                sum += QLocale(QLocale::English).toDouble(m.captured(2));
            }
            if (codes.isEmpty() && pages[page].trimmed().isEmpty())
                continue;
            ASSERT_EQ(codes.size(), 1) << pages[page].toStdString();
            EXPECT_FALSE(certificatesSeen.contains(codes.first())) << codes.first().toStdString();
            certificatesSeen << codes.first();
            certificatesTotal += sum;
            EXPECT_EQ(figuresOfRow(pages[page], QStringLiteral("本证书合计")), shown({ sum }));
            for (const char* part :
                { "计量示意图", "承包人：（签字、盖章）", "监理工程师 / 总监理工程师 审核意见", "发包人 审批意见" })
                EXPECT_TRUE(pages[page].contains(QString::fromUtf8(part))) << part;
        }
        EXPECT_EQ(amountText(certificatesTotal), amountText(completion(current)));
        const QString summary = printed(QStringLiteral("中间计量汇总表"), QStringLiteral("中间计量汇总表_第2期_第1审"));
        EXPECT_EQ(figuresOfRow(summary, QStringLiteral("合计")), shown({ completion(current) }))
            << summary.toStdString();
    }

    // The interim payment certificate of the viewed stage against the figures
    // worked out from the stage's quantities before, in and to the end of
    // the period and the items' amounts before it.
    void expectCertificate(const QString& text, int period, const QString& round, const Quantities& before,
        const Quantities& current, const Payments& paidBefore)
    {
        SCOPED_TRACE(round.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("期数：%1").arg(period))) << text.left(800).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("审核：") + round)) << text.left(800).toStdString();
        expectHead(text, period, QStringLiteral("ZF"));

        const char* chapters[] = { "第100章", "第200章", "第400章" };
        const int chapterIndex[] = { 0, 1, 3 };
        Quantities end = before;
        for (auto it = current.begin(); it != current.end(); ++it)
            end[it.key()] += it.value();
        double contractTotal = 0;
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(chapters[c]);
            double contract = 0;
            for (int bill = 0; bill < kBillCount; ++bill)
                contract += kBills[bill].chapter == chapterIndex[c] ? contractOf(bill) : 0;
            contractTotal += contract;
            EXPECT_EQ(figuresOfRow(text, QString::fromUtf8(chapters[c])),
                shown({ contract, contract, completion(before, chapterIndex[c]), completion(current, chapterIndex[c]),
                    completion(end, chapterIndex[c]) }));
        }
        EXPECT_EQ(figuresOfRow(text, QStringLiteral("清单合计")),
            shown({ contractTotal, contractTotal, completion(before), completion(current), completion(end) }));
        for (const char* empty : { "计日工", "变更", "价格调整", "索赔" })
            EXPECT_EQ(figuresOfRow(text, QString::fromUtf8(empty)), QStringList()) << empty;

        const Payments now = payments(completion(current), completion(end), paidBefore);
        const double htj = contractTotal;
        const QMap<QString, double> limits { { QStringLiteral("开工预付款"), std::round(htj * 0.1) },
            { QStringLiteral("扣回开工预付款"), std::round(htj * 0.1) },
            { QStringLiteral("质量保证金"), std::round(htj * 0.03) } };
        for (auto it = now.begin(); it != now.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const double limit = limits.value(it.key());
            const double previous = paidBefore.value(it.key());
            EXPECT_EQ(
                figuresOfRow(text, it.key()), shown({ limit, limit, previous, it.value(), previous + it.value() }));
        }
        const double payable = now[QStringLiteral("本期应付金额")];
        const double payableBefore = paidBefore.value(QStringLiteral("本期应付金额"));
        EXPECT_EQ(figuresOfRow(text, QStringLiteral("本期实际支付")),
            shown({ payableBefore, payable, payableBefore + payable }));
        EXPECT_TRUE(text.contains(QStringLiteral("¥") + amountText(payable))) << text.toStdString();
    }

    // The report shown last written by both Excel writers of the report
    // window (the workbook export, the .xlsx of the output data), all pages
    // on one sheet, read back by openpyxl and checked against the texts the
    // pages drew and the figures of the PDF: per writer, the cells read.
    std::vector<std::vector<ReadBackCell>> expectWorkbooks(const QString& pdfText)
    {
        QTemporaryDir dir;
        const int pages = report.GetPageCount();
        TPrintComOutputData data;
        OutputPages(report, data, nullptr, 1, {}, pages);
        QStringList drawn;
        for (const TPageItem& page : data.Pages())
            for (const TOutputCellRecord& cell : page.Cells)
                drawn << cell.Text;
        const QString output = dir.filePath(QStringLiteral("output.xlsx"));
        ExportPagesToXlsx(data, report.Settings.PaperName, true, {}, output);
        const QString workbook = dir.filePath(QStringLiteral("workbook.xlsx"));
        EXPECT_TRUE(ExportToWorkbook(report, nullptr, 1, nullptr, {}, true, workbook, pages));
        static const QRegularExpression figure(QStringLiteral("-?[\\d,]+(\\.\\d+)?"));
        std::vector<std::vector<ReadBackCell>> books;
        for (const QString& path : { output, workbook }) {
            SCOPED_TRACE(path.toStdString());
            books.push_back(ReadWorkbookCells(path));
            const std::vector<ReadBackCell> numbers = ExpectWorkbookShowsDrawnTexts(books.back(), drawn);
            EXPECT_FALSE(numbers.empty());
            for (const ReadBackCell& cell : numbers)
                EXPECT_TRUE(pdfText.contains(figure.match(cell.shown).captured()))
                    << cell.shown.toStdString() << " not in the PDF";
        }
        return books;
    }

    // Payments of a whole period from its approved quantities.
    Payments paidThrough(const Payments& before, const Payments& period) const
    {
        Payments end = before;
        for (auto it = period.begin(); it != period.end(); ++it)
            end[it.key()] += it.value();
        return end;
    }

    const Quantities period1Report { { 0, 1 }, { 1, 1 }, { 2, 0.2 }, { 4, 0.3 }, { 5, 0.6 }, { 6, 0.8 }, { 7, 85000 },
        { 8, 32000 }, { 9, 12000 }, { 11, 20000 }, { 15, 15000 }, { 16, 40000 } };
    const Quantities period1Audit = [this] {
        Quantities audited = period1Report;
        audited[9] = 11000;
        return audited;
    }();
    const Quantities period2Report { { 4, 0.2 }, { 5, 0.2 }, { 8, 28000 }, { 10, 15000 }, { 12, 12000 }, { 13, 8000 },
        { 14, 900 }, { 16, 60000 }, { 17, 420 }, { 18, 650 }, { 19, 60 } };
    const Quantities period2Audit = [this] {
        Quantities audited = period2Report;
        audited[18] = 600;
        return audited;
    }();

    std::unique_ptr<TProjectData> tender;
    QList<int> billIDs;
    TMemoryReportManager manager;
    TPrintComXML report;
};

TEST_F(StandardForms, TheFormsOfAnAuditRoundItsReportAndAReprint)
{
    buildTender();
    ASSERT_FALSE(HasFatalFailure());
    const Payments none;
    const Payments period1 = payments(completion(period1Audit), completion(period1Audit), none);
    const Payments afterPeriod1 = paidThrough(none, period1);

    // Period 2, audit round 1 (the viewed stage after the audit began).
    expectCertificate(printed(QStringLiteral("中期支付证书"), QStringLiteral("中期支付证书_第2期_第1审")), 2,
        QStringLiteral("第1审（江城交通监理咨询公司）"), period1Audit, period2Audit, afterPeriod1);
    expectBillsStatement(printed(QStringLiteral("清单支付报表"), QStringLiteral("清单支付报表_第2期_第1审")), 2,
        QStringLiteral("第1审（江城交通监理咨询公司）"), period1Audit, period2Audit);
    expectCertificates(period2Audit);
    // The tender adjusts no material price: the price adjustment's form
    // prints its head, columns and foot and says so, and its PDF is written.
    const QString materials
        = printed(QStringLiteral("材料价格调整计算表"), QStringLiteral("材料价格调整计算表_无材料"));
    EXPECT_TRUE(materials.contains(QRegularExpression(QStringLiteral("期数：2[ \\t]*\\n")))) << materials.toStdString();
    EXPECT_TRUE(materials.contains(QStringLiteral("本期无调差材料")));
    for (const char* head : { "材料名称", "调差金额", "合计", "第 1 页" })
        EXPECT_TRUE(materials.contains(QString::fromUtf8(head))) << head;
    // A form on the tender's report data (data type 1 for its head) names the
    // viewed period, the tender and the round as the certificate does.
    const QString done = printed(QStringLiteral("本期完成计量清单"), QStringLiteral("本期完成计量清单_第2期_第1审"));
    EXPECT_TRUE(done.contains(QStringLiteral("合同段：YJ-3合同段"))) << done.left(800).toStdString();
    EXPECT_TRUE(done.contains(QRegularExpression(QStringLiteral("期数：2[ \\t]*\\n"))));
    EXPECT_TRUE(done.contains(QStringLiteral("审核：第1审（江城交通监理咨询公司）")));
    // The stamp of the tender not yet approved stands above the table, clear
    // of the approvers' opinions in the table foot.
    ASSERT_TRUE(report.WatermarkOn);
    QImage page(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    ASSERT_GT(report.DrawPage(1, painter), 0);
    painter.end();
    const QRgb stampColour = qRgb(0xC0, 0xDC, 0xC0);
    int stampAbove = 0;
    int stampBelow = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) == stampColour)
                ++(y < report.Bands.TableHead.Rect.Top ? stampAbove : stampBelow);
    EXPECT_GT(stampAbove, 0);
    EXPECT_EQ(stampBelow, 0);

    // Period 2 as the contractor reported it.
    tender->SwitchStage(0);
    expectCertificate(printed(QStringLiteral("中期支付证书"), QStringLiteral("中期支付证书_第2期_原报")), 2,
        QStringLiteral("原报"), period1Audit, period2Report, afterPeriod1);
    expectBillsStatement(printed(QStringLiteral("清单支付报表"), QStringLiteral("清单支付报表_第2期_原报")), 2,
        QStringLiteral("原报"), period1Audit, period2Report);
    const QString reported = printed(QStringLiteral("本期完成计量清单"), QStringLiteral("本期完成计量清单_第2期_原报"));
    EXPECT_TRUE(reported.contains(QStringLiteral("审核：原报"))) << reported.left(800).toStdString();
    // The summary by period, period 2 viewed at its round 1: each period as
    // finally audited, the default items found by their role.
    tender->SwitchStage(1);
    const QString summary = printed(QStringLiteral("计量支付汇总表"), QStringLiteral("计量支付汇总表_第2期"));
    EXPECT_TRUE(summary.contains(QRegularExpression(QStringLiteral("期数：2[ \\t]*\\n"))))
        << summary.toStdString(); // not "2 期"
    const Payments period2
        = payments(completion(period2Audit), completion(period1Audit) + completion(period2Audit), afterPeriod1);
    const double payable1 = period1[QStringLiteral("本期应付金额")];
    const double payable2 = period2[QStringLiteral("本期应付金额")];
    EXPECT_EQ(figuresOfRow(summary, QStringLiteral("1")),
        shown({ contractPrice(), completion(period1Audit), completion(period1Audit), payable1, payable1 }));
    EXPECT_EQ(figuresOfRow(summary, QStringLiteral("2")),
        shown({ contractPrice(), completion(period2Audit), completion(period1Audit) + completion(period2Audit),
            payable2, payable1 + payable2 }));
    // Viewed as the contractor reported it, period 2's row is the report's.
    tender->SwitchStage(0);
    const double reportedPayable2 = payments(completion(period2Report),
        completion(period1Audit) + completion(period2Report), afterPeriod1)[QStringLiteral("本期应付金额")];
    ASSERT_NE(reportedPayable2, payable2);
    const QString summaryReported
        = printed(QStringLiteral("计量支付汇总表"), QStringLiteral("计量支付汇总表_第2期_原报"));
    EXPECT_EQ(figuresOfRow(summaryReported, QStringLiteral("1")),
        shown({ contractPrice(), completion(period1Audit), completion(period1Audit), payable1, payable1 }));
    EXPECT_EQ(figuresOfRow(summaryReported, QStringLiteral("2")),
        shown({ contractPrice(), completion(period2Report), completion(period1Audit) + completion(period2Report),
            reportedPayable2, payable1 + reportedPayable2 }))
        << summaryReported.toStdString();

    // A reprint of period 1 shows period 1 as approved in its round.
    tender->SwitchPhase(1);
    expectCertificate(printed(QStringLiteral("中期支付证书"), QStringLiteral("中期支付证书_第1期")), 1,
        QStringLiteral("第1审（江城交通监理咨询公司）"), {}, period1Audit, none);
    expectBillsStatement(printed(QStringLiteral("清单支付报表"), QStringLiteral("清单支付报表_第1期")), 1,
        QStringLiteral("第1审（江城交通监理咨询公司）"), {}, period1Audit);
    // The summaries by period list period 1 alone, as it was certified: no
    // row of period 2 (reported and audited since).
    const QStringList period1Row
        = shown({ contractPrice(), completion(period1Audit), completion(period1Audit), payable1, payable1 });
    const QString reprint = printed(QStringLiteral("计量支付汇总表"), QStringLiteral("计量支付汇总表_第1期"));
    EXPECT_TRUE(reprint.contains(QRegularExpression(QStringLiteral("期数：1[ \\t]*\\n")))) << reprint.toStdString();
    EXPECT_TRUE(reprint.contains(QStringLiteral("审核：第1审（江城交通监理咨询公司）")));
    EXPECT_EQ(figuresOfRow(reprint, QStringLiteral("1")), period1Row) << reprint.toStdString();
    EXPECT_EQ(allRows(reprint, QStringLiteral("2 ")), QStringList()) << reprint.toStdString();
    const QString byPeriod = printed(QStringLiteral("逐期支付汇总表"), QStringLiteral("逐期支付汇总表_第1期"));
    const TFieldRec* rows = report.FindFieldByName(QStringLiteral("Qyht"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->ValueCount, 1) << byPeriod.toStdString();
    EXPECT_FALSE(byPeriod.contains(amountText(payable2))) << byPeriod.toStdString();

    // Period 1 as the contractor reported it: the summary's row of the
    // period is the report's, as the contract payment page shows it then.
    tender->SwitchStage(0);
    const Payments reported1 = payments(completion(period1Report), completion(period1Report), none);
    const double reportedPayable = reported1[QStringLiteral("本期应付金额")];
    ASSERT_NE(completion(period1Report), completion(period1Audit));
    const QString asReported = printed(QStringLiteral("计量支付汇总表"), QStringLiteral("计量支付汇总表_第1期_原报"));
    EXPECT_TRUE(asReported.contains(QStringLiteral("审核：原报"))) << asReported.toStdString();
    EXPECT_EQ(figuresOfRow(asReported, QStringLiteral("1")),
        shown({ contractPrice(), completion(period1Report), completion(period1Report), reportedPayable,
            reportedPayable }))
        << asReported.toStdString();
    EXPECT_EQ(allRows(asReported, QStringLiteral("2 ")), QStringList());
}

// 合同支付汇总表 of a tender without a period: its contract amount prints
// with the two decimals its column prints for a tender with periods, on the
// tender's row and in 合计.
TEST_F(StandardForms, TheContractPaymentSummaryOfATenderWithoutPeriodPrintsItsDecimals)
{
    fillLedger();
    fillProperties();
    ASSERT_EQ(tender->PhaseCount(), 0);
    manager.FindOpenTender = [this](int id) { return id == 1 ? tender.get() : nullptr; };
    manager.FindTenderRecord = [](int id) -> std::optional<TTenderListRecord> {
        if (id != 1)
            return std::nullopt;
        return TTenderListRecord { 1, QStringLiteral("YJ-3合同段"), QStringLiteral("{YJ3}") };
    };
    manager.SelectTendersDialog = [](QList<TSelectProject>& selection, int, int) {
        TSelectProject entry;
        entry.ProjectID = 1;
        entry.IsTender = true;
        selection = { entry };
        return true;
    };
    const QString text = printed(QStringLiteral("合同支付汇总表"), QStringLiteral("合同支付汇总表_无计量期"));
    const QString name = QStringLiteral("YJ-3合同段");
    QString tenderRow = QStringLiteral("no row of the tender");
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QStringLiteral("1 ")) && line.contains(name))
            tenderRow = line.mid(line.indexOf(name) + name.size());
    EXPECT_EQ(figuresOfRow(tenderRow.trimmed(), QString()), shown({ contractPrice() })) << text.toStdString();
    EXPECT_EQ(figuresOfRow(text, QStringLiteral("合计")), shown({ contractPrice() })) << text.toStdString();
}

// The five payment forms written to workbooks: every figure is a number cell
// showing what the page printed, texts (bill codes, chapter names) stay
// texts, and a zero the form leaves blank is no cell.
TEST_F(StandardForms, PaymentFormsWriteTheirFiguresToWorkbooksAsNumbers)
{
    buildTender();
    ASSERT_FALSE(HasFatalFailure());
    TZJJLData& certificates = TZJJLModule::Of(tender->PhaseData())->Data();
    certificates.BuildByXmj();
    certificates.Save();
    const Payments period1 = payments(completion(period1Audit), completion(period1Audit), {});
    const double payable = payments(completion(period2Audit), completion(period1Audit) + completion(period2Audit),
        paidThrough({}, period1))[QStringLiteral("本期应付金额")];
    const struct {
        const char* form;
        const char* text; // a text cell of the form
    } forms[] = { { "中期支付证书", "计日工" }, { "清单支付报表", "203-1-a" }, { "中间计量表", "203-1-a" },
        { "中间计量汇总表", "203-1-a" }, { "计量支付汇总表", "期次" } };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        const QString form = QString::fromUtf8(f.form);
        const QString pdfText = printed(form, form + QStringLiteral("_Excel"));
        for (const std::vector<ReadBackCell>& cells : expectWorkbooks(pdfText)) {
            const auto text = std::find_if(cells.begin(), cells.end(),
                [&](const ReadBackCell& cell) { return cell.shown == QString::fromUtf8(f.text); });
            ASSERT_NE(text, cells.end());
            EXPECT_EQ(text->type, QStringLiteral("s"));
            if (form != QStringLiteral("中期支付证书"))
                continue;
            // 计日工 has nothing this period: its zeros stay blank, no cell.
            for (const ReadBackCell& cell : cells)
                EXPECT_FALSE(cell.sheet == text->sheet && cell.row == text->row && cell.col != text->col)
                    << cell.shown.toStdString();
            // The payable amount in figures: a number with ¥ as a literal.
            const auto total = std::find_if(cells.begin(), cells.end(),
                [](const ReadBackCell& cell) { return cell.format.startsWith(QStringLiteral("\"¥\"")); });
            ASSERT_NE(total, cells.end());
            EXPECT_EQ(total->number, payable);
            EXPECT_EQ(total->shown, QStringLiteral("¥") + amountText(payable));
            EXPECT_EQ(total->format, QStringLiteral("\"¥\"#,##0.00;\"¥\"-#,##0.00"));
        }
    }
}

// 0号台账清单分解表: a second bill under the code of 203-1-a, with another
// name and price, stands under two work items as well. Each item keeps its
// head row with its own work items' rows beneath it, in ledger order.
TEST_F(StandardForms, TheLedgerBreakdownKeepsTheRowsOfEachItemUnderItsHead)
{
    fillLedger();
    const Bill silt { "203-1-a", "挖淤泥", "m3", 18, 0, 1, 0 };
    TCompileBillsIDTree& tree = ledger().CompileData().Tree();
    for (const auto& [item, quantity] : { std::pair { 2, 3000.0 }, std::pair { 3, 2000.0 } }) {
        const int id = tree.Add(tree.FindNode(1)->GetChild(silt.chapter)->GetChild(item)->ID(), -1)->ID();
        typeLedger(id, "B_Code", QString::fromUtf8(silt.code));
        typeLedger(id, "Name", QString::fromUtf8(silt.name));
        typeLedger(id, "Units", QString::fromUtf8(silt.unit));
        typeLedger(id, "Price", QString::number(silt.price, 'f', 2));
        typeLedger(id, "OrgQuantity", QString::number(quantity));
    }
    fillProperties();
    tender->SaveProject();
    const QString text = printed(QStringLiteral("0号台账清单分解表"), QStringLiteral("0号台账清单分解表"));
    // From the first head of 203-1-a to the head of 203-1-b: each item's head
    // (its name), then its work items with their ledger quantities.
    const qsizetype from = text.indexOf(QRegularExpression(QStringLiteral("203-1-a\\s+挖土方")));
    const qsizetype to = text.indexOf(QStringLiteral("203-1-b"));
    ASSERT_GE(from, 0) << text.toStdString();
    ASSERT_GT(to, from);
    QStringList rows;
    static const QRegularExpression workItem(QStringLiteral("(1-2-\\d+)\\s+([\\d,]+\\.\\d{3})"));
    for (const QString& line : text.mid(from, to - from).split(QLatin1Char('\n'))) {
        for (const char* name : { "挖土方", "挖淤泥" })
            if (line.contains(QString::fromUtf8(name)))
                rows << QString::fromUtf8(name);
        const QRegularExpressionMatch m = workItem.match(line);
        if (m.hasMatch())
            rows << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    }
    const auto at = [](const char* item, double quantity) {
        return QString::fromLatin1(item) + QLatin1Char(' ') + quantityText(quantity);
    };
    EXPECT_EQ(rows,
        (QStringList { QStringLiteral("挖土方"), at("1-2-2", kBills[8].quantity), at("1-2-3", kBills[10].quantity),
            QStringLiteral("挖淤泥"), at("1-2-3", 3000), at("1-2-4", 2000) }))
        << text.mid(from, to - from).toStdString();
    // The head names the tender.
    EXPECT_TRUE(text.contains(QStringLiteral("合同段：YJ-3合同段")));
}

// Every priced leaf the period measures stands on a certificate, also a lump
// sum without a bill code: one that is the only line of its work item (垫层
// of chapter 300) and one typed below the bills of a work item (chapter
// 200). Built by work item and by bill, the certificates' totals add up to
// the period's completion, and so does the total of 中间计量汇总表.
TEST_F(StandardForms, EveryMeasuredLeafStandsOnACertificate)
{
    fillLedger();
    TCompileBillsIDTree& tree = ledger().CompileData().Tree();
    struct LumpSum {
        int chapter, item;
        const char* name;
        int id = 0;
    };
    LumpSum lumpSums[] = { { 2, 0, "路面工程总价包干" }, { 1, 1, "路基排水总价包干" } };
    for (LumpSum& lump : lumpSums) {
        const int item = tree.FindNode(1)->GetChild(lump.chapter)->GetChild(lump.item)->ID();
        lump.id = tree.Add(item, -1)->ID();
        typeLedger(lump.id, "Name", QString::fromUtf8(lump.name));
        typeLedger(lump.id, "Units", QStringLiteral("总额"));
        typeLedger(lump.id, "Price", QStringLiteral("5000000.00"));
        typeLedger(lump.id, "OrgQuantity", QStringLiteral("1"));
    }
    // The first stands alone under its work item, the second after bills.
    ASSERT_EQ(tree.FindNode(lumpSums[0].id)->Parent()->GetFirstChild()->ID(), lumpSums[0].id);
    ASSERT_NE(tree.FindNode(lumpSums[1].id)->Parent()->GetFirstChild()->ID(), lumpSums[1].id);
    fillProperties();
    newPeriod();
    measureQuantities(period1Report);
    TndDataView& view = measure().ndvBillsMeasure();
    for (const LumpSum& lump : lumpSums)
        view.SetCellText(view.IndexOfRecord(ledger().BillsData().FindRecord(lump.id)),
            view.FindColumn(QStringLiteral("CurDealQuantity"))->Index(), QStringLiteral("0.3"));
    tender->SaveProject();
    const double done = completion(period1Report) + 2 * 1500000;

    TZJJLData& certificates = TZJJLModule::Of(tender->PhaseData())->Data();
    const struct {
        const char* shot;
        void (TZJJLData::*build)();
    } builds[] = { { "按项目节", &TZJJLData::BuildByXmj }, { "按清单", &TZJJLData::BuildByGcl } };
    for (const auto& build : builds) {
        SCOPED_TRACE(build.shot);
        (certificates.*build.build)();
        certificates.Save();
        const QString sheets = printed(
            QStringLiteral("中间计量表"), QStringLiteral("中间计量表_总额项_") + QString::fromUtf8(build.shot));
        double certificatesTotal = 0;
        for (const QString& page : sheets.split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
            const QStringList total = figuresOfRow(page, QStringLiteral("本证书合计"));
            if (!total.isEmpty() && !total.first().startsWith(QStringLiteral("no row")))
                certificatesTotal += QLocale(QLocale::English).toDouble(total.first());
        }
        EXPECT_EQ(amountText(certificatesTotal), amountText(done)) << sheets.toStdString();
        for (const LumpSum& lump : lumpSums)
            EXPECT_TRUE(sheets.contains(QString::fromUtf8(lump.name))) << lump.name;
        const QString summary = printed(
            QStringLiteral("中间计量汇总表"), QStringLiteral("中间计量汇总表_总额项_") + QString::fromUtf8(build.shot));
        EXPECT_EQ(figuresOfRow(summary, QStringLiteral("合计")), shown({ done })) << summary.toStdString();
    }
}

// Every measured bill stands on a certificate, whichever build made them and
// wherever the ledger puts it: 护坡、护面墙 (1-2-6) holds its bills under two
// sections without a code, named by their chainage; 挡土墙 (1-2-7) holds
// first a sub-item with a code of its own (1-2-7-1) and then a bill beside
// it. The 合计 of 中间计量汇总表 and of 中间计量汇总表（按部位）, and the
// 本证书合计 of 中间计量表 added up, are the 本期 合计 of 本期完成计量清单.
TEST_F(StandardForms, EveryLedgerShapesMeasuredBillsStandOnTheCertificates)
{
    fillLedger();
    const auto workItem = [this](int chapter, int item) {
        return ledger().CompileData().Tree().FindNode(1)->GetChild(chapter)->GetChild(item)->ID();
    };
    const int slope = workItem(1, 5);
    const int wall = workItem(1, 6);
    const int firstSection = TypeLedgerNode(*tender, slope, "", "K12+300～K12+860");
    const int secondSection = TypeLedgerNode(*tender, slope, "", "K12+860～K13+200");
    const int subItem = TypeLedgerNode(*tender, wall, "1-2-7-1", "K13+500挡土墙");
    const struct {
        int parent;
        Bill bill;
        double measured;
    } placed[] = {
        { firstSection, { "208-3-a", "浆砌片石护坡", "m3", 380, 1200, 1, 5 }, 400 },
        { secondSection, { "208-3-a", "浆砌片石护坡", "m3", 380, 800, 1, 5 }, 300 },
        { subItem, { "209-1-a", "浆砌片石挡土墙", "m3", 420, 900, 1, 6 }, 250 },
        { wall, { "209-1-b", "C20混凝土挡土墙", "m3", 560, 500, 1, 6 }, 100 },
    };
    QList<int> ids;
    for (const auto& bill : placed)
        ids << TypeLedgerBillUnder(*tender, bill.parent, bill.bill);
    fillProperties();
    newPeriod();
    measureQuantities(period1Report);
    double done = completion(period1Report);
    for (int i = 0; i < ids.size(); ++i) {
        TypeMeasured(*tender, ids.at(i), "CurDealQuantity", placed[i].measured);
        done += std::round(placed[i].bill.price * placed[i].measured);
    }
    tender->SaveProject();
    const QString list = printed(QStringLiteral("本期完成计量清单"), QStringLiteral("本期完成计量清单_各种台账"));
    const QStringList listTotals = figuresOfRow(list, QStringLiteral("合计"));
    ASSERT_EQ(listTotals.size(), 3) << list.toStdString();
    ASSERT_EQ(listTotals.at(1), amountText(done));

    TZJJLData& certificates = TZJJLModule::Of(tender->PhaseData())->Data();
    const struct {
        const char* shot;
        void (TZJJLData::*build)();
    } builds[] = { { "按项目节", &TZJJLData::BuildByXmj }, { "按清单", &TZJJLData::BuildByGcl },
        { "计量汇总", &TZJJLData::BuildGathered } };
    for (const auto& build : builds) {
        SCOPED_TRACE(build.shot);
        (certificates.*build.build)();
        certificates.Save();
        for (const char* form : { "中间计量汇总表", "中间计量汇总表（按部位）" }) {
            const QString name = QString::fromUtf8(form);
            const QString summary
                = printed(name, QStringLiteral("%1_各种台账_%2").arg(name, QString::fromUtf8(build.shot)));
            EXPECT_EQ(figuresOfRow(summary, QStringLiteral("合计")), shown({ done })) << form << "\n"
                                                                                      << summary.toStdString();
        }
        const QString sheets = printed(
            QStringLiteral("中间计量表"), QStringLiteral("中间计量表_各种台账_") + QString::fromUtf8(build.shot));
        double certificatesTotal = 0;
        for (const QString& total : allRows(sheets, QStringLiteral("本证书合计")))
            certificatesTotal += QLocale(QLocale::English).toDouble(total);
        EXPECT_EQ(amountText(certificatesTotal), amountText(done)) << sheets.toStdString();
    }
}

// 工程变更一览表 lists a work item changed in quantity and one changed in
// unit price alone; 变更金额 is the whole change of each (quantity and unit
// price changes), and 变更后金额 the ledger amount with it.
TEST_F(StandardForms, TheChangeListShowsUnitPriceChanges)
{
    fillLedger();
    fillProperties();
    newPeriod();
    // Each bill measured in contract, then changed: one in quantity, one in
    // unit price alone.
    struct Change {
        int bill;
        double quantity;
        TndValue* (TStageRecord::*field)() const;
        double changeQuantity;
    };
    const Change changes[]
        = { { 7, 10000, &TStageRecord::QcQuantity, 2000 }, { 15, 5000, &TStageRecord::PcQuantity, 1000 } };
    for (const Change& change : changes)
        measureQuantities({ { change.bill, change.quantity } });
    for (const Change& change : changes) {
        TStageRecord* stage = TMeasureModule::Of(*tender)->StageData()->FindRecord(billIDs.at(change.bill));
        ASSERT_NE(stage, nullptr);
        (stage->*change.field)()->SetAsFloat(change.changeQuantity);
    }
    tender->RecalculateAll();
    tender->SaveProject();

    const QString text = printed(QStringLiteral("工程变更一览表"), QStringLiteral("工程变更一览表_单价变更"));
    TCompileBillsIDTree& tree = ledger().CompileData().Tree();
    for (const Change& change : changes) {
        const Bill& bill = kBills[change.bill];
        SCOPED_TRACE(bill.code);
        const TndIDTreeNode* item = tree.FindNode(billIDs.at(change.bill))->Parent();
        const QString name = ledger().BillsData().FindRecord(item->ID())->Name()->AsString();
        double ledgerAmount = 0;
        for (int other = 0; other < kBillCount; ++other)
            if (tree.FindNode(billIDs.at(other))->Parent() == item)
                ledgerAmount += contractOf(other);
        // The change as the period worked it out: a unit-price change without a
        // new price takes the quantity off the old price.
        const TStageRecord* stage = TMeasureModule::Of(*tender)->StageData()->FindRecord(billIDs.at(change.bill));
        const double changed = stage->EndQcTotalPrice()->AsFloat() + stage->EndPcTotalPrice()->AsFloat();
        ASSERT_NE(changed, 0);
        const double executed = amountOf(change.bill, change.quantity) + changed;
        // The lower work item's row: numbered, then its name.
        const QRegularExpression row(QStringLiteral("^\\s*1\\s+%1\\s+(.*)$").arg(QRegularExpression::escape(name)));
        QStringList figures { QStringLiteral("no row ") + name };
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
                figures = figuresOfRow(m.captured(1), QString());
        EXPECT_EQ(figures, shown({ ledgerAmount, changed, executed, ledgerAmount + changed })) << text.toStdString();
    }
}

// A priced leaf without a bill code (a lump sum under a work item of
// chapter 300) counts where the ledger counts it: in its chapter's row of the
// interim payment certificate and in 清单合计, which equal the ledger's total
// and the period's completion (本期完成清单金额); the bills payment statement
// shows it on a line of its own and totals it. The certificate's pages go
// under build/shots/standard_forms/ as 中期支付证书_无编号清单-*.png.
TEST_F(StandardForms, ALeafWithoutABillCodeCountsInItsChapter)
{
    fillLedger();
    TCompileBillsIDTree& tree = ledger().CompileData().Tree();
    const int item = tree.FindNode(1)->GetChild(2)->GetChild(0)->ID(); // 第300章 路面, 垫层
    const int lumpSum = tree.Add(item, -1)->ID();
    typeLedger(lumpSum, "Name", QStringLiteral("路面工程总价包干"));
    typeLedger(lumpSum, "Units", QStringLiteral("总额"));
    typeLedger(lumpSum, "Price", QStringLiteral("5000000.00"));
    typeLedger(lumpSum, "OrgQuantity", QStringLiteral("1"));
    fillProperties();
    newPeriod();
    measureQuantities(period1Report);
    TndDataView& view = measure().ndvBillsMeasure();
    view.SetCellText(view.IndexOfRecord(ledger().BillsData().FindRecord(lumpSum)),
        view.FindColumn(QStringLiteral("CurDealQuantity"))->Index(), QStringLiteral("1"));
    tender->SaveProject();

    const double lump = 5000000;
    const double ledgerTotal = ledger().BillsData().GetNode1Value(BillsAmount::TotalPrice);
    ASSERT_EQ(amountText(ledgerTotal), amountText(contractPrice() + lump));
    const double done = completion(period1Report) + lump;
    const QString text = printed(QStringLiteral("中期支付证书"), QStringLiteral("中期支付证书_无编号清单"));
    EXPECT_EQ(figuresOfRow(text, QStringLiteral("第300章")), shown({ lump, lump, lump, lump }))
        << text.left(3000).toStdString();
    EXPECT_EQ(figuresOfRow(text, QStringLiteral("清单合计")), shown({ ledgerTotal, ledgerTotal, done, done }));
    EXPECT_EQ(figuresOfRow(text, QStringLiteral("本期完成清单金额")).first(), amountText(done));

    const QString statement = printed(QStringLiteral("清单支付报表"), QStringLiteral("清单支付报表_无编号清单"));
    const QStringList lines = statement.split(QLatin1Char('\n'));
    const auto lumpRow = std::find_if(lines.cbegin(), lines.cend(),
        [](const QString& line) { return line.contains(QStringLiteral("路面工程总价包干")); });
    ASSERT_NE(lumpRow, lines.cend()) << statement.left(3000).toStdString();
    EXPECT_EQ(figuresOfRow(*lumpRow, QString()).mid(0, 1), QStringList { amountText(lump) });
    EXPECT_EQ(figuresOfRow(statement, QStringLiteral("合计")).mid(0, 3),
        (QStringList { amountText(ledgerTotal), amountText(done), amountText(done) }));
}

// The ledger template's items outside the chapters that the ledger's total
// counts, by their fixed IDs, each with its caption on the certificate, its
// price and contract quantity, and the quantities measured in periods 1 and
// 2; the claims hold nothing.
struct LedgerItem {
    int id;
    const char* caption;
    double price, quantity, period1, period2;
};
const LedgerItem kLedgerItems[] = {
    { 2, "计日工", 100, 500, 20, 50 },
    { 3, "暂列金额", 100000, 1, 0, 0 },
    { 7, "价格调整", 1000, 10, 1, 3 }, // on its 价格指数调差
    { 34, "暂估价调整", 2000, 5, 1, 0 },
    { 9, "索赔", 0, 0, 0, 0 },
    { 15, "奖励", 8000, 1, 0, 1 },
    { 16, "发包人索赔（扣减）", 5000, 2, 0, 1 },
};

// 中期支付证书 with a figure on every item outside the chapters that the
// ledger's total counts (the claims left empty), in period 2: each prints on
// a row of its own between 清单合计 and 本期完成清单金额 (the empty claims
// too; the employer's claims as the ledger shows them, marked as a
// deduction), and in each of 到上期末累计, 本期 and 到本期末累计 清单合计 and
// those rows, the employer's claims taken off, add up to 本期完成清单金额,
// the ledger's total. The page goes under build/shots/standard_forms/ as
// 中期支付证书_发包人索赔-1.png.
TEST_F(StandardForms, TheCertificatePrintsEveryItemItsCompletionCounts)
{
    fillLedger();
    QMap<int, int> leaves; // by the index into kLedgerItems
    for (int i = 0; i < int(std::size(kLedgerItems)); ++i)
        if (kLedgerItems[i].price != 0)
            leaves[i] = TypeLedgerItem(*tender, kLedgerItems[i].id, kLedgerItems[i].price, kLedgerItems[i].quantity);
    fillProperties();
    const auto measureItems = [&](double LedgerItem::*period) {
        for (auto it = leaves.begin(); it != leaves.end(); ++it)
            if (kLedgerItems[it.key()].*period != 0)
                TypeMeasured(*tender, it.value(), "CurDealQuantity", kLedgerItems[it.key()].*period);
    };
    newPeriod();
    measureQuantities(period1Report);
    measureItems(&LedgerItem::period1);
    tender->SaveProject();
    tender->LockForSubmit();
    newPeriod();
    measureQuantities(period2Report);
    measureItems(&LedgerItem::period2);
    tender->SaveProject();
    ASSERT_EQ(tender->PhaseIndex(), 2);

    const QString text = printed(QStringLiteral("中期支付证书"), QStringLiteral("中期支付证书_发包人索赔"));
    struct Columns {
        double pre = 0, cur = 0, end = 0;
    };
    Columns sum { completion(period1Report), completion(period2Report),
        completion(period1Report) + completion(period2Report) };
    EXPECT_EQ(figuresOfRow(text, QStringLiteral("清单合计")),
        shown({ contractPrice(), contractPrice(), sum.pre, sum.cur, sum.end }))
        << text.toStdString();
    for (const LedgerItem& item : kLedgerItems) {
        SCOPED_TRACE(item.caption);
        const double contract = item.price * item.quantity;
        const Columns own { item.price * item.period1, item.price * item.period2,
            item.price * (item.period1 + item.period2) };
        EXPECT_EQ(figuresOfRow(text, QString::fromUtf8(item.caption)),
            shown({ contract, contract, own.pre, own.cur, own.end }));
        const double sign = LedgerDeducts(item.id) ? -1 : 1;
        sum.pre += sign * own.pre;
        sum.cur += sign * own.cur;
        sum.end += sign * own.end;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto claimLine = std::find_if(lines.cbegin(), lines.cend(),
        [](const QString& line) { return line.trimmed().startsWith(QStringLiteral("发包人索赔（扣减）")); });
    ASSERT_NE(claimLine, lines.cend());
    EXPECT_TRUE(claimLine->contains(QStringLiteral("扣款（减）"))) << claimLine->toStdString();
    // The rows stand between 清单合计 and 本期完成清单金额.
    EXPECT_LT(text.indexOf(QStringLiteral("清单合计")), text.indexOf(QStringLiteral("计日工")));
    EXPECT_LT(text.indexOf(QStringLiteral("发包人索赔（扣减）")), text.indexOf(QStringLiteral("本期完成清单金额")));
    const QStringList completed = figuresOfRow(text, QStringLiteral("本期完成清单金额"));
    EXPECT_EQ(completed, shown({ sum.pre, sum.cur, sum.end }));
    const TStageData& stage = *TMeasureModule::Of(*tender)->StageData();
    EXPECT_EQ(completed.value(2), amountText(stage.GetBillsTotal(StagePeriod::End, MeasureKind::Gather)));
}

} // namespace
