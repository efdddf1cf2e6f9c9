/*
 * Moves the print settings between the public fields of TReportConfig and an ini file.
 * Constructing an object loads it at once; SaveToIni opens the file afresh, sets the keys from the
 * fields and finishes with UpdateFile. Loading and saving must use the same section and key names,
 * and the six fonts share one table for that purpose. Changes to the fields reach the file only
 * through SaveToIni, and another LoadFromIni overwrites them.
 */
#include "reports/TReportConfig.h"

#include "project/options/TIniFile.h"
#include "project/util/AppPaths.h"

#include <array>
#include <cmath>
#include <utility>

namespace
{

// These names are part of the file format and serve both directions. Renaming one would make the
// values in existing files unreachable, and loading would fall back to the defaults.
const QString kPaper = QStringLiteral("纸张");
const QString kPage = QStringLiteral("页面");
const QString kGather = QStringLiteral("汇总");
const QString kOutput = QStringLiteral("输出");

// The fonts in the order the file keeps them, with their key prefixes.
std::array<std::pair<const char16_t*, TReportFont TReportConfig::*>, 6> fontKeys()
{
    // Each key prefix is paired with a pointer to its member, so load and save walk the same list
    // and cannot disagree about which font a key belongs to. A new font needs a row here and a
    // larger array size; a size without a row would leave a null prefix and a null member pointer
    // for the loops to use.
    return { {
        { u"表标题", &TReportConfig::TitleFont },
        { u"列标题", &TReportConfig::ColumnTitleFont },
        { u"表正文", &TReportConfig::BodyFont },
        { u"表合计", &TReportConfig::TotalFont },
        { u"表眉/表脚", &TReportConfig::TableHeadFootFont },
        { u"页眉/页脚", &TReportConfig::PageHeadFootFont },
    } };
}

// Joins the two parts as they are: "表标题" and "_字体大小" give "表标题_字体大小". The underscore belongs to
// the suffix.
QString key(const char16_t* prefix, const char16_t* suffix)
{
    return QString::fromUtf16(prefix) + QString::fromUtf16(suffix);
}

double readDouble(const TIniFile& ini, const QString& section, const QString& name, double defaultValue)
{
    bool ok = false;
    const double value = ini.ReadString(section, name).trimmed().toDouble(&ok);
    return ok ? value : defaultValue;
}

TReportFont readFont(const TIniFile& ini, const char16_t* prefix)
{
    // A default-constructed font supplies the fallbacks, so the defaults of a font are stated only
    // in TReportFont.
    const TReportFont defaults;
    TReportFont font;
    font.Name = ini.ReadString(kPage, key(prefix, u"_字体"), defaults.Name);
    font.Size = ini.ReadInteger(kPage, key(prefix, u"_字体大小"), defaults.Size);
    font.Bold = ini.ReadBool(kPage, key(prefix, u"_字体粗"), defaults.Bold);
    font.Italic = ini.ReadBool(kPage, key(prefix, u"_字体斜"), defaults.Italic);
    font.Underline = ini.ReadBool(kPage, key(prefix, u"_字体下划线"), defaults.Underline);
    return font;
}

// Writes one key more than readFont reads: the line height is derived from the size, so a value
// edited by hand in the file has no effect here and is replaced at the next save.
void writeFont(TIniFile& ini, const char16_t* prefix, const TReportFont& font)
{
    ini.WriteString(kPage, key(prefix, u"_字体"), font.Name);
    ini.WriteInteger(kPage, key(prefix, u"_字体大小"), font.Size);
    ini.WriteBool(kPage, key(prefix, u"_字体粗"), font.Bold);
    ini.WriteBool(kPage, key(prefix, u"_字体斜"), font.Italic);
    ini.WriteBool(kPage, key(prefix, u"_字体下划线"), font.Underline);
    // The height a font set by point size reports: negative pixels at 96 dpi.
    ini.WriteInteger(kPage, key(prefix, u"_行高"), -font.PixelHeight());
}

} // namespace

int TReportFont::PixelHeight() const
{
    // One point is 1/72 inch, so 96 / 72 = 4 / 3 pixels: size 9 gives 12, 10 gives 13.33 and so
    // 13, 11 gives 14.67 and so 15. The factor 4.0 keeps the division out of integer arithmetic,
    // which would cut 14.67 to 14.
    return int(std::lround(Size * 4.0 / 3.0));
}

// The file name is appended without a separator, so GetExePath() has to end with one.
TReportConfig::TReportConfig()
    : TReportConfig(GetExePath() + QStringLiteral("Report.ini"))
{
}

TReportConfig::TReportConfig(const QString& iniFile)
    : m_fileName(iniFile)
{
    LoadFromIni();
}

// The defaults given here repeat the member initialisers in the class and must be changed together
// with them: after construction, the values from this method are the ones that count.
void TReportConfig::LoadFromIni()
{
    const TIniFile ini(m_fileName);
    PaperName = ini.ReadString(kPaper, QStringLiteral("幅面"), QStringLiteral("A4"));
    TopMargin = ini.ReadInteger(kPaper, QStringLiteral("上边距"), 12);
    BottomMargin = ini.ReadInteger(kPaper, QStringLiteral("下边距"), 12);
    LeftMargin = ini.ReadInteger(kPaper, QStringLiteral("左边距"), 12);
    RightMargin = ini.ReadInteger(kPaper, QStringLiteral("右边距"), 12);

    for (const auto& [prefix, field] : fontKeys())
        this->*field = readFont(ini, prefix);
    // The grid line width may be a fraction and needs readDouble, while the border line width is a
    // whole number.
    GridLineWidth = readDouble(ini, kPage, QStringLiteral("表格线粗"), 0.75);
    BorderLineWidth = ini.ReadInteger(kPage, QStringLiteral("边框线粗"), 2);
    BorderHorzLines = ini.ReadBool(kPage, QStringLiteral("报表边框横线"), true);
    BorderVertLines = ini.ReadBool(kPage, QStringLiteral("报表边框竖线"), false);
    GridHorzLines = ini.ReadBool(kPage, QStringLiteral("报表表格横线"), true);
    GridVertLines = ini.ReadBool(kPage, QStringLiteral("报表表格竖线"), true);
    AutoWrapPrint = ini.ReadBool(kPage, QStringLiteral("自动换行打印"), false);
    NarrowContent = ini.ReadBool(kPage, QStringLiteral("内容窄体输出"), false);

    FillZero = ini.ReadBool(kOutput, QStringLiteral("小数补0"), false);
    ExcelSinglePage = ini.ReadBool(kOutput, QStringLiteral("Excel单页输出"), true);
    Excel2010 = ini.ReadBool(kOutput, QStringLiteral("Excel2010格式"), false);

    GatherLevel = ini.ReadInteger(kGather, QStringLiteral("层次"), 5);
    XmjRule = ini.ReadInteger(kGather, QStringLiteral("项目节规则"), 0);
    BillsRule = ini.ReadInteger(kGather, QStringLiteral("清单规则"), 0);
}

// Opens the file anew instead of keeping it from the load. Each key set here must match its
// counterpart in LoadFromIni in section, name and kind of value, or the setting is lost at the
// next start.
void TReportConfig::SaveToIni() const
{
    TIniFile ini(m_fileName);
    ini.WriteString(kPaper, QStringLiteral("幅面"), PaperName);
    ini.WriteInteger(kPaper, QStringLiteral("上边距"), TopMargin);
    ini.WriteInteger(kPaper, QStringLiteral("下边距"), BottomMargin);
    ini.WriteInteger(kPaper, QStringLiteral("左边距"), LeftMargin);
    ini.WriteInteger(kPaper, QStringLiteral("右边距"), RightMargin);

    for (const auto& [prefix, field] : fontKeys())
        writeFont(ini, prefix, this->*field);
    // QString::number writes a decimal point whatever the locale, which is the form readDouble
    // accepts: 0.75 is stored as "0.75" and comes back as 0.75.
    ini.WriteString(kPage, QStringLiteral("表格线粗"), QString::number(GridLineWidth));
    ini.WriteInteger(kPage, QStringLiteral("边框线粗"), BorderLineWidth);
    ini.WriteBool(kPage, QStringLiteral("报表边框横线"), BorderHorzLines);
    ini.WriteBool(kPage, QStringLiteral("报表边框竖线"), BorderVertLines);
    ini.WriteBool(kPage, QStringLiteral("报表表格横线"), GridHorzLines);
    ini.WriteBool(kPage, QStringLiteral("报表表格竖线"), GridVertLines);
    ini.WriteBool(kPage, QStringLiteral("自动换行打印"), AutoWrapPrint);
    ini.WriteBool(kPage, QStringLiteral("内容窄体输出"), NarrowContent);

    ini.WriteBool(kOutput, QStringLiteral("小数补0"), FillZero);
    ini.WriteBool(kOutput, QStringLiteral("Excel单页输出"), ExcelSinglePage);
    ini.WriteBool(kOutput, QStringLiteral("Excel2010格式"), Excel2010);

    // The gathers read their level and rules from the file: what the user
    // confirmed must be there for them, and at the next start.
    ini.WriteInteger(kGather, QStringLiteral("层次"), GatherLevel);
    ini.WriteInteger(kGather, QStringLiteral("项目节规则"), XmjRule);
    ini.WriteInteger(kGather, QStringLiteral("清单规则"), BillsRule);
    // Must stay last, after all keys are set, so that the update covers the gather settings too.
    ini.UpdateFile();
}
