// The road between a contractor and a supervisor without a shared server:
// the contractor submits a period, the supervisor receives it, audits and
// replies, the contractor receives the reply.

#include "exchange/TReceiveProject.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/TReportBase.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/manager/TProjectManagerData.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>

namespace
{

using namespace PaymentValues;
using ReceiveRoad = ExchangeParties;

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The rows belong to the tender's payment module, so the reference is good only while the tender
// lives.
TPhasePayData& payRows(TProjectData& tender)
{
    return *tender.PhaseData().FindModule<TPhasePayModule>()->Data();
}

// A payment row's four columns of a stage, as stored.
QStringList stageColumns(const TndDataRecord& row, int stage)
{
    // Stage 0 is the contractor's report and stage 1 the first audit round. The columns are
    // compared as text, so two stages match only when the stored values read alike, without a
    // tolerance.
    return { textOf(row, TPhasePayData::TotalPriceField(stage)), textOf(row, TPhasePayData::FormulaField(stage)),
        textOf(row, TPhasePayData::PreTotalPriceField(stage)), textOf(row, TPhasePayData::EndTotalPriceField(stage)) };
}

// Callers must allow for null where a bill may have no row in the stage, as the zeroed bill of the
// first test does.
TStageRecord* stageRecord(TProjectData& tender, int billsId)
{
    return TMeasureModule::Of(tender)->StageData()->FindRecord(billsId);
}

// Enters the text through the view's cell, as a user types it, instead of setting the record's
// field. It lands in the tender's current stage, so a test checks that stage before typing.
void typeQuantity(TProjectData& tender, int billsId, const QString& text)
{
    TndDataView& view = TMeasureModule::Of(tender)->MeasureData()->ndvBillsMeasure();
    TBillsRecord* record = TLedgerModules::Of(tender)->BillsData().FindRecord(billsId);
    view.SetCellText(view.IndexOfRecord(record), view.FindColumn(QStringLiteral("CurDealQuantity"))->Index(), text);
}

// The tender file inside an exchange file or backup, unpacked.
QByteArray packedTender(const QString& exchangeFile)
{
    // UnpackExchangeFile returns the name of the tender file inside the archive. The bytes are
    // read before the return because the folder and its contents go away with this object.
    QTemporaryDir folder;
    const QString name = UnpackExchangeFile(exchangeFile, folder.path());
    return readFile(folder.filePath(name));
}

// Bare file names, so callers put GetTenderBackupPath() in front. Subfolders are not searched.
QStringList backups()
{
    return QDir(GetTenderBackupPath()).entryList({ QStringLiteral("*.mtf") }, QDir::Files);
}

} // namespace

TEST_F(ReceiveRoad, ThePeriodGoesToTheSupervisorAndTheAuditedReplyComesBack)
{
    // A submits period 3; B receives it into its own folder.
    const QString submission = submitK1();
    TReceiveProject receive(supervisor);
    TndIDTreeNode* audited = receive.Execute(submission);
    ASSERT_NE(audited, nullptr);
    EXPECT_EQ(receive.Result(), TReceiveResult::Received);
    // The selected node is a folder, so the new tender becomes its child.
    EXPECT_EQ(audited->Parent(), supervisor);
    const TTenderListRow received = row(audited);
    EXPECT_EQ(received.Name, QStringLiteral("K1"));
    // The status travels with the tender: 0 is the contractor's draft, 1 the supervisor's first
    // audit, and -1 the reply once it is back with the contractor.
    EXPECT_EQ(received.AuditStatus, 1);
    EXPECT_EQ(received.PhaseCount, 3);
    EXPECT_EQ(received.CreateDate, today());
    // The received tender is stored under a GUID in braces of its own, not under the contractor's
    // file name, so the two parties' files stay apart in the one program folder of this test.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-Fa-f-]{36}\\}$")).match(received.FileName).hasMatch())
        << received.FileName.toStdString();
    EXPECT_NE(received.FileName, row(k1).FileName);
    {
        // The list row and the tender file each keep the status and the period count. Opening the
        // file shows that it was changed too, and not just its row.
        TProjectData inside;
        inside.OpenPropertiesAndPhase(tenderFileOf(audited));
        EXPECT_EQ(inside.PhaseCount(), 3);
        EXPECT_EQ(inside.Properties().GetAuditStatus(), 1);
        EXPECT_EQ(inside.PhaseData().GetAuditCount(), 1) << "one more audit round";
    }

    // B types audit quantities into the new round and replies.
    const QList<int> measured = measuredBillIds(generated, spec, 3, 0);
    // Two bills are needed: one gets a quantity and the other an explicit zero, which must survive
    // the way back as well.
    ASSERT_GE(measured.size(), 2);
    {
        auto tender = openFull(audited);
        // The quantities below must land in round 1. In stage 0 they would change the contractor's
        // report, and a read-only measurement would leave nothing to reply with.
        ASSERT_EQ(tender->GetCurrentStage(), 1);
        ASSERT_FALSE(tender->IsMeasureReadOnly());
        typeQuantity(*tender, measured[0], QStringLiteral("7.125"));
        typeQuantity(*tender, measured[1], QStringLiteral("0"));
        // Shows that the typed text reached the record before the save. 7.125 is 57/8 and has an
        // exact binary form, so no rounding blurs the comparison here or after the round trip.
        ASSERT_DOUBLE_EQ(stageRecord(*tender, measured[0])->DealQuantity()->AsFloat(), 7.125);
        tender->SaveProject();
    }
    const QString reply = GetExePath() + QStringLiteral("K1.arf");
    ASSERT_TRUE(TReplyProject(QStringLiteral("K1"), tenderFileOf(audited), audited->ID()).ExportTo(reply));

    // While A has K1 open the reply is refused and nothing changes.
    const QMap<QString, QByteArray> before = programFiles();
    const int nodes = list().Tree().GetCount();
    TOpenProjectManager& open = GetOpenProjectManager();
    // Opened in the program's own manager, and opened before the receive, so that the receiver
    // meets K1 among the open tenders.
    open.OpenProject(TProjectManagerData::OpenRecord(row(k1)));
    {
        TReceiveProject refused(contractor);
        EXPECT_EQ(refused.Execute(reply), nullptr);
        EXPECT_EQ(refused.Result(), TReceiveResult::TenderOpen);
        EXPECT_EQ(ReceiveResultMessage(refused.Result()),
            QStringLiteral("当前标段处于打开状态，未能成功接收，请先关闭标段再次接收。"));
    }
    // K1 must be closed before the comparison and before the next receive, which would be refused
    // for the same reason.
    open.CloseProject(open.IndexOfProject(k1->ID()));
    EXPECT_EQ(programFiles(), before);
    EXPECT_EQ(list().Tree().GetCount(), nodes);
    EXPECT_EQ(row(k1).AuditStatus, 0);

    // A receives the reply over K1, after a backup of its file.
    const QByteArray contractorsFile = readFile(tenderFileOf(k1));
    // This time the tender itself is selected, where the refused attempt had its folder selected.
    // The reply goes over K1 in place, so the node count stays the same.
    TReceiveProject back(k1);
    EXPECT_EQ(back.Execute(reply), k1);
    EXPECT_EQ(row(k1).AuditStatus, -1);
    EXPECT_EQ(list().Tree().GetCount(), nodes);
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(packedTender(GetTenderBackupPath() + backups().first()), contractorsFile);
    {
        auto tender = openFull(k1);
        EXPECT_EQ(tender->Properties().GetAuditStatus(), -1);
        EXPECT_EQ(tender->PhaseIndex(), 3);
        // The contractor's file now holds the audit round: period 3 at stage 1, with the quantity
        // the supervisor typed.
        EXPECT_EQ(tender->GetCurrentStage(), 1);
        EXPECT_DOUBLE_EQ(stageRecord(*tender, measured[0])->DealQuantity()->AsFloat(), 7.125);
        // A quantity of zero may come back as a record holding 0 or as no record at all; both mean
        // that nothing was measured.
        const TStageRecord* zeroed = stageRecord(*tender, measured[1]);
        EXPECT_TRUE(!zeroed || zeroed->DealQuantity()->AsFloat() == 0.0);
    }
}

// The audit round a received submission opens starts with the payment of the
// report: every item's amount, formula, previous and end amount, as the
// round's measurement starts with the report's quantities.
TEST_F(ReceiveRoad, TheReceivedAuditRoundStartsWithThePaymentOfTheReport)
{
    {
        // Calculated and saved first, so that the submission exported below carries finished
        // amounts. The expected columns are then read from the reopened file, which shows what was
        // stored and not what was in memory.
        auto tender = openFull(k1);
        payRows(*tender).CalculateAll();
        tender->SaveProject();
    }
    QMap<int, QStringList> reported;
    {
        auto tender = openFull(k1);
        for (const TndDataRecord* row : payRows(*tender).nddPhasePay().GetRecordList())
            reported[intOf(*row, QStringLiteral("ID"))] = stageColumns(*row, 0);
    }
    // Without this check an empty map would let both loops below pass without comparing anything.
    ASSERT_EQ(reported.size(), spec.paymentItems);

    // The receiver is a temporary, but the node it returns belongs to the list's tree and outlives
    // it.
    TndIDTreeNode* audited = TReceiveProject(supervisor).Execute(submitK1());
    ASSERT_NE(audited, nullptr);
    auto tender = openFull(audited);
    ASSERT_EQ(tender->GetCurrentStage(), 1);
    TPhasePayData& pay = payRows(*tender);
    int formulas = 0;
    for (auto it = reported.begin(); it != reported.end(); ++it) {
        SCOPED_TRACE(it.key());
        const TndDataRecord* row = pay.FindRecord(it.key());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(stageColumns(*row, 1), it.value());
        EXPECT_EQ(stageColumns(*row, 0), it.value()) << "the report stays as it was";
        formulas += textOf(*row, TPhasePayData::FormulaField(1)).isEmpty() ? 0 : 1;
    }
    // If no item had a formula, the formula columns would compare as equal empty texts and prove
    // nothing.
    EXPECT_GT(formulas, 0) << "the items' formulas came along";
    // The explicit calculation of the round finds the same amounts.
    pay.CalculateAll();
    for (auto it = reported.begin(); it != reported.end(); ++it)
        EXPECT_EQ(stageColumns(*pay.FindRecord(it.key()), 1), it.value()) << it.key();
}

TEST_F(ReceiveRoad, ReceivingTheSameSubmissionAgainBacksUpFirstAndStaysAtTheFirstAudit)
{
    const QString submission = submitK1();
    TndIDTreeNode* first = TReceiveProject(supervisor).Execute(submission);
    ASSERT_NE(first, nullptr);
    // The supervisor's file after the first receive, which is what the backup of the second must
    // hold.
    const QByteArray firstFile = readFile(tenderFileOf(first));
    EXPECT_TRUE(backups().isEmpty()) << "a new tender has nothing to back up";

    TReceiveProject again(supervisor);
    // The folder is selected, not the tender, yet the second receive finds the tender by its name
    // and returns the same node.
    EXPECT_EQ(again.Execute(submission), first);
    // The file is replaced by the submission and starts at the first audit again, so the status is
    // 1 and does not climb to 2.
    EXPECT_EQ(row(first).AuditStatus, 1);
    EXPECT_EQ(supervisor->Children().size(), 1u);
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(packedTender(GetTenderBackupPath() + backups().first()), firstFile);
}

TEST_F(ReceiveRoad, NamesCompareExactlyAndANewTenderGoesRightAfterTheSelectedOne)
{
    // Differs from the submitted K1 in case alone. A comparison that ignored case would receive
    // over this tender instead of adding one.
    TndIDTreeNode* lower = list().AddTender(QStringLiteral("k1"), supervisor);
    TndIDTreeNode* last = list().AddTender(QStringLiteral("K9"), supervisor);
    const QString submission = submitK1();
    TndIDTreeNode* added = TReceiveProject(lower).Execute(submission);
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, lower);
    // The order under the supervisor becomes k1, K1, K9: the new tender goes behind the selected
    // one and not to the end of the folder.
    EXPECT_EQ(added->GetPrevSibling(), lower);
    EXPECT_EQ(added->GetNextSibling(), last);
    EXPECT_EQ(row(lower).AuditStatus, 0);
}

TEST_F(ReceiveRoad, AnotherTenderUnderTheSameNameIsRefusedAndTheListedOneKept)
{
    TndIDTreeNode* listed = TReceiveProject(supervisor).Execute(submitK1());
    ASSERT_NE(listed, nullptr);
    // File and row are noted before the foreign submission arrives, to show later that the refusal
    // left both alone.
    const QByteArray listedFile = readFile(tenderFileOf(listed));
    const TTenderListRow listedRow = row(listed);

    // The contractor's K1 becomes another tender (another ledger) of the
    // same name, and is sent to the supervisor.
    TenderSpec other = spec;
    // Another seed and 300 bills give a different ledger. Only the file behind K1 is rewritten;
    // the list row keeps its name, so the submission still arrives as "K1".
    other.seed = 11;
    other.bills = 300;
    writeTenderFile(tenderFileOf(k1), other);
    const QString foreign = submitK1(QStringLiteral("other.rmf"));

    // Execute has to throw. If it returns, ADD_FAILURE records that and the checks after the block
    // still run, because it neither throws nor leaves the test.
    try {
        TReceiveProject(supervisor).Execute(foreign);
        ADD_FAILURE() << "another tender's data replaced the listed tender";
    } catch (const EQmError& error) {
        // The message must name both sides: the exchange file that was refused and the file of the
        // listed tender it collided with.
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("other.rmf"))) << error.userMessage().toStdString();
        EXPECT_TRUE(error.userMessage().contains(listedRow.FileName)) << error.userMessage().toStdString();
    }
    EXPECT_EQ(readFile(tenderFileOf(listed)), listedFile);
    EXPECT_EQ(row(listed).AuditStatus, listedRow.AuditStatus);
    EXPECT_TRUE(backups().isEmpty()) << "nothing is replaced, so nothing is backed up";
    EXPECT_EQ(supervisor->Children().size(), 1u);
}

TEST_F(ReceiveRoad, ATenderWithoutALedgerYetTakesTheReceivedOneOfItsName)
{
    // A listed tender not yet compiled has nothing to tell it apart.
    TndIDTreeNode* empty = list().AddTender(QStringLiteral("K1"), supervisor);
    // The same name with another ledger is refused elsewhere in these tests; with no ledger on the
    // listed side there is nothing to contradict the submission, so it fills the node already
    // there.
    TndIDTreeNode* received = TReceiveProject(empty).Execute(submitK1());
    EXPECT_EQ(received, empty);
    EXPECT_EQ(supervisor->Children().size(), 1u);
    EXPECT_EQ(row(empty).AuditStatus, 1);
}

namespace
{

// The bill IDs of a tender file's ledger.
QList<qint64> ledgerIds(const QString& tenderFile)
{
    // OpenStaffData is enough to query the ledger, without opening the tender in full. The
    // statement is declared after the tender and so is released before the connection it reads
    // from.
    TProjectData tender;
    tender.OpenStaffData(tenderFile);
    QList<qint64> ids;
    SqlStatement query = tender.GetConnection().prepare(QStringLiteral("Select ID From Bills Order By ID"));
    while (query.step())
        ids << query.int64(0);
    return ids;
}

// A copy of a tender file with its ledger changed by one statement.
QString editedLedger(const QString& tenderFile, const QString& copy, const QString& sql)
{
    // QFile::copy does not overwrite, so each call needs a name not yet in use; the callers number
    // theirs. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(QFile::copy(tenderFile, copy));
    TProjectData tender;
    tender.OpenStaffData(copy);
    // The statement runs in the opened copy, and SaveStaffData writes the result back into it. The
    // tender file it was copied from is not touched.
    tender.GetConnection().execute(sql);
    tender.SaveStaffData(copy);
    return copy;
}

} // namespace

// A reply is taken over the listed tender of its name. One that lacks bills
// of the listed ledger would delete them: the user is asked first, with their
// number. An empty ledger never replaces one with bills, and a ledger sharing
// a single bill is no reply of that tender unless the user says so.
TEST_F(ReceiveRoad, AReplyLackingBillsOfTheListedTenderIsTakenOnlyWhenTheUserConfirms)
{
    TndIDTreeNode* audited = TReceiveProject(supervisor).Execute(submitK1());
    ASSERT_NE(audited, nullptr);
    const QList<qint64> listedIds = ledgerIds(tenderFileOf(k1));
    // The subset cases keep the 50 lowest IDs, so more than 60 bills leave at least 11 missing.
    // The next check is for the case that shares bill 1 alone.
    ASSERT_GT(listedIds.size(), 60);
    ASSERT_EQ(listedIds.first(), 1);
    // Index 49 is the 50th ID in ascending order. Deleting the IDs above it leaves 50 bills; a
    // ledger of 300 would lack 250, the number the question has to name.
    const qint64 kept = listedIds[49];
    const int subsetMissing = int(listedIds.size()) - 50;

    struct Case {
        const char* what;
        QString sql; // empty: the reply as the auditor wrote it
        std::optional<bool> answer; // the user's answer; none when no question is due
        int missing; // the number the question names
        bool taken;
    };
    // The order matters. The refused replies come first, because they are checked against the
    // original ledger of K1. The subset answered yes then cuts K1 to 50 bills, and the full reply
    // after it lacks none of those, so no question is due. In the third case all bills but one get
    // new IDs, so all but one count as missing.
    const Case cases[] = {
        { "a subset of 50 bills, answered no", QStringLiteral("Delete From Bills Where ID > %1").arg(kept), false,
            subsetMissing, false },
        { "an emptied ledger", QStringLiteral("Delete From Bills"), std::nullopt, 0, false },
        { "only bill 1 shared, answered no", QStringLiteral("Update Bills Set ID = ID + 100000 Where ID <> 1"), false,
            int(listedIds.size()) - 1, false },
        { "a subset of 50 bills, answered yes", QStringLiteral("Delete From Bills Where ID > %1").arg(kept), true,
            subsetMissing, true },
        { "the full reply", QString(), std::nullopt, 0, true },
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString edited = GetExePath() + QStringLiteral("edited%1").arg(++number);
        const QString tenderFile
            = c.sql.isEmpty() ? tenderFileOf(audited) : editedLedger(tenderFileOf(audited), edited, c.sql);
        // Read before the edited copy is removed, to be compared with the ledger of K1 if the
        // reply is taken.
        const QList<qint64> receivedIds = ledgerIds(tenderFile);
        const QString reply = GetExePath() + QStringLiteral("reply%1.arf").arg(number);
        ASSERT_TRUE(TReplyProject(QStringLiteral("K1"), tenderFile, audited->ID()).ExportTo(reply));
        // The reply is packed by now and the copy no longer needed. For the full reply no such
        // file was made, and the call has no effect.
        QFile::remove(edited);

        const QMap<QString, QByteArray> before = programFiles();
        const TTenderListRow listed = row(k1);
        const QStringList backupsBefore = backups();
        // Drops the questions of the case before, so that the count below belongs to this case
        // alone.
        ui.clear();
        if (c.answer)
            ui.answerQuestions({ *c.answer });
        // Stays null when Execute throws, which is how the refused cases are told from the taken
        // ones.
        TndIDTreeNode* target = nullptr;
        try {
            // Three endings are possible: a node when the reply is taken, EAbort when the user
            // says no, and EQmError when the reply is refused without a question, as for the
            // emptied ledger.
            target = TReceiveProject(contractor).Execute(reply);
        } catch (const EAbort&) {
            EXPECT_EQ(c.answer, std::optional<bool>(false)) << "only a no ends silently";
        } catch (const EQmError& error) {
            EXPECT_FALSE(c.answer.has_value()) << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(QFileInfo(reply).fileName())) << error.userMessage().toStdString();
        }
        const QStringList questions = ui.texts(IUserInteraction::Kind::Confirm);
        if (c.answer) {
            // Fatal, because first() below needs a question to be there.
            ASSERT_EQ(questions.size(), 1);
            EXPECT_TRUE(questions.first().contains(QStringLiteral("缺少")));
            EXPECT_TRUE(questions.first().contains(QStringLiteral("%1条清单").arg(c.missing)))
                << questions.first().toStdString();
        } else {
            EXPECT_TRUE(questions.isEmpty()) << questions.join(QLatin1Char('\n')).toStdString();
        }
        if (c.taken) {
            EXPECT_EQ(target, k1);
            EXPECT_EQ(row(k1).AuditStatus, -1);
            EXPECT_EQ(ledgerIds(tenderFileOf(k1)), receivedIds);
            EXPECT_EQ(backups().size(), backupsBefore.size() + 1) << "the listed tender was backed up first";
        } else {
            EXPECT_EQ(target, nullptr);
            // Covers the whole program folder, K1's file and the backups included. The snapshot
            // was taken after the reply was written, so the reply is no difference.
            EXPECT_EQ(programFiles(), before) << "nothing written";
            EXPECT_EQ(row(k1).AuditStatus, listed.AuditStatus);
            EXPECT_EQ(ledgerIds(tenderFileOf(k1)), listedIds);
        }
        EXPECT_EQ(contractor->Children().size(), 1u) << "no second tender";
    }
}

// Tender names of any length: receipts, safety exports and backups write
// temporary and backup files whose names stay within 255 bytes, and a reply
// carrying the full name of a tender stored cut to 100 characters finds it.
TEST_F(ReceiveRoad, LongTenderNamesAreReceivedAndBackedUpOverTheTenderOfTheirName)
{
    // One character beyond the 16-bit range: two QChars in a QString and 4 bytes in UTF-8, so
    // characters, QChars and bytes all count differently.
    const QString wide = QString::fromUtf8("\xf0\xa0\x80\x80"); // U+20000, 4 bytes
    // The names lie around two limits, 255 bytes for a file name and 100 characters for the stored
    // name. At 3 bytes each, 70 CJK characters take 210 bytes and 100 take 300; 101 is the first
    // length to be cut. The mixed name is 154 QChars long and takes 14 + 180 + 160 = 354 bytes.
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        { "70 CJK characters", QString(70, QChar(0x6807)) },
        { "100 CJK characters", QString(100, QChar(0x6bb5)) },
        { "101 CJK characters", QString(101, QChar(0x6d4b)) },
        { "200 CJK characters", QString(200, QChar(0x8bd5)) },
        { "ASCII, CJK and pairs", QStringLiteral("K0+000~K5+200 ") + QString(60, QChar(0x8def)) + wide.repeated(40) },
    };
    const QByteArray k1File = readFile(tenderFileOf(k1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        TndIDTreeNode* listed = list().AddTender(c.name, contractor);
        // Gives the new row a real tender file. The reply is exported from this same file, so its
        // ledger lacks no bill and no question comes up.
        writeFile(tenderFileOf(listed), k1File);
        // Counted after the tender was added. The folder also holds K1 and the tenders of the
        // cases before, so the number grows from case to case.
        const size_t tenders = contractor->Children().size();
        const QStringList backupsBefore = backups();

        const QString reply = GetExePath() + QStringLiteral("long.arf");
        // Carries the name in full, although the list may have stored it cut. The receiver has to
        // bring the two together or it would add a second tender.
        ASSERT_TRUE(TReplyProject(c.name, tenderFileOf(listed), listed->ID()).ExportTo(reply));
        TReceiveProject receive(contractor);
        // An exception for one name is recorded as a failure of its case, and the remaining names
        // are still tried.
        EXPECT_NO_THROW(EXPECT_EQ(receive.Execute(reply), listed));
        EXPECT_EQ(contractor->Children().size(), tenders) << "no second tender of the name";
        EXPECT_EQ(row(listed).AuditStatus, -1);
        EXPECT_EQ(backups().size(), backupsBefore.size() + 1);

        EXPECT_NO_THROW(list().BackupTenderAfterSave(listed->ID()));
        // The backup after a save goes into the tender's own folder and is numbered; s1 is its
        // first.
        EXPECT_TRUE(QFileInfo::exists(list().GetBackupFolder(listed->ID()) + QStringLiteral("s1.mtf")));
        EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Warning).isEmpty())
            << ui.texts(IUserInteraction::Kind::Warning).join(QLatin1Char('\n')).toStdString();
        // Looks at every entry below the program folder, hidden ones and folders included, since a
        // long name may turn up in any of them. The size is taken in UTF-8 bytes because the limit
        // counts bytes, not characters.
        QDirIterator it(
            GetExePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            EXPECT_LE(it.fileName().toUtf8().size(), 255) << it.filePath().toStdString();
        }
    }
}

namespace
{

// The ID and price of every bill of a tender file's ledger.
QStringList ledgerPrices(const QString& tenderFile)
{
    // The price is read as text, giving entries such as "12:3.5", so a change in the stored value
    // shows without any rounding in between.
    TProjectData tender;
    tender.OpenStaffData(tenderFile);
    QStringList prices;
    SqlStatement query = tender.GetConnection().prepare(QStringLiteral("Select ID, Price From Bills Order By ID"));
    while (query.step())
        prices << QStringLiteral("%1:%2").arg(query.int64(0)).arg(query.text(1));
    return prices;
}

int triggersIn(const QString& tenderFile)
{
    // SQLite keeps one row for each trigger in its schema table, so this counts the triggers that
    // are stored, whether or not they ever run.
    TProjectData tender;
    tender.OpenStaffData(tenderFile);
    return tender.GetConnection()
        .scalar(QStringLiteral("Select count(*) From sqlite_schema Where type = 'trigger'"))
        ->toInt();
}

} // namespace

// A submission comes from another party: the triggers its database carries
// never run. The supervisor's save of the received tender leaves every price
// as received, and a trigger that refuses every change does not stop it.
TEST_F(ReceiveRoad, TriggersInAReceivedTenderDoNotRunWhenItIsSaved)
{
    // The two triggers would show in different ways if they ran. The first changes data silently:
    // a price of 12.5 would be stored as 25. The second raises an error, so an update of a bill
    // would fail and the save with it.
    const struct {
        const char* what;
        QString trigger;
    } cases[] = {
        { "doubling every updated price",
            QStringLiteral("Create Trigger DoublePrice After Update On Bills "
                           "Begin Update Bills Set Price = Price * 2 Where ID = NEW.ID; End") },
        { "refusing every change",
            QStringLiteral("Create Trigger RefuseChange Before Update On Bills Begin Select RAISE(ABORT, 'no'); End") },
    };
    const QList<int> measured = measuredBillIds(generated, spec, 3, 0);
    ASSERT_FALSE(measured.isEmpty());
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        const QString hostile
            = editedLedger(tenderFileOf(k1), GetExePath() + QStringLiteral("hostile%1").arg(++number), c.trigger);
        const QString submission = GetExePath() + QStringLiteral("hostile%1.rmf").arg(number);
        ASSERT_TRUE(TSubmitProject(QStringLiteral("K1"), hostile, k1->ID()).ExportTo(submission));
        QFile::remove(hostile);

        // The second case is received over the tender the first one added, as name and ledger
        // agree. The file is replaced and not merged, so again exactly one trigger is found below.
        TndIDTreeNode* received = TReceiveProject(supervisor).Execute(submission);
        ASSERT_NE(received, nullptr);
        ASSERT_EQ(triggersIn(tenderFileOf(received)), 1) << "the trigger came along";
        // Noted after the receive and before the save, so a difference later can only come from
        // the save.
        const QStringList prices = ledgerPrices(tenderFileOf(received));
        {
            auto tender = openFull(received);
            // The quantity differs by case, 1.5 and then 2.5, so a value left over from the first
            // case cannot pass for the second.
            typeQuantity(*tender, measured[0], QStringLiteral("%1.5").arg(number));
            EXPECT_NO_THROW(tender->SaveProject());
        }
        EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Error).isEmpty())
            << ui.texts(IUserInteraction::Kind::Error).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ledgerPrices(tenderFileOf(received)), prices);
        auto reopened = openFull(received);
        // Read from the reopened file: the save must have stored the typed quantity, not merely
        // ended without an error.
        EXPECT_DOUBLE_EQ(stageRecord(*reopened, measured[0])->DealQuantity()->AsFloat(), number + 0.5);
    }
}

// "台账+变更令" of the list is the ledger total with the change orders' total,
// as the bills gather shows it: in the tender's row after a save, in its
// folder's total and in the row of a received copy.
TEST_F(ReceiveRoad, TheLedgerWithTheChangeOrdersReachesTheListItsFolderAndAReceivedCopy)
{
    // Declared outside the block because the tender they are taken from is closed at its end.
    double ledger = 0;
    double expected = 0;
    {
        // Opened and saved as the program does, which writes the list row.
        TOpenProjectManager& open = GetOpenProjectManager();
        // The manager owns the project, so the pointer is good only until CloseProject below.
        TProjectData* tender = &open.OpenProject(TProjectManagerData::OpenRecord(row(k1)));
        ledger = TLedgerModules::Of(*tender)->BillsData().GetBillsTotal(BillsAmount::TotalPrice);
        TBGLData& changes = TBGLModule::Of(*tender)->Data();
        // Orders the tender already has count too, so the expected total builds on this amount and
        // does not assume zero.
        const double before = changes.GetTotalPrice();
        TRecordSet& orders = changes.cdsBGL();
        const std::pair<int, double> added[] = { { 9001, 2500.0 }, { 9002, 13800.0 } };
        for (const auto& [id, amount] : added) {
            // Each order is one Append and Post pair with the fields set in between; the total
            // counts it after the Post.
            orders.Append();
            orders.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
            orders.FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("BG-%1").arg(id));
            orders.FieldByName(QStringLiteral("TotalPrice")).SetAsFloat(amount);
            orders.FieldByName(QStringLiteral("CreatePhaseID")).SetAsInteger(3);
            orders.Post();
        }
        // 2500 + 13800 = 16300. Checked before the save, so a wrong total in the list can be told
        // from a wrong total in the module.
        ASSERT_DOUBLE_EQ(changes.GetTotalPrice(), before + 16300.0);
        expected = ledger + before + 16300.0;
        tender->SaveProject();
        open.CloseProject(open.IndexOfProject(k1->ID()));
    }
    // With an empty ledger the two totals would differ by the orders alone, and the check of
    // DealTotalPrice would compare zeros.
    ASSERT_GT(ledger, 0);
    // This figure stays the ledger alone; the orders go into Deal_BGLTotalPrice, checked next.
    EXPECT_DOUBLE_EQ(row(k1).DealTotalPrice, ledger);
    EXPECT_DOUBLE_EQ(row(k1).Deal_BGLTotalPrice, expected);
    EXPECT_DOUBLE_EQ(row(contractor).Deal_BGLTotalPrice, expected) << "the folder's total";

    TReceiveProject receive(supervisor);
    TndIDTreeNode* copy = receive.Execute(submitK1());
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(row(copy).Deal_BGLTotalPrice, expected);
    // The received copy is the one tender in the supervisor's folder, so the folder's total equals
    // its row.
    EXPECT_DOUBLE_EQ(row(supervisor).Deal_BGLTotalPrice, expected);
}
