/*
 * Checks the list of open tenders (which one is active, lookup by id, closing, saving, and the
 * question asked before the program closes) and the life of the one program context that gives
 * access to such a list. OpenProject returns a reference, which the tests compare by address with
 * what the manager finds later. Save failures are injected through SaveStageHook, and the messages
 * shown are collected by ScriptedInteraction.
 */
#include "project/tender/TOpenProjectManager.h"
#include "platform/QmError.h"
#include "project/tender/IWebSession.h"
#include "project/tender/TProgramContext.h"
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

using Kind = IUserInteraction::Kind;

class OpenProjects : public testing::Test
{
protected:
    void SetUp() override
    {
        makeEmptyTenderFile(QStringLiteral("{A}"));
        makeEmptyTenderFile(QStringLiteral("{B}"));
    }

    // Constructed before the manager and destroyed after it, so it is there to take messages for
    // as long as the manager lives.
    ScriptedInteraction m_ui;
    TOpenProjectManager m_manager;
};

TEST_F(OpenProjects, OpeningAppendsAndActivates)
{
    EXPECT_EQ(m_manager.GetActiveProject(), nullptr) << "no tender open";
    TProjectData& a = m_manager.OpenProject(tenderRecord(QStringLiteral("{A}"), 1));
    EXPECT_EQ(m_manager.GetActiveProject(), &a);
    TProjectData& b = m_manager.OpenProject(tenderRecord(QStringLiteral("{B}"), 2));
    EXPECT_EQ(m_manager.ActiveIndex(), 1);
    EXPECT_EQ(m_manager.GetActiveProject(), &b);

    EXPECT_TRUE(m_manager.SetActiveIndex(0));
    EXPECT_EQ(m_manager.GetActiveProject(), &a);
    // With two tenders open the valid indexes are 0 and 1, so -1 and 2 are the nearest refused
    // ones. A refused call keeps the index at 0.
    for (int invalid : { -1, 2 }) {
        EXPECT_FALSE(m_manager.SetActiveIndex(invalid));
        EXPECT_EQ(m_manager.ActiveIndex(), 0);
    }
}

TEST_F(OpenProjects, AFailedOpenLeavesTheListAsItWas)
{
    m_manager.OpenProject(tenderRecord(QStringLiteral("{A}"), 1));
    // No file was made for this name, so the open throws. The list must not keep an entry for it,
    // and the first tender stays active.
    EXPECT_THROW(m_manager.OpenProject(tenderRecord(QStringLiteral("{MISSING}"), 2)), EQmError);
    EXPECT_EQ(m_manager.GetCount(), 1);
    EXPECT_EQ(m_manager.ActiveIndex(), 0);
}

// The list holds the ids 1, 2, 1. IndexOfProject searches from the front and gives 0, while
// FindProject gives the tender at index 2, so for a tender opened twice the two do not name the
// same object.
TEST_F(OpenProjects, ATenderOpenTwiceIsFoundFirstByIndexAndLastByFind)
{
    TProjectData& first = m_manager.OpenProject(tenderRecord(QStringLiteral("{A}"), 1));
    m_manager.OpenProject(tenderRecord(QStringLiteral("{B}"), 2));
    TProjectData& again = m_manager.OpenProject(tenderRecord(QStringLiteral("{A}"), 1));
    EXPECT_EQ(m_manager.IndexOfProject(1), 0);
    EXPECT_EQ(m_manager.FindProject(1), &again);
    EXPECT_NE(&first, &again);
    EXPECT_EQ(m_manager.IndexOfProject(9), -1);
    EXPECT_EQ(m_manager.FindProject(9), nullptr);
}

TEST_F(OpenProjects, ClosingFreesTheTenderAndKeepsTheActiveIndex)
{
    m_manager.OpenProject(tenderRecord(QStringLiteral("{A}"), 1));
    // The folder name is copied out before the close, because the tender it comes from is freed by
    // CloseProject.
    const QString workDir = m_manager.OpenProject(tenderRecord(QStringLiteral("{B}"), 2)).WorkDir();
    m_manager.CloseProject(1);
    EXPECT_FALSE(QDir(workDir).exists());
    EXPECT_EQ(m_manager.GetCount(), 1);
    // The index stays at 1 although one tender is left, so it points past the end and
    // GetActiveProject gives nullptr until SetActiveIndex is called.
    EXPECT_EQ(m_manager.ActiveIndex(), 1);
    EXPECT_EQ(m_manager.GetActiveProject(), nullptr) << "the caller activates another tender";
    // An index outside the list is ignored.
    m_manager.CloseProject(5);
    EXPECT_EQ(m_manager.GetCount(), 1);
}

TEST_F(OpenProjects, SaveAllGoesOnAfterAFailureAndReportsEach)
{
    TProjectData& a = m_manager.OpenProject(tenderRecord(QStringLiteral("{A}"), 1, QStringLiteral("甲")));
    TProjectData& b = m_manager.OpenProject(tenderRecord(QStringLiteral("{B}"), 2, QStringLiteral("乙")));
    // The failing tender is the first in the list, so a saved second tender proves that the loop
    // went on after the error.
    a.SaveStageHook = [](TProjectData::SaveStage stage, const QString&) {
        if (stage == TProjectData::SaveStage::Pack)
            throw EQmError(QStringLiteral("磁盘已满"));
    };
    b.ExecuteSQL(QStringLiteral("INSERT INTO Bills (ID, ParentID, NextSiblingID) VALUES (1, -1, -1)"));
    const QByteArray beforeA = fileBytes(a.FileName());

    // The result lists the tenders that could not be saved. The failed one must also keep its old
    // file byte for byte.
    EXPECT_EQ(m_manager.SaveAllProjects(), QList<TProjectData*> { &a });
    EXPECT_EQ(m_ui.texts(Kind::Error), QStringList { SaveErrorText() });
    EXPECT_EQ(fileBytes(a.FileName()), beforeA);
    EXPECT_EQ(storedProperty(b.FileName(), QStringLiteral("Complete")), QStringLiteral("True"))
        << "the second tender was saved";
}

TEST_F(OpenProjects, ClosingWithAnUnsavedTenderAsksFirst)
{
    TProjectData& a = m_manager.OpenProject(tenderRecord(QStringLiteral("{A}"), 1, QStringLiteral("甲")));
    m_manager.OpenProject(tenderRecord(QStringLiteral("{B}"), 2, QStringLiteral("乙")));
    EXPECT_TRUE(m_manager.SaveAllBeforeClose()) << "everything saved: no question";
    EXPECT_TRUE(m_ui.texts(Kind::Confirm).isEmpty());

    // From here on the first tender cannot be saved while the second still can, so the question
    // must name the first and leave out the second.
    a.SaveStageHook = [](TProjectData::SaveStage stage, const QString&) {
        if (stage == TProjectData::SaveStage::Encipher)
            throw EQmError(QStringLiteral("注入的故障"));
    };
    // The user's answer becomes the result: false stops the closing, true lets it go on despite
    // the unsaved tender.
    for (bool answer : { false, true }) {
        // Forgets the texts of the previous pass, so the count of one question below belongs to
        // this pass.
        m_ui.clear();
        m_ui.answerQuestions({ answer });
        EXPECT_EQ(m_manager.SaveAllBeforeClose(), answer);
        ASSERT_EQ(m_ui.texts(Kind::Confirm).size(), 1);
        EXPECT_TRUE(m_ui.texts(Kind::Confirm).first().contains(QStringLiteral("“甲”")));
        EXPECT_FALSE(m_ui.texts(Kind::Confirm).first().contains(QStringLiteral("“乙”")));
    }
}

TEST(TProgramContext, OneContextHoldsTheProgramWideObjectsUntilItEnds)
{
    ScriptedInteraction ui;
    EXPECT_EQ(ProgramContext(), nullptr);
    // Without a context the manager is refused with an exception, not returned as a null object.
    EXPECT_THROW(GetOpenProjectManager(), EQmError);
    makeEmptyTenderFile(QStringLiteral("{A}"));
    QString workDir;
    {
        // The block ends the context while the test runs on, so that its clean-up can be checked
        // below.
        TProgramContext context;
        EXPECT_EQ(ProgramContext(), &context);
        EXPECT_THROW(TProgramContext(), EQmError) << "one context at a time";
        TOpenProjectManager& manager = GetOpenProjectManager();
        EXPECT_EQ(&manager, &GetOpenProjectManager()) << "created once";
        workDir = manager.OpenProject(tenderRecord(QStringLiteral("{A}"))).WorkDir();
        EXPECT_EQ(CurrentWebUserID(), 0) << "nobody signed in";
    }
    EXPECT_EQ(ProgramContext(), nullptr);
    EXPECT_FALSE(QDir(workDir).exists()) << "the open tenders were freed with the context";
    // The limit of one context applies to contexts alive together; a new one may follow when the
    // first has ended.
    TProgramContext next;
    EXPECT_EQ(ProgramContext(), &next);
}

} // namespace
