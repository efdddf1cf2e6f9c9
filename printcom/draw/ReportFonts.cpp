/*
 * Turns the face names, font records and colour values of templates into Qt fonts and colours. A
 * face name is looked up in one constant table, and the family found heads the fallback list of
 * the font built from it. Colours are unpacked on their own; the functions share nothing but that
 * table.
 */
#include "printcom/draw/ReportFonts.h"

#include <QHash>
#include <algorithm>

namespace
{

const QString kSerif = QStringLiteral("AR PL UMing CN");
const QString kSans = QStringLiteral("WenQuanYi Zen Hei");
const QString kKai = QStringLiteral("AR PL UKai CN");

// The one table of face names.
const QHash<QString, QString>& faceTable()
{
    static const QHash<QString, QString> table = {
        { QStringLiteral("宋体"), kSerif },
        { QStringLiteral("新宋体"), kSerif },
        { QStringLiteral("SIMSUN"), kSerif },
        { QStringLiteral("NSIMSUN"), kSerif },
        { QStringLiteral("仿宋"), kSerif },
        { QStringLiteral("仿宋_GB2312"), kSerif },
        { QStringLiteral("FANGSONG"), kSerif },
        { QStringLiteral("FANGSONG_GB2312"), kSerif },
        { QStringLiteral("黑体"), kSans },
        { QStringLiteral("SIMHEI"), kSans },
        { QStringLiteral("微软雅黑"), kSans },
        { QStringLiteral("MICROSOFT YAHEI"), kSans },
        { QStringLiteral("楷体"), kKai },
        { QStringLiteral("楷体_GB2312"), kKai },
        { QStringLiteral("KAITI"), kKai },
        { QStringLiteral("KAITI_GB2312"), kKai },
    };
    return table;
}

} // namespace

QString ReportFontFamily(const QString& faceName)
{
    // The key is trimmed and upper-cased, so " SimSun " finds SIMSUN; table keys with Latin
    // letters must therefore be in capitals. A miss returns the name as given, untrimmed.
    return faceTable().value(faceName.trimmed().toUpper(), faceName);
}

QFont ReportFont(const TFontRec& font, int pixelHeight)
{
    QFont result;
    result.setFamilies({ ReportFontFamily(font.Name), font.Name, kSerif });
    // Qt rejects a pixel size of zero or less, so a height rounded down to 0 becomes 1.
    result.setPixelSize(std::max(1, pixelHeight));
    result.setBold(font.Weight > 599);
    result.setItalic(font.Italic > 0);
    result.setUnderline(font.Underline > 0);
    result.setStrikeOut(font.StrikeOut > 0);
    return result;
}

QColor ReportColor(int value)
{
    if (value < 0 || value > 0xFFFFFF)
        return Qt::black;
    // Red sits in the low byte: 0x0000FF becomes QColor(255, 0, 0).
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
