// The report work tables of an open tender, checked against queries of the
// tables they come from, and the two summary files of the online approval.

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "platform/SqlDatabase.h"
#include "project/records/TBillsRecord.h"
#include "project/reportdata/TReportWorkTables.h"
#include "project/storage/StorageFiles.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "tests/measure/PartialTenderFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

// Builds report work tables from generated tenders and compares their row counts and sums with the
// tables they are drawn from, then reads back two exported JSON summaries. For the main
// comparison, the viewed period's database is copied out and attached as src, so one connection
// can query both sides. Work tables reflect the moment PrepareReportData ran, so later changes to
// the source need another run. The query helpers turn a missing or NULL result into 0, which means
// two empty sides compare as equal.
double number(SqlDatabase& db, const QString& sql)
{
    return db.scalar(sql).value_or(QVariant()).toDouble();
}

// The table name goes into the text as it is, so it may carry a schema, as in src.Audit2. A
// condition has to bring its own WHERE.
int count(SqlDatabase& db, const QString& table, const QString& where = {})
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 %2").arg(table, where)).value_or(QVariant()).toInt();
}

QStringList columnsOf(SqlDatabase& db, const QString& table)
{
    QStringList names;
    SqlStatement info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.step())
        names << info.value(1).toString();
    return names;
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class ReportData : public PartialTender
{
};

TEST_F(ReportData, WorkTablesMatchTheirSourcesOnThreePeriodsOfTwoRounds)
{
    writeTender(QStringLiteral("{R}"), threePeriods(7));
    auto tender = openFull(QStringLiteral("{R}"));
    SqlDatabase& db = tender->GetConnection();
    // One contract bill a ledger bill matches, one none does.
    db.execute(QStringLiteral(
        "INSERT INTO DealBills (ID, B_Code, Name, Units, Price, Quantity, TotalPrice) "
        "SELECT 1, B_Code, Name, Units, Price, 77, 7700 FROM Bills WHERE B_Code <> '' AND Price > 0 AND Units <> '' "
        "ORDER BY ID LIMIT 1"));
    // Its code matches no ledger bill, so this is the row expected in P_FilterDealBills.
    db.execute(QStringLiteral("INSERT INTO DealBills (ID, B_Code, Name, Units, Price, Quantity, TotalPrice) "
                              "VALUES (2, '999-9', '无此清单', 'm', 1, 2, 2)"));
    // Stands for a table left by an earlier preparation that the present one does not create, so
    // its absence later shows that old tables are dropped, not just overwritten.
    db.execute(QStringLiteral("CREATE TABLE P_Old (x INTEGER)"));
    tender->PrepareReportData(false);

    // The sources: a plain copy of the viewed period's database.
    TempFileGuard plain(makePrivateTempFileName());
    tender->PhaseData().SaveCopyTo(plain.path());
    // Declared after the file's guard, so it is destroyed first and the attachment ends before the
    // guard does.
    SqlAttachment period(db, plain.path(), QStringLiteral("src"));

    EXPECT_FALSE(db.hasTable(QStringLiteral("P_Old"))) << "an old work table goes";
    // The extra row is the total row, marked by BillsID -2.
    EXPECT_EQ(count(db, QStringLiteral("P_Stage")), count(db, QStringLiteral("src.Audit2")) + 1);
    // The total row is not excluded here, so the sums agree only if it adds nothing to the
    // quantities. SQLite's total() skips NULL and gives 0.0 for no rows.
    EXPECT_DOUBLE_EQ(number(db, QStringLiteral("SELECT total(DealQuantity) FROM P_Stage")),
        number(db, QStringLiteral("SELECT total(DealQuantity) FROM src.Audit2")));
    // The total row already holds the sum of this column, so leaving it in would count the amounts
    // twice.
    EXPECT_DOUBLE_EQ(number(db, QStringLiteral("SELECT total(EndGatherTotalPrice) FROM P_Stage WHERE BillsID <> -2")),
        number(db, QStringLiteral("SELECT total(EndGatherTotalPrice) FROM src.Audit2")));
    EXPECT_EQ(count(db, QStringLiteral("P_Refer")), count(db, QStringLiteral("src.Refer")));
    EXPECT_DOUBLE_EQ(number(db, QStringLiteral("SELECT total(DealTotalPrice) FROM P_Refer")),
        number(db, QStringLiteral("SELECT total(DealTotalPrice) FROM src.Refer")));
    EXPECT_EQ(count(db, QStringLiteral("P_Audit1")), count(db, QStringLiteral("src.Audit1")));
    EXPECT_EQ(count(db, QStringLiteral("P_Audit2")), count(db, QStringLiteral("src.Audit2")));
    // The period has two rounds, but tables for rounds 3 to 14 must exist too, empty and with the
    // full set of columns, so a query naming any of them still runs.
    for (int round = 3; round <= 14; ++round) {
        const QString table = QStringLiteral("P_Audit%1").arg(round);
        ASSERT_TRUE(db.hasTable(table)) << table.toStdString();
        EXPECT_EQ(count(db, table), 0);
        EXPECT_EQ(columnsOf(db, table), TReportWorkTables::StageColumns());
    }
    // The reply rows match round 2, the period's last round.
    EXPECT_EQ(count(db, QStringLiteral("P_Reply")), count(db, QStringLiteral("src.Audit2")));

    // The head of the forms: the viewed period (not the period count), the
    // tender's name and the round with its company.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO Staff (PhaseID, StageID, Company) VALUES (?, 2, '江城监理')"),
        { tender->PhaseIndex() });
    // The round's company was added after the first run, so the tables have to be built again to
    // show it.
    tender->PrepareReportData(false);
    // Still one row after two runs: the second replaces the head and does not append to it.
    EXPECT_EQ(count(db, QStringLiteral("P_Period")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PhaseIndex FROM P_Period"))->toInt(), tender->PhaseIndex());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TenderName FROM P_Period"))->toString(), tender->Name());
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT RoundText FROM P_Period"))->toString(), QStringLiteral("第2审（江城监理）"));

    // The total row holds the viewed stage's totals at two decimals.
    const TStageData& stage = *TMeasureModule::Of(*tender)->StageData();
    // The two -2 values are unrelated: one marks the total row, the other asks for two decimals,
    // so 12.346 becomes 12.35.
    EXPECT_DOUBLE_EQ(number(db, QStringLiteral("SELECT DealTotalPrice FROM P_Stage WHERE BillsID = -2")),
        SafeRoundTo(-2, RoundMode::HalfAwayFromZero, stage.GetBillsTotal(StagePeriod::Current, MeasureKind::Deal)));
    EXPECT_DOUBLE_EQ(number(db, QStringLiteral("SELECT EndGatherTotalPrice FROM P_Stage WHERE BillsID = -2")),
        SafeRoundTo(-2, RoundMode::HalfAwayFromZero, stage.GetBillsTotal(StagePeriod::End, MeasureKind::Gather)));

    // The source keeps amounts in columns numbered by round. The work table offers those of round
    // 2 under names without a number, so a form need not know which round is viewed.
    EXPECT_EQ(count(db, QStringLiteral("P_PhasePay")), count(db, QStringLiteral("src.PhasePay")));
    EXPECT_DOUBLE_EQ(number(db, QStringLiteral("SELECT total(CurTotalPrice) FROM P_PhasePay")),
        number(db, QStringLiteral("SELECT total(TotalPrice2) FROM src.PhasePay")));
    EXPECT_DOUBLE_EQ(number(db, QStringLiteral("SELECT total(EndTotalPrice_F) FROM P_PhasePay")),
        number(db, QStringLiteral("SELECT total(EndTotalPrice2) FROM src.PhasePay")));
    EXPECT_EQ(count(db, QStringLiteral("P_ReportData")), count(db, QStringLiteral("src.ReportData")));
    EXPECT_EQ(count(db, QStringLiteral("P_ZJJL")), count(db, QStringLiteral("src.ZJJL")));
    EXPECT_EQ(count(db, QStringLiteral("P_ZJJL_Detail")), count(db, QStringLiteral("src.ZJJL_Detail")));
    EXPECT_TRUE(db.hasTable(QStringLiteral("P_ZJJLBills")));
    EXPECT_TRUE(db.hasTable(QStringLiteral("P_ZJJL_DetailBills")));

    // The ledger's contract columns and the unmatched contract bills.
    EXPECT_EQ(count(db, QStringLiteral("P_FilterDealBills")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT B_Code FROM P_FilterDealBills"))->toString(), QStringLiteral("999-9"));
    // A contract bill matches when code, name, units and price agree. The join repeats that rule
    // independently of the work tables, and a contract bill counts once for each ledger bill it
    // matches.
    EXPECT_DOUBLE_EQ(number(db, QStringLiteral("SELECT total(GclDealQuantity) FROM Bills")),
        number(db,
            QStringLiteral("SELECT total(D.Quantity) FROM Bills B JOIN DealBills D ON B.B_Code = D.B_Code "
                           "AND B.Name = D.Name AND B.Units = D.Units AND B.Price = D.Price")));
    // Without this, the comparison above would also pass if nothing matched and both sums were 0.
    EXPECT_GT(number(db, QStringLiteral("SELECT total(GclDealQuantity) FROM Bills")), 0.0);
}

TEST_F(ReportData, APeriodOfOneRoundAndATenderWithoutPeriods)
{
    TenderSpec spec = threePeriods(7);
    spec.periods = 1;
    spec.auditRounds = 0;
    writeTender(QStringLiteral("{R1}"), spec);
    {
        // The inner block closes this tender before the next one is written and opened.
        auto tender = openFull(QStringLiteral("{R1}"));
        tender->PrepareReportData(false);
        SqlDatabase& db = tender->GetConnection();
        // Without audit rounds, P_Stage is compared with P_Refer instead of an audit table, again
        // with one total row more.
        EXPECT_EQ(count(db, QStringLiteral("P_Stage")), count(db, QStringLiteral("P_Refer")) + 1);
        EXPECT_EQ(count(db, QStringLiteral("P_Reply")), 0) << "no audit round: no reply rows";
        EXPECT_EQ(count(db, QStringLiteral("P_Audit1")), 0);
    }
    spec.periods = 0;
    // The spec is reused, so this tender has neither periods nor audit rounds.
    writeTender(QStringLiteral("{R0}"), spec);
    auto tender = openFull(QStringLiteral("{R0}"));
    // Checks that the prefix is matched by case. SQLite's LIKE ignores case for ASCII letters by
    // default, so a plain LIKE would take this table for a work table.
    tender->GetConnection().execute(QStringLiteral("CREATE TABLE p_keep (x INTEGER)"));
    tender->PrepareReportData(false);
    SqlDatabase& db = tender->GetConnection();
    // The unmatched contract bills come from the ledger and need no period, so their table exists
    // even here, while the stage table does not.
    EXPECT_TRUE(db.hasTable(QStringLiteral("P_FilterDealBills")));
    EXPECT_FALSE(db.hasTable(QStringLiteral("P_Stage")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PhaseIndex FROM P_Period"))->toInt(), 0) << "no period viewed";
    EXPECT_TRUE(db.hasTable(QStringLiteral("p_keep"))) << "a lower-case name is not a work table";
    // Dropping on its own follows the same rule on names as preparing: P_ tables go and p_keep
    // stays.
    tender->DropReportTables();
    EXPECT_FALSE(db.hasTable(QStringLiteral("P_FilterDealBills")));
    EXPECT_TRUE(db.hasTable(QStringLiteral("p_keep")));
}

TEST_F(ReportData, TheBillsSummaryListsEveryNodeAndKeepsQuotesInNames)
{
    writeTender(QStringLiteral("{S}"), threePeriods(7));
    auto tender = openFull(QStringLiteral("{S}"));
    TBillsData& bills = TLedgerModules::Of(*tender)->BillsData();
    // Written without escaping, this name would close its string early and add a member called
    // Extra to the row. The JSON would still parse, so the member count and the name itself are
    // checked below.
    const QString quoted = QStringLiteral("路基\",\"Extra\":\"x");
    bills.FindRecord(generated.bills.last().id)->ValueByName(QStringLiteral("Name"))->SetAsString(quoted);

    const QString file = scratch.filePath(QStringLiteral("bills.json"));
    tender->ExportBillsSummaryJson(file);
    const QByteArray text = readFile(file);
    ASSERT_TRUE(text.endsWith('\n'));
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(text, &error).object();
    // Fatal, since a document that failed to parse yields an empty object and the checks below
    // would fail for the wrong reason.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // QJsonObject returns its keys sorted, so this checks which members exist, not their order in
    // the file.
    EXPECT_EQ(root.keys(), (QStringList { QStringLiteral("Bills"), QStringLiteral("DealTotalPrice") }));
    const QJsonArray rows = root.value(QStringLiteral("Bills")).toArray();
    EXPECT_EQ(rows.size(), bills.nddBills().RecordCount());
    bool found = false;
    for (const QJsonValue& row : rows) {
        // An unescaped quote in the name would make this 8 for the changed row.
        EXPECT_EQ(row.toObject().size(), 7);
        found = found || row.toObject().value(QStringLiteral("Name")).toString() == quoted;
    }
    EXPECT_TRUE(found) << "the name comes back exactly";
    // The amount is stored as a string. Had it been a JSON number, toString() would give an empty
    // text and the comparison would see 0.
    EXPECT_DOUBLE_EQ(root.value(QStringLiteral("DealTotalPrice")).toString().toDouble(),
        bills.GetBillsTotal(BillsAmount::TotalPrice));
    // Progress at the nodes 0, 100, 200 ...
    int updates = 0;
    // Other progress steps may be recorded as well, so updates are counted by their kind and the
    // start of their text.
    for (const auto& step : ui.progress())
        updates += step.what == QLatin1String("update") && step.text.startsWith(QStringLiteral("生成汇总数据... "));
    // Rounds up to whole hundreds: 100 rows give 1 update, 101 give 2, and 250 give 3, at nodes 0,
    // 100 and 200.
    EXPECT_EQ(updates, (rows.size() + 99) / 100);
}

TEST_F(ReportData, ThePeriodSummaryTakesTheLastPeriodsTotals)
{
    writeTender(QStringLiteral("{S}"), threePeriods(7));
    auto tender = openFull(QStringLiteral("{S}"));
    SqlDatabase& db = tender->GetConnection();
    // Removes the generated totals so that the row inserted next, for period 3, is the sole source
    // of the figures.
    db.execute(QStringLiteral("DELETE FROM MainDataList"));
    db.execute(QStringLiteral("INSERT INTO MainDataList (PhaseID, DealTotalPrice, QcTotalPrice, PreGatherTotalPrice, "
                              "GatherTotalPrice, EndGatherTotalPrice, EndQcTotalPrice) VALUES (3, 1000.5, 20, 300, "
                              "1020.5, 1320.5, 40)"));
    const QString file = scratch.filePath(QStringLiteral("phase.json"));
    tender->ExportPhaseSummaryJson(file);
    const QJsonObject root = QJsonDocument::fromJson(readFile(file)).object();
    // The inserted amounts all differ, so a swapped column would show. They are compared as text,
    // which also fixes the format: 20 has no decimals and 1000.5 has no trailing zero.
    EXPECT_EQ(root.value(QStringLiteral("BQHTJL")).toString(), QStringLiteral("1000.5"));
    EXPECT_EQ(root.value(QStringLiteral("BQSLBGJL")).toString(), QStringLiteral("20"));
    EXPECT_EQ(root.value(QStringLiteral("JZSQLJWC")).toString(), QStringLiteral("300"));
    EXPECT_EQ(root.value(QStringLiteral("BQWCJL")).toString(), QStringLiteral("1020.5"));
    EXPECT_EQ(root.value(QStringLiteral("LJWCJL")).toString(), QStringLiteral("1320.5"));
    // Adds the cumulative EndQcTotalPrice of 40, not the period's 20, to the ledger's contract
    // total.
    EXPECT_DOUBLE_EQ(root.value(QStringLiteral("TotalPrice")).toString().toDouble(),
        40 + TLedgerModules::Of(*tender)->BillsData().GetBillsTotal(BillsAmount::TotalPrice));
}

} // namespace
