#include "tests/support/Shots.h"
#include "ui/common/TWindowInteraction.h"
#include "ui/dialogs/TProgressHintForm.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace
{

struct CloseAfter {
    ~CloseAfter() { TProgressHintForm::Close(); }
};

} // namespace

TEST(TProgressHintForm, ItsHeightFollowsTheGaugesShown)
{
    CloseAfter close;
    struct Case {
        int main;
        int sub;
        int height;
    };
    const Case cases[] = { { 0, 0, 48 }, { 10, 0, 66 }, { 10, 5, 106 }, { 0, 5, 106 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        TProgressHintForm* form = TProgressHintForm::Open(
            QStringLiteral("正在接收项目并升级数据"), c.main, QStringLiteral("第一步"), c.sub);
        EXPECT_EQ(TProgressHintForm::Current(), form);
        EXPECT_EQ(form->height(), c.height);
        EXPECT_EQ(form->width(), 540);
        EXPECT_EQ(form->GaugeShown(false), c.main != 0);
        EXPECT_EQ(form->GaugeShown(true), c.sub != 0);
        EXPECT_EQ(form->Caption(false), QStringLiteral("正在接收项目并升级数据"));
    }
}

TEST(TProgressHintForm, GaugesStayBetweenZeroAndTheirMaximum)
{
    CloseAfter close;
    TProgressHintForm::Open(QStringLiteral("正在导出"), 4, QStringLiteral("标段"), 3);
    TProgressHintForm* form = TProgressHintForm::Current();
    EXPECT_EQ(form->PercentText(false), QStringLiteral("  0%"));
    SetProgressHintPos(1, 2);
    EXPECT_EQ(form->Position(false), 1);
    EXPECT_EQ(form->Position(true), 2);
    EXPECT_EQ(form->PercentText(false), QStringLiteral(" 25%"));
    EXPECT_EQ(form->PercentText(true), QStringLiteral(" 66%"));
    StepProgressHint(true);
    StepProgressHint(true); // at the maximum it stays there
    EXPECT_EQ(form->Position(true), 3);
    EXPECT_EQ(form->PercentText(true), QStringLiteral("100%"));
    IncProgressHintPos(10, false);
    EXPECT_EQ(form->Position(false), 4);
    IncProgressHintPos(-10, false);
    EXPECT_EQ(form->Position(false), 0);
    SetProgressHintText(QStringLiteral("第二步"), true);
    EXPECT_EQ(form->Caption(true), QStringLiteral("第二步"));
    SetProgressHintPos(3, 1);
    form->show();
    saveShot(*form, QStringLiteral("progress-window"));
}

TEST(TProgressHintForm, ClosingWithoutAWindowDoesNothing)
{
    TProgressHintForm::Close();
    EXPECT_EQ(TProgressHintForm::Current(), nullptr);
    TProgressHintForm::Close();
    SetProgressHintPos(1, 1);
    StepProgressHint(false);
    IncProgressHintPos(1, true);
    SetProgressHintText(QStringLiteral("无"), false);
    EXPECT_EQ(TProgressHintForm::Current(), nullptr);
}

TEST(TProgressHintForm, TheSeamsCallsReachTheWindow)
{
    CloseAfter close;
    TWindowInteraction window;
    UserInteractionScope seam(window);
    ShowProgressHint(QStringLiteral("检查到有需要计算的清单，请稍候..."), 0, QString(), 0);
    ASSERT_NE(TProgressHintForm::Current(), nullptr);
    EXPECT_EQ(TProgressHintForm::Current()->height(), 48);
    CloseProgressHint();
    EXPECT_EQ(TProgressHintForm::Current(), nullptr);

    ShowProgressHint(QStringLiteral("正在生成汇总文件"), 10, QString(), 0);
    UpdateProgressPro(QStringLiteral("第 3 项"), 3, 2, 2);
    UpdateProgressPro(QStringLiteral("第 5 项"), 2, 2, 1);
    TProgressHintForm* form = TProgressHintForm::Current();
    EXPECT_EQ(form->Position(false), 5);
    EXPECT_EQ(form->Caption(false), QStringLiteral("第 5 项"));
    UpdateProgressPro(QStringLiteral("完成"), 40, 2, 1); // past the maximum: maximum - 2
    EXPECT_EQ(form->Position(false), 8);
}
