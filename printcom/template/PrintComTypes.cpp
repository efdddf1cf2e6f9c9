/*
 * Holds the helpers of the template records: names for type codes, comparisons of style records,
 * and the growth of a field's value array.
 */
#include "printcom/template/PrintComTypes.h"

#include <QStringList>
#include <algorithm>

QString ValueTypeName(int code)
{
    static const QStringList names = { QStringLiteral("UNKNOWN"), QStringLiteral("BYTE"), QStringLiteral("SHORT"),
        QStringLiteral("INT"), QStringLiteral("LONGINT"), QStringLiteral("FLOAT"), QStringLiteral("DOUBLE"),
        QStringLiteral("BOOL"), QStringLiteral("CHAR"), QStringLiteral("STRING"), QStringLiteral("DATE"),
        QStringLiteral("DATETIME"), QStringLiteral("BLOB") };
    if (code < -1 || code > 11)
        return names.first();
    // Codes start at -1, hence the shift by one: Int is 2 and finds "INT" at index 3.
    return names.at(code + 1);
}

bool FontRecEqual(const TFontRec& a, const TFontRec& b)
{
    return a.Name == b.Name && a.BaseName == b.BaseName && a.Size == b.Size && a.BaseSize == b.BaseSize
        && a.Color == b.Color && a.Weight == b.Weight && a.Italic == b.Italic && a.Underline == b.Underline
        && a.StrikeOut == b.StrikeOut && a.Charset == b.Charset && a.Angle == b.Angle;
}

bool ShowInfoEqual(const TShowInfoRec& a, const TShowInfoRec& b)
{
    return a.Shrink == b.Shrink && a.ShowZero == b.ShowZero && a.Precision == b.Precision;
}

bool BorderRecEqual(const TBorderRec& a, const TBorderRec& b)
{
    return std::equal(a.Width, a.Width + 4, b.Width) && std::equal(a.Color, a.Color + 4, b.Color)
        && std::equal(a.Style, a.Style + 4, b.Style);
}

void SetValueCount(TFieldRec& field, int n)
{
    n = std::max(0, n);
    const int growth = n - field.ValueCount;
    // Shrinking makes growth negative, which adds to the spare slots. From an empty field, n = 3
    // allocates 2003 slots with 2000 spare; n = 5 then leaves 1998. Count and spare together stay
    // equal to the array's size.
    if (growth < field.SpareCount) {
        field.SpareCount -= growth;
    } else {
        field.Values.resize(n + 2000);
        field.SpareCount = 2000;
    }
    field.ValueCount = n;
}
