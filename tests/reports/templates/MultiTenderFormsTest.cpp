// The shipped forms over several tenders, drawn from three tenders as a user
// gathers them: "一标段" open in the program at its third period, the same
// tender as it stood a period earlier ("一标段（上期）", a file of its own)
// and "二标段", whose ledger holds a priced work item without a bill code
// (建筑工程一切险, 1-1-1). Every form is drawn from the memory-report data or
// from the project gather (the zone gather from period 2 to 3) of the three;
// its head names what was gathered, its figure columns hold figures, and the
// totals of the main forms are the sums of the tenders.
#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "gather/project/TGatherProjInfo.h"
#include "gather/project/TProjGather.h"
#include "gather/project/TrpgGatherData.h"
#include "measure/gathers/TBillsGatherData.h"
#include "measure/ledger/BillsAmount.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/template/TPrintComXML.h"
#include "project/manager/TTenderListRow.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/storage/BillsTemplateReader.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/RoundUtils.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportPrepare.h"
#include "reports/TTemplateNode.h"
#include "reports/memory/MemoryReportProgram.h"
#include "reports/memory/TrmZivuveCustomized1Data.h"
#include "tests/reports/memory/ReportTenderFixture.h"
#include "tests/reports/templates/CodeColumns.h"
#include "tests/reports/templates/FormSummaryRules.h"
#include "tests/reports/templates/FormTotals.h"
#include "tests/reports/templates/PrintedText.h"
#include "tests/reports/templates/TemplateCheck.h"
#include "tests/support/ListedTender.h"
#include "tests/support/TestFiles.h"
#include "tools/TenderGenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <deque>
#include <map>
#include <numeric>
#include <tuple>

namespace
{

// One ledger row; leaves are measured a tenth of their quantity per period
// as contract measurement, qcPerPeriod as change measurement, and the lump
// sum of 1-1-1 four tenths in period 1 only.
struct Row {
    int id;
    int parent;
    const char* code;
    const char* bCode;
    const char* name;
    const char* units;
    double price = 0;
    double quantity = 0;
    double qcPerPeriod = 0;
    bool onceInFirstPeriod = false;
    bool neverMeasured = false; // a provisional sum: a contract amount, nothing measured
    int onlyInPeriod = 0; // half its quantity measured in this period, nothing in the others
};

struct TenderPlan {
    int id;
    QString name;
    QString fileName;
    int periods;
    QString contractor;
    double payScale; // the payment items' amounts, times this
    QList<Row> rows;
    // The payment items follow the ledger: the completion item is the
    // ledger's total measured (a ledger of the template), the payable the
    // completion with the additions and less the deduction.
    bool paysItsLedger = false;
};

QList<Row> ledgerRows(double cutQuantity, bool pricedWorkItem)
{
    QList<Row> rows { { 1, -1, "1", nullptr, "第100章至700章清单", nullptr }, { 2, 1, "1-1", nullptr, "总则", nullptr },
        { 8, 2, nullptr, "101-1", "保险费", "总额", 1000000, 1 } };
    if (pricedWorkItem)
        rows << Row { 104, 2, "1-1-1", nullptr, "建筑工程一切险", "总额", 5000000, 1, 0, true };
    rows << Row { 3, 1, "1-2", nullptr, "路基", nullptr }
         << Row { 6, 3, nullptr, "203-1-a", "挖土方", "m3", 12.5, cutQuantity, 1000 }
         << Row { 7, 3, nullptr, "204-1-b", "利用土方填筑", "m3", 20, 100000 }
         // The ledger template's fixed items of daywork (40) and of the
         // parts the unit-work and total forms read (47, 48).
         << Row { 40, -1, "9", nullptr, "计日工", nullptr }
         << Row { 401, 40, nullptr, "901-1", "劳务", "工日", 150, 2000 }
         << Row { 47, -1, "10", nullptr, "单位工程", nullptr }
         << Row { 471, 47, nullptr, "401-1", "桥梁混凝土", "m3", 800, 500, 10 }
         << Row { 48, -1, "11", nullptr, "合计项目", nullptr }
         << Row { 481, 48, nullptr, "501-1", "隧道开挖", "m3", 90, 3000, 20 };
    return rows;
}

bool isLeaf(const QList<Row>& rows, const Row& row)
{
    return std::none_of(rows.begin(), rows.end(), [&](const Row& r) { return r.parent == row.id; });
}

// A leaf's contract and change quantities measured in a period.
std::pair<double, double> measuredIn(const Row& row, int period)
{
    if (row.neverMeasured)
        return { 0.0, 0.0 };
    if (row.onlyInPeriod)
        return { period == row.onlyInPeriod ? row.quantity / 2 : 0.0, 0.0 };
    if (row.onceInFirstPeriod)
        return { period == 1 ? row.quantity * 0.4 : 0.0, 0.0 };
    return { row.quantity / 10, row.qcPerPeriod };
}

// The figures of a row up to and in a period: contract, change and their
// sum, quantity and amount (a work item sums its leaves' amounts).
struct Figures {
    double deal = 0, dealTotal = 0, qc = 0, qcTotal = 0;
    double total() const { return dealTotal + qcTotal; }
    void add(const Figures& other)
    {
        dealTotal += other.dealTotal;
        qcTotal += other.qcTotal;
    }
};

Figures figuresOf(const QList<Row>& rows, const Row& row, int fromPeriod, int toPeriod)
{
    Figures sum;
    if (!isLeaf(rows, row)) {
        for (const Row& child : rows)
            if (child.parent == row.id)
                sum.add(figuresOf(rows, child, fromPeriod, toPeriod));
        return sum;
    }
    for (int period = fromPeriod; period <= toPeriod; ++period) {
        const auto [deal, qc] = measuredIn(row, period);
        sum.deal += deal;
        sum.qc += qc;
    }
    sum.dealTotal = sum.deal * row.price;
    sum.qcTotal = sum.qc * row.price;
    return sum;
}

double contractOf(const QList<Row>& rows, const Row& row)
{
    if (isLeaf(rows, row))
        return row.price * row.quantity;
    double sum = 0;
    for (const Row& child : rows)
        if (child.parent == row.id)
            sum += contractOf(rows, child);
    return sum;
}

// The ledger template's items the forms close on, by the IDs it gives them.
constexpr int kBillsOfChapters = 1, kDaywork = 2, kProvisionalSum = 3, kPriceAdjustment = 7;
constexpr int kMaterialAdjustment = 54, kEstimateAdjustment = 34, kClaims = 9, kReward = 15, kEmployerClaims = 16;
// The items its total (0号台账) counts.
constexpr int kLedgerTotalItems[] = { kBillsOfChapters, kDaywork, kProvisionalSum, kPriceAdjustment,
    kEstimateAdjustment, kClaims, kReward, kEmployerClaims };

// The total of a ledger of the template, of an amount of its rows: its
// items', the employer's claims taken off.
template <typename Amount> double ledgerTotalOf(const QList<Row>& rows, Amount amount)
{
    double total = 0;
    for (const Row& row : rows)
        if (std::find(std::begin(kLedgerTotalItems), std::end(kLedgerTotalItems), row.id)
            != std::end(kLedgerTotalItems))
            total += (LedgerDeducts(row.id) ? -1 : 1) * amount(row);
    return total;
}

// The ledger's total measured from one period to another.
double ledgerMeasuredOf(const QList<Row>& rows, int fromPeriod, int toPeriod)
{
    return ledgerTotalOf(rows, [&](const Row& row) { return figuresOf(rows, row, fromPeriod, toPeriod).total(); });
}

QVariant textOrNull(const char* text)
{
    return text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

void insertRow(SqlDatabase& db, const QString& table, const QVariantMap& values)
{
    QStringList columns;
    QVariantList params;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        columns << it.key();
        params << it.value();
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, columns.join(QLatin1Char(',')),
                       QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
        params);
}

double payOf(int item, double scale);
double payIn(const TenderPlan& plan, int item, int fromPeriod, int toPeriod);

void writeLedger(SqlDatabase& db, const TenderPlan& plan)
{
    db.execute(QStringLiteral("DELETE FROM Bills"));
    for (int i = 0; i < plan.rows.size(); ++i) {
        const Row& row = plan.rows[i];
        int next = -1;
        for (int j = i + 1; j < plan.rows.size() && next < 0; ++j)
            if (plan.rows[j].parent == row.parent)
                next = plan.rows[j].id;
        const Figures added = figuresOf(plan.rows, row, 1, plan.periods);
        const bool leaf = isLeaf(plan.rows, row);
        const double total = contractOf(plan.rows, row);
        insertRow(db, QStringLiteral("Bills"),
            { { "ID", row.id }, { "ParentID", row.parent }, { "NextSiblingID", next }, { "SerialNo", i + 1 },
                { "IsLeaf", leaf }, { "Code", textOrNull(row.code) }, { "B_Code", textOrNull(row.bCode) },
                { "Name", textOrNull(row.name) }, { "Units", textOrNull(row.units) },
                { "Price", leaf ? row.price : 0.0 }, { "Quantity", leaf ? row.quantity : 0.0 }, { "TotalPrice", total },
                { "OrgQuantity", leaf ? row.quantity : 0.0 }, { "OrgTotalPrice", total },
                { "AddDealQuantity", leaf ? added.deal : 0.0 }, { "AddDealTotalPrice", added.dealTotal },
                { "AddQcQuantity", leaf ? added.qc : 0.0 }, { "AddQcTotalPrice", added.qcTotal },
                { "AddGatherQuantity", leaf ? added.deal + added.qc : 0.0 },
                { "AddGatherTotalPrice", added.total() } });
    }
    // The payment items' amounts up to the last period, and the amount paid
    // (an item left to the user, CalcType 2).
    for (int item = 1; item <= 5; ++item)
        db.execute(QStringLiteral("UPDATE DealPayment SET TotalPrice = ? WHERE ID = ?"),
            { payIn(plan, item, 1, plan.periods), item });
    db.execute(QStringLiteral("INSERT INTO DealPayment (ID, SerialNo, Name, CalcType, IsMinus, TotalPrice) "
                              "VALUES (6, 6, '实付金额', 2, 0, ?)"),
        { payIn(plan, 5, 1, plan.periods) * 0.9 });
    // The properties as the program stores them (names in capitals).
    const std::pair<const char*, QString> properties[] = { { "PROJECTNAME", QStringLiteral("沿江高速公路建设项目") },
        { "CNAME", plan.contractor }, { "SNAME", QStringLiteral("江城交通监理咨询公司") } };
    for (const auto& [name, value] : properties) {
        db.execute(QStringLiteral("DELETE FROM ProjProperties WHERE upper(Name) = ?"), { QString::fromUtf8(name) });
        db.execute(QStringLiteral("INSERT INTO ProjProperties (ID, Name, PropValue) "
                                  "SELECT COALESCE(MAX(ID), 0) + 1, ?, ? FROM ProjProperties"),
            { QString::fromUtf8(name), value });
    }
}

// The payment items of the generated tender (items 1 to 3 payments, 4 a
// deduction, 5 the result 本期应付金额), each with the same amounts in every
// stage of a period.
double payOf(int item, double scale)
{
    const double perPeriod = item <= 3 ? item * 10000.0 : (item == 4 ? 5000.0 : 55000.0);
    return perPeriod * scale;
}

// The amount of a payment item of the tender over the periods: payOf in
// each, or where the payments follow the ledger, for the completion (item
// 1) the ledger's total measured and for the payable (5) the completion, 2
// and 3 less 4.
double payIn(const TenderPlan& plan, int item, int fromPeriod, int toPeriod)
{
    if (plan.paysItsLedger && item == 1)
        return ledgerMeasuredOf(plan.rows, fromPeriod, toPeriod);
    if (plan.paysItsLedger && item == 5)
        return payIn(plan, 1, fromPeriod, toPeriod) + payIn(plan, 2, fromPeriod, toPeriod)
            + payIn(plan, 3, fromPeriod, toPeriod) - payIn(plan, 4, fromPeriod, toPeriod);
    return payOf(item, plan.payScale) * std::max(0, toPeriod - fromPeriod + 1);
}

void writePeriod(SqlDatabase& db, const TenderPlan& plan, int period, int rounds)
{
    QStringList stages { QStringLiteral("Refer") };
    for (int round = 1; round <= rounds; ++round)
        stages << QStringLiteral("Audit%1").arg(round);
    for (const QString& table : stages) {
        db.execute(QStringLiteral("DELETE FROM %1").arg(table));
        for (const Row& row : plan.rows) {
            const Figures cur = figuresOf(plan.rows, row, period, period);
            const Figures pre = figuresOf(plan.rows, row, 1, period - 1);
            const Figures end = figuresOf(plan.rows, row, 1, period);
            insertRow(db, table,
                { { "BillsID", row.id }, { "DealQuantity", cur.deal }, { "DealTotalPrice", cur.dealTotal },
                    { "QcQuantity", cur.qc }, { "QcTotalPrice", cur.qcTotal }, { "GatherQuantity", cur.deal + cur.qc },
                    { "GatherTotalPrice", cur.total() }, { "PreDealQuantity", pre.deal },
                    { "PreDealTotalPrice", pre.dealTotal }, { "PreQcQuantity", pre.qc },
                    { "PreQcTotalPrice", pre.qcTotal }, { "PreGatherQuantity", pre.deal + pre.qc },
                    { "PreGatherTotalPrice", pre.total() }, { "EndDealQuantity", end.deal },
                    { "EndDealTotalPrice", end.dealTotal }, { "EndQcQuantity", end.qc },
                    { "EndQcTotalPrice", end.qcTotal }, { "EndGatherQuantity", end.deal + end.qc },
                    { "EndGatherTotalPrice", end.total() } });
        }
    }
    for (int item = 1; item <= 5; ++item) {
        QStringList sets;
        for (int stage = 0; stage <= rounds; ++stage)
            sets << QStringLiteral("TotalPrice%1 = %2, PreTotalPrice%1 = %3, EndTotalPrice%1 = %4")
                        .arg(stage)
                        .arg(payIn(plan, item, period, period), 0, 'f', 2)
                        .arg(payIn(plan, item, 1, period - 1), 0, 'f', 2)
                        .arg(payIn(plan, item, 1, period), 0, 'f', 2);
        db.execute(
            QStringLiteral("UPDATE PhasePay SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))), { item });
    }
}

constexpr int kRounds = 1;

void writeTender(const QString& scratchFolder, const TenderPlan& plan)
{
    TenderSpec spec;
    spec.bills = 20;
    spec.seed = unsigned(plan.id);
    spec.periods = plan.periods;
    spec.auditRounds = kRounds;
    spec.paymentItems = 5;
    const QString folder = scratchFolder + QStringLiteral("/gen%1").arg(plan.id);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    writeTenderFolder(folder, spec);
    {
        SqlDatabase main = SqlDatabase::open(folder + QStringLiteral("/Main.dat"));
        writeLedger(main, plan);
    }
    for (int period = 1; period <= plan.periods; ++period) {
        SqlDatabase db = SqlDatabase::open(folder + QStringLiteral("/Phase%1.dat").arg(period));
        writePeriod(db, plan, period, kRounds);
    }
    zipFolder(folder, GetProjectsPath() + plan.fileName);
}

// Whether a template document draws several tenders: rows of a gather
// database, or a data set the manager builds from a tender selection.
bool drawsSeveralTenders(const QString& document)
{
    static const QRegularExpression gatherBase(QStringLiteral("数据库=\"[12]\""));
    static const QRegularExpression dataType(QStringLiteral("DATASET类型=\"(\\d+)\""));
    if (gatherBase.match(document).hasMatch())
        return true;
    for (const QRegularExpressionMatch& match : dataType.globalMatch(document)) {
        const std::optional<TMemoryReportDispatch> dispatch
            = TMemoryReportManager::DispatchOf(match.captured(1).toInt());
        if (dispatch && dispatch->Kind == TMemoryReportDispatch::Call::MultiTender)
            return true;
    }
    return false;
}

// The shipped forms over several tenders, by name.
QStringList multiTenderForms()
{
    QStringList names;
    QDirIterator it(
        QStringLiteral(QM_TEMPLATE_SOURCES), { QStringLiteral("*.xml") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && drawsSeveralTenders(QString::fromUtf8(file.readAll())))
            names << QFileInfo(file).completeBaseName();
    }
    names.sort();
    return names;
}

QList<TenderPlan> threeTendersAndADesign()
{
    return { { 1, QStringLiteral("一标段"), QStringLiteral("{A}"), 3, QStringLiteral("华路桥梁工程有限公司"), 1,
                 ledgerRows(200000, false) },
        { 2, QStringLiteral("一标段（上期）"), QStringLiteral("{A2}"), 2, QStringLiteral("华路桥梁工程有限公司"), 1,
            ledgerRows(200000, false) },
        { 3, QStringLiteral("二标段"), QStringLiteral("{B}"), 3, QStringLiteral("江南路桥集团"), 2,
            ledgerRows(300000, true) },
        // A fourth tender for the forms whose roles need four (design
        // estimates); it holds a role and adds nothing to the sums.
        { 4, QStringLiteral("设计概算"), QStringLiteral("{D}"), 3, QStringLiteral("江南路桥集团"), 1,
            ledgerRows(250000, false) } };
}

class MultiTenderForms : public ReportTender
{
protected:
    MultiTenderForms()
        : MultiTenderForms(threeTendersAndADesign())
    {
    }

    // The first plan is the tender open in the program.
    explicit MultiTenderForms(QList<TenderPlan> tenderPlans)
        : plans(std::move(tenderPlans))
    {
        for (const TenderPlan& plan : plans)
            writeTender(scratch.path(), plan);
        tender = OpenListedTender(plans[0].fileName, plans[0].name);
        RegisterProgramReportModules(manager);
        manager.FindOpenTender = [this](int id) { return id == plans[0].id ? tender.get() : nullptr; };
        manager.FindTenderRecord = [this](int id) -> std::optional<TTenderListRecord> {
            for (const TenderPlan& plan : plans)
                if (plan.id == id)
                    return TTenderListRecord { plan.id, plan.name, plan.fileName };
            return std::nullopt;
        };
        manager.SelectTendersDialog = [this](QList<TSelectProject>& selection, int, int mode) {
            selection = selectionFor(mode);
            return true;
        };
        // The class summary reads the tenders' totals from the tender list.
        auto* classes
            = dynamic_cast<TrmZivuveCustomized1Data*>(manager.FindModule(QStringLiteral("TrmZivuveCustomized1Data")));
        if (classes)
            classes->FindListRow = [this](int id) -> std::optional<TTenderListRow> {
                for (const TenderPlan& plan : plans)
                    if (plan.id == id) {
                        TTenderListRow row;
                        row.ID = plan.id;
                        row.Name = plan.name;
                        row.Type = 1;
                        row.DealTotalPrice = contractOf(plan);
                        row.EndTotalPrice = completedOf(plan);
                        return row;
                    }
                return std::nullopt;
            };
        prepare = std::make_unique<TReportPrepare>(*tender);
        context = std::make_unique<TemplateCheckContext>(TemplateCheckContext { *tender, manager, *prepare, ui });
    }

    // The three tenders, as ticked; the forms of design estimates give the
    // earlier copy and the fourth tender the roles their modes ask for.
    QList<TSelectProject> selectionFor(int mode) const
    {
        QList<TSelectProject> selection;
        for (const TenderPlan& plan : plans) {
            if (plan.id == 4 && mode != 1 && mode != 5 && mode != 6)
                continue;
            TSelectProject entry;
            entry.ProjectID = plan.id;
            entry.IsTender = true;
            selection << entry;
        }
        TSelectProject& earlier = selection[1];
        switch (mode) {
        case 1:
            earlier.PreliminaryDesign = true;
            selection[3].ConstructionDesign = true;
            break;
        case 2:
            earlier.ApprovedEstimate = true;
            break;
        case 5:
            earlier.PreliminaryDesign = true;
            selection[3].DesignReview = true;
            selection[2].DesignContract = true;
            break;
        case 6:
            earlier.Feasibility = true;
            selection[3].PreliminaryDesign = true;
            selection[2].ConstructionDesign = true;
            break;
        default:
            break;
        }
        return selection;
    }

    std::unique_ptr<TrpgGatherData> gather(bool zone)
    {
        QList<TGatherProjInfo> entries;
        for (const TenderPlan& plan : plans.mid(0, 3)) {
            TGatherProjInfo info;
            info.ID = plan.id;
            info.Name = plan.name;
            info.FileName = plan.fileName;
            info.PhaseCount = plan.periods;
            entries << info;
        }
        auto data = std::make_unique<TrpgGatherData>();
        if (zone) {
            TZoneProjGather run(0, 0, [&](TProjGather& done) { data->WriteGather(done); });
            run.Run(entries, 2, 3);
        } else {
            TProjGather run(0, 0, [&](TProjGather& done) { data->WriteGather(done); });
            run.Run(entries, std::nullopt);
        }
        return data;
    }

    // The zone gather, or the project gather; each is made when a form first
    // reads it.
    TrpgGatherData& gatherOf(bool zone)
    {
        std::unique_ptr<TrpgGatherData>& made = zone ? zoneGather : projectGather;
        if (!made)
            made = gather(zone);
        return *made;
    }

    // Lays out the shipped form; the problems of its check.
    QStringList show(const QString& name)
    {
        const QString file = QStringLiteral(QM_PACKED_TEMPLATES "/") + name + QStringLiteral(".srt");
        const TTemplateNode node(file);
        context->Gather = &gatherOf(node.DatabaseKind == 2).Connection();
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        return CheckTemplate(archiver.ExtractDocument(), node.HeaderText, *context, report);
    }

    TFieldRec* field(const char* name)
    {
        TFieldRec* found = report.FindFieldByName(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The values of a flow field, one per row.
    QVariantList values(const char* name)
    {
        const TFieldRec* f = field(name);
        return f ? f->Values.mid(0, f->ValueCount) : QVariantList();
    }

    double sumOf(const char* name)
    {
        double sum = 0;
        for (const QVariant& value : values(name))
            sum += value.toDouble();
        return sum;
    }

    // The completed amounts of a tender up to its last period.
    double completedOf(const TenderPlan& plan) const
    {
        double sum = 0;
        for (const Row& row : plan.rows)
            if (isLeaf(plan.rows, row))
                sum += figuresOf(plan.rows, row, 1, plan.periods).total();
        return sum;
    }

    // The contract amount of a tender: its leaves' amounts.
    double contractOf(const TenderPlan& plan) const
    {
        double sum = 0;
        for (const Row& row : plan.rows)
            if (isLeaf(plan.rows, row))
                sum += ::contractOf(plan.rows, row);
        return sum;
    }

    // A PNG of a page of the form (the first unless told), named after it.
    void shoot(const QString& name, const QString& prefix = QStringLiteral("multi_"), int page = 1)
    {
        QImage image(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_GT(report.DrawPage(page, painter), 0) << name.toStdString();
        painter.end();
        QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
        const QString suffix = page == 1 ? QString() : QStringLiteral("_%1").arg(page);
        EXPECT_TRUE(image.save(QStringLiteral(QM_SHOTS_DIR "/") + prefix + name + suffix + QStringLiteral(".png")));
    }

    QList<TenderPlan> plans;
    std::unique_ptr<TProjectData> tender;
    TMemoryReportManager manager;
    std::unique_ptr<TReportPrepare> prepare;
    std::unique_ptr<TemplateCheckContext> context;
    std::unique_ptr<TrpgGatherData> projectGather;
    std::unique_ptr<TrpgGatherData> zoneGather;
    TPrintComXML report;
};

// Amount columns the three tenders leave empty: none measure a unit-price
// change (Pc).
bool emptyInTheseTenders(const QString& fieldName)
{
    return fieldName.contains(QLatin1String("Pc"));
}

// Every form over several tenders: its head names the three tenders and
// the periods they were read at, never one tender's name, period or
// contractor for all; every amount column it shows holds a figure.
TEST_F(MultiTenderForms, EveryFormNamesWhatItGatheredAndShowsFigures)
{
    const QStringList forms = multiTenderForms();
    ASSERT_GE(forms.size(), 20);
    for (const QString& name : forms) {
        SCOPED_TRACE(name.toStdString());
        const QStringList problems = show(name);
        if (problems == QStringList { QStringLiteral("no page") }
            && name == QStringLiteral("多标段设计数量汇总表（合计）"))
            continue; // no land costs (fixed item 21) in these tenders
        ASSERT_EQ(problems, QStringList());
        const QStringList texts = PageCellTexts(report, 1, 1);
        for (const QString& text : texts) {
            if (text.startsWith(QStringLiteral("合同段："))) {
                for (const TenderPlan& plan : plans.mid(0, 3))
                    EXPECT_TRUE(text.contains(plan.name)) << text.toStdString();
            } else if (text.startsWith(QStringLiteral("期数："))) {
                // One tender at period 2, the others at 3 (the zone from 2 to
                // 3); the measured bills of the open tender alone at its 3.
                EXPECT_EQ(text,
                    name == QStringLiteral("清单中间计量汇总表") ? QStringLiteral("期数：3")
                                                                 : QStringLiteral("期数：2～3"));
            } else if (text.startsWith(QStringLiteral("承包人：")) && text.size() > 4
                && !text.contains(QStringLiteral("签字"))) {
                // A form that opens no tender names no contractor.
                EXPECT_TRUE(text.contains(plans[0].contractor) && text.contains(plans[2].contractor))
                    << text.toStdString();
            } else if (text.startsWith(QStringLiteral("审核：")) && text.size() > 3) {
                // Never one tender's round for all: the round every tender
                // was read at, their first audit round.
                EXPECT_EQ(text, QStringLiteral("审核：第1审"));
            }
        }
        // The figures of the set of multi-tender forms; the customised forms
        // read ledger parts these tenders do not have.
        if (!QFile::exists(QStringLiteral(QM_TEMPLATE_SOURCES "/多标段汇总/") + name + QStringLiteral(".xml")))
            continue;
        // Forms of change orders, and of ledger parts (the land costs of
        // item 21), that these tenders lack.
        if (QStringList { QStringLiteral("多标段变更令清单汇总表"), QStringLiteral("多标段变更清单完成汇总表"),
                QStringLiteral("多标段设计数量汇总表（合计）") }
                .contains(name))
            continue;
        for (const TFieldRec* amount : AmountFields(report)) {
            if (emptyInTheseTenders(amount->Name))
                continue;
            const QVariantList shown = amount->Values.mid(0, amount->ValueCount);
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QVariant& v) { return v.toDouble() != 0; }))
                << "no figure in " << amount->Name.toStdString();
        }
    }
}

// The open tender shown at its first period (its last is the third): the
// forms that read it as it shows (the chapter gathers) name that period
// beside the other tenders' last ones (清单中间计量汇总表, the measured bills of
// the open tender alone, that period only), and the round all were read at;
// the forms of the ledgers' accumulated figures still name the last periods.
TEST_F(MultiTenderForms, HeadsNameThePeriodTheOpenTenderShows)
{
    tender->SwitchPhase(1);
    tender->SwitchStage(1);
    int viewedForms = 0;
    for (const QString& name : multiTenderForms()) {
        SCOPED_TRACE(name.toStdString());
        TReportArchiver archiver;
        archiver.OpenArchive(QStringLiteral(QM_PACKED_TEMPLATES "/") + name + QStringLiteral(".srt"));
        const bool viewed = ReadsTheOpenTendersPeriod(archiver.ExtractDocument());
        viewedForms += viewed ? 1 : 0;
        const QStringList problems = show(name);
        if (problems == QStringList { QStringLiteral("no page") }
            && name == QStringLiteral("多标段设计数量汇总表（合计）"))
            continue; // no land costs (fixed item 21) in these tenders
        ASSERT_EQ(problems, QStringList());
        bool periodNamed = false, roundNamed = false;
        for (const QString& text : PageCellTexts(report, 1, 1)) {
            if (text.startsWith(QStringLiteral("期数："))) {
                periodNamed = true;
                const bool openTenderOnly = name == QStringLiteral("清单中间计量汇总表");
                EXPECT_EQ(text,
                    viewed ? (openTenderOnly ? QStringLiteral("期数：1") : QStringLiteral("期数：1～3"))
                           : QStringLiteral("期数：2～3"));
            } else if (text.startsWith(QStringLiteral("审核：")) && text.size() > 3) {
                roundNamed = true;
                EXPECT_EQ(text, QStringLiteral("审核：第1审"));
            }
        }
        if (viewed) {
            EXPECT_TRUE(periodNamed);
            EXPECT_TRUE(roundNamed);
        }
    }
    EXPECT_GT(viewedForms, 10);
}

// 多标段计量支付统计表: one row per tender with its name, contract amount,
// the period's and the accumulated completion, the rate and the payment,
// and a total row of the sums; drawn as PNG and PDF, read back by poppler.
TEST_F(MultiTenderForms, PaymentStatisticsShowEachTenderAndTheirTotal)
{
    const QString name = QStringLiteral("多标段计量支付统计表");
    ASSERT_EQ(show(name), QStringList());
    const QVariantList names = values("Name");
    ASSERT_EQ(names.size(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(plans[i].name.toStdString());
        const TenderPlan& plan = plans[i];
        EXPECT_EQ(names[i].toString(), plan.name);
        EXPECT_DOUBLE_EQ(values("TotalPrice")[i].toDouble(), contractOf(plan));
        const double completed = completedOf(plan);
        EXPECT_DOUBLE_EQ(values("EndGatherTotalPrice")[i].toDouble(), completed);
        EXPECT_NEAR(values("EndRate")[i].toDouble(), completed / contractOf(plan) * 100, 1e-9);
        EXPECT_DOUBLE_EQ(values("CurPayTotalPrice")[i].toDouble(), payOf(5, plan.payScale));
        EXPECT_DOUBLE_EQ(values("EndPayTotalPrice")[i].toDouble(), payOf(5, plan.payScale) * plan.periods);
        EXPECT_DOUBLE_EQ(values("EndCutTotalPrice")[i].toDouble(), payOf(4, plan.payScale) * plan.periods);
    }
    EXPECT_EQ(names[3].toString(), QStringLiteral("合计"));
    for (const char* amount : { "TotalPrice", "ChangeTotalPrice", "CurGatherTotalPrice", "EndGatherTotalPrice",
             "CurPayTotalPrice", "EndPayTotalPrice", "EndCutTotalPrice" }) {
        const QVariantList column = values(amount);
        EXPECT_DOUBLE_EQ(column[3].toDouble(), column[0].toDouble() + column[1].toDouble() + column[2].toDouble())
            << amount;
    }
    // 1-1-1 counts in the second tender's contract amount.
    EXPECT_DOUBLE_EQ(values("TotalPrice")[2].toDouble() - values("TotalPrice")[0].toDouble(), 5000000 + 1250000);
    shoot(name);
    const QString pdf = QStringLiteral(QM_SHOTS_DIR "/multi_") + name + QStringLiteral(".pdf");
    ASSERT_TRUE(SaveReportPdf(report, pdf, 1, report.GetPageCount()));
    const QString text = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    for (const TenderPlan& plan : plans.mid(0, 3))
        EXPECT_TRUE(text.contains(plan.name)) << text.toStdString();
    EXPECT_TRUE(text.contains(QLocale(QLocale::English).toString(contractOf(plans[2]), 'f', 2))) << text.toStdString();
    runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"), pdf,
            QStringLiteral(QM_SHOTS_DIR "/multi_") + name + QStringLiteral("_pdf") });
}

// 多标段工程量清单完成汇总表: the priced work item without a bill code is a
// row under its own code, the rows add up to the tenders' completion and the
// form closes with a 合计 row of that sum.
TEST_F(MultiTenderForms, BillsCompletionCountsEveryPricedLeafAndCloses)
{
    const QString name = QStringLiteral("多标段工程量清单完成汇总表");
    ASSERT_EQ(show(name), QStringList());
    double completed = 0;
    for (const TenderPlan& plan : plans.mid(0, 3))
        completed += completedOf(plan);
    EXPECT_DOUBLE_EQ(sumOf("AddGatherTotalPrice"), completed);
    const QVariantList codes = values("Code");
    const int workItem = int(codes.indexOf(QVariant(QStringLiteral("1-1-1"))));
    ASSERT_GE(workItem, 0);
    EXPECT_EQ(values("Name")[workItem].toString(), QStringLiteral("建筑工程一切险"));
    EXPECT_DOUBLE_EQ(values("AddGatherTotalPrice")[workItem].toDouble(), 2000000);
    EXPECT_NEAR(values("Precent")[workItem].toDouble(), 40, 1e-9);
    const QStringList texts = PageCellTexts(report, report.GetPageCount(), report.GetPageCount());
    EXPECT_TRUE(texts.contains(QStringLiteral("合计")));
    EXPECT_TRUE(texts.contains(QLocale(QLocale::English).toString(completed, 'f', 2)))
        << texts.join(u'|').toStdString();
    // The code column shows codes, not sort keys.
    for (const QString& text : PageCellTexts(report, 1, report.GetPageCount()))
        EXPECT_FALSE(text.contains(QStringLiteral(" / "))) << text.toStdString();
    shoot(name);
}

// 多标段分项工程量汇总表: 完成比例(%) of every row with a contract amount is
// its completion over that amount.
TEST_F(MultiTenderForms, ItemSummaryShowsTheShareCompleted)
{
    ASSERT_EQ(show(QStringLiteral("多标段分项工程量汇总表")), QStringList());
    const QVariantList contract = values("TotalPrice");
    const QVariantList gathered = values("AddGatherTotalPrice");
    const QVariantList percent = values("Percent");
    ASSERT_FALSE(contract.isEmpty());
    int shown = 0;
    for (int row = 0; row < contract.size(); ++row) {
        if (contract[row].toDouble() == 0)
            continue;
        EXPECT_NEAR(percent[row].toDouble(), gathered[row].toDouble() / contract[row].toDouble() * 100, 1e-9) << row;
        shown += percent[row].toDouble() != 0 ? 1 : 0;
    }
    EXPECT_GT(shown, 0);
}

// 区间计量汇总表: each tender's begin and end period of the range gathered
// (2 to 3; the earlier copy has only 2), and what was measured in them.
TEST_F(MultiTenderForms, ZoneSummaryShowsThePeriodsGathered)
{
    ASSERT_EQ(show(QStringLiteral("区间计量汇总表（按标段）")), QStringList());
    const QVariantList begins = values("BeginPhaseIndex");
    const QVariantList ends = values("EndPhaseIndex");
    const QVariantList zone = values("ZoneGatherTotalPrice");
    ASSERT_EQ(begins.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const TenderPlan& plan = plans[i];
        SCOPED_TRACE(plan.name.toStdString());
        EXPECT_EQ(begins[i].toInt(), 2);
        EXPECT_EQ(ends[i].toInt(), plan.periods);
        double measured = 0;
        for (const Row& row : plan.rows)
            if (isLeaf(plan.rows, row))
                measured += figuresOf(plan.rows, row, 2, plan.periods).total();
        EXPECT_DOUBLE_EQ(zone[i].toDouble(), measured);
    }
}

// ---- tenders made from the shipped ledger template --------------------------

// A tender's ledger: the shipped template's items with the rows added under
// its work items (found by code), and the template's own items priced.
class TemplateLedger
{
public:
    TemplateLedger()
    {
        const BillsTemplateReader reader(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"));
        for (const BillsTemplateNode& node : reader.nodes()) {
            Row row { node.id, node.parentId, keep(node.code), keep(node.bCode), keep(node.name), keep(node.units) };
            m_rows << row;
        }
    }

    // A bill under the template's work item of this code.
    TemplateLedger& bill(int id, const char* under, const char* bCode, const char* name, const char* units,
        double price, double quantity, double qcPerPeriod = 0)
    {
        m_rows << Row { id, idOf(under), nullptr, bCode, name, units, price, quantity, qcPerPeriod };
        return *this;
    }
    // Prices one of the template's own leaves.
    TemplateLedger& price(int id, double price, double quantity, double qcPerPeriod, bool neverMeasured = false)
    {
        for (Row& row : m_rows) {
            if (row.id != id)
                continue;
            row.price = price;
            row.quantity = quantity;
            row.qcPerPeriod = qcPerPeriod;
            row.neverMeasured = neverMeasured;
        }
        return *this;
    }
    // Measures a leaf in one period only.
    TemplateLedger& onlyIn(int id, int period)
    {
        for (Row& row : m_rows)
            if (row.id == id)
                row.onlyInPeriod = period;
        return *this;
    }
    int idOf(const char* code) const
    {
        for (const Row& row : m_rows)
            if (row.code && qstrcmp(row.code, code) == 0)
                return row.id;
        ADD_FAILURE() << "the template has no item " << code;
        return -1;
    }
    QList<Row> rows() const { return m_rows; }

private:
    const char* keep(const QString& text)
    {
        if (text.isEmpty())
            return nullptr;
        return m_texts.emplace_back(text.toUtf8()).constData();
    }

    // The texts the rows point at; a deque keeps them in place.
    static inline std::deque<QByteArray> m_texts;
    QList<Row> m_rows;
};

// Three tenders of the template. 一标段 (open, three periods): the lump sum
// 1-1-1 priced without a bill code, 203-1-a, 204-1-b at 25.5, daywork, a
// provisional sum, a material adjustment and a price-index adjustment (7-2,
// both under 价格调整), a reward on a sub-item without a bill code and an
// employer's claim on a sub-item with one (KK-1). 二标段 (two periods):
// 204-1-b at 26, 203-1-a, daywork of machines (301 under 4-3), a material
// adjustment and a price-index adjustment, a provisional-estimate adjustment
// and a claim on a sub-item with a bill code (SP-1). 三标段 (three periods):
// 203-1-a, daywork, the template's leaf 1-7-4 priced without a bill code, a
// provisional-estimate adjustment and an employer's claim on a sub-item
// with a bill code (KK-2); 203-1-a also stands under a second work item,
// measured in period 2 only. Each tender's provisional sum has a price of
// its own; every item the ledger's total counts holds a figure in one of
// them, and each tender's payments follow its ledger. 7-2 and the sub-items
// are no bills: they count in their items' rows. Users split an item into
// sub-items in one tender and price it on its own in another: 一标段 prices
// the claims on their own (15,000) beside 二标段's SP-1, and 二标段 the
// employer's claims (6,000) beside the sub-items of the other two. The
// sub-items of one item are all bills by their codes or all work items.
QList<TenderPlan> templateTenders()
{
    TemplateLedger first;
    first.price(first.idOf("1-1-1"), 50000, 1, 0)
        .bill(1001, "1-2-2", "203-1-a", "挖土方", "m3", 12.5, 20000, 100)
        .bill(1002, "1-2-3", "204-1-b", "利用土方填筑", "m3", 25.5, 4000)
        .bill(1003, "4-1", "101", "普工", "工日", 100, 500)
        .price(kProvisionalSum, 100000, 1, 0, true)
        .price(kMaterialAdjustment, 2000, 0, 1)
        .price(first.idOf("7-2"), 1000, 0, 1)
        .bill(1004, "10", nullptr, "提前完工奖励", "项", 5000, 0, 1)
        .bill(1005, "11", "KK-1", "违约扣款", "项", 10000, 0, 1)
        .price(kClaims, 15000, 1, 0);
    TemplateLedger second;
    second.bill(1001, "1-2-3", "204-1-b", "利用土方填筑", "m3", 26, 3000)
        .bill(1002, "1-2-2", "203-1-a", "挖土方", "m3", 12.5, 10000)
        .bill(1003, "4-3", "301", "机械", "台班", 600, 20)
        .price(kMaterialAdjustment, 1500, 0, 1)
        .price(kEstimateAdjustment, 1000, 10, 0)
        .price(second.idOf("7-2"), 800, 0, 1)
        .bill(1004, "9", "SP-1", "工期索赔", "项", 3000, 0, 1)
        .price(kProvisionalSum, 150000, 1, 0, true)
        .price(kEmployerClaims, 6000, 1, 0);
    TemplateLedger third;
    third.bill(1001, "1-2-2", "203-1-a", "挖土方", "m3", 12.5, 8000, 50)
        .bill(1002, "4-1", "101", "普工", "工日", 100, 200)
        .price(third.idOf("1-7-4"), 8000, 1, 0)
        .price(kEstimateAdjustment, 500, 20, 0)
        .bill(1004, "11", "KK-2", "质量缺陷扣款", "项", 2000, 0, 1)
        .price(kProvisionalSum, 200000, 1, 0, true);
    third.bill(1003, "1-2-4", "203-1-a", "挖土方", "m3", 12.5, 400).onlyIn(1003, 2);
    return { { 11, QStringLiteral("一标段"), QStringLiteral("{TA}"), 3, QStringLiteral("华路桥梁工程有限公司"), 1,
                 first.rows(), true },
        { 12, QStringLiteral("二标段"), QStringLiteral("{TB}"), 2, QStringLiteral("江南路桥集团"), 2, second.rows(),
            true },
        { 13, QStringLiteral("三标段"), QStringLiteral("{TC}"), 3, QStringLiteral("江南路桥集团"), 1, third.rows(),
            true } };
}

// A contract and a completed amount.
struct Amounts {
    double contract = 0, completed = 0;
    Amounts& operator+=(const Amounts& other)
    {
        contract += other.contract;
        completed += other.completed;
        return *this;
    }
};

class TemplateTenderForms : public MultiTenderForms
{
protected:
    TemplateTenderForms()
        : MultiTenderForms(templateTenders())
    {
        // The design forms ask for tenders of design stages: these tenders
        // are all under construction, and the selection is cancelled.
        manager.SelectTendersDialog = [this](QList<TSelectProject>& selection, int, int mode) {
            if (mode == 1 || mode == 2 || mode == 5 || mode == 6)
                return false;
            selection.clear();
            for (const TenderPlan& plan : plans) {
                TSelectProject entry;
                entry.ProjectID = plan.id;
                entry.IsTender = true;
                selection << entry;
            }
            return true;
        };
    }

    static Amounts amountsOf(const TenderPlan& plan, const Row& row)
    {
        return { ::contractOf(plan.rows, row), figuresOf(plan.rows, row, 1, plan.periods).total() };
    }
    static Amounts nodeOf(const TenderPlan& plan, int id)
    {
        for (const Row& row : plan.rows)
            if (row.id == id)
                return amountsOf(plan, row);
        return {};
    }
    static bool isUnder(const TenderPlan& plan, const Row& row, int ancestor)
    {
        for (int up = row.parent; up != -1;) {
            if (up == ancestor)
                return true;
            const auto parent
                = std::find_if(plan.rows.begin(), plan.rows.end(), [up](const Row& r) { return r.id == up; });
            up = parent == plan.rows.end() ? -1 : parent->parent;
        }
        return false;
    }
    // The leaves a bills list counts: those under 第100章至700章清单合计,
    // bills and work items priced without a bill code; those under
    // 计日工合计 when asked; none under the template's other items.
    static Amounts billsOf(const TenderPlan& plan, bool withDaywork)
    {
        Amounts sum;
        for (const Row& row : plan.rows) {
            if (!isLeaf(plan.rows, row)
                || !(isUnder(plan, row, kBillsOfChapters) || (withDaywork && isUnder(plan, row, kDaywork))))
                continue;
            const Amounts amounts = amountsOf(plan, row);
            if (row.bCode || amounts.contract != 0 || amounts.completed != 0)
                sum += amounts;
        }
        return sum;
    }
    // The ledger's totals (0号台账): the template's totals, the employer's
    // claims deducted.
    static Amounts ledgerOf(const TenderPlan& plan)
    {
        return { ledgerTotalOf(plan.rows, [&](const Row& row) { return ::contractOf(plan.rows, row); }),
            ledgerMeasuredOf(plan.rows, 1, plan.periods) };
    }

    // The rows of the flow that belong to a tender's block (ProjectID its
    // position in the selection; the head has a ProjectName of its own).
    std::vector<int> rowsOf(const TenderPlan& plan)
    {
        std::vector<int> rows;
        int slot = 0;
        while (slot < plans.size() && plans[slot].id != plan.id)
            ++slot;
        const QVariantList slots = values("ProjectID");
        for (int row = 0; row < slots.size(); ++row)
            if (!slots[row].isNull() && slots[row].toInt() == slot)
                rows.push_back(row);
        return rows;
    }
    // The row of a caption in a tender's block; -1 when missing.
    int closingRow(const TenderPlan& plan, const char* caption)
    {
        const QVariantList names = values("Name");
        for (int row : rowsOf(plan))
            if (names[row].toString() == QString::fromUtf8(caption))
                return row;
        ADD_FAILURE() << "no " << caption << " for " << plan.name.toStdString();
        return -1;
    }
    double at(const char* field, int row) { return row < 0 ? 0.0 : values(field).value(row).toDouble(); }

    // The texts of every page.
    QStringList allTexts() { return PageCellTexts(report, 1, report.GetPageCount()); }

    // The chapters of a tender's ledger page, by number (1 for 第100章 …):
    // the template's chapter items under the bills of chapters, with what
    // they hold to the last period, in it and before it; 20 their total.
    struct ChapterFigures {
        double contract = 0, change = 0, completed = 0, current = 0, before = 0;
        void add(const ChapterFigures& other)
        {
            contract += other.contract;
            change += other.change;
            completed += other.completed;
            current += other.current;
            before += other.before;
        }
    };
    static std::map<int, ChapterFigures> chaptersOf(const TenderPlan& plan)
    {
        static const QRegularExpression heading(QStringLiteral("^第(\\d00)章 "));
        std::map<int, ChapterFigures> chapters;
        for (const Row& row : plan.rows) {
            const QRegularExpressionMatch match = heading.match(QString::fromUtf8(row.name));
            if (row.parent != kBillsOfChapters || !match.hasMatch())
                continue;
            const ChapterFigures figures { ::contractOf(plan.rows, row),
                figuresOf(plan.rows, row, 1, plan.periods).qcTotal, figuresOf(plan.rows, row, 1, plan.periods).total(),
                figuresOf(plan.rows, row, plan.periods, plan.periods).total(),
                figuresOf(plan.rows, row, 1, plan.periods - 1).total() };
            chapters[match.captured(1).toInt() / 100].add(figures);
            chapters[20].add(figures);
        }
        return chapters;
    }
    std::map<int, ChapterFigures> chaptersOfAll() const
    {
        std::map<int, ChapterFigures> all;
        for (const TenderPlan& plan : plans)
            for (const auto& [number, figures] : chaptersOf(plan))
                all[number].add(figures);
        return all;
    }
};

// What the fixture states is what the open tender's own pages show: the
// 0号台账's totals and the 清单汇总's total, which is the ledger's
// 第100章至700章清单合计 and 计日工合计: 价格指数调差 and the sub-items of
// the reward and the employer's claims count in their items, on no row of
// the page.
TEST_F(TemplateTenderForms, TheTendersOwnPagesAgreeWithTheFixture)
{
    const TBillsData& bills = TLedgerModules::Of(*tender)->BillsData();
    const Amounts ledger = ledgerOf(plans[0]);
    EXPECT_DOUBLE_EQ(bills.GetBillsTotal(BillsAmount::TotalPrice), ledger.contract);
    EXPECT_DOUBLE_EQ(bills.GetBillsTotal(BillsAmount::AddGather), ledger.completed);
    // ... 6,000 of the materials' and 3,000 of the index adjustment, 15,000
    // of the reward, 4,500 of the claims priced on their own, less 30,000 of
    // the employer's claims.
    EXPECT_DOUBLE_EQ(ledger.completed,
        15000 + 20000 * 0.3 * 12.5 + 300 * 12.5 + 4000 * 0.3 * 25.5 + 150 * 100 + 6000 + 3000 + 15000 + 4500 - 30000);
    TBillsGatherData gather(*tender);
    gather.Refresh();
    const TndDataSet& page = gather.nddGclBills();
    const std::vector<int> total = rowsWhere(page, "Name", QStringLiteral("合计"));
    ASSERT_EQ(total.size(), 1u);
    const Amounts bills1 = billsOf(plans[0], true);
    // The lump sum without a bill code has a row of its own and counts.
    EXPECT_DOUBLE_EQ(floatAt(page, total[0], "AddGatherTotalPrice"), bills1.completed);
    EXPECT_DOUBLE_EQ(floatAt(page, total[0], "TotalPrice"), bills1.contract);
    for (const auto& [amount, field] : { std::pair { BillsAmount::TotalPrice, "TotalPrice" },
             std::pair { BillsAmount::AddGather, "AddGatherTotalPrice" } }) {
        EXPECT_DOUBLE_EQ(floatAt(page, total[0], field), bills.GetNode1Value(amount) + bills.GetNode2Value(amount));
    }
    for (const char* name : { "价格指数调差", "提前完工奖励", "违约扣款" }) {
        EXPECT_TRUE(rowsWhere(page, "Name", QString::fromUtf8(name)).empty()) << name;
    }
}

// The shipped multi-tender forms allowed to print no rows over tenders made
// from the shipped ledger template, each with why.
const std::pair<const char*, const char*> kFormsWithoutRows[] = {
    { "多标段变更令清单汇总表", "lists change orders, which these tenders do not have" },
    { "多标段变更清单完成汇总表", "lists the bills of change orders, which these tenders do not have" },
    { "多标段设计数量汇总表", "needs tenders of design stages" },
    { "多标段设计数量汇总表（合计）",
        "needs tenders of design stages and reads ledger item 21 (land costs), "
        "which the shipped template does not have" },
    { "多标段设计数量汇总表（按部位）", "needs an approved estimate tender" },
    { "多标段设计数量汇总表（按标段合并）", "needs tenders of design stages" },
    { "多标段逐级设计数量汇总表", "needs tenders of design stages" },
};

// Forms with a row that nets the employer's claims off the other claims, as
// the ledger's total does: there the claims print negated by design.
const std::pair<const char*, const char*> kFormsNettingClaims[] = {
    { "各标段工程量清单对比表（按章）",
        "其他类别费用合计 is a tender's total less its bills, daywork and provisional sums: its other items net, "
        "the employer's claims taken off" },
};

bool netsClaims(const QString& name)
{
    return std::any_of(std::begin(kFormsNettingClaims), std::end(kFormsNettingClaims),
        [&](const auto& form) { return name == QString::fromUtf8(form.first); });
}

bool mayPrintNoRows(const QString& name)
{
    return std::any_of(std::begin(kFormsWithoutRows), std::end(kFormsWithoutRows),
        [&](const auto& form) { return name == QString::fromUtf8(form.first); });
}

// Every shipped multi-tender form prints data from the three tenders: rows,
// and a figure in them; the forms allowed to print none are named with why.
// Where a form prints the employer's claims (发包人索赔（扣减）), it prints them
// with the ledger page's sign: their row holds no negative figure, and no
// page prints a tender's claims, or all of them, negated, but where a form
// nets them off the other claims.
TEST_F(TemplateTenderForms, EveryFormPrints)
{
    Amounts claims;
    QStringList negated;
    for (const TenderPlan& plan : plans) {
        const Amounts own = nodeOf(plan, kEmployerClaims);
        claims += own;
        if (own.completed != 0)
            negated << amountText(-own.completed);
    }
    ASSERT_GT(claims.completed, 0);
    negated << amountText(-claims.completed);
    for (const QString& name : multiTenderForms()) {
        if (mayPrintNoRows(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(show(name), QStringList());
        const QList<TFieldRec*> amounts = AmountFields(report);
        EXPECT_TRUE(std::any_of(amounts.begin(), amounts.end(), [](const TFieldRec* amount) {
            const QVariantList shown = amount->Values.mid(0, amount->ValueCount);
            return std::any_of(shown.begin(), shown.end(), [](const QVariant& v) { return v.toDouble() != 0; });
        })) << "no figure printed";
        const TFieldRec* names = report.FindFieldByName(QStringLiteral("Name"));
        for (int row = 0; names && row < names->ValueCount; ++row) {
            if (names->Values[row].toString() != QStringLiteral("发包人索赔（扣减）"))
                continue;
            for (const TFieldRec* amount : amounts)
                EXPECT_GE(amount->Values.value(row).toDouble(), 0) << amount->Name.toStdString();
        }
        if (netsClaims(name))
            continue;
        for (const QString& text : allTexts())
            EXPECT_FALSE(negated.contains(text)) << text.toStdString();
    }
}

// 分章计量汇总表: the contract amount of each chapter is the sum of the three
// tenders' chapters on their ledger pages (the lump sums without a bill code
// in theirs, the daywork in none), 小计 their total, and the shares are of
// the amounts with their changes.
TEST_F(TemplateTenderForms, ChapterSummaryTakesTheChaptersOfTheTendersLedgers)
{
    const QString name = QStringLiteral("分章计量汇总表");
    ASSERT_EQ(show(name), QStringList());
    QMap<int, double> contracts;
    for (const auto& [number, figures] : chaptersOfAll())
        contracts[number] = figures.contract;
    ASSERT_GT(contracts.value(1), 0);
    ASSERT_GT(contracts.value(2), 0);
    const QVariantList chapters = values("ChapterID");
    int checked = 0;
    for (int row = 0; row < chapters.size(); ++row) {
        const int chapter = chapters[row].toInt();
        if (chapter == 0)
            continue; // a closing or payment row
        SCOPED_TRACE(chapter);
        EXPECT_NEAR(at("TotalPrice", row), contracts.value(chapter), 0.005);
        const double changed = at("TotalPrice", row) + at("CTotalPrice", row);
        EXPECT_NEAR(at("GTotalPrice", row), changed, 0.005);
        EXPECT_NEAR(at("EndPercent", row), changed != 0 ? at("EndGatherTotalPrice", row) / changed * 100 : 0, 1e-6);
        ++checked;
    }
    EXPECT_GE(checked, 10);
    shoot(name);
}

// 多标段工程量清单完成汇总表: the bills and the priced lump sum of the three
// tenders, none of the template's own items, closing on their sum.
TEST_F(TemplateTenderForms, BillsCompletionClosesOnTheTendersBills)
{
    const QString name = QStringLiteral("多标段工程量清单完成汇总表");
    ASSERT_EQ(show(name), QStringList());
    Amounts bills;
    for (const TenderPlan& plan : plans)
        bills += billsOf(plan, true);
    EXPECT_DOUBLE_EQ(sumOf("AddGatherTotalPrice"), bills.completed);
    for (const QVariant& shown : values("Name"))
        for (const char* own : { "材料价差调整", "发包人索赔（扣减）", "暂列金额（不含计日工总额）" })
            EXPECT_NE(shown.toString(), QString::fromUtf8(own));
    const QStringList texts = PageCellTexts(report, report.GetPageCount(), report.GetPageCount());
    EXPECT_TRUE(texts.contains(amountText(bills.completed))) << texts.join(u'|').toStdString();
    shoot(name, QStringLiteral("template_"));
}

// 各标段工程量清单对比表: each tender's block closes on its bills, its
// adjustment, claims, the employer's claims with the ledger's sign and
// daywork, and 金额合计 is its 0号台账's total.
TEST_F(TemplateTenderForms, BillsComparisonClosesOnEachTendersLedger)
{
    const QString name = QStringLiteral("各标段工程量清单对比表");
    ASSERT_EQ(show(name), QStringList());
    double allCompleted = 0;
    for (const TenderPlan& plan : plans)
        allCompleted += ledgerOf(plan).completed;
    for (const TenderPlan& plan : plans) {
        SCOPED_TRACE(plan.name.toStdString());
        const Amounts bills = billsOf(plan, false);
        const int subtotal = closingRow(plan, "小计");
        EXPECT_DOUBLE_EQ(at("P_TotalPrice", subtotal), bills.contract);
        EXPECT_DOUBLE_EQ(at("P_AddGatherTotalPrice", subtotal), bills.completed);
        double items = 0;
        for (int row : rowsOf(plan))
            if (row < subtotal)
                items += at("P_AddGatherTotalPrice", row);
        EXPECT_DOUBLE_EQ(items, bills.completed);
        EXPECT_DOUBLE_EQ(at("P_AddGatherTotalPrice", closingRow(plan, "工程项目调价合计")),
            nodeOf(plan, kPriceAdjustment).completed);
        // The claims, and the employer's claims as the ledger shows them: 金额合计
        // takes them off.
        EXPECT_DOUBLE_EQ(
            at("P_AddGatherTotalPrice", closingRow(plan, "工程项目索赔合计")), nodeOf(plan, kClaims).completed);
        EXPECT_DOUBLE_EQ(at("P_AddGatherTotalPrice", closingRow(plan, "发包人索赔（扣减）")),
            nodeOf(plan, kEmployerClaims).completed);
        EXPECT_DOUBLE_EQ(
            at("P_AddGatherTotalPrice", closingRow(plan, "计日工支出合计")), nodeOf(plan, kDaywork).completed);
        const int total = closingRow(plan, "金额合计");
        EXPECT_DOUBLE_EQ(at("P_TotalPrice", total), ledgerOf(plan).contract);
        EXPECT_DOUBLE_EQ(at("P_AddGatherTotalPrice", total), ledgerOf(plan).completed);
        EXPECT_DOUBLE_EQ(at("AddGatherTotalPrice", total), allCompleted);
    }
    // 项目节编号 prints the lump sum's code, never a sort key.
    const QStringList texts = allTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("1-1-1")));
    for (const char* code : { "1-1-1", "203-1-a", "204-1-b" })
        EXPECT_FALSE(texts.contains(MakeCodeSortKey(QString::fromUtf8(code)))) << code;
    shoot(name, QStringLiteral("template_"));
}

// 各标段工程量清单对比表（按章）: daywork and provisional sums from the
// template's items, 金额合计 the 0号台账's total. （按部位）: 合计 of every
// bill, daywork included.
TEST_F(TemplateTenderForms, BillsComparisonByChapterAndByPartCloseOnTheirHeads)
{
    ASSERT_EQ(show(QStringLiteral("各标段工程量清单对比表（按章）")), QStringList());
    for (const TenderPlan& plan : plans) {
        SCOPED_TRACE(plan.name.toStdString());
        Amounts priced = billsOf(plan, false);
        EXPECT_DOUBLE_EQ(at("P_TotalPrice", closingRow(plan, "第100章至900章清单合计")), priced.contract);
        EXPECT_DOUBLE_EQ(at("P_TotalPrice", closingRow(plan, "计日工合计")), nodeOf(plan, kDaywork).contract);
        EXPECT_DOUBLE_EQ(at("P_TotalPrice", closingRow(plan, "暂列金额合计")), nodeOf(plan, kProvisionalSum).contract);
        const int total = closingRow(plan, "金额合计");
        EXPECT_DOUBLE_EQ(at("P_TotalPrice", total), ledgerOf(plan).contract);
        EXPECT_DOUBLE_EQ(at("P_AddGatherTotalPrice", total), ledgerOf(plan).completed);
    }
    ASSERT_EQ(show(QStringLiteral("各标段工程量清单对比表（按部位）")), QStringList());
    for (const TenderPlan& plan : plans) {
        SCOPED_TRACE(plan.name.toStdString());
        const int total = closingRow(plan, "合计");
        EXPECT_DOUBLE_EQ(at("P_TotalPrice", total), billsOf(plan, true).contract);
        EXPECT_DOUBLE_EQ(at("P_AddGatherTotalPrice", total), billsOf(plan, true).completed);
    }
}

// 多标段分项工程量汇总表: 204-1-b at two prices is two rows, and every
// bill's row shows a price its quantity and amount follow from.
TEST_F(TemplateTenderForms, ItemSummaryRowsShowThePriceOfTheirAmounts)
{
    ASSERT_EQ(show(QStringLiteral("多标段分项工程量汇总表")), QStringList());
    const QVariantList codes = values("B_Code");
    int bills = 0;
    for (int row = 0; row < codes.size(); ++row) {
        if (codes[row].toString().isEmpty())
            continue;
        ++bills;
        EXPECT_NEAR(at("Price", row) * at("Quantity", row), at("TotalPrice", row), 0.005) << row;
    }
    EXPECT_GT(bills, 3);
    EXPECT_EQ(codes.count(QVariant(QStringLiteral("204-1-b"))), 2);
    Amounts ledger;
    for (const TenderPlan& plan : plans)
        ledger += nodeOf(plan, kBillsOfChapters);
    const int chapters = int(values("Code").indexOf(QVariant(QStringLiteral("1"))));
    ASSERT_GE(chapters, 0);
    EXPECT_DOUBLE_EQ(at("TotalPrice", chapters), ledger.contract);
    EXPECT_DOUBLE_EQ(at("AddGatherTotalPrice", chapters), ledger.completed);
}

// 合同信息汇总表: a row per tender that says which tender it is, its
// contract amount its 0号台账's, and the total row their sum.
TEST_F(TemplateTenderForms, ContractListSaysWhichTenderEachRowIs)
{
    const QString name = QStringLiteral("合同信息汇总表");
    ASSERT_EQ(show(name), QStringList());
    // The head shows a contract name and type of its own: the rows are read
    // by their amounts and from the printed cells.
    const QVariantList contracts = values("DealTotalPrice");
    ASSERT_EQ(contracts.size(), plans.size() + 1);
    double contract = 0;
    for (int i = 0; i < plans.size(); ++i) {
        EXPECT_DOUBLE_EQ(contracts[i].toDouble(), ledgerOf(plans[i]).contract);
        contract += ledgerOf(plans[i]).contract;
    }
    EXPECT_DOUBLE_EQ(contracts[plans.size()].toDouble(), contract);
    const QStringList texts = allTexts();
    for (const TenderPlan& plan : plans) {
        EXPECT_TRUE(texts.contains(plan.name)) << plan.name.toStdString();
        EXPECT_TRUE(texts.contains(amountText(ledgerOf(plan).contract))) << plan.name.toStdString();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("合计")));
    EXPECT_TRUE(texts.contains(amountText(contract)));
    shoot(name, QStringLiteral("template_"));
}

// 多标段计量支付统计表 (from the project gather): each tender's contract and
// completion as its 0号台账 gives them, its payments as its 合同支付 items,
// and the total row their sums.
TEST_F(TemplateTenderForms, PaymentStatisticsHoldEachTendersLedgerAndPayments)
{
    ASSERT_EQ(show(QStringLiteral("多标段计量支付统计表")), QStringList());
    ASSERT_EQ(values("TotalPrice").size(), plans.size() + 1);
    for (int i = 0; i < plans.size(); ++i) {
        const TenderPlan& plan = plans[i];
        SCOPED_TRACE(plan.name.toStdString());
        EXPECT_DOUBLE_EQ(at("TotalPrice", i), ledgerOf(plan).contract);
        // 一标段's employer's claim (30,000) is taken off, as its ledger does.
        EXPECT_DOUBLE_EQ(at("EndGatherTotalPrice", i), ledgerOf(plan).completed);
        EXPECT_DOUBLE_EQ(at("CurPayTotalPrice", i), payIn(plan, 5, plan.periods, plan.periods));
        EXPECT_DOUBLE_EQ(at("EndPayTotalPrice", i), payIn(plan, 5, 1, plan.periods));
        EXPECT_DOUBLE_EQ(at("EndCutTotalPrice", i), payIn(plan, 4, 1, plan.periods));
    }
    for (const char* amount : { "TotalPrice", "EndGatherTotalPrice", "CurPayTotalPrice", "EndPayTotalPrice" }) {
        double sum = 0;
        for (int i = 0; i < plans.size(); ++i)
            sum += at(amount, i);
        EXPECT_DOUBLE_EQ(at(amount, int(plans.size())), sum) << amount;
    }
}

// 多标段分项工程量汇总表（按部位） and （按章）: the chapters' work items,
// closing on the tenders' bills of chapters 100 to 700; never the daywork or
// the items after the provisional sums. 各标段项目节工程量对比汇总表（按章）:
// each tender's chapters, closing on what its ledger has done of them.
TEST_F(TemplateTenderForms, ChapterFormsPrintTheChaptersOfEachTender)
{
    Amounts chapters;
    for (const TenderPlan& plan : plans)
        chapters += nodeOf(plan, kBillsOfChapters);
    for (const QString& name :
        { QStringLiteral("多标段分项工程量汇总表（按部位）"), QStringLiteral("多标段分项工程量汇总表（按章）") }) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(show(name), QStringList());
        const QVariantList names = values("Name");
        EXPECT_TRUE(names.contains(QStringLiteral("第200章 路基")));
        for (const char* other : { "劳务", "暂列金额（不含计日工总额）", "投标报价（合同价）", "发包人索赔（扣减）" })
            EXPECT_FALSE(names.contains(QString::fromUtf8(other))) << other;
        double completed = 0;
        for (int row = 0; row < names.size(); ++row)
            if (names[row].toString().startsWith(QStringLiteral("第")))
                completed += at("AddGatherTotalPrice", row);
        EXPECT_DOUBLE_EQ(completed, chapters.completed);
    }
    const int total = int(values("Name").indexOf(QVariant(QStringLiteral("金额合计"))));
    EXPECT_EQ(total, -1) << "（按章） closes on no total";
    ASSERT_EQ(show(QStringLiteral("多标段分项工程量汇总表（按部位）")), QStringList());
    const int partsTotal = int(values("Name").indexOf(QVariant(QStringLiteral("金额合计"))));
    ASSERT_GE(partsTotal, 0);
    EXPECT_DOUBLE_EQ(at("TotalPrice", partsTotal), chapters.contract);
    EXPECT_DOUBLE_EQ(at("AddGatherTotalPrice", partsTotal), chapters.completed);

    const QString name = QStringLiteral("各标段项目节工程量对比汇总表（按章）");
    ASSERT_EQ(show(name), QStringList());
    for (const TenderPlan& plan : plans) {
        SCOPED_TRACE(plan.name.toStdString());
        QStringList shown;
        for (int row : rowsOf(plan))
            shown << values("Name")[row].toString();
        for (const char* chapter : { "第100章至700章清单合计", "第200章 路基", "挖土方" })
            EXPECT_TRUE(shown.contains(QString::fromUtf8(chapter))) << chapter;
        for (const char* other : { "计日工合计", "普工", "暂列金额（不含计日工总额）", "发包人索赔（扣减）" })
            EXPECT_FALSE(shown.contains(QString::fromUtf8(other))) << other;
        EXPECT_DOUBLE_EQ(at("P_TotalPrice", closingRow(plan, "金额合计")), nodeOf(plan, kBillsOfChapters).completed);
        // The chapters' own rows show the tender's chapters as its ledger does.
        for (int row : rowsOf(plan)) {
            const QString code = values("Code")[row].toString();
            const auto item = std::find_if(plan.rows.begin(), plan.rows.end(),
                [&](const Row& r) { return r.code && QString::fromUtf8(r.code) == code; });
            if (code.count(QLatin1Char('-')) == 1 && item != plan.rows.end()) {
                EXPECT_DOUBLE_EQ(at("P_TotalPrice", row), amountsOf(plan, *item).completed) << code.toStdString();
            }
        }
    }
    EXPECT_DOUBLE_EQ(at("TotalPrice", closingRow(plans[0], "金额合计")), chapters.completed);
    shoot(name, QStringLiteral("template_"));
}

// 多标段分项工程量汇总表（按单位工程）: the unit works of the tenders, their
// chapters with the work items and bills under them; （合计）: the whole of
// each tender. Every row of a template item or chapter shows what the
// tenders' ledgers hold there, the employer's claims as the ledger shows
// them; 多标段分项清单明细汇总表's 公路基本造价 takes those off, as the
// ledgers' totals do.
TEST_F(TemplateTenderForms, UnitWorkAndTotalFormsPrintTheirBlocks)
{
    const auto ledgerSum = [this](const QString& code) {
        Amounts sum;
        for (const TenderPlan& plan : plans)
            for (const Row& row : plan.rows)
                if (row.code && QString::fromUtf8(row.code) == code && !row.bCode)
                    sum += amountsOf(plan, row);
        return sum;
    };
    const auto checkRows = [&](int dashes) {
        int checked = 0;
        const QVariantList codes = values("Code");
        for (int row = 0; row < codes.size(); ++row) {
            const QString code = codes[row].toString();
            if (code.isEmpty() || code.count(QLatin1Char('-')) != dashes)
                continue;
            SCOPED_TRACE(code.toStdString());
            const Amounts ledger = ledgerSum(code);
            EXPECT_DOUBLE_EQ(at("TotalPrice", row), ledger.contract);
            EXPECT_DOUBLE_EQ(at("AddGatherTotalPrice", row), ledger.completed);
            ++checked;
        }
        return checked;
    };
    ASSERT_EQ(show(QStringLiteral("多标段分项工程量汇总表（按单位工程）")), QStringList());
    QVariantList names = values("Name");
    for (const char* shown : { "第100章 总则", "第200章 路基", "挖土方", "第700章 绿化及环境保护设施" })
        EXPECT_TRUE(names.contains(QString::fromUtf8(shown))) << shown;
    for (const char* other : { "第100章至700章清单合计", "计日工合计", "普工", "发包人索赔（扣减）" })
        EXPECT_FALSE(names.contains(QString::fromUtf8(other))) << other;
    EXPECT_EQ(checkRows(1), 7) << "the seven chapters";

    const QString name = QStringLiteral("多标段分项工程量汇总表（合计）");
    ASSERT_EQ(show(name), QStringList());
    names = values("Name");
    for (const char* shown : { "第100章至700章清单合计", "第200章 路基", "挖土方", "计日工合计", "普工",
             "暂列金额（不含计日工总额）", "价格调整", "发包人索赔（扣减）" })
        EXPECT_TRUE(names.contains(QString::fromUtf8(shown))) << shown;
    EXPECT_GE(checkRows(0), 8) << "the template's items at the top";
    EXPECT_EQ(checkRows(1), 7 + 3 + 2) << "the chapters, the daywork's and the price adjustment's items";
    shoot(name, QStringLiteral("template_"));
    shoot(name, QStringLiteral("template_"), report.GetPageCount()); // the template's items after the chapters

    Amounts ledgers;
    for (const TenderPlan& plan : plans)
        ledgers += ledgerOf(plan);
    ASSERT_EQ(show(QStringLiteral("多标段分项清单明细汇总表")), QStringList());
    const int total = int(values("Name").indexOf(QVariant(QStringLiteral("公路基本造价"))));
    ASSERT_GE(total, 0);
    EXPECT_DOUBLE_EQ(at("TotalPrice", total), ledgers.contract);
    EXPECT_DOUBLE_EQ(at("AddGatherTotalPrice", total), ledgers.completed);
}

// The form of item 21 (land costs) reads an item of another ledger layout:
// the shipped template has none, so tenders made from it give that form no
// rows.
TEST_F(TemplateTenderForms, FormsOfItemsTheShippedTemplateLacksShowNoRows)
{
    const BillsTemplateReader reader(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"));
    ASSERT_FALSE(reader.nodes().empty());
    for (const BillsTemplateNode& node : reader.nodes())
        EXPECT_NE(node.id, 21);
    for (const QString& name : { QStringLiteral("多标段设计数量汇总表（合计）") }) {
        SCOPED_TRACE(name.toStdString());
        const QStringList problems = show(name);
        const TFieldRec* names = report.FindFieldByName(QStringLiteral("Name"));
        EXPECT_TRUE(problems == QStringList { QStringLiteral("no page") } || !names || names->ValueCount == 0)
            << problems.join(u'|').toStdString();
    }
}

// 项目计量支付汇总表（按标段）: each tender's contract and completion as its
// 0号台账 gives them, the employer's claims taken off, whether the tender
// prices the claims on their own or in sub-items, and 合计 their sums.
TEST_F(TemplateTenderForms, PaymentSummaryByTenderHoldsEachTendersLedger)
{
    ASSERT_EQ(show(QStringLiteral("项目计量支付汇总表（按标段）")), QStringList());
    ASSERT_EQ(values("TotalPrice").size(), plans.size());
    ASSERT_NE(nodeOf(plans[0], kEmployerClaims).completed, 0);
    Amounts ledgers;
    for (int i = 0; i < plans.size(); ++i) {
        SCOPED_TRACE(plans[i].name.toStdString());
        EXPECT_DOUBLE_EQ(at("TotalPrice", i), ledgerOf(plans[i]).contract);
        EXPECT_DOUBLE_EQ(at("EndGatherTotalPrice", i), ledgerOf(plans[i]).completed);
        ledgers += ledgerOf(plans[i]);
    }
    const QStringList texts = PageCellTexts(report, report.GetPageCount(), report.GetPageCount());
    for (const double total : { ledgers.contract, ledgers.completed })
        EXPECT_TRUE(texts.contains(amountText(total))) << total << ": " << texts.join(u'|').toStdString();
}

// 项目工程量清单汇总表: the rows are the bills and priced leaves the tenders
// have figures of, never the template's own items nor its empty work items;
// those items stand in the closing rows (daywork, provisional sums, the price
// adjustment, the provisional-estimate adjustment, claims, the reward, the
// employer's claims as the ledger shows them), and 合计 is the sum of the
// tenders' ledgers.
TEST_F(TemplateTenderForms, ProjectBillsSummaryListsBillsAndClosesOnTheTemplatesItems)
{
    const QString name = QStringLiteral("项目工程量清单汇总表");
    ASSERT_EQ(show(name), QStringList());
    const QVariantList names = values("Name");
    const auto rowOf = [&](const char* caption) {
        const int row = int(names.indexOf(QVariant(QString::fromUtf8(caption))));
        EXPECT_GE(row, 0) << caption;
        return row;
    };
    const auto sumOver = [this](int id) {
        Amounts sum;
        for (const TenderPlan& plan : plans)
            sum += nodeOf(plan, id);
        return sum;
    };
    // Rows before 清单合计: bills and priced leaves, each with a figure.
    const int bills = rowOf("清单合计");
    ASSERT_GT(bills, 0);
    Amounts listed;
    for (int row = 0; row < bills; ++row) {
        SCOPED_TRACE(names[row].toString().toStdString());
        EXPECT_FALSE(values("B_Code")[row].toString().isEmpty());
        EXPECT_TRUE(at("TotalPrice", row) != 0 || at("EndGatherTotalPrice", row) != 0);
        listed += Amounts { at("TotalPrice", row), at("EndGatherTotalPrice", row) };
    }
    // A bill at one price is one row, whatever work items its leaves stand
    // under (三标段's 203-1-a under 1-2-2 and 1-2-4).
    QStringList billsListed;
    for (int row = 0; row < bills; ++row) {
        const QString bill = QStringList { values("B_Code")[row].toString(), names[row].toString(),
            values("Units")[row].toString(), QString::number(at("Price", row)) }
                                 .join(u'|');
        EXPECT_FALSE(billsListed.contains(bill)) << bill.toStdString();
        billsListed << bill;
    }
    Amounts chapters = sumOver(kBillsOfChapters);
    EXPECT_DOUBLE_EQ(listed.contract, chapters.contract);
    EXPECT_DOUBLE_EQ(listed.completed, chapters.completed);
    EXPECT_DOUBLE_EQ(at("EndGatherTotalPrice", bills), chapters.completed);
    EXPECT_TRUE(names.contains(QStringLiteral("建筑工程一切险")) || values("B_Code").contains(QStringLiteral("1-1-1")));
    for (const char* own : { "材料价差调整", "暂列金额（不含计日工总额）", "普工", "特殊地区路基处理", "奖励" })
        EXPECT_FALSE(names.mid(0, bills).contains(QString::fromUtf8(own))) << own;
    const struct {
        const char* caption;
        int item;
    } closing[] = { { "计日工合计", kDaywork }, { "暂列金额合计", kProvisionalSum }, { "价格调整", kPriceAdjustment },
        { "暂估价调整", kEstimateAdjustment }, { "索赔", kClaims }, { "奖励", kReward },
        { "发包人索赔（扣减）", kEmployerClaims } };
    for (const auto& c : closing) {
        SCOPED_TRACE(c.caption);
        const int row = rowOf(c.caption);
        EXPECT_GT(row, bills);
        EXPECT_DOUBLE_EQ(at("TotalPrice", row), sumOver(c.item).contract);
        EXPECT_DOUBLE_EQ(at("EndGatherTotalPrice", row), sumOver(c.item).completed);
    }
    Amounts ledgers;
    for (const TenderPlan& plan : plans)
        ledgers += ledgerOf(plan);
    const int total = rowOf("合计");
    EXPECT_EQ(total, names.size() - 1);
    EXPECT_DOUBLE_EQ(at("TotalPrice", total), ledgers.contract);
    EXPECT_DOUBLE_EQ(at("EndGatherTotalPrice", total), ledgers.completed);
    EXPECT_EQ(report.GetPageCount(), 1);
    const QStringList texts = PageCellTexts(report, report.GetPageCount(), report.GetPageCount());
    EXPECT_TRUE(texts.contains(amountText(ledgers.completed))) << texts.join(u'|').toStdString();
    shoot(name, QStringLiteral("template_"));
}

// 区间计量汇总表（按标段）: what each tender measured from period 2 to its
// last, its employer's claims of those periods taken off, and 合计 their
// sums.
TEST_F(TemplateTenderForms, ZoneSummaryTakesOffTheEmployersClaims)
{
    ASSERT_EQ(show(QStringLiteral("区间计量汇总表（按标段）")), QStringList());
    ASSERT_EQ(values("ZoneGatherTotalPrice").size(), plans.size());
    double contract = 0, zone = 0;
    for (int i = 0; i < plans.size(); ++i) {
        const TenderPlan& plan = plans[i];
        SCOPED_TRACE(plan.name.toStdString());
        EXPECT_DOUBLE_EQ(at("TotalPrice", i), ledgerOf(plan).contract);
        EXPECT_DOUBLE_EQ(at("ZoneGatherTotalPrice", i), ledgerMeasuredOf(plan.rows, 2, plan.periods));
        contract += ledgerOf(plan).contract;
        zone += ledgerMeasuredOf(plan.rows, 2, plan.periods);
    }
    const QStringList texts = PageCellTexts(report, report.GetPageCount(), report.GetPageCount());
    for (const double total : { contract, zone })
        EXPECT_TRUE(texts.contains(amountText(total))) << total << ": " << texts.join(u'|').toStdString();
    shoot(QStringLiteral("区间计量汇总表（按标段）"), QStringLiteral("template_"));
}

// 各标段清单进度对比表 and its variants: each tender's section shows its
// own contract and completion of its ledger's chapters 100 to 900.
TEST_F(TemplateTenderForms, ProgressComparisonSectionsShowTheirOwnTender)
{
    for (const QString& name : { QStringLiteral("各标段清单进度对比表"), QStringLiteral("各标段清单进度对比表（按章）"),
             QStringLiteral("各标段清单进度对比表（含全部标段）"),
             QStringLiteral("各标段清单进度对比表（含全部标段，按章）") }) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(show(name), QStringList());
        for (const TenderPlan& plan : plans) {
            SCOPED_TRACE(plan.name.toStdString());
            const ChapterFigures chapters = chaptersOf(plan)[20];
            const int total = closingRow(plan, "第100章至第900章  合计");
            EXPECT_DOUBLE_EQ(at("P_TotalPrice", total), chapters.contract);
            EXPECT_DOUBLE_EQ(at("P_EndGatherTotalPrice", total), chapters.completed);
            for (int row : rowsOf(plan)) {
                if (!values("B_Code").value(row).toString().isEmpty() && row != total) {
                    EXPECT_NEAR(at("P_Quantity", row) * at("Price", row), at("P_TotalPrice", row), 0.005) << row;
                }
            }
        }
    }
}

// Every code column of every form over several tenders, and of the
// comparison of two tenders (二标段 picked against the open 一标段), prints
// for its row a code of the tenders' ledgers or nothing, never the sort key
// of a bill code: under 项目节编号 the work item the row's bill stands under
// (203-1-a under 1-2-2 in all three tenders). 各标段清单进度对比表 is drawn
// as PDF and PNG and read back by poppler.
TEST_F(TemplateTenderForms, EveryCodeColumnPrintsACodeOfTheLedgers)
{
    manager.PickTenderDialog = [this](const QList<TSelectProject>&, int) -> std::optional<int> { return plans[1].id; };
    const auto records = manager.FindTenderRecord;
    manager.FindTenderRecord = [this, records](int id) { return records(id == tender->ID() ? plans[0].id : id); };
    ShownCodes shown;
    for (const TenderPlan& plan : plans)
        for (const Row& row : plan.rows) {
            for (const char* code : { row.code, row.bCode })
                if (code)
                    shown.Codes << QString::fromUtf8(code);
            if (!row.bCode)
                continue;
            const Row* item = &row;
            while (item && item->bCode) {
                const auto up = std::find_if(
                    plan.rows.begin(), plan.rows.end(), [&](const Row& r) { return r.id == item->parent; });
                item = up == plan.rows.end() ? nullptr : &*up;
            }
            if (item && item->code)
                shown.WorkItemsOfBill[QString::fromUtf8(row.bCode)] << QString::fromUtf8(item->code);
        }
    QStringList forms = multiTenderForms();
    forms << QStringLiteral("两标段工程量清单对比表");
    QStringList withCodes;
    for (const QString& name : forms) {
        SCOPED_TRACE(name.toStdString());
        QDirIterator source(QStringLiteral(QM_TEMPLATE_SOURCES), { name + QStringLiteral(".xml") }, QDir::Files,
            QDirIterator::Subdirectories);
        QFile document(source.hasNext() ? source.next() : QString());
        ASSERT_TRUE(document.open(QIODevice::ReadOnly));
        if (!HasCodeHead(QString::fromUtf8(document.readAll())))
            continue;
        withCodes << name;
        const QStringList problems = show(name);
        if (!problems.isEmpty()) {
            // The forms of design stages and of ledger items the template
            // lacks (EveryFormPrints names them).
            EXPECT_TRUE(name.contains(QStringLiteral("设计数量")) || name.contains(QStringLiteral("（合计）"))
                || name.contains(QStringLiteral("按单位工程")))
                << problems.join(u'|').toStdString();
            continue;
        }
        EXPECT_EQ(ForeignCodes(report, shown), QStringList());
    }
    for (const char* form : { "各标段清单进度对比表（含全部标段，按章）", "分章清单进度明细表",
             "多标段变更清单完成汇总表", "两标段工程量清单对比表", "多标段工程量清单完成汇总表" })
        EXPECT_TRUE(withCodes.contains(QString::fromUtf8(form))) << form;
    const QString name = QStringLiteral("各标段清单进度对比表");
    ASSERT_EQ(show(name), QStringList());
    // 三标段's 203-1-a stands under two work items: its row prints either
    // code or none.
    const QStringList earth = WorkItemCodesOfBill(report, QStringLiteral("203-1-a"));
    ASSERT_EQ(earth.size(), plans.size());
    EXPECT_EQ(earth.mid(0, 2), QStringList(2, QStringLiteral("1-2-2")));
    EXPECT_TRUE(QStringList({ QString(), QStringLiteral("1-2-2"), QStringLiteral("1-2-4") }).contains(earth[2]))
        << earth[2].toStdString();
    QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
    const QString pdf = QStringLiteral(QM_SHOTS_DIR "/template_") + name + QStringLiteral(".pdf");
    ASSERT_TRUE(SaveReportPdf(report, pdf, 1, report.GetPageCount()));
    const QString text = withoutRadicals(
        runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") }));
    QString earthLine; // 一标段's
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("203-1-a")) && earthLine.isEmpty())
            earthLine = line;
    EXPECT_TRUE(earthLine.contains(QStringLiteral("1-2-2"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("9999"))) << text.toStdString();
    runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf,
            QStringLiteral(QM_SHOTS_DIR "/template_") + name });
}

// ---- every form adds up ---------------------------------------------------------

// The forms whose grand total is the whole of the tenders' ledgers (the
// 0号台账's totals, the employer's claims taken off): the caption of that
// row, its contract and completed columns, and whether each tender's block
// closes on its own ledger (else one row on all of them).
struct GrandTotal {
    const char* form;
    const char* caption;
    const char* contract;
    const char* completed;
    bool perTender;
};
const GrandTotal kGrandTotals[] = {
    { "分章计量汇总表", "总计", "TotalPrice", "EndGatherTotalPrice", false },
    { "项目工程量清单汇总表", "合计", "TotalPrice", "EndGatherTotalPrice", false },
    { "各标段工程量清单对比表", "金额合计", "P_TotalPrice", "P_AddGatherTotalPrice", true },
    { "各标段工程量清单对比表（按章）", "金额合计", "P_TotalPrice", "P_AddGatherTotalPrice", true },
    { "多标段分项清单明细汇总表", "公路基本造价", "TotalPrice", "AddGatherTotalPrice", false },
    { "多标段计量支付统计表", "合计", "TotalPrice", "EndGatherTotalPrice", false },
    { "合同支付汇总表", "合计", "TotalPrice", "EndDealTotalPrice", false },
};

// Every form over several tenders adds up: its summary rows and totals are
// the sums of its rows, and a row that shows a unit price, a quantity and
// an amount shows three that agree (to the tenders' amount digits), a
// tender's provisional sum and a bill at another price among them; the grand
// total of a form of whole ledgers is the tenders' ledger totals.
TEST_F(TemplateTenderForms, EveryFormAddsUpAndEveryPriceGivesItsAmount)
{
    const int digits = tender->Properties().DecimalManager().GetRoundingDigits().totalPrice;
    const double tolerance = 0.5 * std::pow(10.0, -digits) + 1e-6;
    int grandTotalsChecked = 0;
    // Where the laid-out form's grand total is not the ledgers' totals.
    const auto grandTotalProblems = [&](const GrandTotal& grand) {
        ++grandTotalsChecked;
        QStringList problems;
        const auto compare = [&](int row, const Amounts& ledgers, const QString& whose) {
            for (const auto& [field, figure] :
                { std::pair { grand.contract, ledgers.contract }, std::pair { grand.completed, ledgers.completed } })
                if (std::abs(at(field, row) - figure) > tolerance)
                    problems << QStringLiteral("%1 %2 of %3: %4, the ledgers %5")
                                    .arg(QString::fromUtf8(grand.caption), QLatin1String(field), whose)
                                    .arg(at(field, row), 0, 'f', 2)
                                    .arg(figure, 0, 'f', 2);
        };
        Amounts all;
        for (const TenderPlan& plan : plans) {
            all += ledgerOf(plan);
            if (grand.perTender)
                compare(closingRow(plan, grand.caption), ledgerOf(plan), plan.name);
        }
        if (!grand.perTender) {
            const int row = int(values("Name").indexOf(QVariant(QString::fromUtf8(grand.caption))));
            if (row < 0)
                return QStringList { QStringLiteral("no row ") + QString::fromUtf8(grand.caption) };
            compare(row, all, QStringLiteral("all"));
        }
        return problems;
    };
    int checked = 0;
    for (const QString& name : multiTenderForms()) {
        SCOPED_TRACE(name.toStdString());
        // The forms this fixture cannot feed are named in EveryFormPrints.
        if (!show(name).isEmpty())
            continue;
        ++checked;
        EXPECT_EQ(RowSumProblems(report, SummaryRowsOf(name), tolerance), QStringList());
        EXPECT_EQ(PriceProblems(report, tolerance), QStringList());
        for (const GrandTotal& grand : kGrandTotals) {
            if (name == QString::fromUtf8(grand.form)) {
                EXPECT_EQ(grandTotalProblems(grand), QStringList());
            }
        }
    }
    EXPECT_GT(checked, 15);
    EXPECT_EQ(grandTotalsChecked, int(std::size(kGrandTotals)));
    ASSERT_EQ(show(QStringLiteral("各标段工程量清单对比表")), QStringList());
    shoot(QStringLiteral("各标段工程量清单对比表"), QStringLiteral("sums_"));
}

// ---- every chapter as the ledgers have it --------------------------------------

// How a chapter form shows its chapters: the row of a chapter (its number,
// 20 for the chapters' total, 0 for another row; rows of one chapter add
// up), and the columns of its contract, completed, current, earlier and
// change amounts (nullptr where the form has none), of all the tenders, or
// of the tender whose section the row is in; or of all the tenders, printed
// again in each tender's section.
struct ChapterForm {
    const char* form;
    enum class Rows { ChapterID, ChapterRow, Subtotal, Bills, ChapterCode, SerialNo } rows;
    bool perTender;
    const char* contract;
    const char* completed;
    const char* current;
    const char* before;
    const char* change = nullptr;
    bool allInEachSection = false;
};

const ChapterForm kChapterForms[] = {
    { "分章计量汇总表", ChapterForm::Rows::ChapterID, false, "TotalPrice", "EndGatherTotalPrice", "CurGatherTotalPrice",
        "PreGatherTotalPrice" },
    { "分章清单变更计量表", ChapterForm::Rows::ChapterRow, false, "DealTotalPrice", "EndGatherTotalPrice",
        "CurGatherTotalPrice", "PreGatherTotalPrice" },
    { "分章清单进度明细表", ChapterForm::Rows::Subtotal, false, "TotalPrice", "EndGatherTotalPrice",
        "CurGatherTotalPrice", "PreGatherTotalPrice" },
    { "分章清单进度明细表（含全部标段）", ChapterForm::Rows::Subtotal, false, "TotalPrice", "EndGatherTotalPrice",
        "CurGatherTotalPrice", "PreGatherTotalPrice" },
    { "分章工程进度汇总表", ChapterForm::Rows::ChapterCode, false, "TotalPrice", "EndGatherTotalPrice",
        "CurGatherTotalPrice", "PreGatherTotalPrice" },
    { "分章工程进度汇总表（含全部标段）", ChapterForm::Rows::ChapterCode, false, "TotalPrice", "EndGatherTotalPrice",
        "CurGatherTotalPrice", "PreGatherTotalPrice" },
    { "各标段清单进度对比表", ChapterForm::Rows::Subtotal, true, "P_TotalPrice", "P_EndGatherTotalPrice",
        "P_CurGatherTotalPrice", nullptr },
    { "各标段清单进度对比表（含全部标段）", ChapterForm::Rows::Subtotal, true, "P_TotalPrice", "P_EndGatherTotalPrice",
        "P_CurGatherTotalPrice", nullptr },
    { "各标段清单进度对比表（按章）", ChapterForm::Rows::Bills, true, "P_TotalPrice", "P_EndGatherTotalPrice",
        "P_CurGatherTotalPrice", nullptr },
    { "各标段清单进度对比表（含全部标段，按章）", ChapterForm::Rows::Bills, true, "P_TotalPrice",
        "P_EndGatherTotalPrice", "P_CurGatherTotalPrice", nullptr },
    // Rows 1 to 9 the chapters 100 to 900, row 10 their sum A; the tender's
    // columns, then those of all the tenders beside them.
    { "各标段分章完成汇总表", ChapterForm::Rows::SerialNo, true, "P_TotalPrice", "P_AddGatherTotalPrice", nullptr,
        nullptr, "P_AddQcTotalPrice" },
    { "各标段分章完成汇总表", ChapterForm::Rows::SerialNo, true, "TotalPrice", "AddGatherTotalPrice", nullptr, nullptr,
        "AddQcTotalPrice", true },
};

class TemplateTenderChapters : public TemplateTenderForms
{
protected:
    // The chapter a row of the shown form stands for (see ChapterForm).
    int chapterOfRow(const ChapterForm& form, int row)
    {
        const auto chapterID = [this, row] { return values("ChapterID").value(row); };
        switch (form.rows) {
        case ChapterForm::Rows::ChapterID:
            return chapterID().isNull() ? 0 : chapterID().toInt();
        case ChapterForm::Rows::ChapterRow: // the chapter's row heads its bills
            return chapterID().isNull() || !values("IndexCode").value(row).toString().isEmpty() ? 0
                                                                                                : chapterID().toInt();
        case ChapterForm::Rows::Subtotal:
            return values("InnerPartID").value(row).toInt() == 3 ? chapterID().toInt() : 0;
        case ChapterForm::Rows::Bills: // the bills of a chapter, and the total
            return values("InnerPartID").value(row).toInt() >= 2 ? chapterID().toInt() : 0;
        case ChapterForm::Rows::ChapterCode: {
            if (values("Name").value(row).toString() == QStringLiteral("第100章至900章合计"))
                return 20;
            const QVariant code = values("Chapter").value(row);
            return code.isNull() ? 0 : code.toInt() / 100;
        }
        case ChapterForm::Rows::SerialNo: {
            const int serialNo = values("SerialNo").value(row).toInt();
            return serialNo >= 1 && serialNo <= 9 ? serialNo : (serialNo == 10 ? 20 : 0);
        }
        }
        return 0;
    }

    // The chapter figures the shown form prints over the given rows.
    std::map<int, ChapterFigures> shownChapters(const ChapterForm& form, const std::vector<int>& rows)
    {
        std::map<int, ChapterFigures> shown;
        const auto figure = [this](const char* field, int row) { return field ? at(field, row) : 0.0; };
        for (int row : rows) {
            const int chapter = chapterOfRow(form, row);
            if (chapter != 0)
                shown[chapter].add({ figure(form.contract, row), figure(form.change, row), figure(form.completed, row),
                    figure(form.current, row), figure(form.before, row) });
        }
        return shown;
    }

    void expectChapters(
        const ChapterForm& form, const std::map<int, ChapterFigures>& shown, std::map<int, ChapterFigures> ledger)
    {
        for (int chapter : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 19, 20 }) {
            SCOPED_TRACE(testing::Message() << "chapter " << chapter);
            const auto found = shown.find(chapter);
            const ChapterFigures printed = found != shown.end() ? found->second : ChapterFigures {};
            const ChapterFigures& own = ledger[chapter];
            EXPECT_NEAR(printed.contract, own.contract, 0.005);
            EXPECT_NEAR(printed.change, form.change ? own.change : 0.0, 0.005);
            EXPECT_NEAR(printed.completed, own.completed, 0.005);
            EXPECT_NEAR(printed.current, form.current ? own.current : 0.0, 0.005);
            EXPECT_NEAR(printed.before, form.before ? own.before : 0.0, 0.005);
        }
    }
};

// Every chapter figure of every chapter form is that chapter on the ledger
// pages, of all the tenders or of the tender whose section it is in: the
// daywork (101 and 301 under the template's 计日工) in no chapter whatever
// its code, the priced leaves without a bill code (1-1-1, 1-7-4) in the
// chapters they stand under, the price adjustment and the claims in none.
TEST_F(TemplateTenderChapters, EveryChapterFigureIsTheLedgersChapter)
{
    const std::map<int, ChapterFigures> all = chaptersOfAll();
    // What the tenders hold: daywork, a leaf without a bill code in chapter
    // 700 and one in chapter 100, the chapters' total that of the ledgers.
    ASSERT_GT(nodeOf(plans[1], kDaywork).contract, 0);
    ASSERT_GT(nodeOf(plans[2], kDaywork).contract, 0);
    ASSERT_NEAR(all.at(7).contract, 8000, 0.005);
    ASSERT_NEAR(all.at(1).contract, 50000, 0.005);
    Amounts ledgers;
    for (const TenderPlan& plan : plans)
        ledgers += nodeOf(plan, kBillsOfChapters);
    ASSERT_NEAR(all.at(20).contract, ledgers.contract, 0.005);
    ASSERT_NEAR(all.at(20).completed, ledgers.completed, 0.005);
    for (const ChapterForm& form : kChapterForms) {
        SCOPED_TRACE(form.form);
        ASSERT_EQ(show(QString::fromUtf8(form.form)), QStringList());
        if (!form.perTender) {
            std::vector<int> rows(values("Name").size());
            std::iota(rows.begin(), rows.end(), 0);
            expectChapters(form, shownChapters(form, rows), all);
            continue;
        }
        for (const TenderPlan& plan : plans) {
            SCOPED_TRACE(plan.name.toStdString());
            expectChapters(form, shownChapters(form, rowsOf(plan)), form.allInEachSection ? all : chaptersOf(plan));
        }
    }
    // The daywork is no bill of a chapter.
    for (const char* form : { "分章清单进度明细表", "各标段清单进度对比表", "分章清单变更计量表" }) {
        ASSERT_EQ(show(QString::fromUtf8(form)), QStringList());
        for (const char* daywork : { "101", "301" })
            EXPECT_FALSE(values("B_Code").contains(QString::fromUtf8(daywork))) << form << " " << daywork;
    }
    ASSERT_EQ(show(QStringLiteral("各标段清单进度对比表")), QStringList());
    shoot(QStringLiteral("各标段清单进度对比表"), QStringLiteral("chapters_"));
    ASSERT_EQ(show(QStringLiteral("各标段分章完成汇总表")), QStringList());
    shoot(QStringLiteral("各标段分章完成汇总表"), QStringLiteral("chapters_"));
}

// 分章计量汇总表 closes on the tenders' ledger totals: after the chapters'
// 小计 and 合计, each item of their ledgers outside the chapters that holds
// a figure stands on a row of its own as their ledger pages show it (计日工,
// 暂列金额, 价格调整 of the materials, 暂估价调整, 索赔金额, 奖励, and
// 发包人索赔（扣减） with the ledger's sign), and 总计 is their ledger
// totals in every column; 支付, what their payables pay, is 总计 with the
// payment items printed between them, the deduction taken off.
TEST_F(TemplateTenderChapters, ChapterSummaryClosesOnTheTendersLedgerTotals)
{
    const QString name = QStringLiteral("分章计量汇总表");
    ASSERT_EQ(show(name), QStringList());
    const QVariantList names = values("Name");
    const auto rowOf = [&names](const char* caption) {
        const int row = int(names.indexOf(QVariant(QString::fromUtf8(caption))));
        EXPECT_GE(row, 0) << caption;
        return row;
    };
    // The columns of a closing row as the tenders' ledger pages show them.
    const auto expectRow = [&](const char* caption, auto amountOf) {
        SCOPED_TRACE(caption);
        ChapterFigures expected;
        for (const TenderPlan& plan : plans)
            expected.add({ amountOf(plan, 0, 0), 0, amountOf(plan, 1, plan.periods),
                amountOf(plan, plan.periods, plan.periods), amountOf(plan, 1, plan.periods - 1) });
        const int row = rowOf(caption);
        EXPECT_NEAR(at("TotalPrice", row), expected.contract, 0.005);
        EXPECT_NEAR(at("EndGatherTotalPrice", row), expected.completed, 0.005);
        EXPECT_NEAR(at("CurGatherTotalPrice", row), expected.current, 0.005);
        EXPECT_NEAR(at("PreGatherTotalPrice", row), expected.before, 0.005);
        return expected;
    };
    const struct {
        const char* caption;
        int id;
    } closing[] = { { "计日工", kDaywork }, { "暂列金额", kProvisionalSum }, { "价格调整", kPriceAdjustment },
        { "暂估价调整", kEstimateAdjustment }, { "索赔金额", kClaims }, { "奖励", kReward },
        { "发包人索赔（扣减）", kEmployerClaims } };
    const QStringList texts = allTexts();
    for (const auto& [caption, id] : closing) {
        const ChapterFigures item = expectRow(caption, [id](const TenderPlan& plan, int from, int to) {
            const auto row
                = std::find_if(plan.rows.begin(), plan.rows.end(), [id](const Row& r) { return r.id == id; });
            if (row == plan.rows.end())
                return 0.0;
            return from == 0 ? ::contractOf(plan.rows, *row) : figuresOf(plan.rows, *row, from, to).total();
        });
        // Every item holds a figure here, the provisional sums their
        // contract amounts only.
        EXPECT_TRUE(item.contract > 0 || item.completed > 0) << caption;
        EXPECT_TRUE(texts.contains(amountText(item.completed != 0 ? item.completed : item.contract))) << caption;
    }
    const ChapterFigures ledgers = expectRow("总计", [](const TenderPlan& plan, int from, int to) {
        return from == 0 ? ledgerTotalOf(plan.rows, [&](const Row& row) { return ::contractOf(plan.rows, row); })
                         : ledgerMeasuredOf(plan.rows, from, to);
    });
    ASSERT_GT(ledgers.completed, 0);
    const ChapterFigures paid = expectRow(
        "支付", [](const TenderPlan& plan, int from, int to) { return from == 0 ? 0.0 : payIn(plan, 5, from, to); });
    for (const auto& [amount, figure] : { std::pair { "EndGatherTotalPrice", paid.completed },
             std::pair { "CurGatherTotalPrice", paid.current }, std::pair { "PreGatherTotalPrice", paid.before } }) {
        SCOPED_TRACE(amount);
        EXPECT_NEAR(at(amount, rowOf("总计")) + at(amount, rowOf("支付项2")) + at(amount, rowOf("支付项3"))
                - at(amount, rowOf("支付项4")),
            figure, 0.005);
    }
    for (int page = 1; page <= report.GetPageCount(); ++page)
        shoot(name, QStringLiteral("chapters_"), page);
}

} // namespace
