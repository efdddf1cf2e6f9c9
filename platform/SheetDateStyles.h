#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// What a number format shows of a serial day number: nothing of a date, the
// date, the time of day, or both.
enum class SheetDateKind : uint8_t { None, Date, Time, DateTime };

// The kind of a number format by its code: a code that shows years, months,
// days, hours or seconds (y, m, d, h, s outside quoted texts, escaped
// characters and bracketed colours or locales) shows a date or a time.
SheetDateKind SheetFormatCodeDateKind(QStringView code);
// The kind of a built-in number format a workbook names by number only: 14-22
// and 45-47, and the Chinese and other East Asian ones 27-36 and 50-58.
SheetDateKind SheetBuiltInFormatDateKind(int formatId);

// A serial day number as an import reads it: "yyyy-MM-dd", "HH:mm:ss" or
// "yyyy-MM-dd HH:mm:ss" by kind. Day 0 is 1899-12-30, or 1904-01-01 for a
// workbook that counts from 1904. nullopt for a number that is no day from
// 1899-12-30 to 9999-12-31: such a number reads as the number it is.
std::optional<QString> SheetDateText(double serial, SheetDateKind kind, bool since1904 = false);

// Which cell styles of a workbook show dates, for both spreadsheet readers:
// the number formats a workbook gives (by number and code) and its cell
// styles in order (each naming a format). A format the workbook gives takes
// the place of the built-in one of its number. A style is looked up in a
// table made once, so a date cell costs what any number cell costs.
class SheetDateStyles
{
public:
    void AddFormat(int formatId, QStringView code);
    void AddStyle(int formatId);
    void SetSince1904(bool since1904) { m_since1904 = since1904; }

    // The cell's text when its style shows a date and the number is a day;
    // nullopt when it reads as a number.
    std::optional<QString> DateText(int style, double value);

private:
    void resolve();

    std::unordered_map<int, SheetDateKind> m_formats;
    std::vector<int> m_styleFormats;
    std::vector<SheetDateKind> m_styleKinds;
    bool m_since1904 = false;
};
