// The keys users press by habit: Ctrl+S saves the tender, Ctrl+F opens the
// search pane, F1 the help shipped with the program (and nothing without it).
#include "project/util/AppPaths.h"
#include "tests/ui/UiFixture.h"
#include "ui/main/TMainCommandHandlers.h"
#include "ui/main/TMainForm.h"
#include "ui/panes/TSearchFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

// Each test gets a fresh, active main window without a tender; those that need one call
// openTender() first.
class StandardKeys : public UiTest
{
protected:
    StandardKeys()
    {
        window = std::make_unique<TMainForm>();
        window->resize(1200, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Help addresses are collected in opened, so no browser starts and the test can compare
        // them.
        window->Handlers().SetUrlOpener([this](const QUrl& url) { opened << url; });
    }
    // Members are destroyed in reverse order, which would take opened before window. Resetting the
    // window here keeps the list alive for as long as the opener can write to it.
    ~StandardKeys() override { window.reset(); }

    void openTender()
    {
        TndIDTreeNode* road = addFolder(QStringLiteral("京港高速公路"));
        window->OpenProject(recordOf(addTender(QStringLiteral("一标段"), road)));
        ASSERT_NE(window->GetActiveProjectFrame(), nullptr);
        // A disabled action does not answer its shortcut, so the commands are refreshed once the
        // tender is open.
        window->UpdateCommands();
    }
    // A key pressed wherever the focus is in the window.
    void press(const QKeySequence& keys)
    {
        // Without a focused widget the window itself gets the keys.
        QWidget* focus = QApplication::focusWidget();
        QTest::keySequence(focus ? focus : window.get(), keys);
    }

    std::unique_ptr<TMainForm> window;
    QList<QUrl> opened;
};

} // namespace

TEST_F(StandardKeys, CtrlSSavesTheTender)
{
    openTender();
    // The spy must be in place before the key is pressed. A count of exactly 1 also rules out a
    // shortcut that triggers the action twice.
    QSignalSpy saved(window->Action(TCommandId::SaveProject), &QAction::triggered);
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Error).isEmpty());
}

TEST_F(StandardKeys, CtrlFOpensTheSearchPaneWithTheFocusInItsKeyword)
{
    openTender();
    TProjectFrame* area = window->GetActiveProjectFrame();
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_TRUE(area->AssistantShown());
    EXPECT_EQ(area->AssistantIndex(), int(TProjectFrame::aSearch));
    ASSERT_NE(area->SearchFrame(), nullptr);
    // Comparing addresses shows that the keyword box itself has the focus, so the user can type at
    // once.
    EXPECT_EQ(QApplication::focusWidget(), &area->SearchFrame()->KeywordEdit());
}

TEST_F(StandardKeys, F1OpensTheShippedHelpAndNothingWithoutIt)
{
    QAction* help = window->Action(TCommandId::HelpCentre);
    window->UpdateCommands();
    // This half relies on there being no README.md in the program folder yet.
    EXPECT_FALSE(help->isEnabled());
    press(QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(opened.isEmpty());

    const QString readme = GetExePath() + QStringLiteral("README.md");
    {
        // The inner block closes the file, so it is written out before the commands are refreshed.
        QFile file(readme);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# qumetra\n");
    }
    window->UpdateCommands();
    EXPECT_TRUE(help->isEnabled());
    press(QKeySequence(Qt::Key_F1));
    // The whole list is compared, so exactly one address may have been opened by the two presses
    // together.
    EXPECT_EQ(opened, QList<QUrl> { QUrl::fromLocalFile(readme) });
}
