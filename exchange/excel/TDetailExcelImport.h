#pragma once

#include "exchange/excel/ExcelSheet.h"
#include "project/util/RoundUtils.h"

#include <QString>
#include <initializer_list>
#include <optional>
#include <vector>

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
    // The progress window shows from start to end: the loading, the rows
    // read (NoteRowRead) and the writing (NoteWriting).
    void ImportFile(const QString& fileName);

    // The cell's text without NUL characters; empty for a column outside the
    // row (also a negative one).
    static QString GetCellRawText(const ExcelRow& row, int col);
    static QString GetCellText(const ExcelRow& row, int col); // trimmed
    // The trimmed text as a number (ParseCellNumber); 0 when it is none.
    static double GetCellFloat(const ExcelRow& row, int col);
    // A cell's text as a number: a plain decimal number, full-width digits,
    // point and sign read as the characters they show ("１２.５" is 12.5).
    // nullopt for anything else: letters ("12x", "nan", "12.5元"), a comma
    // ("1,5"), an empty text.
    static std::optional<double> ParseCellNumber(const QString& text);
    // A work-breakdown code of a cell as the ledger template writes its
    // codes (1, 1-2, 1-2-3): full-width digits, hyphens and points read as
    // the characters they show, points at the end dropped, leading zeros of
    // a number between hyphens dropped ("０１１．" is 11). A number cell
    // reads as its shortest text, so 7.1 stays "7.1": no code of the form.
    static QString ItemCodeOfCell(const QString& text);
    // A bill item code as the price and contract imports take it: not empty,
    // and every character but the last an ASCII letter, digit or "-"; the
    // last may be any single-byte character (a point), not a Chinese one.
    static bool IsValidBillItemCode(const QString& code);

protected:
    virtual void BeginImport() = 0;
    virtual void EndImport() = 0;
    virtual void ReadData() = 0;
    // The caption of the progress window the import shows.
    virtual QString ProgressCaption() const { return QStringLiteral("导入Excel数据"); }

    TProjectData& Tender() const { return m_tender; }
    const ExcelSheet& Sheet() const { return m_sheet; }
    // Runs the reading of one sheet row; an error raised there is raised
    // again with the row's number (counted from 1 as Excel shows it).
    template <class Fn> void ReadRow(int rowIndex, Fn&& fn);
    [[noreturn]] static void FailAtRow(int rowIndex, const QString& text, const QString& detail = {});

    // Progress of ReadData: the sheet rows before rowIndex (rows count from
    // 0) are read; the window is told only when its gauge moves, at most
    // fifty times over the sheet.
    void NoteRowRead(int rowIndex);
    // Progress of ReadData: the rows are read, the tender is being written.
    void NoteWriting();
    // Progress of the writing: the item index of count (counting from 0) is
    // written. The gauge goes on towards the end, the window is told only
    // when it moves (at most forty times), and then the caption names the
    // item ("写入读取的Excel数据 " and what) unless what is empty.
    void NoteWritten(size_t index, size_t count, const QString& what = {});

    // A number cell of a sheet row (rows count from 0): empty reads as 0; a
    // text that is no number also reads as 0 and is noted, so that
    // CheckNumbers refuses the sheet before anything is written.
    double ReadFloat(int rowIndex, int col);
    // Notes a sheet row (rows count from 0) with a figure the tender's
    // digits cannot hold (FigureRangeError), so that CheckNumbers refuses the
    // sheet before anything is written.
    void CheckFigures(int rowIndex, std::initializer_list<TenderFigureValue> figures);
    // Throws EExcelFile naming every cell ReadFloat could not read as a
    // number (row and column as Excel shows them, and the text), else every
    // row CheckFigures found out of range.
    void CheckNumbers() const;

private:
    struct BadNumber {
        int row;
        int col;
        QString text;
    };
    struct OutOfRange {
        int row;
        QString message;
    };

    TProjectData& m_tender;
    ExcelSheet m_sheet;
    std::vector<BadNumber> m_badNumbers;
    std::optional<RoundingDigits> m_digits;
    std::vector<OutOfRange> m_outOfRange;
    int m_shownGauge = -1;
};

template <class Fn> void TDetailExcelImport::ReadRow(int rowIndex, Fn&& fn)
{
    try {
        fn();
    } catch (const EQmError& error) {
        FailAtRow(rowIndex, error.userMessage(), error.detail());
    }
}
