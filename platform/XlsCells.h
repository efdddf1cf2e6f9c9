#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// One cell of an Excel 97-2003 sheet as an import reads it: a number, or a
// text. Texts are the stored texts, a formula's cached result (its text,
// "TRUE"/"FALSE", or an error such as "#DIV/0!") and numbers shown as dates
// or times ("2024-05-01", "08:30:00", "2024-05-01 08:30:00").
struct XlsCellValue {
    bool numeric = false;
    double number = 0;
    QString text;
};

// A workbook whose shared string table declares more strings than a reader
// takes.
struct XlsTooManyStrings {
};

// Reads the cells of the worksheet whose records start at sheetAt in the
// BIFF8 workbook stream, with the workbook's shared strings, number formats
// and cell styles. onCell gets each cell that holds something, in file order
// (a cell stored twice comes twice). Every length is checked against its
// record and every count and index against the stream: anything that does
// not fit throws XlsStructureBroken, and nothing is read outside the stream.
// A shared string table of more than maxStrings strings throws
// XlsTooManyStrings before it is read.
void ReadXlsSheetCells(const QByteArray& stream, qint64 sheetAt, qint64 maxStrings,
    const std::function<void(int row, int column, XlsCellValue&& value)>& onCell);
