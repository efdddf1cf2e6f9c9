/*
 * Pins down how a list of approvers is filled, searched and emptied, and how an opinion's text is
 * converted when it is stored. One test adds approvers, whose indexes follow the order of adding,
 * and looks them up by index and by user ID. The other feeds opinions in by two routes, through
 * the list and straight into a single approver.
 */
#include "project/tender/TCheckers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

TEST(TCheckers, ApproversAreFoundByIndexAndUserID)
{
    TCheckers checkers;
    EXPECT_EQ(checkers.AddChecker(7, QStringLiteral("张三"), QStringLiteral("监理"), QStringLiteral("同意"),
                  QStringLiteral("2024-03-05 10:00")),
        0);
    EXPECT_EQ(checkers.AddChecker(9, QStringLiteral("李四"), QStringLiteral("业主"), {}, {}), 1);
    EXPECT_EQ(checkers.AddChecker(7, QStringLiteral("张三"), QStringLiteral("监理"), {}, {}), 2);
    EXPECT_EQ(checkers.GetCount(), 3);

    struct Case {
        int index;
        const char* name; // nullptr: none
    };
    // Both edges are tried: -1 and 3 lie just outside the three entries and must give null.
    const Case cases[] = { { -1, nullptr }, { 0, "张三" }, { 1, "李四" }, { 2, "张三" }, { 3, nullptr } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TChecker* checker = checkers.GetChecker(c.index);
        if (!c.name) {
            EXPECT_EQ(checker, nullptr);
            continue;
        }
        ASSERT_NE(checker, nullptr);
        EXPECT_EQ(checker->Name(), QString::fromUtf8(c.name));
        EXPECT_EQ(checker->Index(), c.index);
    }
    EXPECT_EQ(checkers.FindByID(7), checkers.GetChecker(0)) << "the first approver of that user";
    EXPECT_EQ(checkers.FindByID(8), nullptr);
    EXPECT_EQ(checkers.GetChecker(0)->DateTime(), QStringLiteral("2024-03-05 10:00"));
    EXPECT_EQ(checkers.GetChecker(1)->Role(), QStringLiteral("业主"));

    // An approver is made current first so that Clear has a pointer to reset; a kept one would
    // refer to an entry no longer listed.
    checkers.SetCurrent(checkers.GetChecker(1));
    checkers.Clear();
    EXPECT_EQ(checkers.GetCount(), 0);
    EXPECT_EQ(checkers.Current(), nullptr);
}

TEST(TCheckers, OpinionsAreUnescapedAndLineBreakMarksBecomeBars)
{
    struct Case {
        const char* opinion;
        const char* stored;
    };
    // Incoming text carries ♂ in place of a percent sign, and AddChecker must turn it back.
    const Case cases[] = {
        { "同意，数量核实无误", "同意，数量核实无误" },
        { "完成率50♂", "完成率50%" },
    };
    TCheckers checkers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opinion);
        const int index = checkers.AddChecker(1, {}, {}, QString::fromUtf8(c.opinion), {});
        EXPECT_EQ(checkers.GetChecker(index)->Opinion(), QString::fromUtf8(c.stored));
    }

    // The doubled backslashes make each mark four plain characters, not a real line end. Letter
    // case does not matter, while a lone \n mark stays.
    const Case opinions[] = {
        { "第一行\\r\\n第二行", "第一行|第二行" },
        { "a\\R\\Nb\\r\\nc", "a|b|c" },
        { "only \\n stays", "only \\n stays" },
    };
    for (const Case& c : opinions) {
        SCOPED_TRACE(c.opinion);
        TChecker checker;
        checker.SetOpinion(QString::fromUtf8(c.opinion));
        EXPECT_EQ(checker.Opinion(), QString::fromUtf8(c.stored));
    }
}

} // namespace
