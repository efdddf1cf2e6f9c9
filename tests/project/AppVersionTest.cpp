/*
 * Checks the program's version text, cut to a number of parts, and the comparison of two version
 * texts. The comparison's result tells where they differ as well as which is greater, and
 * unreadable input is reported to the user.
 */
#include "project/util/AppVersion.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

TEST(AppVersion, AppVersion)
{
    EXPECT_EQ(GetAppVersion(1), QStringLiteral("1"));
    EXPECT_EQ(GetAppVersion(2), QStringLiteral("1.0"));
    EXPECT_EQ(GetAppVersion(3), QStringLiteral("1.0.1"));
    EXPECT_EQ(GetAppVersion(4), QStringLiteral("1.0.1.23"));
    // Only 1 to 4 parts can be asked for; other counts give an empty text.
    EXPECT_EQ(GetAppVersion(0), QString());
    EXPECT_EQ(GetAppVersion(5), QString());
}

TEST(AppVersion, CompareVersion)
{
    struct Case {
        const char* a;
        const char* b;
        int count;
        int expected;
    };
    const Case cases[] = {
        { "1.0.1.23", "1.0.0.0", 4, 3 },
        { "", "0.0.0.0", 4, 0 },
        { "1.0.1.23", "1.0.1.5", 4, 4 },
        { "1.0.1.23", "1.0.1.5", 3, 0 },
        { "2.0.0.0", "10.0.0.0", 4, -1 },
        { "1.0.1.23", "1.0.1.23", 4, 0 },
    };
    ScriptedInteraction ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(CompareVersion(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.count), c.expected);
    }
    EXPECT_TRUE(ui.messages().isEmpty());

    // Too few parts, a letter, a negative part and an empty part are all refused with -10, which
    // no real comparison of four parts can return.
    for (const char* bad : { "1.0.1", "1.0.0.X", "1.0.0.-1", "1..0.0" }) {
        SCOPED_TRACE(bad);
        // Each round expects exactly one message, so the previous one must go.
        ui.clear();
        EXPECT_EQ(CompareVersion(QString::fromUtf8(bad), QStringLiteral("1.0.0.0"), 4), -10);
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_EQ(ui.messages()[0].text, QStringLiteral("无法比较文件版本！"));
        EXPECT_EQ(ui.messages()[0].title, QStringLiteral("警告"));
    }
}
