/*
 * Checks a text mask in two ways: a table of mask and text pairs with the expected verdict, and a
 * table of malformed masks with the expected error text. Each row builds its own mask object, so
 * the pattern is parsed in the constructor and no state passes from one row to the next.
 */
#include "dataset/TndMask.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(TndMask, MatchesWholeTextsByTheMaskLanguage)
{
    // A verdict covers the whole text, so "ab" refuses "abc". Letter case is ignored, also inside
    // a range: "BX" passes "[a-c]x". A percent sign stands only for itself, which is why "10%"
    // refuses "100".
    struct Case {
        const char16_t* mask;
        const char16_t* text;
        bool matches;
    } cases[] = {
        { u"1*", u"12", true },
        { u"1*", u"1", true },
        { u"1*", u"21", false },
        { u"1*", u"", false },
        { u"ab*", u"ABC", true },
        { u"ab*", u"abd", true },
        { u"ab*", u"xab", false },
        { u"a?c", u"abc", true },
        { u"a?c", u"ac", false },
        { u"a?c", u"abbc", false },
        { u"*", u"", true },
        { u"**", u"x", true },
        { u"*a", u"ba", true },
        { u"*a", u"ab", false },
        { u"a*b*c", u"aXXbYYc", true },
        { u"a*b*c", u"aXXcYYb", false },
        { u"*ab", u"aab", true }, // the fallback must retry one character later
        { u"ab", u"abc", false },
        { u"[a-c]x", u"bx", true },
        { u"[a-c]x", u"BX", true },
        { u"[a-c]x", u"dx", false },
        { u"[!a-c]x", u"dx", true },
        { u"[!a-c]x", u"bx", false },
        { u"[xyz0-9]", u"5", true },
        { u"[xyz0-9]", u"Y", true },
        { u"[xyz0-9]", u"w", false },
        { u"10%", u"10%", true },
        { u"10%", u"100", false },
        { u"测?", u"测试", true },
        { u"测?", u"测试1", false },
        { u"?", u"\U0001D49C", true }, // a character outside the basic plane is one character
        { u"??", u"\U0001D49C", false },
    };
    for (const Case& c : cases) {
        const QString mask = QString::fromUtf16(c.mask);
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE((mask + QStringLiteral(" ~ ") + text).toStdString());
        EXPECT_EQ(TndMask(mask).matches(text), c.matches);
    }
}

TEST(TndMask, RejectsMalformedMasksNamingThePosition)
{
    // Positions count from 1. In "a[b-]" the dash that lacks its upper bound is the fourth
    // character; in "[abc" the missing bracket is reported at 5, one past the end.
    struct Case {
        const char* mask;
        const char* message;
    } cases[] = {
        { "[abc", "'[abc' is an invalid mask at (5)" },
        { "x[]", "'x[]' is an invalid mask at (3)" },
        { "[-a]", "'[-a]' is an invalid mask at (2)" },
        { "a[b-]", "'a[b-]' is an invalid mask at (4)" },
        { "[!]", "'[!]' is an invalid mask at (3)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        try {
            TndMask mask(QString::fromLatin1(c.mask));
            // Records the failure and goes on, so the remaining masks are still tried.
            ADD_FAILURE() << "no error";
        } catch (const EndInvalidMask& e) {
            EXPECT_EQ(e.userMessage(), QString::fromLatin1(c.message));
        }
    }
}
