// Template settings into page geometry: paper, orientation, unit, margins,
// display adjustment, database information and band extents.
#include "printcom/template/TPrintComXML.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

// A page description with the size expected from it, in centimetres and in whole pixels, and
// whether the user is told that the paper is unknown.
struct PaperCase {
    const char* pageInfo;
    double widthCm;
    double heightCm;
    int width;
    int height;
    bool warned;
};

TEST(TemplateSettings, PaperAndOrientationGiveThePageAtNinetySixDpi)
{
    // Pixels are centimetres / 2.54 * 96, rounded: 29.7 gives 1122.5 and so 1123, 21.0 gives 793.7
    // and so 794. A custom size states width before height and has no orientation. The unknown B0
    // falls back to upright A4 with a warning.
    const PaperCase cases[] = {
        { "[A4][横]", 29.7, 21.0, 1123, 794, false },
        { "[A4 210 x 297 mm][纵]", 21.0, 29.7, 794, 1123, false },
        { "[A3][纵]", 29.7, 42.0, 1123, 1587, false },
        { "[自定义][25*35.5]", 25.0, 35.5, 945, 1342, false },
        { "[B0][纵]", 21.0, 29.7, 794, 1123, true },
    };
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(c.pageInfo);
        // Made anew for each case, so that a message from one paper is not counted against the
        // next.
        ScriptedInteraction user;
        TPrintComXML report;
        report.ReadPageInfo(QString::fromUtf8(c.pageInfo));
        EXPECT_DOUBLE_EQ(report.Settings.PageWidthCm, c.widthCm);
        EXPECT_DOUBLE_EQ(report.Settings.PageHeightCm, c.heightCm);
        EXPECT_EQ(report.Settings.PageWidth, c.width);
        EXPECT_EQ(report.Settings.PageHeight, c.height);
        if (c.warned) {
            ASSERT_EQ(user.messages().size(), 1);
            EXPECT_EQ(user.messages().first().title, QStringLiteral("报表"));
            EXPECT_EQ(user.messages().first().text, QStringLiteral("你所选择的纸张类型系统不支持！"));
        } else {
            EXPECT_TRUE(user.messages().isEmpty());
        }
    }
}

// One item alone, or text without brackets, is passed over without an exception, and the settings
// keep their initial zero width and empty name.
TEST(TemplateSettings, PageInfoOfAnotherShapeChangesNothing)
{
    TPrintComXML report;
    report.ReadPageInfo(QStringLiteral("[A4]"));
    report.ReadPageInfo(QStringLiteral("A4|横"));
    EXPECT_EQ(report.Settings.PageWidth, 0);
    EXPECT_EQ(report.Settings.PaperName, QString());
}

TEST(TemplateSettings, MarginsInCentimetresGiveThePageRect)
{
    TPrintComXML report;
    // Paper and unit come before the margins, whose rect is in pixels of this page.
    report.ReadPageInfo(QStringLiteral("[A4][纵]"));
    report.ReadUnit(QStringLiteral("厘米"));
    // The third item is the top margin: 1.5 cm is 56.7 pixels, giving 57, while the left 1 cm
    // gives 38. The right and bottom edges lie 41 pixels inside the 794 by 1123 page.
    report.ReadMargins(QStringLiteral("[1][1][1.5][1]"));
    EXPECT_EQ(report.Settings.PageRect, (TPixelRect { 38, 57, 753, 1082 }));
    EXPECT_DOUBLE_EQ(report.Settings.MarginTop, 1.5);
    // Three margins are no margins at all.
    report.ReadMargins(QStringLiteral("[2][2][2]"));
    EXPECT_EQ(report.Settings.PageRect, (TPixelRect { 38, 57, 753, 1082 }));
    // A wrong number of items is ignored, but an item that is not a number throws.
    EXPECT_THROW(report.ReadMargins(QStringLiteral("[1][x][1][1]")), EPrintComError);
}

TEST(TemplateSettings, DisplayAdjustment)
{
    TPrintComXML report;
    // The scaling of 0.05 reads back as 0.1, so a value this small is raised.
    report.ReadDisplayAdjust(QStringLiteral("[分栏数量^3][缩放比例^0.05]"));
    EXPECT_EQ(report.Settings.ColumnsPerPage, 3);
    EXPECT_DOUBLE_EQ(report.Scaling(), 0.1);
    // Only the scaling changes here; the column count stays at the 3 read before.
    report.ReadDisplayAdjust(QStringLiteral("[COLCOUNTS^5][scaling^1.5]"));
    EXPECT_EQ(report.Settings.ColumnsPerPage, 3);
    EXPECT_DOUBLE_EQ(report.Scaling(), 1.5);
    // Showing empty rows is not what this second item switches on: it sets the moving up of empty
    // rows and leaves ShowEmptyRows false.
    report.ReadDisplayAdjust(QStringLiteral("[连续显示^是][空行显示^是]"));
    EXPECT_TRUE(report.Settings.ContinuousDisplay);
    EXPECT_TRUE(report.Settings.MoveEmptyRowsUp);
    EXPECT_FALSE(report.Settings.ShowEmptyRows);
    // A continuous report is one long page.
    report.ReadPageInfo(QStringLiteral("[A4][纵]"));
    // A hundred A4 heights, 1123 * 100. It relies on the continuous flag set above, before the
    // paper is read.
    EXPECT_EQ(report.Settings.PageHeight, 112300);
    EXPECT_THROW(report.ReadDisplayAdjust(QStringLiteral("[分栏数量^二]")), EPrintComError);
    EXPECT_THROW(report.ReadDisplayAdjust(QStringLiteral("[分栏数量]")), EPrintComError);
}

// The server's key also contains the word for database, yet its value must land in ServerName and
// leave DatabaseName to the next item. An unknown key, and a path without a value, are skipped
// without an exception.
TEST(TemplateSettings, DatabaseItemsAreKnownByTheFirstWordTheyHold)
{
    TPrintComXML report;
    report.ReadDatabaseInfo(QStringLiteral("[驱动^5][数据库服务器^x][数据库^qm][用户^sa][无关^1][路径]"));
    EXPECT_EQ(report.Settings.DbInfo.DataKind, 5);
    EXPECT_EQ(report.Settings.DbInfo.ServerName, QStringLiteral("x"));
    EXPECT_EQ(report.Settings.DbInfo.DatabaseName, QStringLiteral("qm"));
    EXPECT_EQ(report.Settings.DbInfo.UserName, QStringLiteral("sa"));
    EXPECT_EQ(report.Settings.DbInfo.DataPath, QString());
}

TEST(TemplateSettings, VersionTakesTwoIntegers)
{
    TPrintComXML report;
    report.ReadVersion(QStringLiteral("[2][7]"));
    EXPECT_EQ(report.Settings.VersionMajor, 2);
    EXPECT_EQ(report.Settings.VersionMinor, 7);
    // A single number is ignored as a whole, so the major version stays 2 instead of becoming 3.
    report.ReadVersion(QStringLiteral("[3]"));
    EXPECT_EQ(report.Settings.VersionMajor, 2);
    EXPECT_THROW(report.ReadVersion(QStringLiteral("[3][x]")), EPrintComError);
}

TEST(TemplateSettings, TheTemporaryFolderIsAlwaysTheProgramsOwn)
{
    TPrintComXML report;
    // The template's folder is kept as text only; the folder actually used does not follow it.
    report.SetTempFolder(QStringLiteral("c:\\work"));
    EXPECT_EQ(report.Settings.TempFolderText, QStringLiteral("c:\\work"));
    const QString folder = report.TempFolder();
    // In the program's temporary folder, where the start-up clean-up finds it.
    EXPECT_TRUE(folder.startsWith(GetAppTempPath() + QStringLiteral("report-data-"))) << folder.toStdString();
    EXPECT_TRUE(QDir(folder).exists());
    // Neither the group nor other users may read the folder that holds the report's data.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    // Asking again gives the same folder, not a new one per call.
    EXPECT_EQ(report.TempFolder(), folder);
}

TEST(TemplateSettings, BandExtentsAndLayerHeights)
{
    struct Case {
        double height;
        int layers;
        double pixelsPerUnit;
        int extent;
        double layerHeight;
    };
    // The extent is height times pixels per unit in whole pixels, shared evenly among the layers:
    // 1.5 * 40 = 60, and 60 / 2 = 30. In the last case 26.46 becomes 26. With no layers the layer
    // height is 0, not a division by zero.
    const Case cases[] = {
        { 1.5, 2, 40, 60, 30 },
        { 0, 0, 37.8, 0, 0 },
        { 1, 3, 96, 96, 32 },
        { 0.7, 0, 96 / 2.54, 26, 0 },
    };
    for (const Case& c : cases) {
        const TBandExtent band = ComputeBandExtent(c.height, c.layers, c.pixelsPerUnit);
        EXPECT_EQ(band.Extent, c.extent) << c.height;
        EXPECT_DOUBLE_EQ(band.LayerHeight, c.layerHeight) << c.height;
    }
}

} // namespace
