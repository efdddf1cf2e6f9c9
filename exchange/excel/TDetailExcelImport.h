#pragma once

#include "exchange/excel/ExcelSheet.h"

#include <QString>

class TProjectData;

// The base of the importers that read a user's workbook (.xls or .xlsx) into
// the open tender. An importer is made for one file, runs one import and is
// freed by its caller. Every importer reads the whole sheet into memory
// before it writes anything, so a workbook that cannot be read, or a row it
// refuses, leaves the tender as it was.
class TDetailExcelImport
{
public:
    explicit TDetailExcelImport(TProjectData& tender);
    virtual ~TDetailExcelImport();
    TDetailExcelImport(const TDetailExcelImport&) = delete;
    TDetailExcelImport& operator=(const TDetailExcelImport&) = delete;

    // BeginImport, then the workbook is loaded and ReadData runs; EndImport
    // runs in every case and an error travels on to the caller afterwards.
    void ImportFile(const QString& fileName);

    // The cell's text without NUL characters; empty for a column outside the
    // row (also a negative one).
    static QString GetCellRawText(const ExcelRow& row, int col);
    static QString GetCellText(const ExcelRow& row, int col); // trimmed
    // The trimmed text as a number; 0 when it is none.
    static double GetCellFloat(const ExcelRow& row, int col);
    // A bill item code as the price and contract imports take it: not empty,
    // and every character but the last an ASCII letter, digit or "-"; the
    // last may be any single-byte character (a point), not a Chinese one.
    static bool IsValidBillItemCode(const QString& code);

protected:
    virtual void BeginImport() = 0;
    virtual void EndImport() = 0;
    virtual void ReadData() = 0;

    TProjectData& Tender() const { return m_tender; }
    const ExcelSheet& Sheet() const { return m_sheet; }
    // Runs the reading of one sheet row; an error raised there is raised
    // again with the row's number (counted from 1 as Excel shows it).
    template <class Fn> void ReadRow(int rowIndex, Fn&& fn);
    [[noreturn]] static void FailAtRow(int rowIndex, const QString& text, const QString& detail = {});

private:
    TProjectData& m_tender;
    ExcelSheet m_sheet;
};

template <class Fn> void TDetailExcelImport::ReadRow(int rowIndex, Fn&& fn)
{
    try {
        fn();
    } catch (const EQmError& error) {
        FailAtRow(rowIndex, error.userMessage(), error.detail());
    }
}
