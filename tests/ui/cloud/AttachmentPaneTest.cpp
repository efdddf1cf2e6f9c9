#include "ui/cloud/TUpFileManageView.h"
#include "ui/cloud/TUpFileView.h"

#include "exchange/cloud/TPHPWeb.h"
#include "platform/ProgramFolder.h"
#include "project/tender/TUpFiles.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "tools/webstandin/WebStandIn.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

// Gives the file its size with resize() and writes no content, which is enough for checks that
// look at the size and keeps the 50 MB case quick.
QString makeSizedFile(const QString& name, qint64 size)
{
    const QString path = programFolder() + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.resize(size);
    return path;
}

class AttachmentPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The client is freed at both ends of a test, so none of its state passes from one test to
        // the next.
        FreePHPWeb();
        ASSERT_TRUE(standIn.start());
        standIn.writeCloudIni(programFolder() + QStringLiteral("Cloud.ini"));
        pane.resize(420, 360);
        pane.SetUpFiles(&files, nullptr);
        pane.SetPhase(3, true);
        // Records the path instead of opening the file in another program.
        pane.OpenFile = [this](const QString& path) { openedFiles << path; };
        TUpFile& online = files.Add(101);
        online.Phase = 3;
        online.FileID = 55;
        online.FileName = QStringLiteral("桩基检测报告.pdf");
        online.OwnerName = QStringLiteral("监理 王工");
        // Belongs to the same bill but to period 2, while the pane is set to period 3: it counts
        // in the file list and must not get a view.
        TUpFile& otherPeriod = files.Add(101);
        otherPeriod.Phase = 2;
        otherPeriod.FileName = QStringLiteral("上期照片.jpg");
        pane.show();
    }
    void TearDown() override
    {
        standIn.stop();
        FreePHPWeb();
    }
    void showItem(int id)
    {
        pane.BillsChanged(
            TUpFileManageView::BillsItem { id, QString(), QStringLiteral("203-1-a"), QStringLiteral("挖土方") });
    }
    QStringList viewNames() const
    {
        QStringList names;
        for (int i = 0; i < pane.ViewCount(); ++i)
            names << pane.View(i)->File().FileName;
        return names;
    }

    ScriptedInteraction ui;
    WebStandIn standIn;
    // Declared before the pane, which keeps a pointer to it, so the pane is destroyed first.
    TUpFiles files;
    TUpFileManageView pane;
    QStringList openedFiles;
};

} // namespace

TEST_F(AttachmentPane, LocalFilesJoinTheCurrentItemExceptTooLargeOnes)
{
    showItem(101);
    EXPECT_EQ(pane.lblBillName->text(), QStringLiteral("203-1-a 挖土方"));
    EXPECT_EQ(viewNames(), QStringList { QStringLiteral("桩基检测报告.pdf") }) << "the open period only";

    const QString small = makeSizedFile(QStringLiteral("现场照片.jpg"), 1024);
    // 52428800 is 50 × 1024 × 1024, and this file is refused below: the limit itself already
    // counts as too large.
    const QString limit = makeSizedFile(QStringLiteral("录像.mp4"), 52428800);
    const QString other = makeSizedFile(QStringLiteral("签证单(1).doc"), 2048);
    // The picker hands several paths over as one text joined with semicolons.
    ui.answerPicker(QStringList { small, limit, other }.join(QLatin1Char(';')));
    pane.AddLocalFiles();
    // The newest comes first: the online file was there, then the photo was added, then the
    // document. The half-width brackets in the document's name have become full-width ones.
    EXPECT_EQ(viewNames(),
        (QStringList {
            QStringLiteral("签证单（1）.doc"), QStringLiteral("现场照片.jpg"), QStringLiteral("桩基检测报告.pdf") }));
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info),
        QStringList { QStringLiteral("“%1”过大，单个文件上传不能超过50M！").arg(limit) });
    // A file not yet uploaded shows the order panel and an online one the play panel, never both.
    TUpFileView& waiting = *pane.View(0);
    EXPECT_FALSE(waiting.pnlOrder->isHidden());
    EXPECT_TRUE(waiting.pnlPlay->isHidden());
    TUpFileView& online = *pane.View(2);
    EXPECT_FALSE(online.pnlPlay->isHidden());
    EXPECT_EQ(online.lblInfo->text(), QStringLiteral("监理 王工"));

    online.OnSelect(online);
    EXPECT_TRUE(online.IsSelected());
    EXPECT_TRUE(online.lblFileName->font().bold());
    EXPECT_EQ(online.palette().color(QPalette::Window), QColor(0xD7, 0xD7, 0xFF));
    saveShot(pane, QStringLiteral("attachments_pane"));

    // Item 102 has no files. Going back to 101 builds its views again from the file list, which
    // kept the two added ones.
    showItem(102);
    EXPECT_EQ(pane.ViewCount(), 0);
    showItem(101);
    EXPECT_EQ(pane.ViewCount(), 3) << "the added ones come back";
    // Adding, selecting and changing items are all local and send nothing to the service.
    EXPECT_TRUE(standIn.requests().isEmpty());
}

TEST_F(AttachmentPane, StatesChangeWhatAViewShows)
{
    showItem(101);
    makeSizedFile(QStringLiteral("a.txt"), 10);
    ui.answerPicker(programFolder() + QStringLiteral("a.txt"));
    pane.AddLocalFiles();
    TUpFileView& view = *pane.View(0);
    view.btnUpload->click();
    EXPECT_EQ(view.File().GetState(), int(TUpFile::Saving));
    // Nothing uploads attachments: the item says it was not sent instead of
    // saving for ever.
    EXPECT_EQ(view.lblInfo->text(), QStringLiteral("未发送"));
    EXPECT_FALSE(view.lblInfo->toolTip().isEmpty());
    EXPECT_TRUE(standIn.requests().isEmpty());
    EXPECT_TRUE(view.pnlOrder->isHidden());
    // Setting the state on the file is enough; the view updates its label without being told.
    view.File().SetState(TUpFile::DownloadFailed);
    EXPECT_EQ(view.lblInfo->text(), QStringLiteral("下载失败！"));
    saveShot(pane, QStringLiteral("attachments_states"));
}

TEST_F(AttachmentPane, CancelAndOnlineRemovalTakeViewsAway)
{
    showItem(101);
    makeSizedFile(QStringLiteral("b.txt"), 10);
    ui.answerPicker(programFolder() + QStringLiteral("b.txt"));
    pane.AddLocalFiles();
    // The two files from SetUp, including the one of the other period, and the one just added.
    ASSERT_EQ(files.GetCount(), 3);

    pane.View(0)->btnCancel->click();
    // Removed views are deleted later, not inside the click of their own button. No event loop
    // runs here, so the pending deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewNames(), QStringList { QStringLiteral("桩基检测报告.pdf") });
    EXPECT_EQ(files.GetCount(), 2);
    EXPECT_TRUE(ui.messages().isEmpty()) << "cancel asks nothing";
    EXPECT_TRUE(standIn.requests().isEmpty());

    // The path holds the FileID 55 given in SetUp. One failing reply is queued, for the first
    // removal; the accepted one further down no longer meets it.
    standIn.queueReply(QStringLiteral("tender/attachment/55/del"), 500, "{}");
    ui.answerQuestions({ true });
    pane.View(0)->btnRemove->click();
    EXPECT_EQ(pane.ViewCount(), 1) << "a failing service keeps the view";
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning), QStringList { QStringLiteral("线上附件移除失败，请重试！") });

    ui.answerQuestions({ false });
    pane.View(0)->btnRemove->click();
    EXPECT_EQ(pane.ViewCount(), 1) << "No keeps it";

    ui.answerQuestions({ true });
    pane.View(0)->btnRemove->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pane.ViewCount(), 0);
    // The attachment of the other period is what remains.
    EXPECT_EQ(files.GetCount(), 1);
    EXPECT_EQ(standIn.requests().last().path, QStringLiteral("tender/attachment/55/del"));
    // One question for each of the three removals: the failed, the declined and the successful
    // one.
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Confirm).size(), 3);
}

TEST_F(AttachmentPane, OpeningAMissingCopyOpensNothing)
{
    showItem(101);
    pane.View(0)->btnOpen->click();
    EXPECT_TRUE(openedFiles.isEmpty());
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { QStringLiteral("当前文件不存在，请重新下载") });

    // The first file in the list is the one behind View(0) here. Once it has a path to an existing
    // file, the same button opens it without the view being rebuilt.
    files.GetItem(0)->LocalPath = makeSizedFile(QStringLiteral("桩基检测报告.pdf"), 5);
    pane.View(0)->btnOpen->click();
    EXPECT_EQ(openedFiles, QStringList { files.GetItem(0)->LocalPath });
}
