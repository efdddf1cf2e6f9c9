/*
 * These tests cover the layer through which the program shows message boxes, asks questions, picks
 * files and reports progress. userInteraction() gives the current implementation, and a
 * ScriptedInteraction takes that place for as long as it lives. A test first queues the answers it
 * wants, then calls the free functions, and last reads back what the script recorded. Answers are
 * used up in order by the boxes that ask something, so a queue must match the sequence of
 * questions in its test.
 */
#include "platform/UserInteraction.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>
#include <span>

using Kind = IUserInteraction::Kind;

namespace
{

// The boxes shown, in order: kind, title and text of each.
void expectMessages(const ScriptedInteraction& ui, std::span<const std::tuple<Kind, const char*, const char*>> expected)
{
    // An ASSERT in a helper leaves only the helper: on a wrong count the loop is skipped, so no
    // index runs past the recorded messages, while the calling test goes on.
    ASSERT_EQ(ui.messages().size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [kind, title, text] = expected[i];
        EXPECT_EQ(ui.messages()[qsizetype(i)].kind, kind);
        EXPECT_EQ(ui.messages()[qsizetype(i)].title, QString::fromUtf8(title));
        EXPECT_EQ(ui.messages()[qsizetype(i)].text, QString::fromUtf8(text));
    }
}

} // namespace

// No script is alive here, so this is the built-in behaviour: whatever asks for consent is
// refused, and a plain notice counts as acknowledged.
TEST(UserInteraction, WithoutInstalledUiQuestionsAnswerNo)
{
    EXPECT_FALSE(userInteraction().message(
        IUserInteraction::Kind::Question, QStringLiteral("询问"), QStringLiteral("继续吗？")));
    EXPECT_FALSE(
        userInteraction().message(IUserInteraction::Kind::Confirm, QStringLiteral("询问"), QStringLiteral("继续吗？")));
    EXPECT_TRUE(
        userInteraction().message(IUserInteraction::Kind::Info, QStringLiteral("提示"), QStringLiteral("完成")));
    // No choice of file is an empty optional, not an empty path.
    EXPECT_FALSE(userInteraction().selectOpenFile(QStringLiteral("(*.xls)|*.xls"), QString()).has_value());
}

TEST(UserInteraction, ScriptRecordsMessagesAndAnswersInOrder)
{
    ScriptedInteraction script;
    // The warning comes first and takes no answer, so true goes to the question and false to the
    // confirmation.
    script.answerQuestions({ true, false });
    IUserInteraction& ui = userInteraction();
    ui.message(IUserInteraction::Kind::Warning, QStringLiteral("警告"), QStringLiteral("a"));
    EXPECT_TRUE(ui.message(IUserInteraction::Kind::Question, QStringLiteral("询问"), QStringLiteral("b")));
    EXPECT_FALSE(ui.message(IUserInteraction::Kind::Confirm, QStringLiteral("询问"), QStringLiteral("c")));
    ASSERT_EQ(script.messages().size(), 3);
    EXPECT_EQ(script.messages()[0].title, QStringLiteral("警告"));
    // texts() filters by kind: three boxes were recorded, but only the confirmation's text comes
    // back.
    EXPECT_EQ(script.texts(IUserInteraction::Kind::Confirm), QStringList { QStringLiteral("c") });
}

TEST(UserInteraction, ScopeRestoresPreviousImplementation)
{
    IUserInteraction* before = &userInteraction();
    {
        // The inner block ends the script's life, and its destruction is what puts the earlier
        // implementation back.
        ScriptedInteraction script;
        EXPECT_EQ(&userInteraction(), &script);
    }
    EXPECT_EQ(&userInteraction(), before);
}

TEST(UserInteraction, MessageBoxesCarryTheirTitles)
{
    ScriptedInteraction ui;
    // Only the four asking boxes draw on these. Had ShowError taken the first true, q1 would get
    // false and fail.
    ui.answerQuestions({ true, false, false, true });
    ShowWarning(QStringLiteral("w"));
    EXPECT_TRUE(ShowError(QStringLiteral("e")));
    EXPECT_TRUE(ShowQuestion(QStringLiteral("q1")));
    EXPECT_FALSE(ShowQuestion(QStringLiteral("q2")));
    EXPECT_FALSE(ShowConfirm(QStringLiteral("c1")));
    EXPECT_TRUE(ShowConfirm(QStringLiteral("c2")));
    ShowInfo(QStringLiteral("i"));
    ShowWarningDlg(QStringLiteral("wd"));

    // Questions and confirmations share one title, so only the kind tells them apart.
    // ShowWarningDlg leaves the same record as ShowWarning.
    const std::tuple<Kind, const char*, const char*> expected[] = {
        { Kind::Warning, "警告", "w" },
        { Kind::Error, "错误", "e" },
        { Kind::Question, "询问", "q1" },
        { Kind::Question, "询问", "q2" },
        { Kind::Confirm, "询问", "c1" },
        { Kind::Confirm, "询问", "c2" },
        { Kind::Info, "提示", "i" },
        { Kind::Warning, "警告", "wd" },
    };
    expectMessages(ui, expected);
}

TEST(UserInteraction, WarningMessageBoxButtonsAndRejectWithError)
{
    ScriptedInteraction ui;
    // The buttons decide the kind: OkCancel arrives as a Question and takes false, YesNo as a
    // Confirm and takes true. The default form is a plain Warning, which returns true with no
    // answer left in the queue.
    ui.answerQuestions({ false, true });
    EXPECT_FALSE(WarningMessageBox(QStringLiteral("a"), QStringLiteral("系统提示"), MessageButtons::OkCancel));
    EXPECT_TRUE(WarningMessageBox(QStringLiteral("b"), QStringLiteral("系统提示"), MessageButtons::YesNo));
    EXPECT_TRUE(WarningMessageBox(QStringLiteral("c"), QStringLiteral("系统提示")));
    ASSERT_EQ(ui.messages().size(), 3);
    EXPECT_EQ(ui.messages()[0].kind, Kind::Question);
    EXPECT_EQ(ui.messages()[1].kind, Kind::Confirm);
    EXPECT_EQ(ui.messages()[2].kind, Kind::Warning);
    EXPECT_EQ(ui.messages()[2].title, QStringLiteral("系统提示"));

    // Without this the three earlier boxes would still be counted, and index 0 would not be the
    // error.
    ui.clear();
    // Starts as true so that the false below can only come from RejectWithError writing through
    // its argument.
    bool allow = true;
    RejectWithError(allow, QStringLiteral("不可修改"));
    EXPECT_FALSE(allow);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages()[0].kind, Kind::Error);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("不可修改"));
}

TEST(UserInteraction, ProgressGoesThroughTheSeam)
{
    ScriptedInteraction ui;
    ShowProgressHint(QStringLiteral("检查到有需要计算的清单，请稍候..."), 0, QString(), 0);
    UpdateProgressPro(QStringLiteral("step"), 3, 2, 2);
    CloseProgressHint();
    ShowProgress(5, QStringLiteral("正在打开项目"));
    SetMainProgress(200, QString());
    // One entry for each of the five calls, in call order; the hint window and the main window's
    // progress share this list.
    ASSERT_EQ(ui.progress().size(), 5);
    EXPECT_EQ(ui.progress()[0].what, QStringLiteral("show"));
    EXPECT_EQ(ui.progress()[0].text, QStringLiteral("检查到有需要计算的清单，请稍候..."));
    EXPECT_EQ(ui.progress()[1].what, QStringLiteral("update"));
    EXPECT_EQ(ui.progress()[1].value, 3);
    EXPECT_EQ(ui.progress()[2].what, QStringLiteral("close"));
    EXPECT_EQ(ui.progress()[3].what, QStringLiteral("status"));
    EXPECT_EQ(ui.progress()[3].value, 5);
    EXPECT_EQ(ui.progress()[3].text, QStringLiteral("正在打开项目"));
    EXPECT_EQ(ui.progress()[4].value, 200);
}

// While a batch is open a warning, error or information already shown is not
// shown again (a block of cells refusing one text says it once); another
// text, another kind or title shows; questions are always asked. Once the
// outermost scope closes, the same text shows again.
TEST(UserInteraction, ABatchShowsEachMessageOnce)
{
    ScriptedInteraction ui;
    // Both answers are for the two questions near the end. A suppressed error still returns true
    // and takes none.
    ui.answerQuestions({ true, false });
    {
        MessageBatchScope batch;
        // Three rounds leave one error and one warning: the text is the same, but the kinds are
        // remembered apart.
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(ShowError(QStringLiteral("公式错误")));
            ShowWarning(QStringLiteral("公式错误"));
        }
        ShowError(QStringLiteral("数值超出范围"));
        // Same kind and text as the warning above, but another title, so it shows.
        EXPECT_TRUE(WarningMessageBox(QStringLiteral("公式错误"), QStringLiteral("系统提示")));
        {
            // The inner scope joins the outer one's memory: the error stays suppressed, and the
            // information first shown here is still suppressed after this scope closes.
            MessageBatchScope inner;
            ShowError(QStringLiteral("公式错误"));
            ShowInfo(QStringLiteral("完成"));
        }
        ShowInfo(QStringLiteral("完成"));
        EXPECT_TRUE(ShowQuestion(QStringLiteral("继续吗？")));
        // The second answer differs from the first, which shows that the question was really asked
        // again.
        EXPECT_FALSE(ShowQuestion(QStringLiteral("继续吗？")));
    }
    ShowError(QStringLiteral("公式错误"));

    // Fourteen calls leave these eight boxes.
    const std::tuple<Kind, const char*, const char*> expected[] = {
        { Kind::Error, "错误", "公式错误" },
        { Kind::Warning, "警告", "公式错误" },
        { Kind::Error, "错误", "数值超出范围" },
        { Kind::Warning, "系统提示", "公式错误" },
        { Kind::Info, "提示", "完成" },
        { Kind::Question, "询问", "继续吗？" },
        { Kind::Question, "询问", "继续吗？" },
        { Kind::Error, "错误", "公式错误" },
    };
    expectMessages(ui, expected);
}
