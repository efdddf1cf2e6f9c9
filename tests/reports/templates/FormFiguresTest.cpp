// The figures of the shipped forms held to their column heads. One tender is
// built as a user builds it, once for all the tests here: the template ledger
// with bills under chapters 100 to 400 and a priced lump sum without a bill
// code, a figure on each of its items outside the chapters that its total
// counts (daywork, a provisional sum, the price adjustment's 价格指数调差, a
// provisional-estimate adjustment, claims, a reward and the employer's
// claims, the claims and the employer's claims on sub-items of the user's
// with a bill code and without), a material of the price adjustment on a
// concrete bill, quantity and
// unit-price change orders, period 1 reported, audited and approved, period 2
// reported and audited in round 1, each period with its own information
// price, change orders and certificates (中间计量, by work item in period 1,
// by bill in period 2). Every bound field thus holds a value of its own, and each
// column of a form is compared with what the program's own page shows under
// the same head. The earth bill also stands under a second work item,
// measured there in period 1 only (a quantity change on an order of its
// own), so that a bill's ledger and cumulative figures are more than the
// leaves a list keeps. PDFs and PNGs of the forms go under
// build/shots/form_figures/.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/changes/IChangeOrderPicker.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/changes/TBGLSelectInfo.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/ZipArchive.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/template/TPrintComXML.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TStaffData.h"
#include "project/util/AppPaths.h"
#include "project/util/DealPaymentText.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateNode.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/templates/CodeColumns.h"
#include "tests/reports/templates/FormSummaryRules.h"
#include "tests/reports/templates/FormTotals.h"
#include "tests/reports/templates/LedgerTyping.h"
#include "tests/reports/templates/PrintedText.h"
#include "tests/reports/templates/TemplateCheck.h"
#include "tests/support/ListedTender.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <tuple>

namespace
{

const QString kPacked = QStringLiteral(QM_PACKED_TEMPLATES);
const QString kShots = QStringLiteral(QM_SHOTS_DIR "/form_figures");
const QString kTenderFile = QStringLiteral("{FORMS}");
const QString kTenderName = QStringLiteral("FG-2合同段");

// A bill of the ledger: code (empty for the lump sum), name, unit, unit
// price, contract quantity and the template's chapter and work item it goes
// under.
using Bill = TypedBill;

enum BillIndex { kInsurance, kEarth, kFill, kConcrete, kLumpSum, kEarthElsewhere };
const Bill kBills[] = {
    { "101-1", "保险费", "总额", 50000, 1, 0, 0 }, { "203-1-a", "挖土方", "m3", 12.5, 8000, 1, 1 },
    { "204-1-a", "利用土方填筑", "m3", 9.8, 6000, 1, 2 }, { "410-2-a", "C30混凝土", "m3", 680, 3200, 3, 7 },
    { "", "路面工程总价包干", "总额", 200000, 1, 2, 0 },
    { "203-1-a", "挖土方", "m3", 12.5, 5000, 1, 2 }, // after kEarth in ledger order
};

// The ledger template's items outside the chapters that its total counts,
// each holding a figure: its fixed ID, price and contract quantity, and the
// quantities measured in periods 1 and 2. The price adjustment holds the
// cement's (材料价差调整) and its 价格指数调差 (7-2, measured in period 1
// only); the claims and the employer's claims hold theirs on a sub-item the
// user typed below them, with a bill code and without one: none of these
// is a bill.
struct FixedItem {
    int id;
    double price, quantity, period1, period2;
    const char* subCode = nullptr; // a sub-item's bill code ("" none)
    const char* subName = nullptr; // the sub-item's name; null: on the item
};
const FixedItem kFixedItems[] = {
    { 2, 120, 300, 25, 25 }, // 计日工: 101 普工 under 劳务
    { 3, 50000, 1, 0, 0 }, // 暂列金额, never measured
    { 7, 1500, 2, 1, 0 }, // 价格调整: on its 价格指数调差
    { 34, 1000, 10, 2, 1 }, // 暂估价调整
    { 9, 3000, 1, 0, 1, "SP-01", "工期延误索赔" }, // 索赔
    { 15, 6000, 1, 1, 0 }, // 奖励
    { 16, 2000, 5, 1, 1, "", "违约扣款" }, // 发包人索赔（扣减）
};

// The fill's new unit price of its unit-price change orders.
constexpr double kFillNewPrice = 10.6;

// The material: 水泥, 0.4 t in a cubic metre of C30 concrete; base price
// 400 and a risk range of 5 % (20); information price 450 in period 1
// (valid difference 30) and 460 in period 2 (valid difference 40).
constexpr double kCementPerCubicMetre = 0.4;

// What a period measures, by bill: contract quantities; the quantity change
// of the earth and the unit-price change of the fill with the order each
// draws on; the audit round's cut of the earth's contract quantity; a
// quantity change of the earth under its second work item, with its order
// (none without one).
struct PeriodPlan {
    std::map<int, double> deal;
    double earthChange;
    const char* earthOrder;
    double fillPriceChange;
    const char* fillOrder;
    double earthAudited;
    const char* infoPrice;
    const char* usedQuantity;
    double elsewhereChange;
    const char* elsewhereOrder;
};
const PeriodPlan kPeriod1 { { { kInsurance, 0.4 }, { kEarth, 3000 }, { kFill, 2000 }, { kConcrete, 25 },
                                { kLumpSum, 0.3 } },
    150, "BG-Q1", 2000, "BG-P1", 2900, "450", "9", 120, "BG-Q3" };
const PeriodPlan kPeriod2 { { { kInsurance, 0.3 }, { kEarth, 2500 }, { kFill, 1500 }, { kConcrete, 70.75 },
                                { kLumpSum, 0.2 } },
    80, "BG-Q2", 1500, "BG-P2", 2400, "460", "30", 0, nullptr };

// The change-order picker as the user answers it: each change draws its
// whole quantity on the order named for the bill.
class OrderPicker final : public IChangeOrderPicker
{
public:
    bool ShowBGLSelectForm(const TBGLSelectInfo&, TBGLSelectInfo& selection, TProjectData*) override
    {
        if (orders.empty()) {
            ADD_FAILURE() << "the change-order picker was not expected";
            return false;
        }
        selection.SetBGLCodeText(orders.front());
        selection.SetBGLNumText(QString::number(selection.Quantity));
        orders.pop_front();
        return true;
    }
    std::deque<QString> orders;
};

// The figures of a line after its label, in their order.
QStringList figuresOf(const QString& line)
{
    static const QRegularExpression number(QStringLiteral("-?\\d{1,3}(?:,\\d{3})*\\.\\d+"));
    QStringList figures;
    auto it = number.globalMatch(line);
    while (it.hasNext())
        figures << it.next().captured();
    return figures;
}

// The change orders printed at the end of a row's line, with the lines of
// its cell wrapped above and below it (the lines that hold nothing else).
QString ordersPrintedOn(const QStringList& lines, int row)
{
    static const QRegularExpression ordersOnly(QStringLiteral("^BG-\\S*$"));
    const auto wrapped = [&](int i) {
        return i >= 0 && i < lines.size() && ordersOnly.match(lines.at(i).trimmed()).hasMatch() ? lines.at(i).trimmed()
                                                                                                : QString();
    };
    const QString last = lines.at(row).trimmed().section(QLatin1Char(' '), -1);
    return wrapped(row - 1) + (last.startsWith(QStringLiteral("BG-")) ? last : QString()) + wrapped(row + 1);
}

// The first line of the text that holds every word, trimmed.
QString lineWith(const QString& text, const QStringList& words)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return line.contains(w); }))
            return line.trimmed();
    return QStringLiteral("no line with ") + words.join(QLatin1Char(' '));
}

class FormFigures : public ReportTender
{
protected:
    FormFigures()
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt"), dealPaymentTxtPath()));
        RegisterProgramReportModules(manager);
        manager.FindOpenTender = [this](int id) { return id == 1 ? tender.get() : nullptr; };
        manager.FindTenderRecord = [](int id) -> std::optional<TTenderListRecord> {
            if (id != 1)
                return std::nullopt;
            return TTenderListRecord { 1, kTenderName, kTenderFile };
        };
        manager.SelectTendersDialog = [](QList<TSelectProject>& selection, int, int) {
            TSelectProject entry;
            entry.ProjectID = 1;
            entry.IsTender = true;
            selection = { entry };
            return true;
        };
        openBuiltTender();
    }

    TLedgerModules& ledger() { return *TLedgerModules::Of(*tender); }
    TBillsMeasureData& measure() { return *TMeasureModule::Of(*tender)->MeasureData(); }
    TStageData& stage() { return *TMeasureModule::Of(*tender)->StageData(); }
    TProjectGLData& materials() { return TMaterialModule::Of(*tender)->ProjectGL(); }
    TBGLData& changes() { return TBGLModule::Of(*tender)->Data(); }
    TDealPaymentData& items() { return tender->FindModule<TDealPaymentModule>()->Data(); }
    TPhasePayData& pay() { return *tender->PhaseData().FindModule<TPhasePayModule>()->Data(); }

    // The ledger record of a bill of the fixture.
    TBillsRecord* billRecord(int bill) { return ledger().BillsData().FindRecord(billIDs().at(bill)); }
    // The viewed stage's record of a bill (the measurement page's row).
    TStageRecord* stageRecord(int bill) { return stage().FindRecord(billIDs().at(bill)); }
    TProjectGLRecord* cement() { return materials().FindRecord(1); }

    // The fixture's leaves of a bill (those of the same code, name, unit and
    // price; the lump sum without a code alone), in ledger order.
    static QList<int> leavesOf(int bill)
    {
        QList<int> leaves;
        for (int other = 0; other < int(std::size(kBills)); ++other) {
            const Bill& a = kBills[bill];
            const Bill& b = kBills[other];
            const bool sameBill = *a.code ? QLatin1String(a.code) == QLatin1String(b.code)
                    && QString::fromUtf8(a.name) == QString::fromUtf8(b.name)
                    && QString::fromUtf8(a.unit) == QString::fromUtf8(b.unit) && a.price == b.price
                                          : other == bill;
            if (sameBill)
                leaves << other;
        }
        return leaves;
    }

    // The orders a page column of a bill's leaves names, merged (each once,
    // in ledger order).
    QString billOrders(int bill, const QString& column)
    {
        QStringList orders;
        for (int leaf : leavesOf(bill))
            for (const QString& order :
                stageRecord(leaf)->ValueByName(column)->AsString().split(u';', Qt::SkipEmptyParts))
                if (!orders.contains(order))
                    orders << order;
        return orders.join(u';');
    }

    // The ledger IDs of the bills, in the order of kBills.
    static QList<int>& billIDs()
    {
        static QList<int> ids;
        return ids;
    }
    // The ledger IDs of the leaves of kFixedItems, in its order: the first
    // is the daywork bill.
    static QList<int>& fixedIDs()
    {
        static QList<int> ids;
        return ids;
    }

    // The form laid out for the viewed period and round as the report window
    // lays it out, written as PDF with its pages as PNGs under the shot name;
    // the text poppler reads from the PDF.
    QString printed(const QString& form, const QString& shot)
    {
        lay(form);
        return PdfText(PdfWithShots(report, kShots, shot));
    }

    // The form loaded, fetched and paginated for the viewed period and round.
    void lay(const QString& form)
    {
        tender->PrepareReportData(true);
        TReportPrepare prepare(*tender);
        TemplateCheckContext context { *tender, manager, prepare, ui };
        const QString file = kPacked + QLatin1Char('/') + form + QStringLiteral(".srt");
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        EXPECT_EQ(
            CheckTemplate(archiver.ExtractDocument(), TTemplateNode(file).HeaderText, context, report), QStringList());
    }

    // The amount to the end of the viewed period of the payment item, as the
    // contract payment page shows it.
    double paymentEnd(const QString& item)
    {
        const TndDataRecord* record = items().FindByName(item);
        EXPECT_NE(record, nullptr) << item.toStdString();
        const TndDataRecord* row
            = record ? pay().FindRecord(record->ValueByName(QStringLiteral("ID"))->AsInteger()) : nullptr;
        return row ? row->ValueByName(TPhasePayData::EndTotalPriceField(tender->PhaseData().StageIndex()))->AsFloat()
                   : 0.0;
    }

    std::unique_ptr<TProjectData> tender;
    TMemoryReportManager manager;
    TPrintComXML report;

private:
    // The tender of the fixture: built in the first test that needs it and
    // kept; each test opens its own copy in its own program folder.
    void openBuiltTender()
    {
        static QTemporaryDir store;
        const QString kept = store.filePath(QStringLiteral("tender"));
        if (QFile::exists(kept)) {
            EXPECT_TRUE(QFile::copy(kept, GetProjectsPath() + kTenderFile));
            tender = OpenListedTender(kTenderFile, kTenderName);
            return;
        }
        QTemporaryDir empty;
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), empty.filePath(QStringLiteral("Main.dat"))));
        zipFolder(empty.path(), GetProjectsPath() + kTenderFile);
        tender = OpenListedTender(kTenderFile, kTenderName);
        build();
        tender.reset();
        EXPECT_TRUE(QFile::copy(GetProjectsPath() + kTenderFile, kept));
        tender = OpenListedTender(kTenderFile, kTenderName);
    }

    void typeLedger(int id, const char* field, const QString& text) { TypeLedgerText(*tender, id, field, text); }

    void typeMeasure(int bill, const char* field, double value)
    {
        TndDataView& view = measure().ndvBillsMeasure();
        const int row = view.IndexOfRecord(billRecord(bill));
        view.SetCellText(row, view.FindColumn(QString::fromLatin1(field))->Index(), QString::number(value));
    }

    void typeMaterial(const char* column, const QString& text)
    {
        TndDataView& view = materials().ndvProjectGL();
        view.SetCellText(view.IndexOfRecord(cement()), view.FindColumn(QLatin1String(column))->Index(), text);
    }

    void fillLedger()
    {
        billIDs().clear();
        for (const Bill& bill : kBills)
            billIDs() << TypeLedgerBill(*tender, bill);
        fixedIDs().clear();
        for (const FixedItem& item : kFixedItems)
            fixedIDs() << (item.subName
                    ? TypeLedgerSubItem(*tender, item.id, item.subCode, item.subName, "项", item.price, item.quantity)
                    : TypeLedgerItem(*tender, item.id, item.price, item.quantity));
    }

    void fillProperties()
    {
        TProjProperties& properties = tender->Properties();
        TContractInfo& contract = properties.Contract();
        contract.ProjectName = QStringLiteral("沿江高速公路建设项目");
        contract.DealName = QStringLiteral("沿江高速公路FG-2合同段施工合同");
        contract.DealIndex = QStringLiteral("FG-02");
        contract.CName = QStringLiteral("华路桥梁工程有限公司");
        contract.SName = QStringLiteral("江城交通监理咨询公司");
        properties.SaveAll();
        properties.SetDeadline(QStringLiteral("2026-11-25"));
        properties.SetContractPrice(ledger().BillsData().GetBillsTotal(BillsAmount::TotalPrice));
        properties.SetStartedSubsist(100000);
        items().CalculateLimits();
    }

    void addOrder(const QString& code, int bill, double quantity)
    {
        changes().AddBGL(code);
        TRecordSet& orderBills = changes().cdsBGBillsView();
        orderBills.Append();
        orderBills.FieldByName(QStringLiteral("B_Code")).SetAsString(QString::fromUtf8(kBills[bill].code));
        orderBills.FieldByName(QStringLiteral("Quantity")).SetText(QString::number(quantity));
        orderBills.Post();
    }

    void addCement()
    {
        TndDataView& view = materials().ndvProjectGL();
        TndDataRecord* row = view.AddRecord();
        const auto type = [&](const char* column, const char* text) {
            view.SetCellText(
                view.IndexOfRecord(row), view.FindColumn(QLatin1String(column))->Index(), QString::fromUtf8(text));
        };
        type("Code", "1");
        type("Name", "水泥");
        type("Units", "t");
        type("BasePrice", "400");
        type("RiskRange", "5");
        TDetailGLData& rows = TMaterialModule::Of(*tender)->DetailGL();
        const int concrete = billIDs().at(kConcrete);
        rows.AddMaterials(concrete, { cement() });
        for (TDetailGLRecord* use : rows.GetBillsMaterials(concrete))
            use->Quantity()->SetAsFloat(kCementPerCubicMetre);
    }

    void newPeriod() { OpenNewPeriod(*tender); }

    void measurePeriod(const PeriodPlan& plan, double FixedItem::*fixedQuantity)
    {
        for (int i = 0; i < int(std::size(kFixedItems)); ++i)
            if (kFixedItems[i].*fixedQuantity != 0)
                TypeMeasured(*tender, fixedIDs().at(i), "CurDealQuantity", kFixedItems[i].*fixedQuantity);
        typeMaterial("InfoPrice", QString::fromLatin1(plan.infoPrice));
        typeMaterial("UsedQuantity", QString::fromLatin1(plan.usedQuantity));
        typeMeasure(kFill, "NewPrice", kFillNewPrice);
        for (const auto& [bill, quantity] : plan.deal)
            typeMeasure(bill, "CurDealQuantity", quantity);
        OrderPicker picker;
        ChangeOrderPickerScope scope(picker);
        picker.orders = { QString::fromLatin1(plan.earthOrder), QString::fromLatin1(plan.fillOrder) };
        if (plan.elsewhereOrder)
            picker.orders.push_back(QString::fromLatin1(plan.elsewhereOrder));
        typeMeasure(kEarth, "CurQcQuantity", plan.earthChange);
        typeMeasure(kFill, "CurPcQuantity", plan.fillPriceChange);
        if (plan.elsewhereOrder)
            typeMeasure(kEarthElsewhere, "CurQcQuantity", plan.elsewhereChange);
        EXPECT_TRUE(picker.orders.empty());
        materials().CalculatePriceMargin();
    }

    // The report is saved and submitted; the supervisor's round 1 begins
    // from it and cuts the earth's contract quantity.
    void auditRound(int period, const PeriodPlan& plan)
    {
        tender->SaveProject();
        tender->LockForReply();
        tender->AddAuditToOpenPhases();
        tender->SwitchPhase(period);
        TRecordSet& staff = tender->StaffData().cdsStaff();
        ASSERT_TRUE(staff.Locate(QStringLiteral("PhaseID;StageID"), QVariantList { period, 1 }));
        staff.Edit();
        staff.FieldByName(QStringLiteral("Company")).SetAsString(QStringLiteral("江城交通监理咨询公司"));
        staff.Post();
        typeMeasure(kEarth, "CurDealQuantity", plan.earthAudited);
        materials().CalculatePriceMargin();
    }

    void build()
    {
        ASSERT_TRUE(tender->IsNewFile());
        fillLedger();
        fillProperties();
        for (const auto& [code, bill, quantity] : { std::tuple { "BG-Q1", kEarth, 400.0 },
                 std::tuple { "BG-Q2", kEarth, 200.0 }, std::tuple { "BG-Q3", kEarthElsewhere, 300.0 },
                 std::tuple { "BG-P1", kFill, 3000.0 }, std::tuple { "BG-P2", kFill, 2500.0 } })
            addOrder(QString::fromLatin1(code), bill, quantity);
        newPeriod();
        addCement();
        measurePeriod(kPeriod1, &FixedItem::period1);
        auditRound(1, kPeriod1);
        ASSERT_FALSE(HasFatalFailure());
        buildCertificates(&TZJJLData::BuildByXmj);
        tender->LockForSubmit();
        newPeriod();
        measurePeriod(kPeriod2, &FixedItem::period2);
        auditRound(2, kPeriod2);
        buildCertificates(&TZJJLData::BuildByGcl);
        tender->SaveProject();
    }

    // The certificates of the viewed period, by work item (0号台账格式) in
    // period 1 and by bill (总量控制格式) in period 2.
    void buildCertificates(void (TZJJLData::*build)())
    {
        TZJJLData& certificates = TZJJLModule::Of(tender->PhaseData())->Data();
        (certificates.*build)();
        certificates.Save();
    }
};

// 材料价格调整计算表 prints under 调差数量 and 调差金额 the adjustment of the
// 材料调差 page (its PM_Quantity and PM_TotalPrice) for the period and round
// shown, not the consumption analysis; its 合计 is that adjustment. A
// material with base price 400, information price 460 and a risk range of
// 5 % on 28.3 t adjusts 1,132.00; reprinted for period 1 (450, 10 t) 300.00.
TEST_F(FormFigures, TheMaterialFormPrintsTheAdjustmentOfThePriceAdjustmentPage)
{
    ASSERT_EQ(tender->PhaseIndex(), 2);
    const struct {
        int period;
        int stage;
        double quantity;
        double amount;
        const char* shot;
    } views[] = { { 2, 1, 28.3, 1132, "材料价格调整计算表_第2期_第1审" },
        { 2, 0, 28.3, 1132, "材料价格调整计算表_第2期_原报" }, { 1, 1, 10, 300, "材料价格调整计算表_第1期" } };
    for (const auto& view : views) {
        SCOPED_TRACE(view.shot);
        tender->SwitchPhase(view.period);
        tender->SwitchStage(view.stage);
        // The page.
        EXPECT_DOUBLE_EQ(cement()->PM_Quantity()->AsFloat(), view.quantity);
        EXPECT_DOUBLE_EQ(cement()->PM_TotalPrice()->AsFloat(), view.amount);
        const QString text = printed(QStringLiteral("材料价格调整计算表"), QString::fromUtf8(view.shot));
        const QString price = view.period == 1 ? QStringLiteral("450.00") : QStringLiteral("460.00");
        const QString valid = view.period == 1 ? QStringLiteral("30.00") : QStringLiteral("40.00");
        EXPECT_EQ(figuresOf(lineWith(text, { QStringLiteral("水泥") })),
            (QStringList { QStringLiteral("400.00"), price, QStringLiteral("5.00"),
                view.period == 1 ? QStringLiteral("50.00") : QStringLiteral("60.00"), valid,
                quantityText(cement()->PM_Quantity()->AsFloat()), amountText(cement()->PM_TotalPrice()->AsFloat()) }))
            << text.left(2000).toStdString();
        EXPECT_EQ(figuresOf(lineWith(text, { QStringLiteral("合计") })),
            QStringList { amountText(cement()->PM_TotalPrice()->AsFloat()) });
    }
}

// 合同支付汇总表: 累计完成金额 of the tender's row is its cumulative
// completion, the 到本期末累计 of 本期完成清单金额 on the contract payment page,
// not its contract amount with the changes; 累计变更金额 is the quantity and
// the unit-price changes to the end of the period shown, the latest here,
// so the ledger's changes to date.
TEST_F(FormFigures, TheContractPaymentSummaryPrintsTheCumulativeCompletion)
{
    const double completed = paymentEnd(QStringLiteral("本期完成清单金额"));
    const double contract = ledger().BillsData().GetBillsTotal(BillsAmount::TotalPrice);
    const double changed = ledger().BillsData().GetBillsTotal(BillsAmount::AddQc)
        + ledger().BillsData().GetBillsTotal(BillsAmount::AddPc);
    ASSERT_NE(ledger().BillsData().GetBillsTotal(BillsAmount::AddPc), 0);
    ASSERT_GT(completed, 0);
    ASSERT_NE(completed, contract + changed);
    const QString text = printed(QStringLiteral("合同支付汇总表"), QStringLiteral("合同支付汇总表"));
    const QStringList row = figuresOf(lineWith(text, { QStringLiteral("1 "), kTenderName, QStringLiteral(".00") }));
    ASSERT_GE(row.size(), 3) << text.left(2000).toStdString();
    EXPECT_EQ(row.mid(0, 3), (QStringList { amountText(contract), amountText(changed), amountText(completed) }))
        << text.left(2000).toStdString();
    EXPECT_EQ(figuresOf(lineWith(text, { QStringLiteral("合计") })).mid(0, 3),
        (QStringList { amountText(contract), amountText(changed), amountText(completed) }));
}

// 合同支付汇总表 over two tenders: FG-2合同段 open and viewed at period 1
// while its period 2 has quantity and unit-price changes of its own, and a
// copy of it that is not open, read at its last period (2, round 1). Every
// figure of a tender's row is of the period it is read at, as that period's
// 中期支付证书 prints it: 合同金额 and 累计变更金额 the certificate's contract
// amounts and its changed amounts less them, over 清单合计 and the ledger's
// other items (发包人索赔（扣减） taken off), never the ledger's changes to
// date; 累计完成金额, 上期末支付, 本期支付 and 本期末支付 those of
// 本期完成清单金额. 支付比例 is the completion to date over the contract amount
// with the changes, and 合计 adds the two rows.
TEST_F(FormFigures, TheContractPaymentSummaryPrintsEveryFigureOfThePeriodOnItsHead)
{
    const QString copyFile = QStringLiteral("{FORMS-COPY}");
    const QString copyName = QStringLiteral("FG-3合同段");
    ASSERT_TRUE(QFile::copy(GetProjectsPath() + kTenderFile, GetProjectsPath() + copyFile));
    manager.FindTenderRecord = [&](int id) -> std::optional<TTenderListRecord> {
        if (id == 1)
            return TTenderListRecord { 1, kTenderName, kTenderFile };
        if (id == 2)
            return TTenderListRecord { 2, copyName, copyFile };
        return std::nullopt;
    };
    manager.SelectTendersDialog = [](QList<TSelectProject>& selection, int, int) {
        selection.clear();
        for (const int id : { 1, 2 }) {
            TSelectProject entry;
            entry.ProjectID = id;
            entry.IsTender = true;
            selection << entry;
        }
        return true;
    };

    struct Certified {
        double contract = 0, change = 0, pre = 0, cur = 0, end = 0;
    };
    const QStringList ledgerItems { QStringLiteral("清单合计"), QStringLiteral("计日工"), QStringLiteral("暂列金额"),
        QStringLiteral("价格调整"), QStringLiteral("暂估价调整"), QStringLiteral("索赔"), QStringLiteral("奖励") };
    const QString deducted = QStringLiteral("发包人索赔（扣减）");
    const auto certified = [&](int period) {
        tender->SwitchPhase(period);
        tender->SwitchStage(1);
        lay(QStringLiteral("中期支付证书"));
        Certified c;
        const TFieldRec* items = report.FindFieldByName(QStringLiteral("Item"));
        EXPECT_NE(items, nullptr);
        const auto at = [&](int row, const char* column) {
            return report.FindFieldByName(QLatin1String(column))->Values.at(row).toDouble();
        };
        for (int row = 0; items && row < items->ValueCount; ++row) {
            const QString item = items->Values.at(row).toString();
            if (ledgerItems.contains(item) || item == deducted) {
                const double sign = item == deducted ? -1 : 1;
                c.contract += sign * at(row, "ContractAmount");
                c.change += sign * (at(row, "ChangedAmount") - at(row, "ContractAmount"));
            } else if (item == QStringLiteral("本期完成清单金额")) {
                c.pre = at(row, "PreAmount");
                c.cur = at(row, "CurAmount");
                c.end = at(row, "EndAmount");
            }
        }
        return c;
    };
    const Certified last = certified(2);
    const Certified viewed = certified(1);
    const double changesToDate = ledger().BillsData().GetBillsTotal(BillsAmount::AddQc)
        + ledger().BillsData().GetBillsTotal(BillsAmount::AddPc);
    ASSERT_GT(viewed.change, 0);
    ASSERT_GT(last.change, viewed.change) << "period 2 changes more";
    ASSERT_NEAR(last.change, changesToDate, 0.005);
    ASSERT_GT(viewed.cur, 0);
    ASSERT_EQ(tender->PhaseIndex(), 1);

    // The figures of a row as printed: a cell of 0 stays empty.
    const auto row = [](const Certified& c) {
        QStringList figures;
        for (const double figure :
            { c.contract, c.change, c.end, c.pre, c.cur, c.end, c.end / (c.contract + c.change) * 100 })
            if (figure != 0)
                figures << amountText(figure);
        return figures;
    };
    Certified both;
    for (const Certified& c : { viewed, last }) {
        both.contract += c.contract;
        both.change += c.change;
        both.pre += c.pre;
        both.cur += c.cur;
        both.end += c.end;
    }
    const QString text = printed(QStringLiteral("合同支付汇总表"), QStringLiteral("合同支付汇总表_两标段"));
    EXPECT_EQ(figuresOf(lineWith(text, { QStringLiteral("1 "), kTenderName, QStringLiteral(".00") })), row(viewed))
        << text.left(2000).toStdString();
    EXPECT_EQ(figuresOf(lineWith(text, { QStringLiteral("2 "), copyName, QStringLiteral(".00") })), row(last))
        << text.left(2000).toStdString();
    EXPECT_EQ(figuresOf(lineWith(text, { QStringLiteral("合计") })), row(both)) << text.left(2000).toStdString();
}

// The change-order column of the lists of changes names the orders of the
// list's kind, for the period (本期) or to date (累计), as the measurement
// page's 变更令 columns of the bill's leaves show them (the earth's second
// work item has its own order in period 1).
TEST_F(FormFigures, ChangeOrderColumnsNameTheOrdersOfTheirKindAndPeriod)
{
    const struct {
        const char* form;
        int bill;
        const char* shown; // the page's field
        const char* orders;
    } lists[] = { { "本期数量变更计量清单", kEarth, "QcBGLCode", "BG-Q2" },
        { "本期数量变更计量清单（按期）", kEarth, "QcBGLCode", "BG-Q2" },
        { "累计数量变更计量清单", kEarth, "EndQcBGLCode", "BG-Q1;BG-Q2;BG-Q3" },
        { "本期单价变更计量清单", kFill, "PcBGLCode", "BG-P2" },
        { "累计单价变更计量清单", kFill, "EndPcBGLCode", "BG-P1;BG-P2" } };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.form);
        const QString page = billOrders(list.bill, QString::fromLatin1(list.shown));
        EXPECT_EQ(page, QString::fromLatin1(list.orders));
        const QString form = QString::fromUtf8(list.form);
        lay(form);
        const TFieldRec* codes = nullptr;
        for (const auto& object : report.Lists().FlowObjects)
            if (object->Column && object->Column->Content == QStringLiteral("变更令号"))
                codes = object->Field;
        ASSERT_NE(codes, nullptr);
        const TFieldRec* bCodes = report.FindFieldByName(QStringLiteral("B_Code"));
        ASSERT_NE(bCodes, nullptr);
        // The bill's last row is the viewed period's (the list by period
        // has a row for each period, period 1's with its own order).
        const int row
            = int(bCodes->Values.mid(0, bCodes->ValueCount).lastIndexOf(QString::fromUtf8(kBills[list.bill].code)));
        ASSERT_GE(row, 0);
        EXPECT_EQ(codes->Values.at(row).toString(), page);
        if (form.endsWith(QStringLiteral("（按期）"))) {
            EXPECT_EQ(
                codes->Values
                    .at(bCodes->Values.mid(0, bCodes->ValueCount).indexOf(QString::fromUtf8(kBills[list.bill].code)))
                    .toString(),
                QString::fromLatin1(kPeriod1.earthOrder));
        }
        const QString text = printed(form, form);
        const QStringList lines = text.split(QLatin1Char('\n'));
        int printedRow = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).contains(QString::fromUtf8(kBills[list.bill].code)))
                printedRow = i;
        ASSERT_GE(printedRow, 0) << text.left(2000).toStdString();
        EXPECT_EQ(ordersPrintedOn(lines, printedRow), page) << text.left(2000).toStdString();
    }
}

// 逐期支付汇总表 of the default payment items: 累计扣保留金 is 质量保证金 to
// the end of each period, 动员预付款 the 开工预付款 paid in it and 累计扣回预付款
// the 扣回开工预付款 to its end, each period at its last round, as the
// contract payment page shows them.
TEST_F(FormFigures, ThePaymentByPeriodFormPrintsTheDefaultAdvanceAndRetention)
{
    const auto amount = [&](const char* item, bool toTheEnd) {
        const TndDataRecord* record = items().FindByName(QString::fromUtf8(item));
        EXPECT_NE(record, nullptr) << item;
        const int stage = tender->PhaseData().StageIndex();
        const TndDataRecord* row
            = record ? pay().FindRecord(record->ValueByName(QStringLiteral("ID"))->AsInteger()) : nullptr;
        return row ? row->ValueByName(
                            toTheEnd ? TPhasePayData::EndTotalPriceField(stage) : TPhasePayData::TotalPriceField(stage))
                         ->AsFloat()
                   : 0.0;
    };
    QMap<QString, QList<double>> page;
    for (const int period : { 1, 2 }) {
        tender->SwitchPhase(period);
        tender->SwitchStage(1);
        page[QStringLiteral("AddKhBlj")] << amount("质量保证金", true);
        page[QStringLiteral("Dyyfk")] << amount("开工预付款", false);
        page[QStringLiteral("AddKhDyyfk")] << amount("扣回开工预付款", true);
    }
    ASSERT_GT(page[QStringLiteral("AddKhBlj")].at(1), page[QStringLiteral("AddKhBlj")].at(0));
    ASSERT_GT(page[QStringLiteral("Dyyfk")].at(0), 0);
    const QString text = printed(QStringLiteral("逐期支付汇总表"), QStringLiteral("逐期支付汇总表"));
    for (auto it = page.cbegin(); it != page.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const TFieldRec* field = report.FindFieldByName(it.key());
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->ValueCount, 2);
        for (int period = 0; period < 2; ++period)
            EXPECT_NEAR(field->Values.at(period).toDouble(), it.value().at(period), 0.005) << "period " << period + 1;
    }
    EXPECT_TRUE(text.contains(amountText(page[QStringLiteral("AddKhBlj")].at(1)))) << text.toStdString();
    EXPECT_TRUE(text.contains(amountText(page[QStringLiteral("Dyyfk")].at(0)))) << text.toStdString();
}

// The completion is one item on every form: a user's payment whose name
// merely holds 本期完成计量 (本期完成计量调整, 500 typed in period 2) takes
// the completion neither of 逐期支付汇总表 nor of 合同支付汇总表; both print
// 本期完成清单金额 to the end of each period, as the contract payment page.
TEST_F(FormFigures, EveryFormTakesTheSameItemForTheCompletion)
{
    TDealPaymentData& data = items();
    TndDataRecord* added = data.nddDealPayment().AddRecord(true);
    added->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("本期完成计量调整"));
    added->EndUpdate();
    TndDataView& view = data.ndvDealPayment();
    view.SetCellText(
        view.IndexOfRecord(added), view.FindColumn(QStringLiteral("CurTotalPrice"))->Index(), QStringLiteral("500"));
    ASSERT_DOUBLE_EQ(paymentEnd(QStringLiteral("本期完成计量调整")), 500);
    tender->SaveProject();
    QList<double> completed;
    for (const int period : { 1, 2 }) {
        tender->SwitchPhase(period);
        tender->SwitchStage(1);
        completed << paymentEnd(QStringLiteral("本期完成清单金额"));
    }
    ASSERT_GT(completed.at(0), 0);

    lay(QStringLiteral("逐期支付汇总表"));
    const TFieldRec* byPeriod = report.FindFieldByName(QStringLiteral("EndGather"));
    ASSERT_NE(byPeriod, nullptr);
    ASSERT_EQ(byPeriod->ValueCount, 2);
    for (int period = 0; period < 2; ++period)
        EXPECT_NEAR(byPeriod->Values.at(period).toDouble(), completed.at(period), 0.005) << "period " << period + 1;

    lay(QStringLiteral("合同支付汇总表"));
    const TFieldRec* summary = report.FindFieldByName(QStringLiteral("EndDealTotalPrice"));
    ASSERT_NE(summary, nullptr);
    ASSERT_GT(summary->ValueCount, 0);
    EXPECT_NEAR(summary->Values.at(0).toDouble(), completed.at(1), 0.005);
}

// 本期完成计量清单 and 累计完成计量清单: 变更令号 names the orders the completion
// draws on, of both kinds: the earth's quantity orders (under both its work
// items) and the fill's unit-price orders, of the period or to date.
TEST_F(FormFigures, TheCompletionListsNameTheOrdersOfBothKinds)
{
    const struct {
        const char* form;
        const char* earth;
        const char* fill;
    } lists[]
        = { { "本期完成计量清单", "BG-Q2", "BG-P2" }, { "累计完成计量清单", "BG-Q1;BG-Q2;BG-Q3", "BG-P1;BG-P2" } };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.form);
        const QString text = printed(QString::fromUtf8(list.form), QString::fromUtf8(list.form));
        for (const auto& [bill, orders] : { std::pair { kEarth, list.earth }, std::pair { kFill, list.fill } })
            EXPECT_TRUE(lineWith(text, { QString::fromUtf8(kBills[bill].code) }).endsWith(QLatin1String(orders)))
                << text.left(3000).toStdString();
    }
}

// 累计完成计量清单: its 合计 row totals 台账 金额, 累计完成 金额 and 到本期末完成
// 金额, each in its own cell: the bills' ledger total and their completion
// to the end of the period twice. Every bill has been measured, the daywork
// bill and the lump sum without a code too (a row of its own), and the
// earth's whole ledger figure stands on its row.
TEST_F(FormFigures, TheCumulativeCompletionListTotalsEveryAmountColumnInItsCell)
{
    const QString text = printed(QStringLiteral("累计完成计量清单"), QStringLiteral("累计完成计量清单"));
    double ledgerTotal = 0;
    double completed = 0;
    QList<int> leaves = billIDs();
    leaves << fixedIDs().first(); // the daywork bill
    for (int id : leaves) {
        ledgerTotal += ledger().BillsData().FindRecord(id)->TotalPrice()->AsFloat();
        if (const TStageRecord* row = stage().FindRecord(id))
            completed += row->EndGatherTotalPrice()->AsFloat();
    }
    ASSERT_GT(completed, 0);
    EXPECT_EQ(figuresOf(lineWith(text, { QStringLiteral("合计") })),
        (QStringList { amountText(ledgerTotal), amountText(completed), amountText(completed) }))
        << text.toStdString();
}

// A tender saved with a certificate line of the employer's claims, as an
// earlier build made them (违约扣款, 1 项 at 2,000 in period 2, without a bill
// code), opens; 中间计量表, 中间计量汇总表 and 中间计量汇总表（按部位）
// document the measured bills and print no line of it, so that their
// totals stay what the bills' certificates hold. 自动生成 then drops it.
TEST_F(FormFigures, ACertificateOfTheEmployersClaimsSavedEarlierPrintsNoLine)
{
    ASSERT_EQ(tender->PhaseIndex(), 2);
    const struct {
        const char* form;
        const char* name;
        const char* amount;
    } forms[] = { { "中间计量表", "Name", "TotalPrice" }, { "中间计量汇总表", "Name", "TotalPrice" },
        { "中间计量汇总表（按部位）", "BillsName", "BillsCurGatherTotalPrice" } };
    const auto printedLines = [&](const char* form, const char* nameField, const char* amountField) {
        lay(QString::fromUtf8(form));
        const TFieldRec* names = report.FindFieldByName(QLatin1String(nameField));
        const TFieldRec* amounts = report.FindFieldByName(QLatin1String(amountField));
        EXPECT_TRUE(names && amounts) << form;
        QStringList lines;
        double total = 0;
        for (int row = 0; amounts && names && row < amounts->ValueCount; ++row) {
            lines << names->Values.at(row).toString();
            total += amounts->Values.at(row).toDouble();
        }
        return std::pair { lines, total };
    };
    QList<double> totals;
    for (const auto& form : forms)
        totals << printedLines(form.form, form.name, form.amount).second;

    const int claim = fixedIDs().at(6);
    TZJJLData* certificates = &TZJJLModule::Of(tender->PhaseData())->Data();
    ASSERT_EQ(certificates->FindByBills(claim), nullptr);
    const int id = certificates->nddZJJL().RecordCount() + 1;
    {
        TndDataSet::UpdateGuard bracket(certificates->nddZJJL());
        TndDataRecord* old = certificates->nddZJJL().AddRecord();
        old->ValueByName(QStringLiteral("ID"))->SetAsInteger(id);
        old->ValueByName(QStringLiteral("BillsID"))->SetAsInteger(claim);
        old->ValueByName(QStringLiteral("Type"))->SetAsInteger(1);
        old->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("2-%1").arg(id));
    }
    {
        TndDataSet::UpdateGuard bracket(certificates->nddZJJLDetail());
        TndDataRecord* line = certificates->nddZJJLDetail().AddRecord(true);
        line->ValueByName(QStringLiteral("ID"))->SetAsInteger(id);
        line->ValueByName(QStringLiteral("BillsID"))->SetAsInteger(claim);
        line->EndUpdate();
    }
    certificates->Save();
    tender->SaveProject();
    tender.reset();
    tender = OpenListedTender(kTenderFile, kTenderName);
    ASSERT_NE(tender, nullptr);
    certificates = &TZJJLModule::Of(tender->PhaseData())->Data();
    ASSERT_NE(certificates->FindByBills(claim), nullptr);

    for (int i = 0; i < int(std::size(forms)); ++i) {
        SCOPED_TRACE(forms[i].form);
        const auto [lines, total] = printedLines(forms[i].form, forms[i].name, forms[i].amount);
        EXPECT_FALSE(lines.contains(QStringLiteral("违约扣款"))) << lines.join(u' ').toStdString();
        EXPECT_NEAR(total, totals.at(i), 0.005);
    }
    printed(QStringLiteral("中间计量汇总表"), QStringLiteral("中间计量汇总表_存有发包人索赔的旧证书"));

    certificates->BuildByGcl();
    EXPECT_EQ(certificates->FindByBills(claim), nullptr);
    EXPECT_EQ(certificates->nddZJJL().RecordCount(), id - 1);
}

// ---- the whole set ------------------------------------------------------------

// The heads of the figure columns of the shipped forms, each with the fields
// that carry the figure it names (the names the data sets and the program's
// pages give them: Cur in the period, Pre before it, End to its end, Add as
// accumulated on the ledger; Deal contract measurement, Qc quantity change,
// Pc unit-price change, Gather completion). A head with a layer above it is
// written "upper|lower". A new head needs its line here.
struct Head {
    const char* head;
    const char* fields;
};
const Head kHeads[] = {
    { "数量", "Quantity" },
    { "单价", "Price BillsPrice" },
    { "台账数量", "Quantity" },
    { "合同数量", "DealQuantity Quantity" },
    { "差值", "DifferQuantity" },
    { "台账金额", "TotalPrice" },
    { "起始期", "BeginPhaseIndex" },
    { "截止期", "EndPhaseIndex" },
    { "合同金额", "TotalPrice DealTotalPrice ContractAmount" },
    { "区间完成|合同计量", "ZoneDealTotalPrice" },
    { "区间完成|变更计量", "ZoneQcTotalPrice" },
    { "区间完成|合计", "ZoneGatherTotalPrice" },
    { "金额", "TotalPrice PulsPayTotalPrice MinusPayTotalPrice" },
    { "项目单价", "P_Price" },
    { "项目数量", "P_Quantity" },
    { "项目金额", "P_TotalPrice" },
    { "项目累计完成数量", "P_AddGatherQuantity" },
    { "项目累计完成金额", "P_AddGatherTotalPrice" },
    { "累计完成数量", "AddGatherQuantity" },
    { "累计完成金额", "AddGatherTotalPrice EndGatherTotalPrice EndDealTotalPrice" },
    { "经济指标", "EcoIndex" },
    { "占比(%)", "Percent" },
    { "结算金额", "FinalTotalPrice" },
    { "扣款金额", "CutTotalPrice" },
    { "应付金额", "PayTotalPrice" },
    { "已付金额", "PaidTotalPrice" },
    { "本次支付", "PayingTotalPrice" },
    { "支付比例(%)", "PayPercent Precent" },
    { "合同计量数量", "AddDealQuantity" },
    { "合同计量金额", "AddDealTotalPrice" },
    { "变更计量金额", "AddQcTotalPrice AddCTotalPrice" },
    { "完成比例(%)", "Percent Precent EndRate" },
    { "清单数量", "Quantity" },
    { "清单金额", "TotalPrice" },
    { "变更金额", "BGTotalPrice ChangeTotalPrice CTotalPrice EndQcTotalPrice AddQcTotalPrice Bg" },
    { "变更数量", "Quantity EndQcQuantity" },
    { "上期末数量", "PreQuantity PreGatherQuantity" },
    { "上期末金额", "PreTotalPrice PreGatherTotalPrice" },
    { "本期数量", "CurQuantity BillsCurGatherQuantity CurGatherQuantity" },
    { "本期金额", "CurTotalPrice BillsCurGatherTotalPrice CurGatherTotalPrice" },
    { "累计数量", "EndQuantity EndGatherQuantity" },
    { "累计金额", "EndTotalPrice EndGatherTotalPrice" },
    { "完成(%)", "Percent" },
    { "变更计量数量", "AddQcQuantity" },
    { "本期完成", "CurGatherTotalPrice CurGather" },
    { "累计完成", "EndGatherTotalPrice AddGatherTotalPrice EndGather" },
    { "本期支付", "CurPayTotalPrice CurDealTotalPrice CurSjzf" },
    { "累计支付", "EndPayTotalPrice AddSjzf" },
    { "累计扣回", "EndCutTotalPrice EndRecovered" },
    { "设计数量", "DgnQuantity DgnQty" },
    { "初步设计金额", "cbTotalPrice" },
    { "施工图审查金额", "sscTotalPrice" },
    { "施工图合同金额", "shtTotalPrice" },
    { "合同设计数量", "htDgnQty" },
    { "变更设计数量", "bgDgnQty" },
    { "累计合同计量", "EndDealTotalPrice" },
    { "累计变更计量", "EndQcTotalPrice" },
    { "合同|数量", "Quantity DealQuantity" },
    { "合同|金额", "TotalPrice DealTotalPrice" },
    { "本期完成|数量", "CurGatherQuantity GatherQuantity" },
    { "本期完成|金额", "CurGatherTotalPrice GatherTotalPrice" },
    { "到本期末完成|数量", "EndGatherQuantity" },
    { "到本期末完成|金额", "EndGatherTotalPrice" },
    { "期数", "PhaseCount" },
    { "本期完成金额", "CurGatherTotalPrice" },
    { "完成比例%", "EndRate" },
    { "变更后金额", "GTotalPrice FinalTotalPrice ChangedAmount" },
    { "上期末完成", "PreGatherTotalPrice PreCompleteTotalPrice PreGather" },
    { "本期末完成", "EndGatherTotalPrice EndCompleteTotalPrice" },
    { "本期末数量", "EndGatherQuantity" },
    { "本期末金额", "EndGatherTotalPrice" },
    { "累计(%)", "EndPercent" },
    { "上期末(%)", "PrePercent" },
    { "本期(%)", "CurPercent" },
    { "项目合同金额", "P_TotalPrice" },
    { "项目变更金额", "P_AddQcTotalPrice" },
    { "项目累计完成", "P_AddGatherTotalPrice" },
    { "项目完成(%)", "P_Percent" },
    { "累计变更金额", "EndCTotalPrice" },
    { "上期末支付", "PreDealTotalPrice" },
    { "本期末支付", "EndDealTotalPrice" },
    { "合同总价", "DealTotalPrice" },
    { "计量数量", "Quantity" },
    { "计量金额", "TotalPrice" },
    { "签约合同价", "Qyht" },
    { "累计扣保留金", "AddKhBlj" },
    { "动员预付款", "Dyyfk" },
    { "累计扣回预付款", "AddKhDyyfk" },
    { "累计实际支付", "AddSjzf" },
    { "本期实际支付", "CurSjzf" },
    { "本标段数量", "SQuantity" },
    { "本标段金额", "STotalPrice" },
    { "对比标段数量", "CQuantity" },
    { "对比标段金额", "CTotalPrice" },
    { "数量差", "DQuantity" },
    { "金额差", "DTotalPrice" },
    { "本标段设计数量", "SDgnQuantity" },
    { "对比标段设计数量", "CDgnQuantity" },
    { "本标段单价", "SPrice" },
    { "对比标段单价", "CPrice" },
    { "单价差", "DPrice" },
    { "原报|数量", "ReferCurGatherQuantity" },
    { "原报|金额", "ReferCurGatherTotalPrice" },
    { "审核|数量", "ReplyCurGatherQuantity" },
    { "审核|金额", "ReplyCurGatherTotalPrice" },
    { "合同计量原报", "ReferCurDealTotalPrice" },
    { "合同计量审核", "ReplyCurDealTotalPrice" },
    { "变更令编号", "BGLCode" },
    { "本期变更数量", "Quantity" },
    { "本期变更金额", "TotalPrice" },
    { "已执行", "EndGatherTotalPrice" },
    { "到上期末累计", "PreAmount" },
    { "本期", "CurAmount" },
    { "到本期末累计", "EndAmount" },
    { "台账|数量", "Quantity" },
    { "台账|金额", "TotalPrice" },
    { "基准价", "BasePrice" },
    { "本期信息价", "InfoPrice" },
    { "风险幅度%", "RiskRange" },
    { "价差", "DeltaPrice" },
    { "有效价差", "ValidDeltaPrice" },
    { "调差数量", "PM_Quantity" },
    { "调差金额", "PM_TotalPrice" },
    { "变更|数量", "ChangeQuantity" },
    { "变更|金额", "ChangeTotalPrice" },
    { "到上期末完成|数量", "PreGatherQuantity" },
    { "到上期末完成|金额", "PreGatherTotalPrice" },
    { "已支付预付款", "Advance" },
    { "本期扣回", "CurRecovered" },
    { "剩余未扣回", "Remaining" },
    { "本期单价变更|数量", "CurPcQuantity" },
    { "本期单价变更|金额", "CurPcTotalPrice" },
    { "本期合同计量|数量", "CurDealQuantity" },
    { "本期合同计量|金额", "CurDealTotalPrice" },
    { "本期数量变更|数量", "CurQcQuantity" },
    { "本期数量变更|金额", "CurQcTotalPrice" },
    { "累计单价变更|数量", "EndPcQuantity" },
    { "累计单价变更|金额", "EndPcTotalPrice" },
    { "累计合同计量|数量", "EndDealQuantity" },
    { "累计合同计量|金额", "EndDealTotalPrice" },
    { "累计完成|数量", "EndGatherQuantity" },
    { "累计完成|金额", "EndGatherTotalPrice" },
    { "累计数量变更|数量", "EndQcQuantity" },
    { "累计数量变更|金额", "EndQcTotalPrice" },
};

// The fields a head names in a form; empty when the head is unknown. 第n期
// names the period's columns; 变更令号 of a list of changes names the orders
// of its kind, of the period (本期) or to date (累计), of a completion list
// the orders of both kinds.
QStringList fieldsNamedBy(const QString& form, const QString& head)
{
    static const QRegularExpression period(QStringLiteral("^第(\\d+)期\\|(数量|金额)$"));
    if (const QRegularExpressionMatch m = period.match(head); m.hasMatch())
        return { (m.captured(2) == QStringLiteral("数量") ? QStringLiteral("Quantity") : QStringLiteral("TotalPrice"))
            + m.captured(1) };
    if (head == QStringLiteral("变更令号")) {
        const QString when = form.startsWith(QStringLiteral("本期")) ? QStringLiteral("Cur") : QStringLiteral("End");
        if (form.contains(QStringLiteral("数量变更")))
            return { when + QStringLiteral("QcBGLCode") };
        if (form.contains(QStringLiteral("单价变更")))
            return { when + QStringLiteral("PcBGLCode") };
        // The completion is the contract measure and both kinds of change.
        if (form.contains(QStringLiteral("完成计量清单")))
            return { when + QStringLiteral("GatherBGLCode") };
        // The other lists of bills name the quantity-change orders to date.
        return { QStringLiteral("EndQcBGLCode"), QStringLiteral("BGLCode"), QStringLiteral("MergeBGLCode") };
    }
    QStringList named;
    for (const Head& h : kHeads)
        if (head == QString::fromUtf8(h.head))
            named = QString::fromLatin1(h.fields).split(QLatin1Char(' '));
    // The progress comparisons of several tenders give every tender a section
    // of its own, whose figures are the tender's own (P_ beside the sums).
    if (form.startsWith(QStringLiteral("各标段清单进度对比表")))
        for (const QString& field : QStringList(named))
            named << QStringLiteral("P_") + field;
    return named;
}

// The column heads over a column, from the top layer down, joined by "|".
QString headOver(const TTemplateLists& lists, const TPosInfoRec& column)
{
    QList<std::pair<double, QString>> over;
    for (const auto& head : lists.ColumnHeads)
        if (head->Pos.LeftPercent <= column.LeftPercent + 0.01 && head->Pos.RightPercent >= column.RightPercent - 0.01)
            over << std::pair { head->Pos.TopLayer, head->Content };
    std::sort(over.begin(), over.end());
    QStringList words;
    for (const auto& [layer, text] : over)
        words << text;
    return words.join(QLatin1Char('|'));
}

// A column of a bill's ledger figure: 数量 and 金额 under 台账, or under 合同
// (the ledger's contract quantities of the bills payment statement), and
// those of the ledger's own forms (0号台账…). 合同数量 of the other forms is
// the imported contract bills' figure, no ledger figure.
bool isLedgerColumn(const QString& form, const QString& head)
{
    static const QStringList heads { QStringLiteral("台账|数量"), QStringLiteral("台账|金额"),
        QStringLiteral("台账数量"), QStringLiteral("台账金额"), QStringLiteral("合同|数量"),
        QStringLiteral("合同|金额") };
    return heads.contains(head)
        || (form.startsWith(QStringLiteral("0号台账"))
            && (head == QStringLiteral("数量") || head == QStringLiteral("金额")));
}

bool showsAFigure(const TContentRec& object)
{
    const int type = object.Field->DataType;
    return type == ValueType::Float || type == ValueType::Double || type == 15 || object.ShowInfo.PrecisionSet
        || object.Field->Name.contains(QLatin1String("BGLCode"));
}

// The figure columns of a loaded form, by head, whose field is not among
// the fields the head names; and the totals that stand under a column of
// another field (a totals row sums the column it stands under).
QStringList headProblems(const QString& form, const TTemplateLists& lists)
{
    QStringList problems;
    for (const auto& object : lists.FlowObjects) {
        if (!object->Field || !object->Column || !showsAFigure(*object))
            continue;
        const QString head = headOver(lists, object->Column->Pos);
        const QStringList named = fieldsNamedBy(form, head);
        if (named.isEmpty())
            problems << QStringLiteral("head \"%1\" (%2) is no head of the set").arg(head, object->Field->Name);
        else if (!named.contains(object->Field->Name))
            problems << QStringLiteral("\"%1\" shows %2, not %3").arg(head, object->Field->Name, named.join(u'/'));
    }
    // A total ends where its column ends (it may span the quantity beside
    // it); a field no column shows is a figure of the foot, not a total.
    const auto columnsOf = [&](const TFieldRec* field) {
        QList<const TPosInfoRec*> columns;
        for (const auto& object : lists.FlowObjects)
            if (object->Field == field && object->Column)
                columns << &object->Column->Pos;
        return columns;
    };
    for (const auto& sum : lists.Sums) {
        const QList<const TPosInfoRec*> columns = columnsOf(sum->Field);
        if (columns.isEmpty())
            continue;
        const bool underItsColumn = std::any_of(columns.begin(), columns.end(), [&](const TPosInfoRec* column) {
            return std::abs(column->RightPercent - sum->Pos.RightPercent) < 0.01
                && sum->Pos.LeftPercent <= column->LeftPercent + 0.01;
        });
        if (!underItsColumn)
            problems << QStringLiteral("total %1 of %2 stands under \"%3\"")
                            .arg(sum->Name, sum->Field->Name, headOver(lists, sum->Pos));
        for (const auto& other : lists.Sums)
            if (other.get() < sum.get() && other->Field && other->SumType == sum->SumType && other->Pos == sum->Pos)
                problems << QStringLiteral("totals %1 and %2 share a cell").arg(other->Name, sum->Name);
    }
    return problems;
}

// Whether a template document draws several tenders: rows of a gather
// database, or a data set the manager builds from a tender selection.
bool drawsSeveralTenders(const QByteArray& document)
{
    static const QRegularExpression gatherBase(QStringLiteral("数据库=\"[12]\""));
    static const QRegularExpression dataType(QStringLiteral("DATASET类型=\"(\\d+)\""));
    const QString text = QString::fromUtf8(document);
    if (gatherBase.match(text).hasMatch())
        return true;
    for (const QRegularExpressionMatch& match : dataType.globalMatch(text)) {
        const std::optional<TMemoryReportDispatch> dispatch
            = TMemoryReportManager::DispatchOf(match.captured(1).toInt());
        if (dispatch && dispatch->Kind == TMemoryReportDispatch::Call::MultiTender)
            return true;
    }
    return false;
}

// The packed templates: the flat folder's and, for a form that changes by
// period, its variant for the period given.
QStringList packedTemplates(int period = 2)
{
    QStringList files;
    for (const QFileInfo& file : QDir(kPacked).entryInfoList({ QStringLiteral("*.srt") }, QDir::Files, QDir::Name))
        files << file.absoluteFilePath();
    for (const QFileInfo& folder : QDir(kPacked).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        files << TTemplateNode(kPacked + QLatin1Char('/') + folder.fileName() + QStringLiteral(".srt"))
                     .DocumentFileName(period);
    return files;
}

// Forms the fixture gives no data, and why.
const std::pair<const char*, const char*> kWithoutRows[] = {
    { "两标段分项清单对比表", "compares with a second tender" },
    { "两标段分项清单对比表（含设计数量）", "compares with a second tender" },
    { "两标段工程量清单对比表", "compares with a second tender" },
};

// The figure fields a form prints nothing in for the fixture tender, and
// why; each entry holds for its form (the whole-set test checks that the
// form shows the field and that it prints nothing there).
struct LeftEmpty {
    const char* form;
    const char* field;
    const char* reason;
};
const std::vector<LeftEmpty> kLeftEmpty = {
    { "0号台账工程量清单", "DealQuantity", "no contract bills were imported (合同数量)" },
    { "0号台账清单分解表", "DealQuantity", "no contract bills were imported (合同数量)" },
    { "0号台账清单明细表", "DealQuantity", "no contract bills were imported (合同数量)" },
    { "0号台账清单明细表", "DifferQuantity", "no contract bills were imported (差值)" },
    { "逐期支付汇总表", "AddKhDyyfk", "the completion stays below the 30 % at which the advance is recovered" },
    { "预付款扣回一览表", "CurRecovered", "the completion stays below the 30 % at which the advance is recovered" },
    { "预付款扣回一览表", "EndRecovered", "the completion stays below the 30 % at which the advance is recovered" },
};

// The columns of periods 3 on of the forms by period: the tender has two.
bool ofALaterPeriod(const QString& form, const QString& field)
{
    static const QRegularExpression laterPeriod(QStringLiteral("^(Quantity|TotalPrice)([3-9])$"));
    static const QStringList byPeriod { QStringLiteral("各期完成计量清单"), QStringLiteral("各期完成计量台账"),
        QStringLiteral("近五期完成计量台账"), QStringLiteral("近五期完成计量台账_2") };
    return byPeriod.contains(form) && laterPeriod.match(field).hasMatch();
}

bool leftEmpty(const QString& form, const QString& field)
{
    if (ofALaterPeriod(form, field))
        return true;
    return std::any_of(std::begin(kLeftEmpty), std::end(kLeftEmpty), [&](const LeftEmpty& entry) {
        return form == QString::fromUtf8(entry.form) && field == QLatin1String(entry.field);
    });
}

// Forms that list a bill under each work item it stands in: a row there is
// one leaf of the bill, and its ledger columns are that leaf's.
const std::vector<std::pair<const char*, const char*>> kLeafRows = {
    { "0号台账分部位清单", "the ledger's bills under each work item" },
    { "0号台账清单明细表", "each bill's leaves under their work items" },
    { "各期完成计量台账", "the ledger tree with the completion of each period" },
    { "近五期完成计量台账", "the ledger tree with the completion of each period" },
    { "近五期完成计量台账_2", "the ledger tree with the completion of each period" },
};
// Forms whose ledger column is a work item's, with no bill rows: 工程变更一览表
// lists the change orders by the work items they change.
const QStringList kWorkItemLedger { QStringLiteral("工程变更一览表") };

// A column of a bill's cumulative figure: to the end of the period (End),
// before it (Pre) or as the ledger accumulates it (Add), of the contract
// measure, the changes or the completion, or the orders they draw on.
bool isCumulativeField(const QString& field)
{
    static const QRegularExpression cumulative(
        QStringLiteral("^(End|Pre|Add)(Deal|Qc|Pc|Gather)(Quantity|TotalPrice|BGLCode)$"));
    return cumulative.match(field).hasMatch();
}

// The form that lists, under a heading row per period, the leaves with a
// quantity change in it, one per row, each with its own figures.
const QString kLeavesByPeriod = QStringLiteral("本期数量变更计量清单（按期）");

bool listsLeaves(const QString& form)
{
    return std::any_of(
        kLeafRows.begin(), kLeafRows.end(), [&](const auto& entry) { return form == QString::fromUtf8(entry.first); });
}

// Whether the form's head prints the round line of the heading data
// (RoundHead, field 18 of the heading).
bool printsTheRound(const QByteArray& document)
{
    const QString text = QString::fromUtf8(document);
    return text.contains(QStringLiteral("[名称^RoundHead][ID^18]")) && text.contains(QStringLiteral("[指标ID^18]"));
}

class WholeSet : public FormFigures
{
protected:
    // The value the program's own pages show for a bill code under a field:
    // the ledger's columns from the bill, the measured ones from the stage
    // row of the viewed round (Cur: the stage's own column); nothing for a
    // field no page of the bill shows.
    // What the measurement page shows for the bills in period 1 (its last
    // round) and in period 2 as reported (原报) and audited (round 1, the
    // one viewed): "bill/period/round/column".
    void keepOtherRounds()
    {
        for (const auto& [period, round] : { std::pair { 1, 1 }, std::pair { 2, 0 }, std::pair { 2, 1 } }) {
            tender->SwitchPhase(period);
            tender->SwitchStage(round);
            for (int bill = 0; bill < int(std::size(kBills)); ++bill)
                for (const char* column : { "GatherQuantity", "GatherTotalPrice", "DealQuantity", "DealTotalPrice" }) {
                    const TStageRecord* row = stageRecord(bill);
                    kept[QStringLiteral("%1/%2/%3/%4").arg(bill).arg(period).arg(round).arg(QLatin1String(column))]
                        = row ? row->ValueByName(QLatin1String(column))->AsFloat() : 0.0;
                }
        }
        ASSERT_EQ(tender->PhaseIndex(), 2);
        ASSERT_EQ(tender->PhaseData().StageIndex(), 1);
    }

    // The columns of another period or round: 第n期 of the completion by
    // period, 原报 (Refer) and 审核 (Reply) of the audit comparison.
    std::optional<QVariant> otherRoundValue(int bill, const QString& field)
    {
        static const QRegularExpression byPeriod(QStringLiteral("^(Quantity|TotalPrice)(\\d+)$"));
        static const QRegularExpression byRound(
            QStringLiteral("^(Refer|Reply)Cur((Deal|Gather)(Quantity|TotalPrice))$"));
        QString key;
        if (const QRegularExpressionMatch m = byPeriod.match(field); m.hasMatch())
            key = QStringLiteral("%1/%2/1/Gather%3").arg(bill).arg(m.captured(2), m.captured(1));
        else if (const QRegularExpressionMatch r = byRound.match(field); r.hasMatch())
            key = QStringLiteral("%1/2/%2/%3")
                      .arg(bill)
                      .arg(r.captured(1) == QStringLiteral("Refer") ? 0 : 1)
                      .arg(r.captured(2));
        if (key.isEmpty())
            return std::nullopt;
        return QVariant(kept.value(key, 0.0));
    }

    QMap<QString, double> kept;

    // The orders the page's 变更令 columns show for a bill: of a kind (Qc,
    // Pc) or, for the completion (Gather), the quantity orders and then the
    // unit-price orders not named yet; in the period (Cur), before it (Pre)
    // or to its end (End).
    static QString ordersOnPage(const TStageRecord& row, const QString& when, const QString& kind)
    {
        const QString prefix = when == QStringLiteral("Cur") ? QString() : when;
        if (kind != QStringLiteral("Gather"))
            return row.ValueByName(prefix + kind + QStringLiteral("BGLCode"))->AsString();
        QStringList orders;
        for (const char* of : { "QcBGLCode", "PcBGLCode" })
            for (const QString& order :
                row.ValueByName(prefix + QLatin1String(of))->AsString().split(u';', Qt::SkipEmptyParts))
                if (!orders.contains(order))
                    orders << order;
        return orders.join(u';');
    }

    // The value the pages show for a bill under a field: of the one leaf, or
    // of the whole bill, its leaves' figures added and their orders merged
    // (each once, in ledger order); its unit price is its leaves' one.
    std::optional<QVariant> pageValue(int bill, const QString& field, bool ofTheLeaf = false)
    {
        const QList<int> leaves = ofTheLeaf ? QList<int> { bill } : leavesOf(bill);
        std::optional<QVariant> whole;
        for (int leaf : leaves) {
            const std::optional<QVariant> value = leafPageValue(leaf, field);
            if (!value || !whole || field == QStringLiteral("Price")) {
                whole = whole ? whole : value;
                continue;
            }
            if (value->typeId() == QMetaType::QString) {
                QStringList orders = whole->toString().split(u';', Qt::SkipEmptyParts);
                for (const QString& order : value->toString().split(u';', Qt::SkipEmptyParts))
                    if (!orders.contains(order))
                        orders << order;
                whole = QVariant(orders.join(u';'));
            } else {
                whole = QVariant(whole->toDouble() + value->toDouble());
            }
        }
        return whole;
    }

    std::optional<QVariant> leafPageValue(int bill, const QString& field)
    {
        if (const std::optional<QVariant> other = otherRoundValue(bill, field))
            return other;
        // DealQuantity and DealTotalPrice of the lists are the contract
        // bills' (imported contract bills, none here), not a measurement.
        static const QRegularExpression staged(
            QStringLiteral("^(Cur|Pre|End|(?=Qc|Pc|Gather))(Deal|Qc|Pc|Gather)(Quantity|TotalPrice|BGLCode)$"));
        if (const QRegularExpressionMatch m = staged.match(field); m.hasMatch()) {
            const QString column
                = (m.captured(1) == QStringLiteral("Cur") ? QString() : m.captured(1)) + m.captured(2) + m.captured(3);
            const TStageRecord* row = stageRecord(bill);
            if (m.captured(3) == QStringLiteral("BGLCode"))
                return QVariant(row ? ordersOnPage(*row, m.captured(1), m.captured(2)) : QString());
            return QVariant(row ? row->ValueByName(column)->AsFloat() : 0.0);
        }
        for (const char* ledgerColumn :
            { "Price", "Quantity", "TotalPrice", "AddDealQuantity", "AddDealTotalPrice", "AddQcQuantity",
                "AddQcTotalPrice", "AddPcQuantity", "AddPcTotalPrice", "AddGatherQuantity", "AddGatherTotalPrice" })
            if (field == QLatin1String(ledgerColumn))
                return QVariant(billRecord(bill)->ValueByName(field)->AsFloat());
        for (const char* ledgerOrders : { "AddQcBGLCode", "AddPcBGLCode" })
            if (field == QLatin1String(ledgerOrders))
                return QVariant(billRecord(bill)->ValueByName(field)->AsString());
        return std::nullopt;
    }

    // The bill of a row: by its code, the lump sum without one by its name;
    // -1 for none.
    static int billOfRow(const QString& bCode, const QString& name)
    {
        for (int bill = 0; bill < int(std::size(kBills)); ++bill)
            if (bCode.isEmpty() ? !*kBills[bill].code && name == QString::fromUtf8(kBills[bill].name)
                                : bCode == QString::fromUtf8(kBills[bill].code))
                return bill;
        return -1;
    }

    // The material's values on the price adjustment page.
    std::optional<QVariant> materialValue(const QString& field)
    {
        for (const char* column :
            { "BasePrice", "InfoPrice", "RiskRange", "DeltaPrice", "ValidDeltaPrice", "PM_Quantity", "PM_TotalPrice" })
            if (field == QLatin1String(column))
                return QVariant(cement()->ValueByName(field)->AsFloat());
        return std::nullopt;
    }

    // Compares the figure columns of the laid-out form, row by row, with the
    // page's values of the row's bill or material; the figures compared. A
    // bill's last row is compared (the lists by period end with the viewed
    // one). The certificates and the execution of the change orders show the
    // quantity and amount measured in the period (here each bill stands in
    // one certificate and draws on one order).
    // Whether a field of the laid-out form prints nothing in any row.
    static bool printsNothing(const TFieldRec& field)
    {
        const QVariantList values = field.Values.mid(0, field.ValueCount);
        return std::none_of(values.begin(), values.end(), [](const QVariant& v) {
            bool number = false;
            const double figure = v.toDouble(&number);
            return number ? figure != 0 : !v.toString().trimmed().isEmpty();
        });
    }

    // The figure columns of the laid-out form that show nothing in any row,
    // but for the fields the form leaves empty for this tender; and the
    // form's entries of that list that do not hold (a field it does not
    // show as a figure, or one that prints something).
    QStringList blankColumns(const QString& form)
    {
        QStringList blank;
        QStringList listed;
        for (const auto& object : report.Lists().FlowObjects) {
            const TFieldRec* field = object->Field;
            if (!field || !object->Column || !showsAFigure(*object))
                continue;
            if (leftEmpty(form, field->Name)) {
                listed << field->Name;
                if (!printsNothing(*field))
                    blank << QStringLiteral("%1 is listed as printing nothing, but prints").arg(field->Name);
            } else if (printsNothing(*field)) {
                blank << headOver(report.Lists(), object->Column->Pos) + QStringLiteral(" ") + field->Name;
            }
        }
        for (const LeftEmpty& entry : kLeftEmpty)
            if (form == QString::fromUtf8(entry.form) && !listed.contains(QLatin1String(entry.field)))
                blank << QStringLiteral("%1 is listed as printing nothing, but no column shows it")
                             .arg(QLatin1String(entry.field));
        return blank;
    }

    struct Compared {
        int figures = 0;
        int ofTheLumpSum = 0;
    };
    Compared compareWithPages(const QString& form)
    {
        static const QMap<QString, std::pair<const char*, const char*>> measuredAs {
            { QStringLiteral("中间计量表"), { "GatherQuantity", "GatherTotalPrice" } },
            { QStringLiteral("中间计量汇总表"), { "GatherQuantity", "GatherTotalPrice" } },
            { QStringLiteral("变更令执行情况表"), { "QcQuantity", "QcTotalPrice" } },
        };
        const auto fieldOnPage = [&](const QString& field) {
            if (!measuredAs.contains(form))
                return field;
            if (field == QStringLiteral("Quantity"))
                return QString::fromLatin1(measuredAs[form].first);
            return field == QStringLiteral("TotalPrice") ? QString::fromLatin1(measuredAs[form].second) : field;
        };
        const TTemplateLists& lists = report.Lists();
        const TFieldRec* bCodes = report.FindFieldByName(QStringLiteral("B_Code"));
        const TFieldRec* names = report.FindFieldByName(QStringLiteral("Name"));
        Compared compared;
        for (const auto& object : lists.FlowObjects) {
            const TFieldRec* field = object->Field;
            if (!field || !object->Column || !showsAFigure(*object))
                continue;
            const QString head = headOver(lists, object->Column->Pos);
            // The ledger and the cumulative columns are held, leaf by leaf
            // where a form lists a bill's leaves, in both periods by
            // EveryLedgerColumn… and EveryCumulativeColumn….
            if (isLedgerColumn(form, head) || isCumulativeField(field->Name))
                continue;
            QList<int> seen;
            // A form that lists a bill's leaves shows the fixture's measured
            // leaf first; the lists by period end with the viewed period.
            const bool firstRow = listsLeaves(form);
            for (int i = 0; i < field->ValueCount; ++i) {
                const int row = firstRow ? i : field->ValueCount - 1 - i;
                const QString bCode
                    = bCodes && row < bCodes->ValueCount ? bCodes->Values.at(row).toString() : QString();
                const QString name = names && row < names->ValueCount ? names->Values.at(row).toString() : QString();
                const int bill = billOfRow(bCode, name);
                std::optional<QVariant> page;
                if (bill >= 0 && !seen.contains(bill))
                    page = pageValue(bill, fieldOnPage(field->Name), firstRow);
                else if (name == QStringLiteral("水泥"))
                    page = materialValue(field->Name);
                if (!page)
                    continue;
                seen << bill;
                ++compared.figures;
                compared.ofTheLumpSum += bill == kLumpSum ? 1 : 0;
                const QVariant printed = field->Values.at(row);
                if (page->typeId() == QMetaType::QString)
                    EXPECT_EQ(printed.toString(), page->toString())
                        << form.toStdString() << " " << head.toStdString() << " of " << bCode.toStdString();
                else
                    EXPECT_NEAR(printed.toDouble(), page->toDouble(), 0.005)
                        << form.toStdString() << " " << head.toStdString() << " (" << field->Name.toStdString()
                        << ") of " << (bCode.isEmpty() ? name : bCode).toStdString();
            }
        }
        return compared;
    }

    // The periods the laid-out form lists, each with where it shows: a
    // column of period n (Quantity<n>, TotalPrice<n>) that prints a figure,
    // a row of period n (期次, PhaseIndex) or a heading row "第 n 期".
    QMap<int, QString> listedPeriods() const
    {
        static const QRegularExpression column(QStringLiteral("^(?:Quantity|TotalPrice)(\\d+)$"));
        static const QRegularExpression heading(QStringLiteral("^第\\s*(\\d+)\\s*期$"));
        QMap<int, QString> listed;
        for (const auto& object : report.Lists().FlowObjects) {
            const TFieldRec* field = object->Field;
            if (!field)
                continue;
            if (const QRegularExpressionMatch m = column.match(field->Name); m.hasMatch() && !printsNothing(*field))
                listed.insert(m.captured(1).toInt(), QStringLiteral("column ") + field->Name);
            for (int row = 0; row < field->ValueCount; ++row) {
                const QString value = field->Values.at(row).toString().trimmed();
                bool number = false;
                const int rowPeriod = value.toInt(&number);
                if (field->Name == QStringLiteral("PhaseIndex") && number)
                    listed.insert(rowPeriod, QStringLiteral("row ") + value);
                else if (const QRegularExpressionMatch m = heading.match(value); m.hasMatch())
                    listed.insert(m.captured(1).toInt(), QStringLiteral("heading ") + value);
            }
        }
        return listed;
    }

    // The figures of the viewed period on the laid-out form that are not
    // what the pages show at the viewed round: its columns (Quantity<n>,
    // TotalPrice<n>: a bill's completion in the round), the measured columns
    // of its rows (by bill, the first row of each) and the payments of its
    // row (期次 n: the completion and the payable of the contract payment
    // page).
    QStringList viewedRoundProblems(const QString& form, int period)
    {
        QStringList problems;
        const auto differs = [&](const QString& what, const QVariant& printed, const QVariant& page) {
            const bool same = page.typeId() == QMetaType::QString
                ? printed.toString() == page.toString()
                : std::abs(printed.toDouble() - page.toDouble()) < 0.005;
            if (!same)
                problems
                    << QStringLiteral("%1: printed %2, the page %3").arg(what, printed.toString(), page.toString());
        };
        const TTemplateLists& lists = report.Lists();
        const TFieldRec* bCodes = report.FindFieldByName(QStringLiteral("B_Code"));
        const TFieldRec* names = report.FindFieldByName(QStringLiteral("Name"));
        const QString ofPeriod = QString::number(period);
        for (const auto& object : lists.FlowObjects) {
            const TFieldRec* field = object->Field;
            if (!field || !object->Column || !showsAFigure(*object)
                || isLedgerColumn(form, headOver(lists, object->Column->Pos)))
                continue;
            QList<int> seen;
            for (int row = 0; row < field->ValueCount; ++row) {
                const QString bCode
                    = bCodes && row < bCodes->ValueCount ? bCodes->Values.at(row).toString() : QString();
                const QString name = names && row < names->ValueCount ? names->Values.at(row).toString() : QString();
                const int bill = billOfRow(bCode, name);
                if (bill < 0 || seen.contains(bill))
                    continue;
                seen << bill;
                // A row of a form that lists a bill's leaves (a period's
                // variant of one too) is its first leaf; a row of any other
                // form the whole bill.
                const QString variantOf = QString(form).remove(QRegularExpression(QStringLiteral("_\\d+$")));
                const bool ofTheLeaf = listsLeaves(variantOf) || form == kLeavesByPeriod;
                const auto staged = [&](auto figure) {
                    double sum = 0;
                    for (int leaf : ofTheLeaf ? QList<int> { bill } : leavesOf(bill))
                        if (const TStageRecord* record = stageRecord(leaf))
                            sum += (record->*figure)()->AsFloat();
                    return QVariant(sum);
                };
                std::optional<QVariant> page;
                if (field->Name == QStringLiteral("Quantity") + ofPeriod)
                    page = staged(&TStageRecord::GatherQuantity);
                else if (field->Name == QStringLiteral("TotalPrice") + ofPeriod)
                    page = staged(&TStageRecord::GatherTotalPrice);
                else if (!field->Name.contains(QRegularExpression(QStringLiteral("\\d$"))))
                    page = pageValue(bill, field->Name, ofTheLeaf);
                if (page)
                    differs(QStringLiteral("%1 of %2").arg(field->Name, bCode.isEmpty() ? name : bCode),
                        field->Values.at(row), *page);
            }
        }
        problems << paymentRowProblems(period);
        return problems;
    }

    // The row of the period on a form of payments by period (期次) against
    // the contract payment page at the viewed round.
    QStringList paymentRowProblems(int period)
    {
        const TFieldRec* periods = nullptr;
        for (const TFieldRec* field : report.Lists().FlowFields)
            if (field->Name == QStringLiteral("PhaseIndex"))
                periods = field;
        if (!periods || !report.FindFieldByName(QStringLiteral("EndGather")))
            return {};
        int row = -1;
        for (int i = 0; i < periods->ValueCount && row < 0; ++i)
            row = periods->Values.at(i).toString().trimmed() == QString::number(period) ? i : -1;
        if (row < 0)
            return { QStringLiteral("no row of period %1").arg(period) };
        const int stage = tender->PhaseData().StageIndex();
        const struct {
            const char* field;
            const char* item;
            QString column;
        } paid[] = { { "CurGather", "本期完成清单金额", TPhasePayData::TotalPriceField(stage) },
            { "PreGather", "本期完成清单金额", TPhasePayData::PreTotalPriceField(stage) },
            { "EndGather", "本期完成清单金额", TPhasePayData::EndTotalPriceField(stage) },
            { "CurSjzf", "本期应付金额", TPhasePayData::TotalPriceField(stage) },
            { "AddSjzf", "本期应付金额", TPhasePayData::EndTotalPriceField(stage) } };
        QStringList problems;
        for (const auto& column : paid) {
            const TFieldRec* field = report.FindFieldByName(QLatin1String(column.field));
            const TndDataRecord* item = items().FindByName(QString::fromUtf8(column.item));
            const TndDataRecord* payRow
                = item ? pay().FindRecord(item->ValueByName(QStringLiteral("ID"))->AsInteger()) : nullptr;
            if (!field || !payRow || row >= field->ValueCount)
                continue;
            const double page = payRow->ValueByName(column.column)->AsFloat();
            if (std::abs(field->Values.at(row).toDouble() - page) >= 0.005)
                problems << QStringLiteral("%1 of period %2: printed %3, the page %4")
                                .arg(QLatin1String(column.field))
                                .arg(period)
                                .arg(field->Values.at(row).toDouble(), 0, 'f', 2)
                                .arg(page, 0, 'f', 2);
        }
        return problems;
    }
};

// Every shipped form: each figure column shows the figure its head names
// and each totals cell stands under the column it sums; the forms of one
// tender, printed from the fixture at period 2, round 1, show under each
// head of a bill or the material the value the program's pages show. The
// forms of several tenders are held to their heads here and drawn with
// their tenders in MultiTenderFormsTest; no shipped form shows the other
// measured items (其他计量).
TEST_F(WholeSet, EveryShippedFormShowsTheFigureItsHeadNames)
{
    const QStringList files = packedTemplates();
    ASSERT_GT(files.size(), 70);
    keepOtherRounds();
    ASSERT_FALSE(HasFatalFailure());
    // The lists of bills and the material's form, where a value of every
    // figure column is compared with the pages.
    const QStringList comparedForms { QStringLiteral("本期完成计量清单"), QStringLiteral("本期合同计量清单"),
        QStringLiteral("本期数量变更计量清单"), QStringLiteral("本期数量变更计量清单（按期）"),
        QStringLiteral("本期单价变更计量清单"), QStringLiteral("累计完成计量清单"), QStringLiteral("累计合同计量清单"),
        QStringLiteral("累计数量变更计量清单"), QStringLiteral("累计单价变更计量清单"), QStringLiteral("清单支付报表"),
        QStringLiteral("工程量清单完成汇总表"), QStringLiteral("材料价格调整计算表"),
        QStringLiteral("各期完成计量清单"), QStringLiteral("各期完成计量台账"), QStringLiteral("近五期完成计量台账_2"),
        QStringLiteral("审核比较表"), QStringLiteral("中间计量表"), QStringLiteral("中间计量汇总表"),
        QStringLiteral("变更令执行情况表") };
    QStringList laidOut;
    for (const QString& file : files) {
        const QString form = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(form.toStdString());
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        const QByteArray document = archiver.ExtractDocument();
        TPrintComXML loaded;
        ASSERT_TRUE(loaded.LoadFromStream(document));
        EXPECT_EQ(headProblems(form, loaded.Lists()), QStringList());
        // Forms over several tenders are drawn with their tenders in
        // MultiTenderFormsTest.
        if (drawsSeveralTenders(document))
            continue;
        tender->PrepareReportData(true);
        TReportPrepare prepare(*tender);
        TemplateCheckContext context { *tender, manager, prepare, ui };
        const QStringList problems = CheckTemplate(document, TTemplateNode(file).HeaderText, context, report);
        const auto without = std::find_if(std::begin(kWithoutRows), std::end(kWithoutRows),
            [&](const auto& entry) { return form == QString::fromUtf8(entry.first); });
        if (without != std::end(kWithoutRows)) {
            EXPECT_FALSE(problems.isEmpty()) << without->second;
            continue;
        }
        ASSERT_EQ(problems, QStringList());
        EXPECT_EQ(blankColumns(form), QStringList());
        laidOut << form;
        const Compared compared = compareWithPages(form);
        if (comparedForms.contains(form)) {
            EXPECT_GT(compared.figures, 0);
        }
        // The priced leaf without a bill code is measured in its certificate
        // and paid in the statement.
        if (form == QStringLiteral("清单支付报表") || form == QStringLiteral("中间计量表")) {
            EXPECT_GT(compared.ofTheLumpSum, 0) << "no row of the lump sum";
        }
    }
    // Every entry of the fields left empty names a form laid out here.
    for (const LeftEmpty& entry : kLeftEmpty)
        EXPECT_TRUE(laidOut.contains(QString::fromUtf8(entry.form))) << entry.form << " " << entry.field;
}

// ---- ledger columns and totals of completion ------------------------------------

class LedgerFigures : public WholeSet
{
protected:
    // The ledger figures of the bill's leaves (the bills of the fixture of
    // the same code, name, unit and price), in ledger order.
    QList<double> leafFigures(int bill, bool amount)
    {
        QList<double> figures;
        for (int leaf : leavesOf(bill))
            figures << (amount ? billRecord(leaf)->TotalPrice() : billRecord(leaf)->Quantity())->AsFloat();
        return figures;
    }

    // The row of a bill on the laid-out form: the fixture's bill and, where
    // the form lists the bill's leaves, the leaf of the row (-1 when the form
    // has more rows of the bill than it lists leaves).
    struct BillRow {
        int row, bill, leaf;
    };
    // The rows of the laid-out form that show a bill of the fixture. A form
    // that lists a bill under each work item shows its leaves in ledger
    // order; the list by period shows under the viewed period's heading
    // those with a quantity change in it (the rows of other periods are
    // left out here, each is held when its period is viewed).
    QList<BillRow> billRows(const QString& form)
    {
        const TFieldRec* bCodes = report.FindFieldByName(QStringLiteral("B_Code"));
        const TFieldRec* names = report.FindFieldByName(QStringLiteral("Name"));
        const int count = std::max(bCodes ? bCodes->ValueCount : 0, names ? names->ValueCount : 0);
        const bool byPeriod = form == kLeavesByPeriod;
        const QString viewedHeading = QStringLiteral("第 %1 期").arg(tender->PhaseIndex());
        bool inViewedPeriod = !byPeriod;
        QMap<int, int> rowsOfBill; // the rows of each bill met so far
        QList<BillRow> rows;
        for (int row = 0; row < count; ++row) {
            const QString bCode = bCodes && row < bCodes->ValueCount ? bCodes->Values.at(row).toString() : QString();
            const QString name = names && row < names->ValueCount ? names->Values.at(row).toString() : QString();
            if (byPeriod && bCode.isEmpty() && name.startsWith(QStringLiteral("第 "))) {
                inViewedPeriod = name == viewedHeading;
                rowsOfBill.clear();
                continue;
            }
            const int bill = billOfRow(bCode, name);
            if (bill < 0 || !inViewedPeriod)
                continue;
            if (!byPeriod && !listsLeaves(form)) {
                rows << BillRow { row, bill, -1 };
                continue;
            }
            QList<int> leaves = leavesOf(bill);
            if (byPeriod)
                leaves.removeIf([&](int leaf) {
                    const TStageRecord* stage = stageRecord(leaf);
                    return !stage || stage->QcTotalPrice()->AsFloat() == 0;
                });
            const int k = rowsOfBill[bill]++;
            rows << BillRow { row, bill, k < leaves.size() ? leaves.at(k) : -1 };
        }
        return rows;
    }

    static bool byLeaf(const QString& form) { return listsLeaves(form) || form == kLeavesByPeriod; }

    // Lays out, viewed at periods 1 and 2, every shipped form of one tender
    // with a column that `shows` picks (from the form's name, its template
    // lists and the column's object), and hands each form the fixture gives
    // rows to `check`; a form the fixture gives no rows is left (the
    // whole-set test says which).
    template <typename Shows, typename Check> void forEachFormShowing(Shows shows, Check check)
    {
        for (const int period : { 1, 2 }) {
            SCOPED_TRACE(period);
            for (const QString& file : packedTemplates()) {
                const QString form = QFileInfo(file).completeBaseName();
                TReportArchiver archiver;
                archiver.OpenArchive(file);
                const QByteArray document = archiver.ExtractDocument();
                TPrintComXML loaded;
                ASSERT_TRUE(loaded.LoadFromStream(document));
                const auto& objects = loaded.Lists().FlowObjects;
                const bool showsOne = std::any_of(objects.begin(), objects.end(), [&](const auto& object) {
                    return object->Field && object->Column && shows(form, loaded.Lists(), *object);
                });
                if (!showsOne || drawsSeveralTenders(document))
                    continue;
                SCOPED_TRACE(form.toStdString());
                viewPeriod(period);
                tender->PrepareReportData(true);
                TReportPrepare prepare(*tender);
                TemplateCheckContext context { *tender, manager, prepare, ui };
                if (CheckTemplate(document, TTemplateNode(file).HeaderText, context, report).isEmpty())
                    check(form);
            }
        }
    }

    // The ledger columns of the laid-out form whose rows do not show the
    // bill's figure of the ledger page: its whole figure, or in a form that
    // lists the bill's leaves the figure of the leaf of that row; and the
    // rows compared.
    QStringList ledgerColumnProblems(const QString& form, int& compared)
    {
        const QList<BillRow> rows = billRows(form);
        QStringList problems;
        for (const auto& object : report.Lists().FlowObjects) {
            const TFieldRec* field = object->Field;
            if (!field || !object->Column || !showsAFigure(*object))
                continue;
            const QString head = headOver(report.Lists(), object->Column->Pos);
            if (!isLedgerColumn(form, head))
                continue;
            const bool amount = head.endsWith(QStringLiteral("金额"));
            int earthRows = 0;
            for (const BillRow& r : rows) {
                double expected = 0;
                if (byLeaf(form)) {
                    expected = r.leaf < 0
                        ? std::nan("")
                        : (amount ? billRecord(r.leaf)->TotalPrice() : billRecord(r.leaf)->Quantity())->AsFloat();
                } else {
                    for (double figure : leafFigures(r.bill, amount))
                        expected += figure;
                }
                earthRows += r.bill == kEarth ? 1 : 0;
                ++compared;
                const double shown = field->Values.at(r.row).toDouble();
                if (!(std::abs(shown - expected) < 0.005))
                    problems << QStringLiteral("%1 (%2) of %3 (row %4) prints %5, the ledger holds %6")
                                    .arg(head, field->Name, QString::fromUtf8(kBills[r.bill].name))
                                    .arg(r.row)
                                    .arg(shown, 0, 'f', 3)
                                    .arg(expected, 0, 'f', 3);
            }
            if (listsLeaves(form) && earthRows != 2)
                problems << QStringLiteral("%1 shows the earth's two leaves on %2 rows").arg(head).arg(earthRows);
        }
        return problems;
    }

    // The cumulative columns of the laid-out form whose rows do not show the
    // bill's cumulative figure of the pages (the measurement page's End and
    // Pre columns at the viewed round, the ledger's Add columns): the whole
    // bill's, its leaves' figures added and their orders merged, or in a
    // form that lists the bill's leaves the figure of the leaf of that row;
    // and the figures compared, of the earth's two leaves among them.
    QStringList cumulativeColumnProblems(const QString& form, int& compared, int& ofTheSplitBill)
    {
        const QList<BillRow> rows = billRows(form);
        QStringList problems;
        for (const auto& object : report.Lists().FlowObjects) {
            const TFieldRec* field = object->Field;
            if (!field || !object->Column || !showsAFigure(*object) || !isCumulativeField(field->Name))
                continue;
            const QString head = headOver(report.Lists(), object->Column->Pos);
            for (const BillRow& r : rows) {
                const bool ofTheLeaf = byLeaf(form);
                if (ofTheLeaf && r.leaf < 0) {
                    problems << QStringLiteral("%1 has more rows of %2 than it lists leaves")
                                    .arg(head, QString::fromUtf8(kBills[r.bill].name));
                    continue;
                }
                const std::optional<QVariant> page = pageValue(ofTheLeaf ? r.leaf : r.bill, field->Name, ofTheLeaf);
                if (!page)
                    continue;
                ++compared;
                ofTheSplitBill += leavesOf(r.bill).size() > 1 ? 1 : 0;
                const QVariant shown = field->Values.at(r.row);
                const bool differs = page->typeId() == QMetaType::QString
                    ? shown.toString() != page->toString()
                    : !(std::abs(shown.toDouble() - page->toDouble()) < 0.005);
                if (differs)
                    problems << QStringLiteral("%1 (%2) of %3 (row %4) prints %5, the pages show %6")
                                    .arg(head, field->Name, QString::fromUtf8(kBills[r.bill].name))
                                    .arg(r.row)
                                    .arg(shown.toString(), page->toString());
            }
        }
        return problems;
    }

    void viewPeriod(int period)
    {
        tender->SwitchPhase(period);
        tender->SwitchStage(1); // each period's audit round
    }
};

// Every 台账 column of every shipped form of one tender, in each period:
// the bill's whole ledger figure whichever of its leaves the form keeps
// (203-1-a: 8,000 and 5,000 m3 under two work items, the second never
// measured), the lump sum without a code by its own; in a form that lists a
// bill under each work item, each row the figure of its leaf.
TEST_F(LedgerFigures, EveryLedgerColumnShowsTheBillsFigureOfTheLedger)
{
    QStringList checked;
    forEachFormShowing([](const QString& form, const TTemplateLists& lists,
                           const auto& object) { return isLedgerColumn(form, headOver(lists, object.Column->Pos)); },
        [&](const QString& form) {
            int compared = 0;
            EXPECT_EQ(ledgerColumnProblems(form, compared), QStringList());
            EXPECT_EQ(compared > 0, !kWorkItemLedger.contains(form)) << compared << " bills' figures compared";
            checked << form;
        });
    // The lists of measured bills, the statement, the ledger's forms and the
    // lists by work item hold it.
    for (const char* form : { "本期完成计量清单", "累计完成计量清单", "本期合同计量清单", "累计单价变更计量清单",
             "本期数量变更计量清单（按期）", "清单支付报表", "0号台账工程量清单", "工程量清单完成汇总表" })
        EXPECT_EQ(checked.count(QString::fromUtf8(form)), 2) << form;
    for (const auto& [form, reason] : kLeafRows)
        EXPECT_TRUE(checked.contains(QString::fromUtf8(form))) << form << ": " << reason;
}

// Every cumulative column of every shipped form of one tender, in each
// period: 到本期末, 到上期末, 累计 and the ledger's accumulated (Add…)
// figures and the orders to date of a bill the form keeps are the bill's
// whole figures, whichever of its leaves the form keeps (203-1-a stands
// under two work items: measured in both periods under the first, with a
// quantity change of its own order in period 1 only under the second); in a
// form that lists a bill's leaves, each row the figures of its leaf.
TEST_F(LedgerFigures, EveryCumulativeColumnShowsTheBillsCumulative)
{
    QMap<QString, int> checked; // the periods each form was held in
    int ofTheSplitBill = 0;
    forEachFormShowing(
        [](const QString&, const TTemplateLists&, const auto& object) { return isCumulativeField(object.Field->Name); },
        [&](const QString& form) {
            int compared = 0;
            EXPECT_EQ(cumulativeColumnProblems(form, compared, ofTheSplitBill), QStringList());
            if (compared > 0)
                ++checked[form];
        });
    // The lists of measured bills, of the period and to date, and the
    // statement hold it in both periods; the split bill is compared.
    for (const char* form : { "本期完成计量清单", "本期合同计量清单", "本期数量变更计量清单", "本期单价变更计量清单",
             "本期数量变更计量清单（按期）", "累计完成计量清单", "累计合同计量清单", "累计数量变更计量清单",
             "累计单价变更计量清单", "清单支付报表" })
        EXPECT_EQ(checked.value(QString::fromUtf8(form)), 2) << form;
    EXPECT_GT(ofTheSplitBill, 0);
}

// The lists of bills total what the certificate pays for the bills in the
// same period and round: 本期完成计量清单, 清单中间计量汇总表 and 审核比较表
// (审核) its 本期, 累计完成计量清单 its 到本期末累计, 工程量清单完成汇总表 and
// 各期完成计量清单 (第n期) its 本期 and 到本期末累计, each the bills of the
// chapters (清单合计) and the daywork bill (计日工); the statement's 本期完成
// and 到本期末完成, by chapter, its 清单合计; and the 台账 of the lists of
// completion to date its 合同金额 of both. The lump sum without a code is
// counted too; 价格指数调差 (measured in period 1 only) and the sub-items of
// 索赔 and 发包人索赔（扣减） are none of them, whatever their codes. So do
// the period's certificates (中间计量表, 中间计量汇总表 and （按部位）, made
// by work item in period 1 and by bill in period 2), which document the
// measured bills only. The
// certificate's 本期完成清单金额 holds the bills and the ledger's other items
// (计日工, 暂列金额, 价格调整, 暂估价调整, 索赔, 奖励, less 发包人索赔（扣减））;
// without those it is its 清单合计.
TEST_F(LedgerFigures, TheCompletionListsTotalWhatTheCertificatePays)
{
    const struct {
        const char* form;
        const char* field; // %1: the viewed period
        const char* certificate; // its column
        bool withDaywork;
    } lists[] = { { "本期完成计量清单", "CurGatherTotalPrice", "CurAmount", true },
        { "累计完成计量清单", "EndGatherTotalPrice", "EndAmount", true },
        { "累计完成计量清单", "TotalPrice", "ContractAmount", true },
        { "清单支付报表", "GatherTotalPrice", "CurAmount", false },
        { "清单支付报表", "EndGatherTotalPrice", "EndAmount", false },
        { "清单中间计量汇总表", "TotalPrice", "CurAmount", true },
        { "工程量清单完成汇总表", "TotalPrice", "ContractAmount", true },
        { "工程量清单完成汇总表", "CurGatherTotalPrice", "CurAmount", true },
        { "工程量清单完成汇总表", "EndGatherTotalPrice", "EndAmount", true },
        { "各期完成计量清单", "TotalPrice%1", "CurAmount", true },
        { "审核比较表", "ReplyCurGatherTotalPrice", "CurAmount", true },
        { "中间计量表", "TotalPrice", "CurAmount", true }, { "中间计量汇总表", "TotalPrice", "CurAmount", true },
        { "中间计量汇总表（按部位）", "BillsCurGatherTotalPrice", "CurAmount", true } };
    // A field's total on the laid-out form: its 合计 row where the data has
    // one, else the sum of its rows.
    const auto total = [&](const QString& name) {
        const TFieldRec* field = report.FindFieldByName(name);
        const TFieldRec* names = report.FindFieldByName(QStringLiteral("Name"));
        EXPECT_NE(field, nullptr) << name.toStdString();
        double sum = 0;
        for (int row = 0; field && row < field->ValueCount; ++row) {
            if (names && row < names->ValueCount && names->Values.at(row).toString() == QStringLiteral("合计"))
                return field->Values.at(row).toDouble();
            sum += field->Values.at(row).toDouble();
        }
        return sum;
    };
    for (const int period : { 1, 2 }) {
        SCOPED_TRACE(period);
        viewPeriod(period);
        lay(QStringLiteral("中期支付证书"));
        const TFieldRec* items = report.FindFieldByName(QStringLiteral("Item"));
        ASSERT_NE(items, nullptr);
        const QVariantList rows = items->Values.mid(0, items->ValueCount);
        const auto amount = [&](const char* item, const QString& column) {
            const int row = int(rows.indexOf(QString::fromUtf8(item)));
            EXPECT_GE(row, 0) << item;
            return row < 0 ? 0.0 : report.FindFieldByName(column)->Values.at(row).toDouble();
        };
        QMap<QString, double> bills, daywork;
        for (const QString& column : { QStringLiteral("CurAmount"), QStringLiteral("EndAmount") }) {
            double others = 0;
            for (const char* item : { "计日工", "暂列金额", "价格调整", "暂估价调整", "索赔", "奖励" })
                others += amount(item, column);
            others -= amount("发包人索赔（扣减）", column);
            bills[column] = amount("本期完成清单金额", column) - others;
            daywork[column] = amount("计日工", column);
            EXPECT_NEAR(bills[column], amount("清单合计", column), 0.005) << column.toStdString();
        }
        const QString contract = QStringLiteral("ContractAmount");
        bills[contract] = amount("清单合计", contract);
        daywork[contract] = amount("计日工", contract);
        ASSERT_GT(bills[QStringLiteral("CurAmount")], 0);
        ASSERT_GT(daywork[QStringLiteral("CurAmount")], 0);
        // The certificate's 清单合计 is the ledger's 第100章至700章清单合计.
        EXPECT_NEAR(bills[contract], ledger().BillsData().GetNode1Value(BillsAmount::TotalPrice), 0.005);
        // The lists a user checks against the certificate are drawn too, as
        // <form>_第<n>期 under build/shots/form_figures/.
        const QStringList drawn { QStringLiteral("本期完成计量清单"), QStringLiteral("累计完成计量清单"),
            QStringLiteral("工程量清单完成汇总表"), QStringLiteral("中间计量汇总表"),
            QStringLiteral("中间计量汇总表（按部位）") };
        QString laidOut;
        for (const auto& list : lists) {
            SCOPED_TRACE(list.form);
            const QString form = QString::fromUtf8(list.form);
            if (form != laidOut && drawn.contains(form))
                printed(form, QStringLiteral("%1_第%2期").arg(form).arg(period));
            else if (form != laidOut)
                lay(form);
            laidOut = form;
            const QString column = QLatin1String(list.certificate);
            const QString field
                = QString::fromLatin1(list.field).replace(QStringLiteral("%1"), QString::number(period));
            EXPECT_NEAR(total(field), bills[column] + (list.withDaywork ? daywork[column] : 0.0), 0.005)
                << field.toStdString();
        }
    }
}

// ---- the code columns -----------------------------------------------------------

// Every code column of every shipped form prints a code the program's own
// pages show for its row, or nothing: under 项目节编号 the code of the work
// item the row's bill stands under, under 子目号 the bill's code, under 编号
// a code of the ledger, a change order or the material; never the sort key
// of a bill code. The forms over several tenders and the comparison of two
// are printed with this one tender (selected alone, compared with itself);
// those of a gather database are held to it in MultiTenderFormsTest.
TEST_F(FormFigures, EveryCodeColumnPrintsACodeThePagesShow)
{
    manager.PickTenderDialog = [](const QList<TSelectProject>&, int) -> std::optional<int> { return 1; };
    ShownCodes shown;
    const TndDataSet& records = ledger().BillsData().nddBills();
    for (int i = 0; i < records.RecordCount(); ++i)
        if (const auto* bills = dynamic_cast<const TBillsRecord*>(records.Records(i)))
            for (const TndValue* code : { bills->Code(), bills->B_Code() })
                if (code && !code->AsString().isEmpty())
                    shown.Codes << code->AsString();
    // Where the fixture typed each bill.
    const TCompileBillsIDTree& tree = ledger().CompileData().Tree();
    for (const Bill& bill : kBills) {
        const auto* item = dynamic_cast<const TBillsRecord*>(
            tree.FindNode(1)->GetChild(bill.chapter)->GetChild(bill.item)->GetRecord());
        ASSERT_NE(item, nullptr);
        if (*bill.code)
            shown.WorkItemsOfBill[QString::fromUtf8(bill.code)] << item->Code()->AsString();
    }
    for (const char* order : { "BG-Q1", "BG-Q2", "BG-P1", "BG-P2" })
        shown.Codes << QString::fromLatin1(order);
    shown.Codes << cement()->ValueByName(QStringLiteral("Code"))->AsString();
    const TndDataSet& certificates = TZJJLModule::Of(tender->PhaseData())->Data().nddZJJL();
    for (int i = 0; i < certificates.RecordCount(); ++i)
        shown.Codes << certificates.Records(i)->ValueByName(QStringLiteral("Code"))->AsString();
    // A form that numbers what it gathers itself prints those numbers.
    const std::pair<const char*, const char*> ownNumbers[] = {
        { "中间计量汇总表（按部位）", "计量编号: \\d{2}-\\d+" }, // its groups: the period in two digits, the group
    };
    static const QRegularExpression gatherBase(QStringLiteral("数据库=\"[12]\""));
    QStringList withCodes;
    for (const QString& file : packedTemplates()) {
        const QString form = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(form.toStdString());
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        const QByteArray document = archiver.ExtractDocument();
        if (gatherBase.match(QString::fromUtf8(document)).hasMatch() || !HasCodeHead(QString::fromUtf8(document)))
            continue;
        tender->PrepareReportData(true);
        TReportPrepare prepare(*tender);
        TemplateCheckContext context { *tender, manager, prepare, ui };
        const QStringList problems = CheckTemplate(document, TTemplateNode(file).HeaderText, context, report);
        if (problems == QStringList { QStringLiteral("no page") })
            continue; // nothing of this tender to print (ledger item 21, design stages)
        ASSERT_EQ(problems, QStringList());
        if (!HasCodeColumn(report))
            continue;
        withCodes << form;
        QStringList foreign = ForeignCodes(report, shown);
        for (const auto& [numbering, pattern] : ownNumbers)
            if (form == QString::fromUtf8(numbering))
                foreign.removeIf([&](const QString& text) {
                    return QRegularExpression(QStringLiteral("^%1$").arg(QString::fromUtf8(pattern)))
                        .match(text)
                        .hasMatch();
                });
        EXPECT_EQ(foreign, QStringList());
    }
    // The chapter gathers, the certificates gathered by bill, the change
    // bills across tenders and the comparison of two tenders print, on a
    // bill's rows, the code of the work item it was typed under: the fill's
    // one item; for 203-1-a, typed under two items, the item of the leaves a
    // row holds, or nothing where the row joins leaves of both.
    const QSet<QString> earthItems = shown.WorkItemsOfBill.value(QString::fromUtf8(kBills[kEarth].code));
    const QSet<QString> fillItems = shown.WorkItemsOfBill.value(QString::fromUtf8(kBills[kFill].code));
    ASSERT_EQ(earthItems.size(), 2);
    ASSERT_EQ(fillItems.size(), 1);
    for (const char* form :
        { "各标段清单进度对比表", "各标段清单进度对比表（按章）", "各标段清单进度对比表（含全部标段）",
            "各标段清单进度对比表（含全部标段，按章）", "分章清单进度明细表", "分章清单进度明细表（含全部标段）",
            "分章清单变更计量表", "清单中间计量汇总表", "多标段变更清单完成汇总表", "两标段工程量清单对比表" }) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(withCodes.contains(QString::fromUtf8(form)));
        lay(QString::fromUtf8(form));
        const QStringList earth = WorkItemCodesOfBill(report, QString::fromUtf8(kBills[kEarth].code));
        const QStringList fill = WorkItemCodesOfBill(report, QString::fromUtf8(kBills[kFill].code));
        ASSERT_FALSE(earth.isEmpty() && fill.isEmpty());
        for (const QString& text : earth)
            EXPECT_TRUE(text.isEmpty() || earthItems.contains(text)) << text.toStdString();
        // The change bills name the item of the leaves a quantity change was
        // measured on: the earth's; the fill's orders change its unit price.
        const bool byQuantityChange = qstrcmp(form, "多标段变更清单完成汇总表") == 0;
        if (byQuantityChange) {
            EXPECT_TRUE(std::any_of(earth.begin(), earth.end(), [](const QString& text) { return !text.isEmpty(); }));
        }
        for (const QString& text : fill)
            EXPECT_TRUE(text == *fillItems.begin() || (byQuantityChange && text.isEmpty())) << text.toStdString();
    }
}

// The head fields of every shipped form, printed with the tender showing
// period 1 at its round 1 (the supervisor's, approved) while period 2 is the
// last: 期数 and 审核 name the period and round the form's figures are of,
// 合同段 the tender. The forms of the tender's pages and the chapter gathers
// (which read the open tender as it shows) are of the viewed period and
// round; the other forms over tenders of the ledger's accumulated figures,
// which are those of the last period.
TEST_F(WholeSet, EveryHeadNamesThePeriodRoundAndTenderOfItsFigures)
{
    tender->SwitchPhase(1);
    tender->SwitchStage(1);
    ASSERT_EQ(tender->PhaseCount(), 2);
    const QString viewedRound = tender->StaffData().RoundText(1, 1);
    ASSERT_TRUE(viewedRound.contains(QStringLiteral("江城交通监理咨询公司"))) << viewedRound.toStdString();
    QStringList files;
    for (const QFileInfo& file : QDir(kPacked).entryInfoList({ QStringLiteral("*.srt") }, QDir::Files, QDir::Name))
        files << file.absoluteFilePath();
    for (const QFileInfo& folder : QDir(kPacked).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        files << TTemplateNode(kPacked + QLatin1Char('/') + folder.fileName() + QStringLiteral(".srt"))
                     .DocumentFileName(1);
    // Forms without a page in period 1 of this tender, and why.
    const QMap<QString, QString> kNoPageInPeriodOne {
        { QStringLiteral("多标段设计数量汇总表（合计）"), QStringLiteral("reads ledger item 21, not in the template") },
    };
    int chapterForms = 0;
    for (const QString& file : files) {
        const QString form = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(form.toStdString());
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        const QByteArray document = archiver.ExtractDocument();
        // The forms of a gather database are drawn with their tenders in
        // MultiTenderFormsTest, their heads held there.
        if (QString::fromUtf8(document).contains(QRegularExpression(QStringLiteral("数据库=\"[12]\""))))
            continue;
        if (std::any_of(std::begin(kWithoutRows), std::end(kWithoutRows),
                [&](const auto& entry) { return form == QString::fromUtf8(entry.first); }))
            continue;
        const bool viewed = !drawsSeveralTenders(document) || ReadsTheOpenTendersPeriod(document);
        chapterForms += viewed && drawsSeveralTenders(document) ? 1 : 0;
        tender->PrepareReportData(true);
        TReportPrepare prepare(*tender);
        TemplateCheckContext context { *tender, manager, prepare, ui };
        const QStringList problems = CheckTemplate(document, TTemplateNode(file).HeaderText, context, report);
        if (kNoPageInPeriodOne.contains(form)) {
            EXPECT_EQ(problems, QStringList { QStringLiteral("no page") })
                << kNoPageInPeriodOne.value(form).toStdString();
            continue;
        }
        ASSERT_EQ(problems, QStringList());
        const QString period = QStringLiteral("期数：") + (viewed ? QStringLiteral("1") : QStringLiteral("2"));
        bool roundNamed = false;
        for (const QString& text : PageCellTexts(report, 1, 1)) {
            if (text.startsWith(QStringLiteral("期数：")))
                EXPECT_EQ(text, period);
            else if (text.startsWith(QStringLiteral("合同段：")))
                EXPECT_EQ(text, QStringLiteral("合同段：") + kTenderName);
            else if (text.startsWith(QStringLiteral("审核：")) && text.size() > 3) {
                roundNamed = true;
                // The ledger's accumulated figures name no round.
                EXPECT_TRUE(viewed) << text.toStdString();
                EXPECT_EQ(text, QStringLiteral("审核：") + viewedRound);
            }
        }
        // A head that has a place for the round names the round of figures
        // read at one.
        if (viewed && printsTheRound(document)) {
            EXPECT_TRUE(roundNamed) << "no round named";
        }
        // A form of the tender that lists periods lists those up to the one
        // its head names.
        if (!drawsSeveralTenders(document)) {
            const QMap<int, QString> listed = listedPeriods();
            EXPECT_TRUE(listed.isEmpty() || listed.lastKey() == 1) << listed.last().toStdString();
        }
    }
    EXPECT_GT(chapterForms, 10);
}

// A form printed for an earlier period lists only the periods up to it, the
// viewed period at the viewed round, so that a reprint reads as the form
// did when that period was certified. Every shipped form of one tender that
// lists periods (by rows or by columns), printed with period 1 viewed as its
// contractor reported it (原报; the audit of round 1 then cut the earth)
// while period 2 is the last, lists no figure of period 2, and its figures
// of period 1 are those the pages show for that round. (Period 1 at its
// approved round is held in EveryHeadNamesThePeriodRoundAndTenderOfItsFigures.)
TEST_F(WholeSet, AFormPrintedForAnEarlierPeriodListsOnlyThePeriodsUpToIt)
{
    ASSERT_EQ(tender->PhaseCount(), 2);
    tender->SwitchPhase(1);
    tender->SwitchStage(0);
    ASSERT_NE(stageRecord(kEarth)->DealQuantity()->AsFloat(), kPeriod1.earthAudited);
    QStringList listing;
    for (const QString& file : packedTemplates(1)) {
        const QString form = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(form.toStdString());
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        const QByteArray document = archiver.ExtractDocument();
        if (drawsSeveralTenders(document)
            || std::any_of(std::begin(kWithoutRows), std::end(kWithoutRows),
                [&](const auto& entry) { return form == QString::fromUtf8(entry.first); }))
            continue;
        tender->PrepareReportData(true);
        TReportPrepare prepare(*tender);
        TemplateCheckContext context { *tender, manager, prepare, ui };
        const QStringList problems = CheckTemplate(document, TTemplateNode(file).HeaderText, context, report);
        // A form with nothing of this tender to print has no page.
        if (problems == QStringList { QStringLiteral("no page") })
            continue;
        ASSERT_EQ(problems, QStringList());
        const QMap<int, QString> listed = listedPeriods();
        if (listed.isEmpty())
            continue;
        listing << form;
        EXPECT_EQ(listed.lastKey(), 1) << listed.last().toStdString();
        EXPECT_EQ(viewedRoundProblems(form, 1), QStringList());
    }
    for (const char* form : { "计量支付汇总表", "逐期支付汇总表", "各期完成计量清单", "各期完成计量台账",
             "近五期完成计量台账", "近五期完成计量台账_1", "本期数量变更计量清单（按期）" })
        EXPECT_TRUE(listing.contains(QString::fromUtf8(form))) << form << " lists no period";
}

// The forms of one tender that show the leaves under the ledger template's
// items outside the bills on rows of their own, and why: they print the
// ledger's tree or what was measured, not a list of bills.
const std::pair<const char*, const char*> kShowTheTemplatesItems[] = {
    { "各期完成计量台账", "the ledger's tree, every item with what each period completed of it" },
    { "近五期完成计量台账", "the ledger's tree, every item with what the last five periods completed of it" },
};

// No list of bills of one tender shows a leaf under the template's items
// outside the bills as a bill, whatever its code: 7-2 价格指数调差, the
// claims' sub-item with a bill code (SP-01) and the employer's claims' one
// without (违约扣款), in either period.
TEST_F(WholeSet, NoListOfBillsShowsTheTemplatesOtherItems)
{
    const QStringList others { QStringLiteral("价格指数调差"), QStringLiteral("工期延误索赔"),
        QStringLiteral("违约扣款") };
    for (const int period : { 1, 2 }) {
        SCOPED_TRACE(period);
        tender->SwitchPhase(period);
        tender->SwitchStage(1);
        for (const QString& file : packedTemplates()) {
            const QString form = QFileInfo(file).completeBaseName();
            TReportArchiver archiver;
            archiver.OpenArchive(file);
            const QByteArray document = archiver.ExtractDocument();
            if (drawsSeveralTenders(document))
                continue;
            SCOPED_TRACE(form.toStdString());
            tender->PrepareReportData(true);
            TReportPrepare prepare(*tender);
            TemplateCheckContext context { *tender, manager, prepare, ui };
            if (!CheckTemplate(document, TTemplateNode(file).HeaderText, context, report).isEmpty())
                continue;
            const TFieldRec* names = report.FindFieldByName(QStringLiteral("Name"));
            const TFieldRec* codes = report.FindFieldByName(QStringLiteral("B_Code"));
            QStringList shown;
            for (int row = 0; names && row < names->ValueCount; ++row)
                if (others.contains(names->Values.at(row).toString()))
                    shown << names->Values.at(row).toString();
            for (int row = 0; codes && row < codes->ValueCount; ++row)
                if (codes->Values.at(row).toString() == QStringLiteral("SP-01"))
                    shown << codes->Values.at(row).toString();
            // A form that changes by period is named by its variant (_2).
            const QString variantOf = QString(form).remove(QRegularExpression(QStringLiteral("_\\d+$")));
            const bool allowed = std::any_of(std::begin(kShowTheTemplatesItems), std::end(kShowTheTemplatesItems),
                [&](const auto& entry) { return variantOf == QString::fromUtf8(entry.first); });
            if (!allowed) {
                EXPECT_EQ(shown, QStringList());
            }
        }
    }
}

// ---- every form adds up ---------------------------------------------------------

// Forms whose rows are no tree of codes, and why each is left out.
const std::pair<const char*, const char*> kNoTreeOfCodes[] = {
    { "0号台账清单分解表", "each bill is followed by its shares by work item, which stand under the bill before them" },
};

// The amounts that legitimately differ from their unit price times their
// quantity: those of the fill but its contract and quantity-change amounts,
// since the fill draws on unit-price change orders and is paid at the new
// price.
bool paidAtAnotherPrice(const TPrintCom& report, int row, const QString& amountField)
{
    const TFieldRec* codes = report.FindFieldByName(QStringLiteral("B_Code"));
    const QString code = codes && row < codes->ValueCount ? codes->Values.at(row).toString() : QString();
    return code == QString::fromUtf8(kBills[kFill].code) && !amountField.contains(QLatin1String("Deal"))
        && !amountField.contains(QLatin1String("Qc"));
}

// The forms whose grand total is the whole of the tender's ledger (its
// 0号台账's total, the employer's claims taken off): the caption of that
// row, its contract column (none: it shows no contract amount) and its
// columns of the completion before the period, in it and to its end.
struct GrandTotal {
    const char* form;
    const char* caption;
    const char* contract;
    const char* pre;
    const char* cur;
    const char* end;
};
const GrandTotal kGrandTotals[] = {
    { "中期支付证书", "本期完成清单金额", nullptr, "PreAmount", "CurAmount", "EndAmount" },
    { "分章计量汇总表", "总计", "TotalPrice", "PreGatherTotalPrice", "CurGatherTotalPrice", "EndGatherTotalPrice" },
    { "合同支付汇总表", "合计", "TotalPrice", "PreDealTotalPrice", "CurDealTotalPrice", "EndDealTotalPrice" },
};

// Every form of one tender adds up: its summary rows and totals are the
// sums of its rows, and a row that shows a unit price, a quantity and an
// amount shows three that agree to the tender's amount digits; the grand
// total of a form of the whole ledger is the ledger's total. The forms over
// several tenders read from the tenders (not from a gather database) are
// laid out with this one selected.
TEST_F(WholeSet, EveryFormAddsUpAndEveryPriceGivesItsAmount)
{
    const int digits = tender->Properties().DecimalManager().GetRoundingDigits().totalPrice;
    const double tolerance = 0.5 * std::pow(10.0, -digits) + 1e-6;
    const TStageData& measured = stage();
    const double ledgerTotals[] = { ledger().BillsData().GetBillsTotal(BillsAmount::TotalPrice),
        measured.GetBillsTotal(StagePeriod::Pre, MeasureKind::Gather),
        measured.GetBillsTotal(StagePeriod::Current, MeasureKind::Gather),
        measured.GetBillsTotal(StagePeriod::End, MeasureKind::Gather) };
    static const QRegularExpression gatherBase(QStringLiteral("数据库=\"[12]\""));
    int checked = 0;
    QStringList grandTotals;
    for (const QString& file : packedTemplates()) {
        const QString form = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(form.toStdString());
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        const QByteArray document = archiver.ExtractDocument();
        // Forms of a gather database add up in MultiTenderFormsTest; the
        // forms without rows here are named in kWithoutRows.
        const auto named = [&](const auto& entry) { return form == QString::fromUtf8(entry.first); };
        if (gatherBase.match(QString::fromUtf8(document)).hasMatch()
            || std::any_of(std::begin(kWithoutRows), std::end(kWithoutRows), named)
            || std::any_of(std::begin(kNoTreeOfCodes), std::end(kNoTreeOfCodes), named))
            continue;
        tender->PrepareReportData(true);
        TReportPrepare prepare(*tender);
        TemplateCheckContext context { *tender, manager, prepare, ui };
        const QStringList problems = CheckTemplate(document, TTemplateNode(file).HeaderText, context, report);
        if (drawsSeveralTenders(document) && problems == QStringList { QStringLiteral("no page") })
            continue; // nothing of this tender to print (ledger item 21, design stages)
        ASSERT_EQ(problems, QStringList());
        ++checked;
        EXPECT_EQ(RowSumProblems(report, SummaryRowsOf(form), tolerance), QStringList());
        EXPECT_EQ(PriceProblems(report, tolerance,
                      [this](int row, const QString& amount) { return paidAtAnotherPrice(report, row, amount); }),
            QStringList());
        for (const GrandTotal& grand : kGrandTotals) {
            if (form != QString::fromUtf8(grand.form))
                continue;
            grandTotals << form;
            const TFieldRec* captions = report.FindFieldByName(QStringLiteral("Name"));
            captions = captions ? captions : report.FindFieldByName(QStringLiteral("Item"));
            ASSERT_NE(captions, nullptr);
            const int row
                = int(captions->Values.mid(0, captions->ValueCount).indexOf(QString::fromUtf8(grand.caption)));
            ASSERT_GE(row, 0) << grand.caption;
            const char* fields[] = { grand.contract, grand.pre, grand.cur, grand.end };
            for (int i = 0; i < 4; ++i) {
                if (fields[i]) {
                    EXPECT_NEAR(report.FindFieldByName(QLatin1String(fields[i]))->Values.at(row).toDouble(),
                        ledgerTotals[i], tolerance)
                        << fields[i];
                }
            }
        }
    }
    EXPECT_GT(checked, 40);
    EXPECT_EQ(grandTotals.size(), qsizetype(std::size(kGrandTotals)));
}

} // namespace
