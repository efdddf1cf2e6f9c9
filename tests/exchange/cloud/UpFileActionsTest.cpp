/*
 * Checks the actions on attachment entries: adding local files to a list, removing, renaming and
 * downloading them through the service, and finding the local copy to open. Each action changes
 * the TUpFile it is given and reports failure by its return value, in some cases with a message
 * that the scripted ui records. The editing and download tests drop the program's shared client at
 * both ends, so that it is created with this test's Cloud.ini and does not carry over into the
 * next test.
 */
#include "exchange/cloud/TUpFileActions.h"
#include "tests/exchange/cloud/CloudFixture.h"

#include "platform/ProgramFolder.h"
#include "project/tender/TUpFiles.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>

namespace
{

// Sets the length without writing any content, so a file at the 50 MB limit costs little to make.
QString makeSizedFile(const QString& name, qint64 size)
{
    const QString path = programFolder() + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.resize(size);
    return path;
}

} // namespace

TEST_F(CloudFixture, FilesOfFiftyMegabytesOrMoreAreRefused)
{
    TUpFiles list;
    const QString small = makeSizedFile(QStringLiteral("small.pdf"), 1024);
    // 50 × 1024 × 1024 = 52428800 bytes is already too much; one byte less, as in below.pdf, is
    // still accepted.
    const QString limit = makeSizedFile(QStringLiteral("limit.pdf"), 52428800);
    const QString justBelow = makeSizedFile(QStringLiteral("below.pdf"), 52428799);
    const QString other = makeSizedFile(QStringLiteral("other.jpg"), 2048);

    // The refused file stands in the middle of the list to show that the files after it are still
    // added, in their order.
    const QList<TUpFile*> added = AddLocalUpFiles(list, { small, limit, other, justBelow }, 42, 3);
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added[0]->FileName, QStringLiteral("small.pdf"));
    EXPECT_EQ(added[1]->FileName, QStringLiteral("other.jpg"));
    EXPECT_EQ(added[2]->FileName, QStringLiteral("below.pdf"));
    EXPECT_EQ(list.GetCount(), 3);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("提示"));
    // The message names the refused file by its full path, not just its file name.
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("“%1”过大，单个文件上传不能超过50M！").arg(limit));

    const TUpFile& first = *added[0];
    EXPECT_EQ(first.ItemID, 42);
    EXPECT_EQ(first.Phase, 3);
    EXPECT_EQ(first.GetState(), int(TUpFile::Waiting));
    EXPECT_EQ(first.Category, QStringLiteral("台帐附件"));
    EXPECT_EQ(first.Memo, QStringLiteral("我的备注"));
    EXPECT_EQ(first.SourcePath, small);
    EXPECT_EQ(first.LocalPath, QStringLiteral("small.pdf")) << "the list has no local folder";
    EXPECT_TRUE(standIn.requests().isEmpty()) << "adding sends nothing";
}

// ASCII brackets in a name become full-width ones. The renamed copy is made beside the picked
// file, and SourcePath points to the copy, so the user's own file is left untouched.
TEST_F(CloudFixture, ANameWithBracketsIsSentAsAFullWidthCopy)
{
    TUpFiles list;
    const QString source = makeFile(QStringLiteral("in/图(1).txt"), "x");
    const QList<TUpFile*> added = AddLocalUpFiles(list, { source }, 1, 1);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0]->FileName, QStringLiteral("图（1）.txt"));
    EXPECT_EQ(added[0]->SourcePath, programFolder() + QStringLiteral("in/图（1）.txt"));
    EXPECT_TRUE(QFileInfo::exists(added[0]->SourcePath));
    EXPECT_TRUE(QFileInfo::exists(source)) << "the picked file stays";
}

TEST_F(CloudFixture, OnlineRemovalNeedsTheServicesYes)
{
    TUpFiles list;
    TUpFile& file = list.Add(1);
    file.FileID = 5;
    EXPECT_TRUE(RemoveUpFileOnline(file));
    EXPECT_EQ(standIn.requests().last().path, QStringLiteral("tender/attachment/5/del"));
    EXPECT_TRUE(ui.messages().isEmpty());

    // The same call that succeeded above now gets a 500, which must return false and warn the
    // user; the success showed no message.
    standIn.queueReply(QStringLiteral("tender/attachment/5/del"), 500, "{}");
    EXPECT_FALSE(RemoveUpFileOnline(file));
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList { QStringLiteral("线上附件移除失败，请重试！") });
}

TEST_F(CloudFixture, EditingRenamesOnTheServiceThenTheLocalCopy)
{
    FreePHPWeb(); // the program's client reads this test's Cloud.ini
    TUpFiles list;
    TUpFile& file = list.Add(1);
    file.FileID = 9;
    file.LocalPath = makeFile(QStringLiteral("old.doc"), "d");
    file.FileName = QStringLiteral("old.doc");
    int redraws = 0;
    // Counts the change notices, which stand for redraws of the entry.
    file.OnStateChanged = [&](TUpFile&) { ++redraws; };

    // The service is asked first: when it refuses, the entry keeps its old name, and the user sees
    // a fixed text instead of the service's "x".
    standIn.queueReply(QStringLiteral("tender/attachment/info/9/update"), 200, R"({"status":"false","msg":"x"})");
    EXPECT_FALSE(EditUpFile(file, QStringLiteral("new"), QStringLiteral("备注")));
    EXPECT_EQ(file.FileName, QStringLiteral("old.doc"));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("编辑失败"));
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("因网络原因导致编辑失败，请重试！"));

    // Surrounding spaces and the typed extension are dropped, so " new.pdf " is sent as "new". The
    // entry then gets its old extension back and becomes new.doc.
    EXPECT_TRUE(EditUpFile(file, QStringLiteral(" new.pdf "), QStringLiteral("备注")));
    const WebStandIn::Request& sent = standIn.requests().last();
    EXPECT_EQ(sent.field(QStringLiteral("FileName")), QStringLiteral("new"));
    EXPECT_EQ(sent.field(QStringLiteral("Memo")), QStringLiteral("备注"));
    EXPECT_EQ(file.FileName, QStringLiteral("new.doc")) << "the extension stays";
    // The local copy is renamed within its folder, and LocalPath follows it.
    EXPECT_EQ(file.LocalPath, programFolder() + QStringLiteral("new.doc"));
    EXPECT_TRUE(QFileInfo::exists(file.LocalPath));
    EXPECT_EQ(file.Memo, QStringLiteral("备注"));
    // One notice in total: the refused edit gave none.
    EXPECT_EQ(redraws, 1);
    FreePHPWeb();
}

TEST_F(CloudFixture, DownloadingShowsItsStatesAndTheOpenFindsTheCopy)
{
    FreePHPWeb();
    TUpFiles list;
    TUpFile& file = list.Add(1);
    file.FileID = 4;
    file.DownURL = QStringLiteral("http://%1/measure/files/a.png").arg(standIn.server());
    QList<int> states;
    // Records the state at each notice, so the order of the states is checked and not only the
    // last one.
    file.OnStateChanged = [&](TUpFile& item) { states << item.GetState(); };
    standIn.addFile(QStringLiteral("a.png"), "png");
    const QString target = programFolder() + QStringLiteral("UserData/a.png");

    EXPECT_TRUE(DownloadUpFile(file, target, nullptr));
    EXPECT_EQ(states, (QList<int> { TUpFile::Downloading, TUpFile::Online }));
    EXPECT_TRUE(QFileInfo::exists(target));

    states.clear();
    file.DownURL = QStringLiteral("http://%1/measure/files/none.png").arg(standIn.server());
    EXPECT_FALSE(DownloadUpFile(file, programFolder() + QStringLiteral("UserData/b.png"), nullptr));
    EXPECT_EQ(states, (QList<int> { TUpFile::Downloading, TUpFile::DownloadFailed }));

    // LocalPath is set by hand here, because the entry to open is looked up by that path.
    file.LocalPath = target;
    EXPECT_EQ(UpFileToOpen(file, nullptr), std::optional<QString>(target));
    QFile::remove(target);
    // The path is still set but its file is gone: the result is empty, and the user is told to
    // download it again.
    EXPECT_EQ(UpFileToOpen(file, nullptr), std::nullopt);
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { QStringLiteral("当前文件不存在，请重新下载") });
    FreePHPWeb();
}
