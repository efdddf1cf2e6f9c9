/*
 * Tests how attachment paths are stored in a tender's AttachmentInfo table, where a row belongs to
 * a file ID and a computer. SetPath writes to the database at once, GetPath answers for this
 * computer only, and SaveProject carries the rows into the tender file. The tests read the table
 * with direct SQL beside the object, to tell what is in the database from what is only in memory.
 */
#include "project/tender/TAttachmentInfoData.h"
#include "platform/SqlDatabase.h"
#include "project/tender/IWebSession.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "tests/project/TenderFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

namespace
{

// The fixed user number 42 is what the first test later looks for in the UserID column.
class SignedIn : public IWebSession
{
public:
    int UserID() const override { return 42; }
};

TEST(TAttachmentInfoData, PathsAreKeptPerComputerAndSurviveASave)
{
    ScriptedInteraction ui;
    TProgramContext context;
    SignedIn session;
    context.SetWebSession(&session);
    makeEmptyTenderFile(QStringLiteral("{A}"));
    {
        TProjectData tender;
        tender.Open(tenderRecord(QStringLiteral("{A}")));
        TAttachmentInfoData& attachments = tender.AttachmentInfoData();
        // Another computer's copy of file 5.
        tender.ExecuteSQL(QStringLiteral("INSERT INTO AttachmentInfo (ID, Mac, UserID, Path) VALUES (5, ?, 1, ?)"),
            { attachments.Mac() + QStringLiteral("-OTHER"), QStringLiteral("/elsewhere/a.jpg") });
        // The other computer's row was inserted by SQL, past the object, so the connection is
        // handed over again before the lookup.
        attachments.SetConnection(tender.GetConnection());
        EXPECT_EQ(attachments.GetPath(5), QString()) << "another computer's row is not ours";

        attachments.SetPath(5, QStringLiteral("/home/u/a.jpg"));
        attachments.SetPath(6, QStringLiteral("/home/u/b.pdf"));
        attachments.SetPath(6, QStringLiteral("/home/u/b2.pdf"));
        EXPECT_EQ(attachments.GetPath(6), QStringLiteral("/home/u/b2.pdf"));
        // Queried before SaveProject, so the row can only come from SetPath itself.
        EXPECT_EQ(tender.GetConnection()
                      .scalar(QStringLiteral("SELECT UserID FROM AttachmentInfo WHERE ID = 6 AND Mac = ?"),
                          { attachments.Mac() })
                      ->toInt(),
            42)
            << "saved at once with the signed-in user";
        tender.SaveProject();
    }
    TProjectData again;
    again.Open(tenderRecord(QStringLiteral("{A}")));
    EXPECT_EQ(again.AttachmentInfoData().GetPath(5), QStringLiteral("/home/u/a.jpg"));
    EXPECT_EQ(again.AttachmentInfoData().GetPath(6), QStringLiteral("/home/u/b2.pdf"));
    // Three rows: file 5 for each of the two computers, and file 6 once, because its second
    // SetPath replaced the first.
    EXPECT_EQ(again.AttachmentInfoData().RowCount(), 3);
}

TEST(TAttachmentInfoData, AFailedWriteKeepsTheChangePending)
{
    ScriptedInteraction ui;
    makeEmptyTenderFile(QStringLiteral("{A}"));
    TProjectData tender;
    tender.Open(tenderRecord(QStringLiteral("{A}")));
    TAttachmentInfoData& attachments = tender.AttachmentInfoData();
    // Renaming the table away makes the next write fail while the object stays in use.
    tender.ExecuteSQL(QStringLiteral("ALTER TABLE AttachmentInfo RENAME TO Away"));
    EXPECT_THROW(attachments.SetPath(1, QStringLiteral("/x")), EQmError);
    tender.ExecuteSQL(QStringLiteral("ALTER TABLE Away RENAME TO AttachmentInfo"));
    // SetPath is not repeated, so the path found below must have been kept from the failed call.
    attachments.Save();
    EXPECT_EQ(tender.GetConnection().scalar(QStringLiteral("SELECT Path FROM AttachmentInfo WHERE ID = 1"))->toString(),
        QStringLiteral("/x"));
    // This test sets no web session, and the user is then stored as 0.
    EXPECT_EQ(
        tender.GetConnection().scalar(QStringLiteral("SELECT UserID FROM AttachmentInfo WHERE ID = 1"))->toInt(), 0)
        << "nobody signed in";
}

} // namespace
