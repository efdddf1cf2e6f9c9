/*
 * Feeds tables of names to the rules that stand between a tender list and the file system. Names
 * that come from a list are accepted or refused as they are, while free text is rewritten into a
 * usable file name or cut to length. CheckNodeName guards the names of list nodes and reports a
 * bad one by throwing. The checks work on strings alone, so the folders they mention need not
 * exist.
 */
#include "project/manager/TenderListNames.h"
#include "platform/QmError.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

TEST(TenderListNames, OnlyPlainNamesInTheirFolderBecomePaths)
{
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {
        { "{5F0C3E0A-1B2C-4D5E-8F90-A1B2C3D4E5F6}", true },
        { "一标段.mtf", true },
        { "tender", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "../x", false },
        { "..\\x", false },
        { "/etc/passwd", false },
        { "a/b", false },
        { "C:tender", false },
        { ".hidden", false },
        { "a\tb", false },
        { "a*b", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(IsPlainListFileName(name), c.plain);
        // A refused name gives an empty path, not an exception, so a caller has to test for it. An
        // accepted name is appended unchanged to a folder that already ends in a slash.
        EXPECT_EQ(ListFilePath(QStringLiteral("/p/我的项目/"), name),
            c.plain ? QStringLiteral("/p/我的项目/") + name : QString());
    }
}

TEST(TenderListNames, NamesAreMadeSafeForFileNames)
{
    struct Case {
        const char* name;
        const char* safe;
    };
    // Unsafe characters are replaced first, then dots and spaces are taken off: "../../etc"
    // becomes ".._.._etc" and, without its leading dots, "_.._etc". Dots inside the name stay.
    // When nothing is left, as with "..", the result is "_", so a file name is never empty.
    const Case cases[] = {
        { "一标段", "一标段" },
        { "K0+000~K5+200", "K0+000~K5+200" },
        { "../../etc", "_.._etc" },
        { "a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j" },
        { "...隐藏", "隐藏" },
        { " 名称. ", "名称" },
        { "line\nbreak", "line_break" },
        { "", "_" },
        { "..", "_" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SafeFileNameFromText(QString::fromUtf8(c.name)), QString::fromUtf8(c.safe));
    }
    EXPECT_EQ(SafeFileNameFromText(QString(300, QLatin1Char('x'))).size(), 100);
}

// Long names, and names whose cut falls inside a character: a name is stored
// in the list at most 100 characters long, and a file name made of it stays
// within 255 bytes of UTF-8 with its suffix kept whole.
TEST(TenderListNames, LongNamesAreCutWhereACharacterEnds)
{
    const QString cjk70 = QString(70, QChar(0x6807));
    const QString cjk100 = QString(100, QChar(0x6807));
    const QString cjk200 = QString(200, QChar(0x6bb5));
    const QString wide = QString::fromUtf8("\xf0\xa0\x80\x80"); // U+20000, a surrogate pair, 4 bytes
    const QString accented = QStringLiteral("e\u0301"); // a letter with its combining mark
    // This leaves 255 - 29 = 226 bytes for the name. 75 CJK characters of 3 bytes take 225, and
    // the one byte left over cannot hold another.
    const QString suffix = QStringLiteral("[2020-03-03 14,05,09](12).mtf"); // 29 bytes
    struct Case {
        const char* what;
        QString name;
        QString stored; // as the list keeps it
        QString filePart; // the name part of the file name
    };
    // The cut gives up a whole character rather than split it: after 99 letters, the pair or the
    // accented letter would end at 101, so 99 remain. In the mixed names, 10 + 72 * 3 fills the
    // 226 bytes exactly, while 40 * 3 + 26 * 4 = 224 leaves too little room for one more pair.
    // "../K1" stays as it is in the list and changes only in the file name.
    const Case cases[] = {
        { "70 CJK characters", cjk70, cjk70, cjk70 },
        { "100 CJK characters", cjk100, cjk100, cjk100.left(75) }, // 75 * 3 = 255 - 30
        { "101 CJK characters", cjk100 + QChar(0x6807), cjk100, cjk100.left(75) },
        { "200 CJK characters", cjk200, cjk200.left(100), cjk200.left(75) },
        { "a pair across character 100", QString(99, QLatin1Char('a')) + wide + QStringLiteral("b"),
            QString(99, QLatin1Char('a')), QString(99, QLatin1Char('a')) },
        { "a combining mark across character 100", QString(99, QLatin1Char('a')) + accented,
            QString(99, QLatin1Char('a')), QString(99, QLatin1Char('a')) },
        { "CJK after ASCII across byte 226", QString(10, QLatin1Char('K')) + QString(90, QChar(0x6807)),
            QString(10, QLatin1Char('K')) + QString(90, QChar(0x6807)),
            QString(10, QLatin1Char('K')) + QString(72, QChar(0x6807)) },
        { "pairs after CJK across byte 226", QString(40, QChar(0x6807)) + wide.repeated(30),
            QString(40, QChar(0x6807)) + wide.repeated(30), QString(40, QChar(0x6807)) + wide.repeated(26) },
        { "unsafe characters", QStringLiteral("../K1"), QStringLiteral("../K1"), QStringLiteral("_K1") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ListNodeName(c.name), c.stored);
        EXPECT_EQ(ListNodeName(ListNodeName(c.name)), c.stored) << "a stored name stays as it is";
        // The file name is made from the full name, not the stored one, so both limits are applied
        // to the same input.
        const QString file = SafeFileNameWithSuffix(c.name, suffix);
        EXPECT_EQ(file, c.filePart + suffix);
        EXPECT_LE(file.toUtf8().size(), 255);
    }
}

TEST(TenderListNames, EmptyBlankAndDotNamesAreRefused)
{
    for (const char* name : { "", "   ", "\t", ".", "..", " .. " }) {
        SCOPED_TRACE(name);
        EXPECT_THROW(CheckNodeName(QString::fromUtf8(name)), EQmError);
    }
    // Only a name that is blank, "." or ".." once its outer spaces are gone is refused. "..." and
    // ".a" pass here, although a leading dot is not accepted in a list's file name.
    for (const char* name : { "一期", "...", ".a", "K0" }) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(CheckNodeName(QString::fromUtf8(name)));
    }
}

} // namespace
