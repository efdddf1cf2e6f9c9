#pragma once

#include "platform/QmError.h"
#include "platform/XlsCells.h"
#include "platform/XlsMergedCells.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// A workbook that cannot be opened or read: missing, damaged, protected, of
// the older Excel 5.0/95 format, or not an Excel workbook at all.
QM_DECLARE_ERROR(EXlsReader, EQmError);

// Reads the active worksheet of an Excel 97-2003 workbook (.xls): the sheet
// the workbook was showing when saved, the first when it names none. Each
// cell that holds something goes to onCell in file order (a cell stored twice
// comes twice); rows and columns count from 0. Returns the sheet's merged
// areas. A shared string table of more than maxStrings strings is refused
// before it is read; what the sheets declare of their size is no bound, the
// caller bounds the cells it keeps. Throws EXlsReader; what onCell throws
// passes on.
std::vector<XlsMergedRange> ReadXlsActiveSheetCells(const QString& path, qint64 maxStrings,
    const std::function<void(int row, int column, XlsCellValue&& value)>& onCell);

// The active worksheet of an Excel 97-2003 workbook (.xls) read into memory,
// with its merged areas. A cell outside the used range reads as empty.
class XlsReader
{
public:
    // Opens the workbook and reads its active sheet; throws EXlsReader. A
    // sheet whose rows hold more than maxCells cells, counted up to each
    // row's last cell, is refused; so is a shared string table of more.
    explicit XlsReader(const QString& path, qint64 maxCells = kDefaultMaxCells);

    static constexpr qint64 kDefaultMaxCells = 4000000;

    // One past the last used row and column of the sheet.
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }

    // The cell as text: texts as stored, numbers in their shortest exact form
    // (54, 0.125), dates and times as "yyyy-MM-dd", "HH:mm:ss" (see
    // XlsCellValue), a formula as its result. Empty for an empty cell.
    QString cellText(int row, int column) const;
    // The cell as a number: a numeric cell, or a text cell that holds a plain
    // decimal number; nullopt otherwise.
    std::optional<double> cellNumber(int row, int column) const;
    // The merged areas of the sheet, in file order.
    const std::vector<XlsMergedRange>& mergedRanges() const { return m_merged; }

private:
    struct Cell {
        bool numeric = false;
        double number = 0;
        QString text;
    };
    const Cell* cellAt(int row, int column) const;
    void keep(int row, int column, XlsCellValue&& value, qint64 maxCells);

    int m_rowCount = 0;
    int m_columnCount = 0;
    qint64 m_slots = 0;
    std::vector<std::vector<Cell>> m_rows;
    std::vector<XlsMergedRange> m_merged;
};
