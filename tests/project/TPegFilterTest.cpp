/*
 * Checks two readers of chainage text such as K5+200. TPegFilter turns a text into a begin and an
 * end value in metres, which its getters return after ParsePegRange. TPegStrFilter takes a text by
 * SetText, collects the stations in it and sorts them into begin and end lists. Both hold the
 * result of the latest text, and the tables run through one filter object, so remains of an
 * earlier text would show up.
 */
#include "project/util/TPegFilter.h"
#include "project/util/RoundUtils.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(TPegFilter, ParsePegRange)
{
    struct Case {
        const char* text;
        // False also for a range that ends before it begins. Pegs and values are still filled
        // then, as in the first case, 5000 to 4900.
        bool result;
        // The peg comes back in lower case, without spaces and with plain signs in place of
        // full-width ones.
        const char* beginPeg;
        double beginValue;
        // Empty, with value 0, when the text has no range mark. A mark followed by no station
        // repeats the begin, as 5100 to 5100 shows.
        const char* endPeg;
        double endValue;
    };
    // The value is kilometres times 1000 plus metres: K12+300 gives 12300. At least two metre
    // digits are needed after a plus, so K5+0 fails and K5+00 passes, and digits after the third
    // are cut, so k12+3456 reads as 12345. A hyphen does not mark a range. A minus sign counts
    // from the origin backwards and needs zero kilometres and a value other than 0, so K1-100 and
    // K0-0 are refused.
    const Case cases[] = {
        { "K5+000~K4+900", false, "k5+000", 5000, "k4+900", 4900 },
        { "K5+000~K5+200", true, "k5+000", 5000, "k5+200", 5200 },
        { "K5+100 ～ 其他", true, "k5+100", 5100, "k5+100", 5100 },
        { "K5+0", false, "", 0, "", 0 },
        { "K5+00", true, "k5+00", 5000, "", 0 },
        { "K 12 + 300", true, "k12+300", 12300, "", 0 },
        { "k12+3456", true, "k12+345", 12345, "", 0 },
        { "12+345", false, "", 0, "", 0 },
        { "K1+100-K1+300", true, "k1+100", 1100, "", 0 },
        { "K1+200.5～K1+300.25", true, "k1+200.5", 1200.5, "k1+300.25", 1300.25 },
        { "路基K0+500＋K0+600", true, "k0+500", 500, "", 0 },
        { "kk2+050", true, "k2+050", 2050, "", 0 },
        { "k+1k3+12.5.6", true, "k3+12.5", 3012.5, "", 0 },
        { "", false, "", 0, "", 0 },
        // Stations before the origin.
        { "K0-100~K0+200", true, "k0-100", -100, "k0+200", 200 },
        { "K0－1250.5", true, "k0-1250.5", -1250.5, "", 0 },
        { "K00-5～K0-2", true, "k00-5", -5, "k0-2", -2 },
        { "K0-0", false, "", 0, "", 0 },
        { "K1-100", false, "", 0, "", 0 },
    };
    TPegFilter filter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(filter.ParsePegRange(QString::fromUtf8(c.text)), c.result);
        EXPECT_EQ(filter.BeginPeg(), QString::fromUtf8(c.beginPeg));
        EXPECT_DOUBLE_EQ(filter.BeginValue(), c.beginValue);
        EXPECT_EQ(filter.EndPeg(), QString::fromUtf8(c.endPeg));
        EXPECT_DOUBLE_EQ(filter.EndValue(), c.endValue);
    }
}

// Every chainage the program writes is read back as the same value.
TEST(TPegFilter, ReadsBackWhatFormatPegTextWrites)
{
    // The metres written and the value expected back. Three decimals survive, as in -12345.678,
    // while a fourth is rounded and must carry into the kilometres: 5999.9996 comes back as 6000.
    const std::pair<double, double> cases[] = {
        { -100, -100 },
        { -0.5, -0.5 },
        { -1250.25, -1250.25 },
        { -12345.678, -12345.678 },
        { -999.9996, -1000 },
        { 0, 0 },
        { 800, 800 },
        { 12345.6, 12345.6 },
        { 5999.9996, 6000 },
    };
    TPegFilter filter;
    for (const auto& [metres, read] : cases) {
        const QString text = FormatPegText(metres);
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(filter.ParsePegRange(text));
        EXPECT_DOUBLE_EQ(filter.BeginValue(), read);
        EXPECT_EQ(IsPegText(text), true);
    }
}

// Both calls give the same object and it keeps its last result, so values have to be read before
// other code parses a text with it.
TEST(TPegFilter, ProgramWideInstance)
{
    EXPECT_EQ(&GetPegFilter(), &GetPegFilter());
    EXPECT_TRUE(GetPegFilter().ParsePegRange(QStringLiteral("K1+000~K2+000")));
    EXPECT_DOUBLE_EQ(GetPegFilter().EndValue(), 2000);
}

TEST(TPegStrFilter, SplitsBeginAndEndStations)
{
    struct Case {
        const char* text;
        QStringList matches;
        const char* begin;
        const char* end;
    };
    // Several stations are joined with "/". A range mark puts what stands before it in the begin
    // list and the rest in the end list. Without one, the last station is the end and those before
    // it are the begin, while a single station is both. Spelling is kept as written, including
    // lower case and the full-width plus, unlike in TPegFilter.
    const Case cases[] = {
        { "K1+100～K1+300", { QStringLiteral("K1+100"), QStringLiteral("K1+300") }, "K1+100", "K1+300" },
        { "K1+100、K2+200、K3+300", { QStringLiteral("K1+100"), QStringLiteral("K2+200"), QStringLiteral("K3+300") },
            "K1+100/K2+200", "K3+300" },
        { "K1+100～K1+200、K3+300", { QStringLiteral("K1+100"), QStringLiteral("K1+200"), QStringLiteral("K3+300") },
            "K1+100", "K1+200/K3+300" },
        { "K1+100", { QStringLiteral("K1+100") }, "K1+100", "K1+100" },
        { "k1+2.5.6", { QStringLiteral("k1+2.5.6") }, "k1+2.5.6", "k1+2.5.6" },
        { "ZK1+100-YK1+300", { QStringLiteral("ZK1+100"), QStringLiteral("YK1+300") }, "ZK1+100", "YK1+300" },
        { "K1＋100~K2+000", { QStringLiteral("K1＋100"), QStringLiteral("K2+000") }, "K1＋100", "K2+000" },
        // Letters before the K are Latin letters only, not "_" or "^".
        { "_K1+100 ^K2+200", { QStringLiteral("K1+100"), QStringLiteral("K2+200") }, "K1+100", "K2+200" },
        { "没有桩号", {}, "", "" },
    };
    TPegStrFilter filter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        filter.SetText(QString::fromUtf8(c.text));
        QStringList matches;
        for (const TPegInfo& peg : filter.Pegs())
            matches << peg.Text();
        EXPECT_EQ(matches, c.matches);
        EXPECT_EQ(filter.GetBeginPegs(), QString::fromUtf8(c.begin));
        EXPECT_EQ(filter.GetEndPegs(), QString::fromUtf8(c.end));
    }
}

TEST(TPegStrFilter, PositionsAreOneBasedCharacters)
{
    TPegStrFilter filter;
    filter.SetText(QStringLiteral("桥梁K1+100～K1+300"));
    // Guards the indexing below. The two leading characters take positions 1 and 2, so the first
    // station starts at 3 and, being 6 long, ends at 8. The range mark is 9 and the second station
    // starts at 10.
    ASSERT_EQ(filter.Pegs().size(), 2);
    EXPECT_EQ(filter.Pegs()[0].Position(), 3);
    EXPECT_EQ(filter.Pegs()[0].Length(), 6);
    EXPECT_EQ(filter.Pegs()[1].Position(), 10);
    EXPECT_EQ(filter.BeginPegList().size(), 1);
    EXPECT_EQ(filter.EndPegList().size(), 1);
}
