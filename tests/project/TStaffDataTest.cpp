// The signers of every period and stage, as new periods, audit rounds,
// replies and final approvals reach them.

#include "project/tender/TStaffData.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/project/TenderFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace
{

// Gives each test a base file and one tender to work on. The tests change signers through the
// record sets and the project's own actions, then compare rows written out as text.
class Signers : public testing::Test
{
protected:
    Signers()
    {
        QDir().mkpath(GetDataPath());
        // QFile::copy does not overwrite and returns false if the target exists, so the data
        // folder must hold no base file when a test starts.
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
    }

    TProjectData& openNew()
    {
        makeEmptyTenderFile(QStringLiteral("{S}"));
        return reopen();
    }
    TProjectData& reopen()
    {
        // The old project is destroyed before the next one is built, so two never hold the same
        // file. References from an earlier call end here.
        tender.reset();
        tender = std::make_unique<TProjectData>();
        tender->Open(tenderRecord(QStringLiteral("{S}")));
        return *tender;
    }

    TStaffData& staff() { return tender->StaffData(); }

    // Begins a period and views it, as the project window does.
    void addPeriod()
    {
        tender->AddPhase();
        // Once AddPhase has run, PhaseCount includes the new period and is its number.
        // InitNewPhaseData comes last, when that period is the one in view.
        tender->SwitchPhase(tender->PhaseCount());
        tender->InitNewPhaseData();
    }

    // Fills in one signer through the edit and post of the record set. The row must exist already;
    // if not, the assertion ends only this helper and marks the test as failed. Nothing reaches
    // the file before a save.
    void sign(int period, int stage, const QString& company, const QString& role = QStringLiteral("项目经理"),
        const QString& name = QStringLiteral("张三"))
    {
        TRecordSet& rows = staff().cdsStaff();
        ASSERT_TRUE(rows.Locate(QStringLiteral("PhaseID;StageID"), QVariantList { period, stage }));
        rows.Edit();
        rows.FieldByName(QStringLiteral("Company")).SetAsString(company);
        rows.FieldByName(QStringLiteral("Role")).SetAsString(role);
        rows.FieldByName(QStringLiteral("Name")).SetAsString(name);
        rows.Post();
    }

    // "stage:company:role:name:enable:locked" of a period's rows, in stage order.
    QStringList rowsOf(int period)
    {
        // Reads through another record set than sign writes to, so a posted edit has to be visible
        // in both. The walk moves the current row of this set.
        TRecordSet& rows = staff().cdsStaffUpdate();
        QStringList result;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            if (rows.FieldByName(QStringLiteral("PhaseID")).AsInteger() != period)
                continue;
            QStringList row;
            for (const char* field : { "StageID", "Company", "Role", "Name", "Enable", "Locked" }) {
                const TRecordField& f = rows.FieldByName(QString::fromLatin1(field));
                // Booleans are written as 1 or 0, so the expected strings do not depend on how the
                // field shows them.
                row.append(f.DataType() == TndFieldType::Boolean ? QString::number(f.AsBoolean()) : f.AsString());
            }
            result.append(row.join(QLatin1Char(':')));
        }
        return result;
    }

    // Declared before the tender and so destroyed after it: messages from a closing project still
    // find their receiver.
    ScriptedInteraction ui;
    std::unique_ptr<TProjectData> tender;
};

TEST_F(Signers, ANewPeriodGetsTenRowsAndTheReportsSignerOfThePeriodBefore)
{
    openNew();
    addPeriod();
    QStringList first = rowsOf(1);
    ASSERT_EQ(first.size(), 10);
    // The ten rows are the stages 0 to 9, and only stage 0, the report itself, starts enabled.
    EXPECT_EQ(first[0], QStringLiteral("0::::1:0")) << "period 1 has no period 0 to copy from";
    EXPECT_EQ(first[9], QStringLiteral("9::::0:0"));
    sign(1, 0, QStringLiteral("甲路桥公司"));
    // A signer for stage 1 as well, so that the second period can show that this one is not
    // copied.
    sign(1, 1, QStringLiteral("乙监理"), QStringLiteral("总监"), QStringLiteral("李四"));

    addPeriod();
    const QStringList second = rowsOf(2);
    ASSERT_EQ(second.size(), 10);
    EXPECT_EQ(second[0], QStringLiteral("0:甲路桥公司:项目经理:张三:1:0"));
    EXPECT_EQ(second[1], QStringLiteral("1::::0:0")) << "only the report's signer is carried";
}

TEST_F(Signers, ANewRoundTakesTheSignerOfTheSameRoundInThePeriodBefore)
{
    openNew();
    addPeriod();
    sign(1, 2, QStringLiteral("丙咨询"), QStringLiteral("专监"), QStringLiteral("王五"));
    addPeriod();
    // The status is the number of the current round. Adding an audit raises it from 1 to 2, so the
    // row of stage 2 is enabled and filled from stage 2 of period 1.
    tender->Properties().SetAuditStatus(1);
    tender->AddAuditToOpenPhases();
    EXPECT_EQ(tender->Properties().GetAuditStatus(), 2);
    EXPECT_EQ(rowsOf(2)[2], QStringLiteral("2:丙咨询:专监:王五:1:0"));
    // The company asked for is that of the current stage, so it follows the status to the new
    // round.
    EXPECT_EQ(staff().GetAuditCompany(), QStringLiteral("丙咨询"));
}

TEST_F(Signers, ARoundBeyondThePeriodsRowsGetsItsOwnRow)
{
    openNew();
    addPeriod();
    // A new period has rows up to stage 9. The next round is 10, so an eleventh row has to be made
    // for it.
    tender->Properties().SetAuditStatus(9);
    tender->AddAuditToOpenPhases();
    const QStringList rows = rowsOf(1);
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows[10], QStringLiteral("10::::1:0"));
}

TEST_F(Signers, AReplyTakesTheCurrentSignersCompanyAndLocksItsRow)
{
    openNew();
    addPeriod();
    sign(1, 0, QStringLiteral("甲路桥公司"));
    tender->LockForReply();
    // The company is copied to the properties from stage 0, the current one, and only that row
    // gets its lock.
    EXPECT_EQ(tender->Properties().GetAuditCompany(), QStringLiteral("甲路桥公司"));
    const QStringList rows = rowsOf(1);
    EXPECT_EQ(rows[0], QStringLiteral("0:甲路桥公司:项目经理:张三:1:1"));
    EXPECT_EQ(rows[1], QStringLiteral("1::::0:0"));
}

TEST_F(Signers, TheFinalApprovalLocksEveryRowOfThePeriodAndKeepsItsCompany)
{
    openNew();
    addPeriod();
    addPeriod();
    sign(2, 0, QStringLiteral("甲路桥公司"));
    // Sets the filter of the view before the approval, to check at the end that the approval
    // leaves it alone.
    staff().FilterByPhase(2);
    tender->LockForSubmit();
    EXPECT_EQ(tender->Properties().GetAuditCompany(), QStringLiteral("甲路桥公司"));
    // Status -1 stands for the finished approval. No row has that stage, so the signers give no
    // company any more, and the properties keep the one read before.
    EXPECT_EQ(tender->Properties().GetAuditStatus(), -1);
    EXPECT_EQ(staff().GetAuditCompany(), QString()) << "no current stage after the approval";
    for (const QString& row : rowsOf(2))
        EXPECT_TRUE(row.endsWith(QStringLiteral(":1"))) << row.toStdString();
    // The lock is limited to the approved period.
    EXPECT_FALSE(rowsOf(1)[0].endsWith(QStringLiteral(":1")));
    // The temporary filter is gone; the view's own filter stays.
    EXPECT_FALSE(staff().cdsStaff().Filtered());
    // Both periods together have 20 rows; 10 means that the view still shows period 2 alone.
    EXPECT_EQ(staff().cdsStaffView().RecordCount(), 10);
}

TEST_F(Signers, TheViewShowsOnePeriodWithItsStagesNamed)
{
    openNew();
    addPeriod();
    addPeriod();
    staff().FilterByPhase(1);
    TRecordSet& view = staff().cdsStaffView();
    ASSERT_EQ(view.RecordCount(), 10);
    view.First();
    EXPECT_EQ(view.FieldByName(QStringLiteral("StageID")).DisplayText(), QStringLiteral("原报"));
    view.Next();
    view.Next();
    // Two steps on from stage 0 is stage 2, whose text carries its number; stage 0 has a name of
    // its own, and a stage below zero has none.
    EXPECT_EQ(view.FieldByName(QStringLiteral("StageID")).DisplayText(), QStringLiteral("2审"));
    EXPECT_EQ(TStaffData::StageText(-1), QString());
}

TEST_F(Signers, SavedSignersComeBackAndAFailingRowFailsTheWholeSave)
{
    openNew();
    addPeriod();
    sign(1, 0, QStringLiteral("甲路桥公司"));
    tender->SaveProject();
    reopen();
    EXPECT_EQ(rowsOf(1).size(), 10);
    EXPECT_EQ(rowsOf(1)[0], QStringLiteral("0:甲路桥公司:项目经理:张三:1:0"));

    // A row the table refuses (a key written behind the module's back) stops
    // the save with its error; nothing of the save is written.
    sign(1, 1, QStringLiteral("乙监理"));
    staff().AddPhaseRows(5);
    // Takes the key (5, 3) directly in the table, while the record set holds an unsaved row with
    // the same key.
    tender->GetConnection().execute(QStringLiteral("INSERT INTO Staff (PhaseID, StageID) VALUES (5, 3)"));
    EXPECT_THROW(staff().Save(), EDatabaseError);
    // The ten rows saved before and the one inserted directly. Rows of period 5 written ahead of
    // the failing one must have been rolled back.
    EXPECT_EQ(tender->GetConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM Staff"))->toInt(), 11);
    // The edit of stage 1 was part of the same save, so it is not in the table either.
    EXPECT_TRUE(tender->GetConnection()
                    .scalar(QStringLiteral("SELECT Company FROM Staff WHERE PhaseID = 1 AND StageID = 1"))
                    ->isNull());
    tender->GetConnection().execute(QStringLiteral("DELETE FROM Staff WHERE PhaseID = 5"));
    // With the conflicting row gone, the same changes are saved, so the failed attempt must have
    // kept them pending: 10 rows of period 1 and 10 of period 5.
    staff().Save();
    EXPECT_EQ(tender->GetConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM Staff"))->toInt(), 20);
}

TEST_F(Signers, TheProofOfASavedFileOpensTheSigners)
{
    openNew();
    addPeriod();
    sign(1, 0, QStringLiteral("甲路桥公司"));
    tender->SaveProject();
    // A second project object that opens only the signers, from the path of the saved file. The
    // company of the current stage must be available without opening the whole tender.
    TProjectData partial;
    partial.OpenStaffData(GetProjectsPath() + QStringLiteral("{S}"));
    EXPECT_TRUE(partial.StaffData().IsOpen());
    EXPECT_EQ(partial.StaffData().GetAuditCompany(), QStringLiteral("甲路桥公司"));
}

} // namespace
