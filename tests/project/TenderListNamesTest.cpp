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

TEST(TenderListNames, EmptyBlankAndDotNamesAreRefused)
{
    for (const char* name : { "", "   ", "\t", ".", "..", " .. " }) {
        SCOPED_TRACE(name);
        EXPECT_THROW(CheckNodeName(QString::fromUtf8(name)), EQmError);
    }
    for (const char* name : { "一期", "...", ".a", "K0" }) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(CheckNodeName(QString::fromUtf8(name)));
    }
}

} // namespace
