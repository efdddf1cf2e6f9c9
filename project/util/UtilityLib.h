#pragma once

#include "platform/FileNames.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// General routines every subsystem calls: rounding to a decimal place, number
// tests, segmented codes, file and folder copies, random names. Formulas are
// evaluated by EvaluateExprs in project/Formula.h.

// value rounded half away from zero to the place 10^digits (-2: two decimals,
// 0: whole units), through SafeRoundTo.
double AdvRoundTo(double value, int digits);

// The value of a plain decimal number text: optional blanks, an optional sign,
// digits with at most one point (".5" and "5." count), an optional exponent.
// nullopt for anything else, including infinities and NaN.
std::optional<double> ParseNumberText(const QString& text);

// True when the text is a number as ParseNumberText reads it.
bool CheckNumeric(const QString& text);

// True for an empty text; blanks alone count as empty. The flag is kept for
// callers that pass it and has no effect.
bool CheckStringNull(const QString& text, int flag = 0);

// Frees every object of an owning list and empties it.
template <class OwningList> void ClearObjects(OwningList& list)
{
    list.clear();
}

// Below, equal to or above 0 as a is below, equal to or above b. Segment by
// segment: a segment's leading number compares by value, then the rest as
// text in GBK order; numbered segments come before unnumbered ones, and a code
// that runs out of segments first is the smaller ("1-2" before "1-2-1").
// "-" for item codes, "." for versions.
int CompareCode(const QString& a, const QString& b, QChar separator);

// The code with every all-digit segment left-padded with zeros to width, so
// that plain text order is code order ("1-10" with 3: "001-010").
QString ConvertDigitCode(const QString& code, int width, QChar separator);

// The code without its last segment; empty for a one-segment code.
QString GetPrefixOfCode(const QString& code, QChar separator);
// The last segment of the code (the code itself when it has one segment).
QString GetLastSetmentOfCode(const QString& code, QChar separator);

// Copies a file over an existing one (through a side file renamed into
// place), or a folder with its content into the destination folder.
bool CopyFileOrFolder(const QString& source, const QString& destination);

// The folder exists afterwards, with every missing parent.
bool CreateDirectoryInDeep(const QString& path);

// The file, or the folder with its content, is gone afterwards; true when
// nothing is left at the path. Symbolic links are removed, never followed.
bool DeleteFileOrFolder(const QString& path, int flag = 0);

// The file name without folder and extension ("/a/b/Main.dat" gives "Main").
// Both "/" and "\" separate folders.
QString ExtractSimpleFileName(const QString& path);

// The file version, four dotted numbers, of the running executable; empty for
// any other file (version resources do not exist here).
QString GetExeFileVersion(const QString& executablePath);

// The names (without folder) of the folder's files with that extension
// ("srt", ".srt" or "*.srt"; letter case ignored), in name order.
QStringList FilterFiles(const QString& folder, const QString& extension);

// False when the name cannot be a file name: empty, "." or "..", a control
// character, or one of / \ : * ? " < > |.
bool CheckFileNameLegal(const QString& name);

// The variant as an integer, else the default (also for null).
int VarToIntDef(const QVariant& value, int defaultValue);
