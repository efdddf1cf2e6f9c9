#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Free routines of the report engine: words and codes of template values,
// number tests and formatting, text splitting, placing rectangles and small
// integer lists. None keeps state. Drawing routines are in PrintComDraw.h.

// Report geometry is computed at this fixed logical resolution, whatever the
// screen or printer; drawing scales it.
inline constexpr double kLogicalDpi = 96.0;

// x rounded to the nearest integer, halves to the even one (2.5 gives 2, 3.5
// gives 4). Values outside the int range saturate.
int RoundEven(double x);

// True for "是", "正确", "确定", "Y", "YES", "T", "TRUE" (Latin letters in any case).
bool YesWord(const QString& text);
// "T" or "F".
QString BoolToTF(bool value);

// Alignment words and codes: 0..8 the nine positions top-left to
// bottom-right row by row, 9 the whole rectangle; unknown words give 4.
int AlignCode(const QString& word);
QString AlignWord(int code);

// Pixels per unit at the logical resolution: "象素点", "像素点", "PIXEL" 1;
// "厘米", "CM" 96 / 2.54; "英寸", "INCH" 96; anything else 1.
double UnitFactor(const QString& unitWord);
double UnitRatio(const QString& a, const QString& b);

// The name of a colour value (0x00BBGGRR order): BLACK, RED, GREEN, YELLOW,
// GRAY, BLUE, WHITE; any other value "BLACK".
QString ColorWord(int color);

// Non-empty, digits only, an optional "-" first.
bool IsIntegerText(const QString& text);
// With spaces removed a decimal number: digits, at most one ".", an exponent
// letter after a digit and not last, "-" only first or right after it.
bool IsNumberText(const QString& text);
// Trimmed, non-empty, and a number or made only of digits and ",-./%" with
// "-" only first (12,345.60, 50% and -3 look numeric; 3-4 does not).
bool LooksNumeric(const QString& text);
// The number of top-level comma-separated parts; 0 for an empty text.
int CountArgs(const QString& text);

// Replaces every occurrence; true when one was found.
bool ReplaceAll(QString& text, const QString& oldPart, const QString& newPart);
void DeleteAll(QString& text, const QString& part);
// The parts between separators; a CR LF or LF CR pair also separates; an
// empty text gives one empty part.
QStringList SplitText(const QString& text, QChar separator);
// The bracketed parts of a key list in order. True when the text is a
// well-formed bracket list: it ends with the bracket that closes its last
// part and holds at least one. The brackets are counted, so a text that
// never balances is read once, in linear time.
bool SplitBrackets(const QString& text, QStringList& parts);

// The text of a value by its type code: 6 "TRUE"/"FALSE", 9 the date, 10 the
// date and time, other known codes the value's text, unknown codes empty.
// The text of a value: reals as their shortest plain decimal, never in
// exponent form.
QString PlainValueText(const QVariant& value);
QString ValueToText(int typeCode, const QVariant& value);
QString AddAffixes(const TShowInfoRec& show, const QString& text);
QString HeadText(const THeadRec& head);

// The number text with `precision` decimals, rounded half away from zero
// through the program's rounding helper (2.345 gives 2.35, -2.995 gives
// -3.00); with pad the fraction is filled with zeros, without it trailing
// zeros go. A text that is no number, or a negative precision, comes back
// unchanged.
QString FormatDecimals(const QString& text, int precision, bool pad);
// The separator between groups of three digits of the integer part
// (-1234567.89 gives -1,234,567.89). An empty separator or a text that is no
// number comes back unchanged.
QString GroupThousands(const QString& text, const QString& separator);

// The inner rectangle's size moved inside the outer one by the alignment;
// 9 gives the outer rectangle.
TPixelRect PlaceInRect(int alignment, const TPixelRect& outer, const TPixelRect& inner);

// Integer lists.
void AddInt(QList<int>& list, int value);
void AddRectEdges(const TPixelRect& rect, QList<int>& xs, QList<int>& ys);
// The distinct values of list, ascending.
QList<int> SortUnique(const QList<int>& list);

// Keeps the printer the user chose for reports in the program's report
// settings ("Report.ini"); the system's default printer is never changed.
// Raises EPrintComError when the settings cannot be written.
void SetDefaultPrinter(const QString& printerName);
// The printer kept by SetDefaultPrinter; empty when none was chosen.
QString DefaultPrinter();
