#pragma once

#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"

#include <QString>
#include <QStringList>

// Free functions every subsystem calls: message boxes with fixed titles, the
// progress display, file and folder pickers, small text and list functions,
// the program's version, escaping of texts sent to the web service and the
// machine's network adapter addresses. Files, names and archives are in
// project/FileUtils.h (included here), folders in project/AppPaths.h.

// Message boxes, all through userInteraction(). Titles: "警告", "错误",
// "询问" and "提示".
void ShowWarning(const QString& text);
bool ShowError(const QString& text); // true once closed
bool ShowQuestion(const QString& text); // OK / Cancel: true for OK
bool ShowConfirm(const QString& text); // Yes / No: true for Yes
void ShowInfo(const QString& text);
bool ShowWarningDlg(const QString& text);

enum class MessageButtons { Ok, OkCancel, YesNo };
// A box with the given title and buttons; true for OK or Yes.
bool WarningMessageBox(const QString& text, const QString& title, MessageButtons buttons = MessageButtons::Ok);

// How a before-change, before-delete or set-text handler refuses a change:
// allow is cleared, then the reason is shown as an error.
void RejectWithError(bool& allow, const QString& text);

// The progress window of long commands and the main window's status bar.
void ShowProgressHint(const QString& text, int maximum, const QString& subText, int subMaximum);
void CloseProgressHint();
// textMode 1 appends a hint line, 2 rewrites the last one; gaugeMode 1 adds
// value to the gauge, 2 sets it. Nothing happens when no window shows.
void UpdateProgressPro(const QString& text, int value, int textMode, int gaugeMode);
void ShowProgress(int position, const QString& text);
void SetMainProgress(int position, const QString& text);

// Writes the text to the program log when logging is on (SetLogEnabled in
// project/TLogUtils.h); never throws.
void WriteLog(const QString& text);

// File and folder pickers; false when the user cancels, and nothing changes.
// Filters are "caption(*.ext)|*.ext" pairs joined by "|".
inline const QString kExcelDialogFilter = QStringLiteral("Excel文件(*.xls)|*.xls;|Excel文件(*.xlsx)|*.xlsx;");
// "(*.xls)|*.xls" for xls or .xls; "所有文件(*.*)|*.*" for an empty ext.
QString MakeFileFilter(const QString& ext);
bool SelectOpenFile(QString& name, const QString& ext);
bool SelectOpenFiles(QStringList& names, const QString& ext);
bool SelectSaveFile(QString& name, const QString& ext);
bool SelectExcelFile(QString& name);
// The chosen name keeps ".xlsx" when the user typed it and gets ".xls" otherwise.
bool SelectSaveExcelFile(QString& name);
// Opens on ExpandAppPath(folder) when that folder exists; the chosen folder
// comes back with a trailing "/".
bool SelectFolder(QString& folder, const QString& title);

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

// The program's version with 1 to 4 numbers ("1", "1.0", "1.0.1", "1.0.1.23");
// empty for any other count.
QString GetAppVersion(int parts = 4);
// Compares two versions of four dotted numbers over their first count
// numbers: +i or -i for the first differing number i, 0 when equal. A text
// that is not four numbers shows "无法比较文件版本！" and gives -10.
int CompareVersion(const QString& a, const QString& b, int count = 4);

// Texts sent to the web service: the trimmed text with { } , : " [ ] % turned
// into their full-width partners, and back. Put the result into JSON only
// through QJsonDocument, which escapes backslashes and control characters.
QString EscapeJsonText(const QString& text);
QString UnescapeJsonText(const QString& text);

// The hardware addresses of the machine's network adapters in the system's
// order, as upper-case hexadecimal without separators; loopback and all-zero
// addresses are skipped.
QStringList GetMacAddressList();
QString GetMacAddress();
// The same read from a folder laid out like /sys/class/net.
QStringList ReadMacAddresses(const QString& netClassFolder);
