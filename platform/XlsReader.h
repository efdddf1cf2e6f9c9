#pragma once

#include "platform/QmError.h"
#include "platform/XlsMergedCells.h"

#include <QString>
#include <optional>
#include <vector>

// A workbook that cannot be opened or read: missing, damaged, protected, of
// the older Excel 5.0/95 format, or not an Excel workbook at all.
QM_DECLARE_ERROR(EXlsReader, EQmError);

// Reads the active worksheet of an Excel 97-2003 workbook (.xls) into memory,
// with its merged areas: the sheet the workbook was showing when saved, the
// first when it names none. Rows and columns count from 0; a cell outside the
// used range reads as empty.
class XlsReader
{
public:
    // Opens the workbook and reads its active sheet; throws EXlsReader. A
    // workbook whose sheets declare more than maxCells cells together, or
    // whose active sheet spans more, is refused.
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
    // Reads the cells of the sheet whose records start at sheetAt.
    void readCells(const QByteArray& stream, qint64 sheetAt, qint64 maxCells);
    struct CellsBeyondLimit {
    };

    int m_rowCount = 0;
    int m_columnCount = 0;
    std::vector<std::vector<Cell>> m_rows;
    std::vector<XlsMergedRange> m_merged;
};
