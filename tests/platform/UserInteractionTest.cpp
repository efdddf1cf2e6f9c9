#include "platform/UserInteraction.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

TEST(UserInteraction, WithoutInstalledUiQuestionsAnswerNo)
{
    EXPECT_FALSE(userInteraction().message(
        IUserInteraction::Kind::Question, QStringLiteral("询问"), QStringLiteral("继续吗？")));
    EXPECT_FALSE(
        userInteraction().message(IUserInteraction::Kind::Confirm, QStringLiteral("询问"), QStringLiteral("继续吗？")));
    EXPECT_TRUE(
        userInteraction().message(IUserInteraction::Kind::Info, QStringLiteral("提示"), QStringLiteral("完成")));
    EXPECT_FALSE(userInteraction().selectOpenFile(QStringLiteral("(*.xls)|*.xls")).has_value());
}

TEST(UserInteraction, ScriptRecordsMessagesAndAnswersInOrder)
{
    ScriptedInteraction script;
    script.answerQuestions({ true, false });
    IUserInteraction& ui = userInteraction();
    ui.message(IUserInteraction::Kind::Warning, QStringLiteral("警告"), QStringLiteral("a"));
    EXPECT_TRUE(ui.message(IUserInteraction::Kind::Question, QStringLiteral("询问"), QStringLiteral("b")));
    EXPECT_FALSE(ui.message(IUserInteraction::Kind::Confirm, QStringLiteral("询问"), QStringLiteral("c")));
    ASSERT_EQ(script.messages().size(), 3);
    EXPECT_EQ(script.messages()[0].title, QStringLiteral("警告"));
    EXPECT_EQ(script.texts(IUserInteraction::Kind::Confirm), QStringList { QStringLiteral("c") });
}

TEST(UserInteraction, ScopeRestoresPreviousImplementation)
{
    IUserInteraction* before = &userInteraction();
    {
        ScriptedInteraction script;
        EXPECT_EQ(&userInteraction(), &script);
    }
    EXPECT_EQ(&userInteraction(), before);
}
