/*
 * Follows one gathered result through its outputs: the record sets and views that show it, the
 * .sgf file written from it, and the import of that file into a tender. StgGathered supplies the
 * cache, the data and the tender IDs. The import tests compare the stage's quantities around
 * ImportSubGatherFile, and the refusal tests demand that they stay the same. A refused import
 * comes back either as an EQmError or as an error message in ui, depending on the cause.
 */
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "gather/subcontract/StgFields.h"
#include "gather/subcontract/TstgErrorChecker.h"
#include "gather/subcontract/TstgGatherCacheData.h"
#include "gather/subcontract/TstgGatherData.h"
#include "gather/subcontract/TstgSubGatherFileHelper.h"
#include "gather/subcontract/TstgSubGatherImporter.h"
#include "gather/subcontract/TstgSubTenderFileGather.h"
#include "gather/subcontract/TstgSumBaseFileLoader.h"
#include "platform/SqlDatabase.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/gather/subcontract/StgLedgers.h"

#include <QFile>
#include <QMap>

using namespace stg;

namespace
{

using Kind = IUserInteraction::Kind;

class TstgFiles : public StgGathered
{
protected:
    // Gives the text the view shows for a cell and not the stored value, so a zero can be compared
    // as empty and an error type as its wording.
    static QString display(TndDataView& view, int row, const char* field)
    {
        const int col = view.Columns().IndexOf(view.Columns().FindColumn(QLatin1String(field)));
        return view.GetDisplayText(row, col);
    }
};

TEST_F(TstgFiles, TheResultDataFollowsCreationOrderWithContributionsOfLeaves)
{
    TndDataSet& tree = data.nddGatherTree();
    // There is one record per tree node, in the order the nodes were made: record 11 is still the
    // base item 110, while record 12 already comes from the sub tender.
    ASSERT_EQ(tree.RecordCount(), cache.Tree().Nodes().GetCount());
    EXPECT_EQ(intOf(tree.Records(0), "ID"), 1);
    EXPECT_EQ(intOf(tree.Records(0), "ParentID"), -1);
    EXPECT_EQ(intOf(tree.Records(11), "ID"), 110);
    EXPECT_TRUE(boolOf(tree.Records(12), "IsSubTender"));
    // Contributions of leaves only: 102 (merged), and the new leaves.
    TndDataSet& details = data.nddBillsDetail();
    ASSERT_GT(details.RecordCount(), 0);
    EXPECT_EQ(intOf(details.Records(0), "BillsID"), 102);
    EXPECT_EQ(intOf(details.Records(0), "SerialNo"), 5);
    EXPECT_DOUBLE_EQ(floatOf(details.Records(0), "DealQuantity"), 10);

    // Zero totals are empty cells in the tree view; the contribution view
    // follows the current gather row and names the tender.
    TndDataView& treeView = data.ndvGatherTree();
    EXPECT_EQ(display(treeView, 2, "DealQuantity"), QString()); // 101, a work item
    ASSERT_TRUE(treeView.GotoRecord(tree.Records(3))); // 102
    ASSERT_EQ(data.ndvBillsDetail().RecordCount(), 1);
    EXPECT_EQ(display(data.ndvBillsDetail(), 0, "TenderName"), QStringLiteral("分包一"));
}

TEST_F(TstgFiles, TheErrorListShowsTheRowsOfTheSelectedSubTender)
{
    TndDataSet& errors = data.nddErrorDetail();
    ASSERT_EQ(errors.RecordCount(), 8);
    // The finding of the new work item 1-2-4 排水工程二: its leaf 205-1.
    const TndDataRecord* drains = errors.Records(6);
    EXPECT_EQ(textOf(drains, "RelaCode"), QStringLiteral("1-2-4"));
    EXPECT_EQ(intOf(drains, "RelaSerialNo"), 14);
    EXPECT_EQ(textOf(drains, "DetailCode"), QStringLiteral("205-1"));
    EXPECT_EQ(intOf(drains, "DetailSerialNo"), 15);
    EXPECT_EQ(intOf(drains, "ErrorType"), 2);
    // A classified leaf carries its own row twice.
    EXPECT_EQ(intOf(errors.Records(0), "RelaSerialNo"), 6);
    EXPECT_EQ(intOf(errors.Records(0), "DetailSerialNo"), 6);
    EXPECT_EQ(data.ErrorCount(subID), 8);
    EXPECT_EQ(intOf(data.nddSubTenders().Records(0), "ErrorCount"), 8);

    TndDataView& view = data.ndvErrorDetail();
    // The error view follows the current sub tender, so one has to be selected before its rows are
    // counted.
    ASSERT_TRUE(data.ndvSubTenders().GotoRecord(data.nddSubTenders().Records(0)));
    ASSERT_EQ(view.RecordCount(), 8);
    EXPECT_EQ(display(view, 0, "ErrorType"), QStringLiteral("工程量清单，层次多于总包"));
    EXPECT_EQ(display(view, 0, "TenderName"), QStringLiteral("分包一"));
}

TEST_F(TstgFiles, AnSgfFileGivesTheBaseLeavesTheirContractMeasure)
{
    const QString sgf = GetExePath() + QStringLiteral("汇总.sgf");
    TstgSubGatherFileHelper::ExportGatherData(data, sgf);
    {
        // The inner block ends the life of this handle before the tender reads the same file in
        // the import.
        SqlDatabase db = SqlDatabase::open(sgf, SqlDatabase::Mode::ReadOnly);
        EXPECT_EQ(db.columns(QStringLiteral("Bills")).size(), 15);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills")).value().toInt(),
            data.nddGatherTree().RecordCount());
        // Nodes the base does not have are exported too, marked with IsSumBase = 0, and the import
        // passes over them.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE IsSumBase = 0")).value().toInt(), 10);
    }
    const auto tender = OpenListed(baseID);
    // The stage starts with quantities on 103 and 110, which no sub tender measured. Their absence
    // afterwards shows that the import replaces the old values and does not add to them.
    ASSERT_EQ(StgDealQuantities(*tender), (QMap<int, double>({ { 103, 4 }, { 110, 3 } })));
    tender->ImportSubGatherFile(sgf);
    // Base leaves take the gathered quantity (102: 10, 105: 7); leaves no sub
    // tender measured end with 0; parents and new nodes are ignored.
    EXPECT_EQ(StgDealQuantities(*tender), (QMap<int, double>({ { 102, 10 }, { 105, 7 } })));
    for (const TStageDealQuantity& row : tender->DataHooks()->ViewedStageDealQuantities())
        EXPECT_TRUE(row.BillsFound) << row.BillsID;
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

TEST_F(TstgFiles, AnSgfWhoseBaseItemsTheTenderLacksChangesNothing)
{
    const QString sgf = GetExePath() + QStringLiteral("汇总.sgf");
    TstgSubGatherFileHelper::ExportGatherData(data, sgf);
    // The sub tender itself serves as the wrong receiver, since it lacks the base item 102. This
    // case ends in a single error message naming the missing ID, without an exception.
    const auto other = OpenListed(subID);
    const QMap<int, double> before = StgDealQuantities(*other);
    other->ImportSubGatherFile(sgf);
    EXPECT_EQ(StgDealQuantities(*other), before);
    const QStringList errors = ui.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("未导入任何数据"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("ID: 102"))) << errors[0].toStdString();
}

TEST_F(TstgFiles, AFileThatIsNoGatherFileLeavesTheStageAsItWas)
{
    const QString notGather = GetExePath() + QStringLiteral("空.sgf");
    // The template copied under an .sgf name can be told from a gather file only by its content.
    // Unlike a file with foreign base items, it raises EQmError.
    QFile::copy(GetBaseDatPath(), notGather);
    const auto tender = OpenListed(baseID);
    EXPECT_THROW(tender->ImportSubGatherFile(notGather), EQmError);
    EXPECT_EQ(StgDealQuantities(*tender), (QMap<int, double>({ { 103, 4 }, { 110, 3 } })));
}

TEST_F(TstgFiles, ATargetIsReplacedOnlyByACompleteFile)
{
    const QString sgf = GetExePath() + QStringLiteral("汇总.sgf");
    TstgSubGatherFileHelper::ExportGatherData(data, sgf);
    // Read inside a lambda so that the QFile is closed again before the next export tries to
    // replace the target; on Windows an open handle could block that.
    const QByteArray before = [&] {
        QFile f(sgf);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QFile::remove(GetBaseDatPath()); // the template is gone: the write fails
    EXPECT_THROW(TstgSubGatherFileHelper::ExportGatherData(data, sgf), EQmError);
    QFile f(sgf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

} // namespace

// A quantity no number can be, or one the tender's digits cannot hold, in a
// gather file refuses the whole file with a message naming the file and the
// row; the stage stays as it was, and nothing unreadable reaches a save.
TEST_F(TstgFiles, AnSgfWithAQuantityBeyondTheDigitsOrNoNumberChangesNothing)
{
    // Each value is pasted in as an SQL literal, so 'abc' keeps its quotes and arrives as text,
    // and 9e999 overflows to infinity in SQLite. The negative case shows that the limit applies to
    // the magnitude.
    const struct {
        const char* value; // SQL
        const char* message;
    } cases[] = {
        { "1e300", "数量超出允许范围" },
        { "9e999", "超出允许范围" }, // infinity
        { "-1e13", "数量超出允许范围" },
        { "'abc'", "“abc”不是数字" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const QString sgf = GetExePath() + QStringLiteral("汇总.sgf");
        // Exported anew for each case, so the value spoiled in the round before is gone.
        TstgSubGatherFileHelper::ExportGatherData(data, sgf);
        int row = 0;
        {
            SqlDatabase db = SqlDatabase::open(sgf, SqlDatabase::Mode::ReadWrite);
            // 105 is a base leaf that the import would fill, so the bad value cannot slip by as
            // part of an ignored row.
            db.exec(QStringLiteral("UPDATE Bills SET DealQuantity = %1 WHERE ID = 105").arg(QLatin1String(c.value)));
            // The message counts rows from 1 in file order. Counting the rowids up to that of 105
            // gives the same number without fixing the shape of the tree here.
            row = db.scalar(QStringLiteral(
                                "SELECT COUNT(*) FROM Bills WHERE rowid <= (SELECT rowid FROM Bills WHERE ID = 105)"))
                      .value()
                      .toInt();
        }
        const auto tender = OpenListed(baseID);
        const QMap<int, double> before = StgDealQuantities(*tender);
        try {
            tender->ImportSubGatherFile(sgf);
            ADD_FAILURE() << "the file was taken";
        } catch (const EQmError& error) {
            const QString message = error.userMessage();
            EXPECT_TRUE(message.contains(QStringLiteral("“汇总.sgf”第%1行").arg(row))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("未导入任何数据"))) << message.toStdString();
        }
        EXPECT_EQ(StgDealQuantities(*tender), before);
    }
}
