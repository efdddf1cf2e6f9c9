#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A cell of a workbook as openpyxl reads it back: sheets, rows and columns
// as the spreadsheet names them (from 1). Cells without a value (blank,
// covered by a merge) are not read.
struct ReadBackCell {
    QString sheet;
    int row = 0;
    int col = 0;
    QString type; // openpyxl's data type: "n" a number, "s" a text
    QString text; // a text's value
    double number = 0; // a number's value
    QString format; // the number format code
    // What the spreadsheet shows: a text as it is, a number rendered by its
    // format code (the codes of plain figures: 0 or #,##0 with decimals,
    // quoted prefix and suffix, a section for negatives); empty for a
    // number whose code is none of these.
    QString shown;
};

// Every cell with a value of every sheet, sheet by sheet, row by row.
std::vector<ReadBackCell> ReadWorkbookCells(const QString& path);

// A workbook written from drawn pages shows what the pages drew: the cells'
// shown texts are the drawn texts (each, as many times; line breaks as line
// feeds, "㎡" and "à" as the workbook writes them, blanks left out), and no
// text cell holds a figure (thousands grouped or with decimals): figures are
// numbers. Returns the number cells.
std::vector<ReadBackCell> ExpectWorkbookShowsDrawnTexts(
    const std::vector<ReadBackCell>& cells, const QStringList& drawnTexts);
