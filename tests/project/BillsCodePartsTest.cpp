/*
 * Checks how a bill's hierarchical code is split into its per-level parts, and how a chapter
 * number is derived from the other kind of bill code. Both tests are tables of inputs and expected
 * results that include malformed texts.
 */
#include "project/util/BillsCodeParts.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(BillsCodeParts, EachLevelKeepsOnlyItsOwnPart)
{
    struct Case {
        const char* code;
        BillsCodeParts parts;
    };
    // The number of segments decides which field is filled, and the others stay empty. 1-3 has
    // two, so its last one becomes a Chinese numeral; 1-2-3 and 1-2-3-4 keep their last segment as
    // written; from five on, everything after the fourth stays joined, as 5-6.
    const Case cases[] = {
        { "", {} }, { "1", {} }, { "1-3", { QStringLiteral("三"), {}, {}, {} } },
        { "2-10", { QStringLiteral("十"), {}, {}, {} } }, { "1-15", { QStringLiteral("十五"), {}, {}, {} } },
        { "1-a", {} }, // not a number: 0, shown empty
        { "1-2-3", { {}, QStringLiteral("3"), {}, {} } }, { "1-2-3-4", { {}, {}, QStringLiteral("4"), {} } },
        { "1-2-3-4-5", { {}, {}, {}, QStringLiteral("5") } }, { "1-2-3-4-5-6", { {}, {}, {}, QStringLiteral("5-6") } },
        { "1 2 3", { {}, QStringLiteral("3"), {}, {} } }, // blanks separate too
        { "1-2-", { {}, QStringLiteral(""), {}, {} } }, // an empty last part counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const BillsCodeParts parts = SplitBillsCodeParts(QString::fromUtf8(c.code));
        EXPECT_EQ(parts.xiangCode, c.parts.xiangCode);
        EXPECT_EQ(parts.muCode, c.parts.muCode);
        EXPECT_EQ(parts.jieCode, c.parts.jieCode);
        EXPECT_EQ(parts.ximuCode, c.parts.ximuCode);
    }
}

TEST(BillsCodeParts, ChapterOfBillCode)
{
    struct Case {
        const char* bCode;
        int chapter;
    };
    // The chapter is the leading number divided by 100: 203 gives 2, 0101 gives 1 and 99 gives 0.
    // Without a positive leading number the result is -1, so 0 and -1 differ in meaning. A number
    // too large for an int gives the largest int, undivided.
    const Case cases[] = {
        { "203-1", 2 },
        { "101", 1 },
        { "99", 0 },
        { "0101", 1 },
        { "  401-2-a", 4 },
        { "", -1 },
        { "A101", -1 },
        { "0", -1 },
        { "-203", -1 },
        { "99999999999999999999", 2147483647 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bCode);
        EXPECT_EQ(BCodeChapterOf(QString::fromUtf8(c.bCode)), c.chapter);
    }
}
