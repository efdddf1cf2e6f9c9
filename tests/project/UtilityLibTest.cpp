/*
 * Checks the general helpers: rounding, number parsing, hierarchical codes, file and folder
 * handling, and small conversions. The pure functions are tested by value, several through tables
 * of cases. The file tests each build their own tree in a temporary program folder and read the
 * files back, so they do not depend on one another.
 */
#include "project/util/UtilityLib.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

} // namespace

TEST(UtilityLib, AdvRoundTo)
{
    // The second argument is a power of ten, so -2 rounds to hundredths. The double nearest to
    // 1.005 lies slightly below it, and simply scaling by 100 and rounding would give 1.00; the
    // function has to make up for that error.
    EXPECT_EQ(AdvRoundTo(1.005, -2), 1.01);
    EXPECT_EQ(AdvRoundTo(12.5, 0), 13.0);
    // Halves go away from zero on both sides: 12.5 becomes 13 and -12.5 becomes -13.
    EXPECT_EQ(AdvRoundTo(-12.5, 0), -13.0);
    // 37.5 / 80 * 100 is 46.875, a half at the third decimal, which goes up to 46.88.
    EXPECT_EQ(AdvRoundTo(37.5 / 80 * 100, -2), 46.88);
}

TEST(UtilityLib, CheckNumeric)
{
    // Outer blanks are allowed, and digits on one side of the point are enough, but an exponent
    // needs digits of its own. Forms that C's strtod would accept, such as inf, nan and 0x10, are
    // refused, as are grouping commas and the full-width digit.
    const std::pair<const char*, bool> cases[] = {
        { "1", true },
        { "-1.5", true },
        { " 2 ", true },
        { ".5", true },
        { "5.", true },
        { "+3", true },
        { "1e3", true },
        { "2.5E-2", true },
        { "", false },
        { ".", false },
        { "abc", false },
        { "1,000", false },
        { "inf", false },
        { "nan", false },
        { "0x10", false },
        { "1.2.3", false },
        { "+", false },
        { "１", false },
        { "1e", false },
        { "1 2", false },
        { "1+2", false },
    };
    for (const auto& [text, numeric] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CheckNumeric(QString::fromUtf8(text)), numeric);
    }
    EXPECT_EQ(ParseNumberText(QStringLiteral(" -12.25 ")), -12.25);
}

TEST(UtilityLib, CheckStringNull)
{
    EXPECT_TRUE(CheckStringNull(QString()));
    EXPECT_TRUE(CheckStringNull(QStringLiteral("  ")));
    EXPECT_FALSE(CheckStringNull(QStringLiteral(" a ")));
}

TEST(UtilityLib, CompareCode)
{
    struct Case {
        const char* a;
        const char* b;
        char separator;
        int expected;
    };
    // Codes are compared segment by segment, and numeric segments by value: 2 comes before 10, and
    // 02 equals 2. A code that continues another comes after it, and a numeric segment comes
    // before a lettered one. The 24-digit segment does not fit a 64-bit integer and must still
    // compare as larger than 99. 甲 comes before 乙 although its code point is the higher one, so
    // comparing code units would fail here.
    const Case cases[] = {
        { "1-2", "1-10", '-', -1 },
        { "1-10", "1-2", '-', 1 },
        { "1-2", "1-2", '-', 0 },
        { "1-02", "1-2", '-', 0 },
        { "1-2", "1-2-1", '-', -1 },
        { "1-2a", "1-2b", '-', -1 },
        { "1-a", "1-1", '-', 1 },
        { "1-123456789012345678901234", "1-99", '-', 1 },
        { "1.0.1.23", "1.0.1.5", '.', 1 },
        { "1.0.1.23", "1.0.1.23", '.', 0 },
        { "403-1", "403-1-1", '-', -1 },
        { "甲", "乙", '-', -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        // Results are compared exactly, so the function has to return -1, 0 or 1 and not just a
        // value of the right sign.
        EXPECT_EQ(CompareCode(QString::fromUtf8(c.a), QString::fromUtf8(c.b), QLatin1Char(c.separator)), c.expected);
    }
}

TEST(UtilityLib, ConvertDigitCodeMakesTextOrderCodeOrder)
{
    // Each numeric segment is filled with zeros up to the given width. A segment with letters
    // stays as it is, a longer number is not cut, and an empty code stays empty instead of
    // becoming zeros.
    EXPECT_EQ(ConvertDigitCode(QStringLiteral("1-2-10"), 3, u'-'), QStringLiteral("001-002-010"));
    EXPECT_EQ(ConvertDigitCode(QStringLiteral("101-1"), 4, u'-'), QStringLiteral("0101-0001"));
    EXPECT_EQ(ConvertDigitCode(QStringLiteral("1-a-2"), 3, u'-'), QStringLiteral("001-a-002"));
    EXPECT_EQ(ConvertDigitCode(QStringLiteral("1234"), 3, u'-'), QStringLiteral("1234"));
    EXPECT_EQ(ConvertDigitCode(QString(), 3, u'-'), QString());
    // As plain text "1-2" would come after "1-10"; padded, 001-002 comes before 001-010. This
    // holds only while no number has more digits than the width.
    EXPECT_LT(ConvertDigitCode(QStringLiteral("1-2"), 3, u'-'), ConvertDigitCode(QStringLiteral("1-10"), 3, u'-'));
}

TEST(UtilityLib, CodeSegments)
{
    EXPECT_EQ(GetPrefixOfCode(QStringLiteral("1-2-3"), u'-'), QStringLiteral("1-2"));
    // A code of one segment has no prefix, yet it is its own last segment, as the last check
    // shows.
    EXPECT_EQ(GetPrefixOfCode(QStringLiteral("1"), u'-'), QString());
    EXPECT_EQ(GetLastSetmentOfCode(QStringLiteral("1-2-3"), u'-'), QStringLiteral("3"));
    EXPECT_EQ(GetLastSetmentOfCode(QStringLiteral("1"), u'-'), QStringLiteral("1"));
}

TEST(UtilityLib, CopyFileOverAnExistingOne)
{
    TempProgramFolder dir;
    const QString source = dir.filePath(QStringLiteral("a.txt"));
    const QString target = dir.filePath(QStringLiteral("sub/b.txt"));
    writeFile(source, "new content");
    writeFile(target, "old");
    // QFile::copy does not overwrite an existing target, so replacing the old file takes more than
    // that call.
    ASSERT_TRUE(CopyFileOrFolder(source, target));
    EXPECT_EQ(readFile(target), QByteArray("new content"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no side file is left behind";
    // Copying a file onto itself must succeed without emptying it, which a copy that first removes
    // the target would do.
    EXPECT_TRUE(CopyFileOrFolder(source, source));
    EXPECT_EQ(readFile(source), QByteArray("new content"));
    // A missing source is reported as failure, and the target keeps its content; it must not be
    // removed before the source is known to exist.
    EXPECT_FALSE(CopyFileOrFolder(dir.filePath(QStringLiteral("missing")), target));
    EXPECT_EQ(readFile(target), QByteArray("new content"));
}

TEST(UtilityLib, CopyFolderWithContent)
{
    TempProgramFolder dir;
    writeFile(dir.filePath(QStringLiteral("src/a.txt")), "a");
    writeFile(dir.filePath(QStringLiteral("src/deep/er/b.txt")), "b");
    writeFile(dir.filePath(QStringLiteral("dst/a.txt")), "old");
    // The content of src goes straight into the existing dst, not into dst/src. Files of the same
    // name are replaced, and missing subfolders are created.
    ASSERT_TRUE(CopyFileOrFolder(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("dst"))));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("dst/a.txt"))), QByteArray("a"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("dst/deep/er/b.txt"))), QByteArray("b"));
}

TEST(UtilityLib, CreateAndDeleteFolders)
{
    TempProgramFolder dir;
    const QString deep = dir.filePath(QStringLiteral("x/y/z"));
    EXPECT_TRUE(CreateDirectoryInDeep(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    writeFile(deep + QStringLiteral("/f.txt"), "f");

    // A link inside the folder is removed, not followed.
    const QString kept = dir.filePath(QStringLiteral("kept/k.txt"));
    writeFile(kept, "k");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("kept")), dir.filePath(QStringLiteral("x/link"))));

    EXPECT_TRUE(DeleteFileOrFolder(dir.filePath(QStringLiteral("x"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
    // k.txt was reachable through the link in the deleted folder; its survival shows that the
    // deletion did not go through it.
    EXPECT_EQ(readFile(kept), QByteArray("k"));
    EXPECT_TRUE(DeleteFileOrFolder(kept));
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_TRUE(DeleteFileOrFolder(kept)) << "nothing left is success";
}

TEST(UtilityLib, ExtractSimpleFileName)
{
    EXPECT_EQ(ExtractSimpleFileName(QStringLiteral("/a/b/Main.dat")), QStringLiteral("Main"));
    // Only the last extension goes, and a backslash separates folders as a slash does, whatever
    // the platform.
    EXPECT_EQ(ExtractSimpleFileName(QStringLiteral("C:\\x\\y.tar.gz")), QStringLiteral("y.tar"));
    EXPECT_EQ(ExtractSimpleFileName(QStringLiteral("noext")), QStringLiteral("noext"));
    // The dot belongs to the folder name and must not be taken for the start of an extension.
    EXPECT_EQ(ExtractSimpleFileName(QStringLiteral("a.b/c")), QStringLiteral("c"));
}

TEST(UtilityLib, ExeFileVersionOfTheRunningProgram)
{
    // The expected text has to equal the version built into this test program, so the two change
    // together.
    EXPECT_EQ(GetExeFileVersion(QCoreApplication::applicationFilePath()), QStringLiteral("1.0.1.23"));
    TempProgramFolder dir;
    writeFile(dir.filePath(QStringLiteral("other")), "x");
    // A file without version information gives an empty text.
    EXPECT_EQ(GetExeFileVersion(dir.filePath(QStringLiteral("other"))), QString());
}

TEST(UtilityLib, RandomString)
{
    const QString text = GetRandomString(64);
    EXPECT_EQ(text.size(), 64);
    for (const QChar c : text)
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) << unsigned(c.unicode());
    // Should the characters be evenly drawn from the 36 allowed ones, two equal texts of 16 would
    // be a chance of one in 36^16, so a failure here means the generator repeats itself.
    EXPECT_NE(GetRandomString(16), GetRandomString(16));
    EXPECT_TRUE(GetRandomString(0).isEmpty());
}

TEST(UtilityLib, FilterFiles)
{
    TempProgramFolder dir;
    writeFile(dir.filePath(QStringLiteral("b.SRT")), "");
    writeFile(dir.filePath(QStringLiteral("a.srt")), "");
    writeFile(dir.filePath(QStringLiteral("c.txt")), "");
    writeFile(dir.filePath(QStringLiteral("d.srt/inner.srt")), "");
    // Names come without their folder. Case does not matter for the match, the folder d.srt is not
    // listed although its name fits, and the search does not enter it.
    const QStringList expected { QStringLiteral("a.srt"), QStringLiteral("b.SRT") };
    EXPECT_EQ(FilterFiles(dir.path(), QStringLiteral(".srt")), expected);
    EXPECT_EQ(FilterFiles(dir.path(), QStringLiteral("srt")), expected);
    EXPECT_EQ(FilterFiles(dir.path(), QStringLiteral("*.srt")), expected);
}

TEST(UtilityLib, CheckFileNameLegal)
{
    // Chinese names and inner spaces are legal. Refused are blank names, the folder entries "."
    // and "..", both path separators, the other characters Windows reserves, and a control
    // character.
    const std::pair<const char*, bool> cases[] = {
        { "标段一", true },
        { "a b.mtf", true },
        { "", false },
        { " ", false },
        { ".", false },
        { "..", false },
        { "a/b", false },
        { "a\\b", false },
        { "a:b", false },
        { "a*", false },
        { "a?", false },
        { "a\"b", false },
        { "a<b", false },
        { "a>b", false },
        { "a|b", false },
        { "a\tb", false },
    };
    for (const auto& [name, legal] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CheckFileNameLegal(QString::fromUtf8(name)), legal);
    }
}

TEST(UtilityLib, VarToIntDef)
{
    EXPECT_EQ(VarToIntDef(QVariant(), 5), 5);
    EXPECT_EQ(VarToIntDef(QVariant(QString()), 5), 5);
    EXPECT_EQ(VarToIntDef(QVariant(QStringLiteral("12")), 5), 12);
    // QVariant::toInt gives 0 for a text that is no number, so a default of 5 shows that the
    // failure is noticed and not just converted.
    EXPECT_EQ(VarToIntDef(QVariant(QStringLiteral("x")), 5), 5);
    EXPECT_EQ(VarToIntDef(QVariant(7), 5), 7);
}
