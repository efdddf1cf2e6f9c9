/*
 * Drives the real main window with two tenders open and checks the panes that work areas share or
 * receive from outside. One standard-libraries frame moves to the assistant page of the selected
 * tab, the properties command changes the active tender, and a factory set on TProjectFrame
 * supplies the attachment pane while a work area is built. The fixture opens both tenders before
 * each test, so the tender opened second is active and frame 1 is the selected one on entry.
 */
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokTabSet.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "tests/ui/UiFixture.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TProjectTabs.h"
#include "ui/project/TProjectFrame.h"
#include "ui/project/TStandardLibsFrame.h"
#include "ui/properties/TProjectPropertiesForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// The main window with two tenders open.
class WorkAreaPanes : public UiTest
{
protected:
    WorkAreaPanes()
    {
        folder = addFolder(QStringLiteral("京港高速公路"));
        for (const char* name : { "一标段", "二标段" })
            tenders << addTender(QString::fromUtf8(name), folder);
        window = std::make_unique<TMainForm>();
        window->resize(1200, 700);
        window->show();
        for (TndIDTreeNode* tender : tenders)
            window->OpenProject(recordOf(tender));
    }
    // The window is destroyed while the base fixture is still whole.
    ~WorkAreaPanes() override { window.reset(); }

    TndIDTreeNode* folder = nullptr;
    QList<TndIDTreeNode*> tenders;
    std::unique_ptr<TMainForm> window;
};

} // namespace

TEST_F(WorkAreaPanes, TheStandardLibrariesFollowTheSelectedTenderAndOutliveItsWorkArea)
{
    TProjectTabs& tabs = window->Tabs();
    TStandardLibsFrame* libs = tabs.StandardLibsFrame();
    EXPECT_EQ(libs->parentWidget(), qobject_cast<QWidget*>(tabs.Frame(1)->AssistantStandardBillsPage()));
    tabs.TabSet()->SetTabIndex(1);
    EXPECT_EQ(libs->parentWidget(), qobject_cast<QWidget*>(tabs.Frame(0)->AssistantStandardBillsPage()));
    // Closing the tab that shows it leaves the pane whole for the next one.
    window->Action(TCommandId::CloseProject)->trigger();
    // The first tender was selected and closed, so the second tender's work area has moved from
    // index 1 to 0.
    ASSERT_EQ(tabs.FrameCount(), 1);
    EXPECT_EQ(tabs.StandardLibsFrame(), libs);
    EXPECT_EQ(libs->parentWidget(), qobject_cast<QWidget*>(tabs.Frame(0)->AssistantStandardBillsPage()));
}

TEST_F(WorkAreaPanes, ThePropertiesCommandEditsTheActiveTender)
{
    TProjectData& active = *GetOpenProjectManager().GetActiveProject();
    EXPECT_EQ(active.Name(), QStringLiteral("二标段"));
    QAction* command = window->Action(TCommandId::ProjectProperties);
    ASSERT_TRUE(command->isEnabled());
    // A failed ASSERT_NE in the lambda returns from the lambda alone; this flag tells the test
    // body that the form was reached.
    bool seen = false;
    // The modal form holds up trigger() until it closes, so its clicks are queued beforehand and
    // run from the form's own event loop.
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TProjectPropertiesForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        seen = true;
        form->SwitchBox(QStringLiteral("ShowAlias"))->setChecked(true);
        form->OkButton()->click();
    });
    command->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(active.Properties().ShowAlias());
    EXPECT_FALSE(GetOpenProjectManager().GetProject(0)->Properties().ShowAlias());
}

TEST_F(WorkAreaPanes, AWorkAreaTakesTheAttachmentPaneTheProgramMakes)
{
    QList<TProjectFrame*> asked;
    // Recording the asking frame lets the loop below tell which work area ought to hold the label.
    TProjectFrame::SetAttachmentPaneFactory([&asked](TProjectFrame& frame) -> QWidget* {
        asked << &frame;
        auto* pane = new QLabel(QStringLiteral("附件"));
        pane->setObjectName(QStringLiteral("attachmentPane"));
        return pane;
    });
    window->OpenProject(recordOf(addTender(QStringLiteral("三标段"), folder)));
    // The factory is static and captures a local list by reference, so it is cleared before the
    // list goes out of scope.
    TProjectFrame::SetAttachmentPaneFactory({});
    TProjectTabs& tabs = window->Tabs();
    ASSERT_EQ(tabs.FrameCount(), 3);
    ASSERT_EQ(asked.size(), 1);
    for (int i = 0; i < tabs.FrameCount(); ++i) {
        TProjectFrame* frame = tabs.Frame(i);
        const auto* pane
            = frame->AssistantPage(TProjectFrame::aAttachments)->findChild<QLabel*>(QStringLiteral("attachmentPane"));
        EXPECT_EQ(pane != nullptr, frame == asked.first()) << "only the work area made with the factory has it";
    }
}
