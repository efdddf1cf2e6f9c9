#pragma once

// The grid's clipboard text: tab-separated cells, a carriage return and line
// feed after every row (also the last). A cell holding a tab, a carriage
// return or a line feed, or beginning with a double quote, is enclosed in
// double quotes with its inner quotes doubled; any other cell is written as
// it is, quotes included.
//
// Reading takes that text back, and the text of spreadsheets: rows end with
// CR LF, CR or LF; a double quote opens a quoted field only as the field's
// first character, and only when a closing quote ends the field and the
// field needs the quotes (it holds a tab, a line end or a doubled quote), so
// an inch mark such as 5" or a text such as "A" pastes as typed. Malformed
// text is read as plain cells; nothing is dropped.

#include <QString>
#include <functional>

class TKxSheet;

// The text of a block of cols x rows cells whose texts text(col, row) gives,
// counted from 0.
QString ClipboardTextOf(int cols, int rows, const std::function<QString(int col, int row)>& text);
// One cell as the text writes it.
QString ClipboardField(const QString& text);
// Parses text into sheet, cleared first. A trailing line end adds no empty
// row; an empty text gives no cells.
void ParseClipboardText(const QString& text, TKxSheet& sheet);
