#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVector>
#include <limits>

// Reading of template key lists: "[key^value][key^value]…", keys in Chinese
// or English (Latin letters in any case), parts of a value separated by "|"
// (or a CR LF pair) and ",". A template is outside input: every malformed
// list and every number that does not convert or lies outside its range
// raises EPrintComError naming the object it belongs to.

// One item of a key list.
struct TKeyItem {
    QString Key;
    QString Value;

    // True when the key is the Chinese or the English name (either may be empty).
    bool is(QStringView chinese, QStringView english = {}) const;
};

// Reads the items and values of one object, naming it in every error.
class TKeyReader
{
public:
    // kind names the object kind for the user, such as "表题对象".
    explicit TKeyReader(QString kind);

    // The object's name once read; errors then name it too.
    void setName(const QString& name) { m_name = name; }
    // "表题对象“t1”", or the kind alone while no name is known.
    QString describe() const;
    [[noreturn]] void fail(const QString& problem) const;

    // The items of a key list. A text that is no bracket list, or an item
    // without "^", is an error.
    QVector<TKeyItem> split(const QString& text);

    int toInt(const TKeyItem& item, int min = std::numeric_limits<int>::min(),
        int max = std::numeric_limits<int>::max()) const;
    double toReal(const TKeyItem& item, double min = -kRealLimit, double max = kRealLimit) const;
    // A number part of a value (a font size, a border width), named by the item.
    int partToInt(const TKeyItem& item, const QString& part, int min = std::numeric_limits<int>::min(),
        int max = std::numeric_limits<int>::max()) const;
    double partToReal(
        const TKeyItem& item, const QString& part, double min = -kRealLimit, double max = kRealLimit) const;

    // name|size|colour|weight|italic|underline|strike-out|angle; the parts
    // given fill the font, the rest keep their values.
    void readFont(const TKeyItem& item, TFontRec& font) const;
    // Four groups left|right|top|bottom of width,colour,style. A value
    // without four groups changes nothing, a group without three parts
    // leaves its side.
    void readBorder(const TKeyItem& item, TBorderRec& border) const;
    // Exactly two reals a|b; false (and nothing read) for another count.
    bool readPair(const TKeyItem& item, double& a, double& b) const;

    // Reals of a template lie within ±kRealLimit.
    static constexpr double kRealLimit = 1.0e6;

private:
    QString m_kind;
    QString m_name;
};

// Which display options ("缩放", "精度", …) an object kind reads, and
// whether it accepts their English keys.
struct TShowKeys {
    bool Shrink = true, ShowZero = true, Precision = true, Prefix = true, Suffix = true, ThousandSep = true,
         FillZero = true, WrapText = true, Narrow = true;
    bool English = true; // English keys of the options
    bool EnglishFillWrap = true; // English keys of "补0" and "自动折行"
    QStringView ThousandSepEnglish = u"THOUSANDSEP"; // empty: Chinese key only

    static TShowKeys all(bool english)
    {
        TShowKeys keys;
        keys.English = english;
        return keys;
    }
};

// Where an anchor value ("所属区域": name|percent|a,b,c,d) goes; AreaName and
// PercentMode may be null.
struct TAnchorTarget {
    QString* AreaName;
    bool* PercentMode;
    TPixelRect* Rect;
    TPosInfoRec* Pos;
    bool* MovesWithTotals;
    bool* MovesWithFlow;
};

// A date or date-time as templates write it (yyyy-MM-dd, with hh:mm:ss, or
// with "/"); invalid when it is none.
QDateTime ParseTemplateDateTime(const QString& text);

// Converts a plain number text (blanks around it allowed); false when it is
// no number or not finite.
bool ParseTemplateInt(const QString& text, int& value);
bool ParseTemplateReal(const QString& text, double& value);
