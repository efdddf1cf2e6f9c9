#pragma once

#include <QString>
#include <QStringList>

// Small text functions: the program's delimited lists, Chinese numerals, and
// the escaping of texts sent to the web service.

// ";" lists and other delimited lists as the program reads and writes them:
// items split at the delimiter and, outside double quotes, at blanks and
// control characters; an item holding a blank, a control character, the
// delimiter or a double quote is written in double quotes.
QStringList SplitDelimitedText(const QString& text, QChar delimiter = QLatin1Char(';'));
QString JoinDelimitedText(const QStringList& items, QChar delimiter = QLatin1Char(';'));

QString StripNulChars(const QString& text);
// Empty, or 6 to 16 ASCII letters and digits.
bool IsValidPasswordText(const QString& text);
// Keeps backspace, enter, 35 to 40, "+", "-", "." and digits; any other key
// becomes NUL and false comes back.
bool FilterNumericKey(QChar& key);
// The items of a, then each item of b that a does not hold (letter case ignored).
QString MergeSemicolonList(const QString& a, const QString& b);
// Adds the quantities of addCodes to the parallel lists codes/quantities:
// a code already there sums its quantity, a new one is appended.
void MergeCodeQuantityLists(QString& codes, QString& quantities, const QString& addCodes, const QString& addQuantities);
// The trimmed text with every literal "\r\n" (four characters) as a line break.
QString UnescapeLineBreaks(const QString& text);
// 0 to 999 in Chinese numerals: 15 is 十五, 105 is 一百五, 0 is empty. Other
// numbers come back as decimal digits.
QString IntToChineseNumber(int n);
// One digit and its place (0 ones, 1 十, 2 百, 3 千, 4 万).
QString ChineseDigitWithUnit(int digit, int unit);

// Texts sent to the web service: the trimmed text with { } , : " [ ] % turned
// into their full-width partners, and back. Put the result into JSON only
// through QJsonDocument, which escapes backslashes and control characters.
QString EscapeJsonText(const QString& text);
QString UnescapeJsonText(const QString& text);
