#pragma once

#include <QSizeF>
#include <QString>
#include <optional>

// Paper names as templates and printer drivers give them, and their sizes.
// Report geometry never asks a printer: the sizes come from this table.

// The paper's short name: cut before the first blank (after a leading "ISO"
// or "JIS"), then before "，", ",", "(" and "（", trimmed, upper-cased.
// "A4 210 x 297 mm" gives A4, "ISO B5" gives B5.
QString NormalizePaperName(const QString& name);

// Width and height in centimetres, portrait, of a normalised paper name;
// nullopt for a paper the table does not know.
std::optional<QSizeF> PaperSizeCm(const QString& normalizedName);

// The spreadsheet page set-up's paper code of a paper name as templates and
// printer drivers give it ("A3 297 x 420 mm" is A3): 8 A3, 9 A4, 11 A5,
// 70 A6, 12 B4, 13 B5 (JIS), 1 Letter, 5 Legal, 7 Executive, 93 16K; 9 (A4) for any other.
int SpreadsheetPaperCode(const QString& paperName);
