// The stage comparison: the work table rebuilt from the stage tables of a
// period, the comparison view with one quantity and one amount column per
// stage, and both inside an open tender.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "measure/TenderModules.h"
#include "measure/compare/TCompareModules.h"
#include "measure/compare/TPhaseCompareData.h"
#include "measure/compare/TStageCompareData.h"
#include "platform/SqlDatabase.h"
#include "project/storage/TUpdateDB.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tools/TenderGenerator.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace
{

using Figure = std::optional<double>;

// One stage row: BillsID, GatherQuantity, GatherTotalPrice.
struct StageRow {
    int billsID;
    Figure quantity;
    Figure totalPrice;
};

QVariant variantOf(const Figure& figure)
{
    return figure ? QVariant(*figure) : QVariant();
}

// The ledger of the comparison view:
//   100 [1]
//     10 [1-1]: bills 1, 2
//     20 [1-2]: bills 3, 4
//     30 [1-3]: bill 7
// and a period with three audit rounds whose stage tables hold:
//   1, 10  every stage, with amounts
//   2      the report and round 1 only (not the latest)
//   3      the latest round only
//   4      every stage, all 0
//   20     0 everywhere but an amount in round 2
//   30     a quantity in every stage, no amount
//   7      null figures in the latest round, 0 before
class StageCompare : public testing::Test
{
protected:
    StageCompare()
        : db(SqlDatabase::openMemory())
    {
        EXPECT_TRUE(TUpdatePhaseDB().Update(db));
        for (int round = 1; round <= 3; ++round)
            EXPECT_TRUE(TUpdatePhaseDB::CreateAuditTable(db, round));
        for (int stage = 0; stage <= 3; ++stage) {
            const double s = stage;
            std::vector<StageRow> rows { { 1, 10 - s, 100 - 10 * s }, { 10, {}, 110 - 10 * s }, { 4, 0.0, 0.0 },
                { 20, 0.0, stage == 2 ? 30.0 : 0.0 }, { 30, 3.0, 0.0 } };
            if (stage <= 1)
                rows.push_back({ 2, 1.0, 10.0 });
            if (stage == 3)
                rows.push_back({ 3, 5.0, 50.0 });
            rows.push_back(stage == 3 ? StageRow { 7, {}, {} } : StageRow { 7, 0.0, 0.0 });
            write(stage, rows);
        }
    }

    void write(int stage, const std::vector<StageRow>& rows)
    {
        for (const StageRow& row : rows) {
            db.execute(QStringLiteral("INSERT INTO %1 (BillsID, GatherQuantity, GatherTotalPrice) VALUES (?, ?, ?)")
                           .arg(TPhaseData::GetStageTableName(stage)),
                { row.billsID, variantOf(row.quantity), variantOf(row.totalPrice) });
        }
    }

    // BillsID and the figures of the stages asked for, in BillsID order.
    QStringList table(int stages)
    {
        QStringList lines;
        SqlStatement select = db.prepare(QStringLiteral("SELECT * FROM StageCompare ORDER BY BillsID"));
        while (select.step()) {
            QStringList cells { QString::number(select.int64(0)) };
            for (int column = 1; column <= 2 * stages; ++column)
                cells << (select.isNull(column) ? QStringLiteral("-") : QString::number(select.real(column)));
            lines << cells.join(QLatin1Char(' '));
        }
        return lines;
    }

    SqlDatabase db;
    int auditCount = 3;
};

} // namespace

TEST_F(StageCompare, RebuildsOneRowPerBillOfTheLatestStageWithAFigure)
{
    TStageCompareData::RebuildTable(db, 3);
    EXPECT_EQ(table(4),
        QStringList({
            "1 10 100 9 90 8 80 7 70",
            "3 - - - - - - 5 50", // absent before the latest round
            "10 - 110 - 100 - 90 - 80",
            "20 0 0 0 0 0 30 0 0", // an amount in one round only
            "30 3 0 3 0 3 0 3 0", // a quantity alone is a figure too
        }));
    // Stages 0 to 14 have their columns; the ones beyond the period are empty.
    const QList<SqlColumnInfo> columns = db.columns(QStringLiteral("StageCompare"));
    ASSERT_EQ(columns.size(), 31);
    EXPECT_EQ(columns[0].name, QStringLiteral("BillsID"));
    EXPECT_EQ(columns[0].primaryKeyPosition, 1);
    EXPECT_EQ(columns[29].name, QStringLiteral("Quantity14"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM StageCompare WHERE Quantity4 IS NOT NULL"))->toInt(), 0);

    // Rebuilt for fewer rounds, the table follows the period.
    TStageCompareData::RebuildTable(db, 1);
    EXPECT_EQ(table(2), QStringList({ "1 10 100 9 90", "2 1 10 1 10", "10 - 110 - 100", "30 3 0 3 0" }));
}

TEST_F(StageCompare, MoreRoundsThanColumnsAreRefusedAndTheTableIsKept)
{
    TStageCompareData::RebuildTable(db, 3);
    try {
        TStageCompareData::RebuildTable(db, 15);
        FAIL() << "a 15th audit round was compared";
    } catch (const EQmError& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("14"))) << error.userMessage().toStdString();
    }
    EXPECT_EQ(table(4).size(), 5);
}

TEST_F(StageCompare, DataSetAnswersWhetherABillHasAmounts)
{
    TStageCompareData data(db, [this] { return auditCount; });
    data.Open();
    EXPECT_EQ(data.nddStageCompare().RecordCount(), 5);
    EXPECT_TRUE(data.HasAmounts(1));
    EXPECT_TRUE(data.HasAmounts(20)); // in round 2 only
    EXPECT_FALSE(data.HasAmounts(30)); // a quantity only
    EXPECT_FALSE(data.HasAmounts(4)); // no row
    EXPECT_FALSE(data.HasAmounts(2));
    // Opened again it rebuilds.
    auditCount = 1;
    data.Open();
    EXPECT_EQ(data.nddStageCompare().RecordCount(), 4);
    EXPECT_TRUE(data.HasAmounts(2));
    data.Close();
    EXPECT_FALSE(data.HasAmounts(1));
}

namespace
{

// The ledger's columns the comparison view reads, in a memory table.
class CompareLedger
{
public:
    CompareLedger()
    {
        for (const char* name : { "ID", "ParentID", "NextSiblingID", "CreatePhaseID" }) {
            TndField* field = bills.Fields().Add();
            field->SetFieldName(QLatin1String(name));
            field->SetDataType(TndFieldType::Integer);
        }
        for (const char* name : { "Code", "B_Code", "Name", "Units" }) {
            TndField* field = bills.Fields().Add();
            field->SetFieldName(QLatin1String(name));
            field->SetDataType(TndFieldType::String);
        }
        bills.SetProvider(&provider);
        bills.Open();
        add(100, -1, -1, "1", "");
        add(10, 100, 20, "1-1", "");
        add(1, 10, 2, "", "101-1");
        add(2, 10, -1, "", "101-2");
        add(20, 100, 30, "1-2", "");
        add(3, 20, 4, "", "102-1");
        add(4, 20, -1, "", "102-2");
        add(30, 100, -1, "1-3", "");
        add(7, 30, -1, "", "103-1");
    }

    void add(int id, int parent, int next, const char* code, const char* bCode)
    {
        TndDataRecord* record = bills.AddRecord(true);
        record->ValueByName(QStringLiteral("ID"))->SetAsInteger(id);
        record->ValueByName(QStringLiteral("ParentID"))->SetAsInteger(parent);
        record->ValueByName(QStringLiteral("NextSiblingID"))->SetAsInteger(next);
        record->ValueByName(QStringLiteral("Code"))->SetAsString(QLatin1String(code));
        record->ValueByName(QStringLiteral("B_Code"))->SetAsString(QLatin1String(bCode));
        record->EndUpdate();
    }

    TndMemoryProvider provider;
    TndDataSet bills;
};

QStringList stageColumns(const TndDataView& view)
{
    QStringList names;
    for (int i = 0; i < view.ColumnCount(); ++i) {
        const QString name = view.GetColumn(i)->FieldName();
        if (name.startsWith(QLatin1String("Quantity")) || name.startsWith(QLatin1String("TotalPrice")))
            names << name;
    }
    return names;
}

QString cell(const TndDataView& view, const TndDataSet& bills, int id, const QString& column)
{
    const TndDataRecord* record = bills.Locate(QStringLiteral("ID"), id);
    return view.GetDisplayText(view.IndexOfRecord(record), view.FindColumn(column)->Index());
}

} // namespace

TEST_F(StageCompare, ViewHasAQuantityAndAnAmountColumnPerStage)
{
    CompareLedger ledger;
    TStageCompareData stageCompare(db, [this] { return auditCount; });
    bool connected = true;
    TPhaseCompareData compare([&] {
        TPhaseCompareInputs inputs;
        inputs.bills = &ledger.bills;
        inputs.stageCompare = &stageCompare;
        inputs.phaseConnected = connected;
        inputs.auditCount = auditCount;
        inputs.quantityFormat = QStringLiteral("0.###");
        inputs.totalPriceFormat = QStringLiteral("0.00");
        return inputs;
    });
    stageCompare.Open();
    compare.Open();
    TndDataView& view = compare.ndvPhaseCompare();
    EXPECT_EQ(stageColumns(view),
        QStringList({ "Quantity0", "TotalPrice0", "Quantity1", "TotalPrice1", "Quantity2", "TotalPrice2", "Quantity3",
            "TotalPrice3" }));
    EXPECT_EQ(compare.StageColumnCount(), 4);
    EXPECT_EQ(cell(view, ledger.bills, 1, QStringLiteral("Quantity1")), QStringLiteral("9"));
    EXPECT_EQ(cell(view, ledger.bills, 1, QStringLiteral("TotalPrice3")), QStringLiteral("70.00"));
    EXPECT_EQ(cell(view, ledger.bills, 20, QStringLiteral("TotalPrice2")), QStringLiteral("30.00"));
    // A 0 and a bill without a row show empty cells.
    EXPECT_EQ(cell(view, ledger.bills, 20, QStringLiteral("TotalPrice1")), QString());
    EXPECT_EQ(cell(view, ledger.bills, 4, QStringLiteral("Quantity0")), QString());
    EXPECT_EQ(cell(view, ledger.bills, 3, QStringLiteral("Quantity0")), QString());

    // The tree over it: items with an amount in any stage open.
    TndIDTree* tree = compare.Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetCount(), 9);
    compare.ExpandChanged();
    EXPECT_TRUE(tree->FindNode(10)->Expanded());
    EXPECT_TRUE(tree->FindNode(20)->Expanded()); // an amount in round 2 only
    EXPECT_FALSE(tree->FindNode(30)->Expanded());
    compare.ExpandToLeafXmj();
    EXPECT_TRUE(tree->FindNode(100)->Expanded());
    EXPECT_FALSE(tree->FindNode(10)->Expanded());
    compare.ExpandToLevel(0);
    EXPECT_FALSE(tree->FindNode(100)->Expanded());

    // A period with one audit round: the surplus columns go.
    auditCount = 1;
    stageCompare.Open();
    compare.Open();
    EXPECT_EQ(stageColumns(view), QStringList({ "Quantity0", "TotalPrice0", "Quantity1", "TotalPrice1" }));
    EXPECT_EQ(cell(view, ledger.bills, 2, QStringLiteral("Quantity1")), QStringLiteral("1"));
    EXPECT_EQ(view.FindColumn(QStringLiteral("Name"))->Index(), 5);
    // Without a connected period there is nothing to compare.
    connected = false;
    compare.Open();
    EXPECT_TRUE(stageColumns(view).isEmpty());
    EXPECT_EQ(compare.StageColumnCount(), 0);
    compare.Close();
    EXPECT_FALSE(compare.IsOpen());
}

// Inside an open tender: the period's comparison table and the tender's view
// join the tender's modules and compare the viewed period's three rounds.
TEST(StageCompareInTender, ComparesTheViewedPeriodsRounds)
{
    QDir().mkpath(GetDataPath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
    QDir().mkpath(GetProjectsPath());
    TenderSpec spec;
    spec.bills = 400;
    spec.seed = 4;
    spec.periods = 1;
    spec.auditRounds = 3;
    const GeneratedTender generated = writeTenderFile(GetProjectsPath() + QStringLiteral("{CMP}"), spec);
    InstallTenderModules();
    {
        const auto opened = OpenListedTender(QStringLiteral("{CMP}"), QStringLiteral("比较标段"));
        TProjectData& tender = *opened;

        TStageCompareModule* stageModule = tender.PhaseData().FindModule<TStageCompareModule>();
        TPhaseCompareModule* compareModule = TPhaseCompareModule::Of(tender);
        ASSERT_TRUE(stageModule && compareModule);
        // Neither opens with the tender.
        EXPECT_FALSE(stageModule->Data().IsOpen());
        EXPECT_FALSE(compareModule->Data().IsOpen());

        stageModule->Data().Open();
        TPhaseCompareData& compare = compareModule->Data();
        compare.Open();
        EXPECT_EQ(stageColumns(compare.ndvPhaseCompare()).size(), 8);
        EXPECT_EQ(compare.Tree()->GetCount(), generated.bills.size());

        // A bill measured in the latest round shows that round's quantity.
        const QList<int> measured = measuredBillIds(generated, spec, 1, 3);
        ASSERT_FALSE(measured.isEmpty());
        SqlDatabase& db = tender.PhaseData().GetConnection();
        const double quantity
            = db.scalar(QStringLiteral("SELECT GatherQuantity FROM Audit3 WHERE BillsID = ?"), { measured.first() })
                  ->toDouble();
        const TndDataView& view = compare.ndvPhaseCompare();
        const TndDataRecord* bills = compare.Tree()->FindNode(measured.first())->GetRecord();
        ASSERT_NE(bills, nullptr);
        bool notFound = false;
        const TndValue* value = view.GetCellValue(
            view.IndexOfRecord(bills), view.FindColumn(QStringLiteral("Quantity3"))->Index(), notFound);
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(value->AsFloat(), quantity);
        compare.Close();
    }
    UninstallTenderModules();
}
