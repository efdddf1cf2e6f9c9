// The page-level settings of a template: version, paper, unit, margins,
// display adjustment and database information.
#include "printcom/template/KeyList.h"
#include "printcom/template/PaperSizes.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include "platform/UserInteraction.h"

// Turns the attribute texts of a template's page section into Settings, mostly by splitting
// bracketed parts and converting them with a TKeyReader. The methods share Settings and depend on
// each other's results: ReadDisplayAdjust has to run before ReadPageInfo, which stretches the page
// for continuous display, and both ReadPageInfo and ReadUnit before ReadMargins, which needs the
// page size in pixels and the pixels per unit. Where a fixed number of parts is expected, a text
// with another number leaves the settings as they were.
void TPrintCom::ReadVersion(const QString& text)
{
    QStringList parts;
    if (!SplitBrackets(text, parts) || parts.size() != 2)
        return;
    const TKeyReader reader(QStringLiteral("版本信息"));
    Settings.VersionMajor = reader.partToInt({ QStringLiteral("版本信息"), text }, parts.at(0), 0, 100000);
    Settings.VersionMinor = reader.partToInt({ QStringLiteral("版本信息"), text }, parts.at(1), 0, 100000);
}

void TPrintCom::readPaperSize(const QString& paper, bool landscape, double& widthCm, double& heightCm) const
{
    // A4 portrait stands in when neither the paper name nor the orientation text yields a size.
    widthCm = 21.0;
    heightCm = 29.7;
    const QString orientation = Settings.OrientationText;
    // A known paper name wins; the "*" form is looked at only when the name has no size of its
    // own.
    if (const auto size = PaperSizeCm(NormalizePaperName(paper))) {
        widthCm = size->width();
        heightCm = size->height();
    } else if (orientation.contains(QLatin1Char('*'))) {
        // A paper of the user's own size: "宽*高" in centimetres.
        const qsizetype star = orientation.indexOf(QLatin1Char('*'));
        const TKeyReader reader(QStringLiteral("页面信息"));
        const TKeyItem item { QStringLiteral("页面信息"), orientation };
        // "30*12.5" gives a width of 30 and a height of 12.5; the limits passed are 1 and 1000 cm.
        widthCm = reader.partToReal(item, orientation.left(star), 1, 1000);
        heightCm = reader.partToReal(item, orientation.mid(star + 1), 1, 1000);
        return; // given as drawn, never swapped
    } else {
        // After the warning the A4 size is used, and landscape still turns it.
        WarningMessageBox(QStringLiteral("你所选择的纸张类型系统不支持！"), QStringLiteral("报表"));
    }
    if (landscape)
        std::swap(widthCm, heightCm);
}

void TPrintCom::ReadPageInfo(const QString& text)
{
    QStringList parts;
    if (!SplitBrackets(text, parts) || parts.size() != 2)
        return;
    Settings.PaperName = parts.at(0);
    Settings.OrientationText = parts.at(1);
    // Only the exact text "横" means landscape; a "宽*高" text therefore counts as not landscape.
    const bool landscape = Settings.OrientationText == QStringLiteral("横");
    double widthCm = 0;
    double heightCm = 0;
    readPaperSize(Settings.PaperName, landscape, widthCm, heightCm);
    Settings.PageWidthCm = widthCm;
    Settings.PageHeightCm = heightCm;
    // The paper size is in centimetres whatever the template's own unit is, so ReadUnit need not
    // have run yet.
    const double perCm = UnitFactor(QStringLiteral("厘米"));
    Settings.PageWidth = RoundEven(widthCm * perCm);
    Settings.PageHeight = RoundEven(heightCm * perCm);
    // Only the pixel height grows; PageHeightCm keeps the height of a single sheet.
    if (Settings.ContinuousDisplay)
        Settings.PageHeight *= 100; // a continuous report is one long page
    Settings.PaperCode = SpreadsheetPaperCode(Settings.PaperName);
}

void TPrintCom::ReadUnit(const QString& text)
{
    Settings.UnitName = text;
    Settings.PixelsPerUnit = UnitFactor(text);
}

void TPrintCom::ReadMargins(const QString& text)
{
    QStringList parts;
    if (!SplitBrackets(text, parts) || parts.size() != 4)
        return;
    const TKeyReader reader(QStringLiteral("页边距"));
    const TKeyItem item { QStringLiteral("页边距"), text };
    double margins[4];
    // The parts come as left, right, top, bottom. All four are converted before the first is
    // stored, so an error thrown on the way leaves the old margins whole.
    for (int i = 0; i < 4; ++i)
        margins[i] = reader.partToReal(item, parts.at(i), -1e4, 1e4);
    Settings.MarginLeft = margins[0];
    Settings.MarginRight = margins[1];
    Settings.MarginTop = margins[2];
    Settings.MarginBottom = margins[3];
    const double s = Settings.PixelsPerUnit;
    TPixelRect& r = Settings.PageRect;
    r.Left = RoundEven(margins[0] * s);
    r.Top = RoundEven(margins[2] * s);
    // Right and bottom are counted back from the page edge with 3 more pixels taken off: a page
    // width of 800 and a right margin of 20 pixels give 777.
    r.Right = Settings.PageWidth - RoundEven(margins[1] * s) - 3;
    r.Bottom = Settings.PageHeight - RoundEven(margins[3] * s) - 3;
}

void TPrintCom::ReadDisplayAdjust(const QString& text)
{
    TKeyReader reader(QStringLiteral("显示调整参数"));
    for (const TKeyItem& item : reader.split(text)) {
        if (item.is(u"连续显示", u"CONTINOUS")) {
            Settings.ContinuousDisplay = YesWord(item.Value);
        } else if (item.is(u"分栏数量", u"COLCOUNTS")) {
            const int columns = reader.toInt(item);
            // A count outside 1 to 4 is ignored and the earlier value stays.
            if (columns >= 1 && columns <= 4)
                Settings.ColumnsPerPage = columns;
        } else if (item.is(u"缩放比例", u"SCALING")) {
            SetScaling(reader.toReal(item, -1e4, 100));
        } else if (item.is(u"空行提上", u"ROWADJUST")) {
            Settings.MoveEmptyRowsUp = YesWord(item.Value);
        } else if (item.is(u"空行显示", u"SHOWEMPTYROW")) {
            Settings.ShowEmptyRows = YesWord(item.Value);
        }
    }
    // Done after the loop so that it overrides the two empty-row items wherever they stand in the
    // list.
    if (Settings.ContinuousDisplay) {
        Settings.MoveEmptyRowsUp = true;
        Settings.ShowEmptyRows = false;
    }
}

void TPrintCom::ReadDatabaseInfo(const QString& text)
{
    QStringList parts;
    if (!SplitBrackets(text, parts))
        return;
    TDBInfoRec& db = Settings.DbInfo;
    for (const QString& part : parts) {
        // The first "^" parts label from value, so any later "^" belongs to the value; a part
        // without one is skipped.
        const qsizetype caret = part.indexOf(QLatin1Char('^'));
        if (caret < 0)
            continue;
        const QString value = part.mid(caret + 1);
        // An item is known by the first of these words it holds.
        if (part.contains(QStringLiteral("驱动"))) {
            const TKeyReader reader(QStringLiteral("数据库信息"));
            db.DataKind = reader.toInt({ part.left(caret), value }, -1, 100);
        } else if (part.contains(QStringLiteral("路径"))) {
            // The path is tested before the database name because a label such as "数据库路径" holds
            // both words.
            db.DataPath = value;
        } else if (part.contains(QStringLiteral("服务器"))) {
            db.ServerName = value;
        } else if (part.contains(QStringLiteral("数据库"))) {
            db.DatabaseName = value;
        } else if (part.contains(QStringLiteral("用户"))) {
            db.UserName = value;
        } else if (part.contains(QStringLiteral("口令"))) {
            db.Password = value;
        } else if (part.contains(QStringLiteral("ODBC"))) {
            db.OdbcSource = value;
        } else if (part.contains(QStringLiteral("ADO"))) {
            db.AdoConnection = value;
        }
    }
}
