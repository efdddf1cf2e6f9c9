// The rules around the tender's imports that need no open ledger: the two
// small dialogs, the tender file an exchange file names, the insertion point
// of a take-off ledger, and the roles of the signed-in web user.

#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/cache/TBillsCacheTree.h"
#include "project/imports/ImportDialogRules.h"
#include "project/imports/TDbTreeData.h"
#include "project/imports/TDbTreeImport.h"
#include "project/imports/TExchangeFileFolder.h"
#include "project/tender/IWebSession.h"
#include "project/tender/TCheckers.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "tests/project/TenderFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/SmallStack.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TEST(ImportDialogRules, PasswordKeysAndTexts)
{
    // The ends of the ranges 0-9, A-Z and a-z, then backspace and carriage return, which are
    // control characters and still have to pass the key filter.
    for (const QChar key : QStringLiteral("09AZaz\b\r"))
        EXPECT_TRUE(IsPasswordInputKey(key)) << int(key.unicode());
    for (const QChar key : QStringLiteral(" -_.!中"))
        EXPECT_FALSE(IsPasswordInputKey(key)) << int(key.unicode());

    // The lengths 6 and 16 are accepted, 3 and 17 are not. "abc 123" and "密码123456" are long
    // enough and fail for the space and the Chinese characters. An empty text is accepted, and a
    // warning is shown exactly when the text is refused.
    const struct {
        QString text;
        bool accept;
    } cases[] = {
        { QString(), true },
        { QStringLiteral("abc"), false },
        { QStringLiteral("abc123"), true },
        { QStringLiteral("Abcdefgh12345678"), true },
        { QStringLiteral("abcdefghijklmnopq"), false },
        { QStringLiteral("abc 123"), false },
        { QStringLiteral("密码123456"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TPasswordCheck check = CheckPasswordInput(c.text);
        EXPECT_EQ(check.accept, c.accept);
        EXPECT_EQ(check.showWarning, !c.accept);
    }
}

TEST(ImportDialogRules, PeriodAndRoleMustBeWholeNumbersOfZeroOrMore)
{
    // Spaces around a number are ignored, so " 3 " is read as 3, and zero is allowed for both
    // values. One bad field is enough to refuse the pair: "2" with "原报" gives no answer although
    // the period is fine.
    const struct {
        QString period;
        QString role;
        std::optional<std::pair<int, int>> accepted;
    } cases[] = {
        { QStringLiteral("2"), QStringLiteral("0"), std::pair { 2, 0 } },
        { QStringLiteral(" 3 "), QStringLiteral("1"), std::pair { 3, 1 } },
        { QStringLiteral("0"), QStringLiteral("0"), std::pair { 0, 0 } },
        { QStringLiteral("2"), QStringLiteral("原报"), std::nullopt },
        { QStringLiteral("-1"), QStringLiteral("0"), std::nullopt },
        { QStringLiteral("1.5"), QStringLiteral("0"), std::nullopt },
        { QString(), QStringLiteral("0"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.period + QLatin1Char('/') + c.role).toStdString());
        const std::optional<TPeriodRole> answer = AcceptPeriodRole(c.period, c.role);
        // This has to end the test on a mismatch, because the block below reads c.accepted
        // whenever there is an answer.
        ASSERT_EQ(answer.has_value(), c.accepted.has_value());
        if (answer) {
            EXPECT_EQ(answer->period, c.accepted->first);
            EXPECT_EQ(answer->role, c.accepted->second);
        }
    }
    // Text that is no number is read as -1, a value AcceptPeriodRole refuses anyway, so it cannot
    // be confused with a real period or role.
    EXPECT_EQ(ReadImportNumber(QStringLiteral("原报")), -1);
}

TEST(ExchangeFileFolder, InfoXmlNamesTheTenderFileInEitherEncoding)
{
    EXPECT_EQ(
        ReadInfoXmlFileName("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><ProjectInfo FileName=\"一标段.mtf\"/>"
                            "</Root>"),
        QStringLiteral("一标段.mtf"));
    // GB18030 extends GB2312, so these characters have the same bytes in both and match the
    // encoding the XML declares. The result is typed as QByteArray because encode() returns a lazy
    // proxy, which auto would keep.
    QStringEncoder gb("GB18030");
    const QByteArray gbText = gb.encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><ProjectInfo FileName=\"二标段.mtf\"/></Root>"));
    EXPECT_EQ(ReadInfoXmlFileName(gbText), QStringLiteral("二标段.mtf"));
    // Well-formed XML without a ProjectInfo element and text that is no XML at all end in the same
    // exception type.
    EXPECT_THROW(ReadInfoXmlFileName("<Root><Other/></Root>"), EQmError);
    EXPECT_THROW(ReadInfoXmlFileName("not xml"), EQmError);
}

TEST(ExchangeFileFolder, OnlyABareNameOfAFileInsideTheFolderIsTaken)
{
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("sub")));
    writeFile(folder.filePath(QStringLiteral("a.mtf")), "x");
    writeFile(folder.filePath(QStringLiteral("sub/b.mtf")), "x");
    EXPECT_EQ(ExchangeTenderFilePath(folder.path(), QStringLiteral("a.mtf")), folder.filePath(QStringLiteral("a.mtf")));
    // "sub/b.mtf" and the absolute path of a.mtf name files that do exist, so they are refused for
    // their form and not because nothing is found. "missing.mtf" and "sub" have the right form,
    // but the first does not exist and the second is a folder.
    for (const QString& name : { QStringLiteral("../a.mtf"), folder.filePath(QStringLiteral("a.mtf")),
             QStringLiteral("sub/b.mtf"), QStringLiteral("sub\\b.mtf"), QStringLiteral(".."), QString(),
             QStringLiteral("missing.mtf"), QStringLiteral("sub") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(ExchangeTenderFilePath(folder.path(), name), EQmError);
    }
}

// ChooseInsertionPoint changes the tree while it searches: it removes the first top-level node's
// children up to "1-10" and returns that node, before which the ledger goes in. Position decides,
// not text order: compared as text, "1-2" sorts after "1-10" and would stay, yet it has to go.
// With no "1-10" the result is null and no child is left.
TEST(DbTreeImport, TheTemplatesChildrenBefore110GiveWay)
{
    TBillsCacheTree tree;
    TCacheNode* top = tree.AddBillsNode(nullptr, nullptr, 1);
    static_cast<TBillsCacheNode*>(top)->Code = QStringLiteral("1");
    for (const char* code : { "1-1", "1-2", "1-10", "1-11" }) {
        TBillsCacheNode* child = tree.AddBillsNode(top, nullptr, -1);
        child->Code = QString::fromLatin1(code);
    }
    TBillsCacheNode* before = TDbTreeImport::ChooseInsertionPoint(tree);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->Code, QStringLiteral("1-10"));
    QStringList left;
    for (TCacheNode* child : top->Children())
        left << static_cast<TBillsCacheNode*>(child)->Code;
    EXPECT_EQ(left, (QStringList { QStringLiteral("1-10"), QStringLiteral("1-11") }));

    TBillsCacheTree without;
    TCacheNode* only = without.AddBillsNode(nullptr, nullptr, 1);
    without.AddBillsNode(only, nullptr, -1)->Code = QStringLiteral("1-1");
    EXPECT_EQ(TDbTreeImport::ChooseInsertionPoint(without), nullptr);
    EXPECT_EQ(only->GetFirstChild(), nullptr) << "without \"1-10\" every child goes";
}

TEST(DbTreeImport, ADeepTakeoffTreeIsGraftedWholeInTreeOrderOnASmallStack)
{
    // A take-off table of one chain, 10,000 deep: node n is the only child of
    // n - 1, as another party's file may hold it. A walk that recursed per
    // level would overflow the small stack.
    constexpr int kLevels = 10000;
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("takeoff.db"));
    {
        // The inner block ends the life of db before TDbTreeData reads the file.
        SqlDatabase db = SqlDatabase::open(file);
        db.exec(QStringLiteral("CREATE TABLE Bills (ID INTEGER PRIMARY KEY, ParentID INTEGER, NextSiblingID INTEGER, "
                               "Code TEXT, B_Code TEXT, Name TEXT, Units TEXT, UnitPrice REAL, Quantity REAL, "
                               "DesignQuantity REAL, DesignQuantity2 REAL, DrawingCode TEXT)"));
        // Row 1 has parent -1, row 3 has parent 2, and no row has a next sibling. The values
        // follow the column order of the table above. Code and UnitPrice both carry n ("C3" and
        // 3), so the walk below can tell that each node kept its own row.
        db.execute(QStringLiteral("WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < ?) "
                                  "INSERT INTO Bills SELECT n, CASE WHEN n = 1 THEN -1 ELSE n - 1 END, -1, 'C' || n, "
                                  "'', '', '', n, 1, 0, 0, '' FROM chain"),
            { kLevels });
    }
    const TDbTreeData takeoff(file, QStringLiteral("Bills"));
    TBillsCacheTree tree;
    tree.AddBillsNode(nullptr, nullptr, 1)->Code = QStringLiteral("1");
    tree.AdjustNewID(101);
    // Only the graft runs on the small stack; building the table and checking the result do not
    // need it.
    RunOnSmallStack([&] { TDbTreeImport::Graft(tree, takeoff.Tree(), nullptr); });

    // The take-off's own first node is not added, since the tree's existing node "1" takes its
    // place: 1 node plus the 9,999 from C2 to C10000 makes 10,000.
    ASSERT_EQ(tree.Nodes().GetCount(), kLevels);
    // Below the first top-level node the chain comes whole, each node the
    // only child of the one before, with new IDs in tree order.
    const TCacheNode* node = tree.Root()->GetFirstChild();
    for (int n = 2; n <= kLevels; ++n) {
        ASSERT_EQ(node->Children().GetCount(), 1) << n;
        const auto* child = static_cast<const TBillsCacheNode*>(node->GetFirstChild());
        ASSERT_EQ(child->Code, QStringLiteral("C%1").arg(n));
        ASSERT_EQ(child->Price, n);
        // C2 is left out because its parent is the node that was there before, with an ID of its
        // own. From C3 on, both nodes are new and their IDs must follow each other.
        if (n > 2)
            ASSERT_EQ(child->ID(), node->ID() + 1);
        node = child;
    }
    EXPECT_EQ(node->GetFirstChild(), nullptr);
}

// A web session whose user is fixed at construction, so that a test can ask for a tender's roles
// as whichever user it likes.
class SignedIn : public IWebSession
{
public:
    explicit SignedIn(int user)
        : m_user(user)
    {
    }
    int UserID() const override { return m_user; }

private:
    int m_user;
};

// The four answers overlap. A guest is neither owner nor author, so approver 30 is one. An
// uninvolved user is neither author nor approver, so owner 10 counts as uninvolved while approver
// 30 does not. User 40 has no part in the tender and is both guest and uninvolved.
TEST(WebRoles, TheSignedInUserAgainstOwnerAuthorAndApprovers)
{
    ScriptedInteraction ui;
    makeEmptyTenderFile(QStringLiteral("{W}"));
    TTenderListRecord record = tenderRecord(QStringLiteral("{W}"));
    record.WebOwnerID = 10;
    record.WebAuthorID = 20;
    TProjectData tender;
    // The file must exist and the record must carry its owner and author before the tender is
    // opened from it.
    tender.Open(record);
    tender.Checkers().AddChecker(30, QStringLiteral("监理"), QStringLiteral("监理"), QString(), QString());

    const struct {
        int user;
        bool owner, author, guest, uninvolved;
    } cases[] = {
        { 10, true, false, false, true },
        { 20, false, true, false, false },
        { 30, false, false, true, false },
        { 40, false, false, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // Each case has a fresh context and session, while the tender stays open from before the
        // loop. The roles therefore have to be worked out at each call from the current session,
        // not fixed when the tender is opened.
        TProgramContext context;
        SignedIn session(c.user);
        context.SetWebSession(&session);
        EXPECT_EQ(tender.IsWebOwner(), c.owner);
        EXPECT_EQ(tender.IsWebAuthor(), c.author);
        EXPECT_EQ(tender.IsWebGuest(), c.guest);
        EXPECT_EQ(tender.IsUserUninvolved(), c.uninvolved);
    }
}

} // namespace
