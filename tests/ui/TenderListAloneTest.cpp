// The tender list frame on its own: no main window, a stand-in of the button
// pool and an open handler of the test's own.

#include "controls/kit/actions/ActionUpdater.h"
#include "project/manager/TProjectManagerData.h"
#include "project/util/AppPaths.h"
#include "tests/support/Shots.h"
#include "tests/ui/UiFixture.h"
#include "ui/common/BarButtonPool.h"
#include "ui/common/WindowHelpers.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/manager/TTenderListBinding.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// Makes a button for every name the frame asks for.
class StandInPool final : public IBarButtonPool
{
public:
    // The first request for a name makes the action and later ones return the same object. A test
    // asking for a name therefore gets the very action the frame was given and can trigger it.
    QAction* Button(const QString& name) const override
    {
        // The reference points into the hash: an unknown name inserts a null entry, and assigning
        // through the reference fills it.
        QAction*& button = m_buttons[name];
        if (!button) {
            button = new QAction(name, &m_owner);
            // The popup menu test identifies entries by this object name, because the frame
            // replaces the visible text.
            button->setObjectName(name);
        }
        return button;
    }

private:
    // Parent of the actions made here, so they are deleted together with the pool.
    mutable QObject m_owner;
    mutable QHash<QString, QAction*> m_buttons;
};

// A file that cannot be opened gives an empty array, so a comparison with expected bytes fails
// rather than stopping the test.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TenderListAlone : public UiTest
{
protected:
    // The folder and tender are added before the frame is built over the list. The open handler
    // only records what it is given, which lets a test count openings and inspect the record.
    TenderListAlone()
    {
        road = addFolder(QStringLiteral("京港高速公路"));
        first = addTender(QStringLiteral("一标段"), road);
        frame = std::make_unique<TProjectManagerFrame>(
            pool, *updater, [this](const TTenderListRecord& record) { opened.append(record); });
        frame->resize(900, 300);
        frame->show();
    }
    ~TenderListAlone() override
    {
        // As in the main window: no enabling rule runs on a frame being taken apart.
        updater.reset();
        frame.reset();
    }

    // The actions are updated by hand right after the move, so their enabled state belongs to the
    // new selection when the test reads it.
    void select(TndIDTreeNode* node)
    {
        frame->Binding().Locate(node);
        frame->UpdateActions();
    }

    StandInPool pool;
    // Created with the member initialisers, so it already exists when the constructor body passes
    // it to the frame.
    std::unique_ptr<ActionUpdater> updater = std::make_unique<ActionUpdater>();
    TndIDTreeNode* road = nullptr;
    TndIDTreeNode* first = nullptr;
    QList<TTenderListRecord> opened;
    std::unique_ptr<TProjectManagerFrame> frame;
};

} // namespace

TEST_F(TenderListAlone, PoolButtonsRunTheFrameCommandsAndOpeningReachesTheGivenHandler)
{
    // Makes sure the rest really runs without a main window, since a command leaning on one could
    // otherwise pass unnoticed.
    ASSERT_EQ(MainWindowWidget(), nullptr);
    QStringList listed;
    // Separators become "-", so that one list checks the entries, their order and their grouping.
    for (const QAction* item : frame->PopupMenu()->actions())
        listed << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
    EXPECT_EQ(listed,
        QString("dxbtnNewProject dxbtnNewSubProject dxbtnNewTender dxbtnOpenProject dxbtnDeleteProject - "
                "dxbtnReceiveProject - dxbtnOpenBackupFolder")
            .split(QLatin1Char(' ')));
    // The buttons show the frame's actions.
    QAction* open = pool.Button(QStringLiteral("dxbtnOpenProject"));
    EXPECT_EQ(open->text(), QStringLiteral("打开项目"));
    EXPECT_EQ(pool.Button(QStringLiteral("dxbtnRename"))->text(), QStringLiteral("重命名项目"));

    select(road);
    EXPECT_FALSE(open->isEnabled()) << "a folder is not opened";
    // Triggering a disabled QAction does nothing, so the handler must not have been called.
    open->trigger();
    EXPECT_TRUE(opened.isEmpty());

    select(first);
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].ID, first->ID());
    EXPECT_EQ(opened[0].Name, QStringLiteral("一标段"));
    EXPECT_EQ(opened[0].FileName, recordOf(first).FileName);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_FALSE(saveShot(*frame, QStringLiteral("tender-list-alone")).isEmpty());
}

TEST_F(TenderListAlone, AnExportOntoAnExistingFileAsksBeforeReplacingIt)
{
    const QString target = GetExePath() + QStringLiteral("out/一标段.mtf");
    QDir().mkpath(QFileInfo(target).path());
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file");
    // Closed before the export, so the old bytes are on disk and the file is not held open.
    old.close();
    select(first);

    // Cancelling the dialog asks nothing.
    ui.answerPicker(std::nullopt);
    frame->Action(QStringLiteral("actnExport"))->trigger();
    ASSERT_EQ(ui.pickerCalls().size(), 1);
    // The picker is offered the tender's name with the .mtf extension; its folder is left out of
    // the comparison.
    EXPECT_EQ(QFileInfo(ui.pickerCalls()[0].presetName).fileName(), QStringLiteral("一标段.mtf"));
    EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());

    ui.answerPicker(target);
    ui.answerQuestions({ false });
    frame->Action(QStringLiteral("actnExport"))->trigger();
    // Nothing was cleared since the cancelled export, so exactly one entry also confirms that the
    // cancelled run asked nothing.
    EXPECT_EQ(ui.texts(Kind::Question), QStringList { QStringLiteral("存在同名文件“一标段”，是否替换？") });
    EXPECT_EQ(fileBytes(target), QByteArray("an older file"));

    ui.answerPicker(target);
    ui.answerQuestions({ true });
    frame->Action(QStringLiteral("actnExport"))->trigger();
    // "PK" are the first bytes of a zip archive and cannot come from the older text.
    EXPECT_TRUE(fileBytes(target).startsWith("PK")) << "the tender file replaced it";
    // Covers all three exports, because the script was not cleared between them.
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}
