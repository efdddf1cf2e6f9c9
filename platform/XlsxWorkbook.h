#pragma once

#include "platform/QmError.h"

#include <QString>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A workbook that could not be written.
QM_DECLARE_ERROR(EXlsxFile, EQmError);

// How a cell of a written workbook looks. -1 (or empty) leaves a setting at
// the spreadsheet's default.
struct XlsxCellStyle {
    enum Line { NoLine = 0, Thin = 1, Medium = 2, Thick = 3 };

    int hAlign = -1; // 0 left, 1 centre, 2 right
    int vAlign = -1; // 0 top, 1 centre, 2 bottom
    bool wrap = false;
    bool shrink = false;
    QString fontName;
    double fontSize = 0; // points
    int charset = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int rotation = 0; // -90 to 90 degrees, counter-clockwise
    int borders[4] = { NoLine, NoLine, NoLine, NoLine }; // left, right, top, bottom; black
    int decimals = -1; // number cells: fixed decimals
    QString numberFormat; // number cells: the spreadsheet's format code (before decimals)

    auto key() const
    {
        return std::make_tuple(hAlign, vAlign, wrap, shrink, fontName, fontSize, charset, bold, italic, underline,
            strikeOut, rotation, borders[0], borders[1], borders[2], borders[3], decimals, numberFormat);
    }
};

// Page set-up of a sheet; margins in inches.
struct XlsxPageSetup {
    int paper = 0; // the spreadsheet's paper code; 0 leaves the default
    bool landscape = false;
    double left = -1, right = -1, top = -1, bottom = -1; // below 0: default
    // Printed scaled to one sheet of paper wide, as many tall as it takes.
    bool fitToWidth = false;
    // The rows (from 0) that start a new sheet of paper, ascending; the
    // spreadsheet keeps at most kMaxRowBreaks.
    std::vector<int> rowBreaks;
    static constexpr int kMaxRowBreaks = 1023;
};

// A new workbook written through libxlsxwriter, sheet by sheet: the cells go
// to the sheet added last. Rows and columns count from 0. Cell texts are
// always written as text: a text starting with "=" stays a text. Every
// failure raises through the raiser given (EXlsxFile by default), so that a
// caller reports it in its own words.
class XlsxWorkbook
{
public:
    using Raiser = void (*)(const QString& userMessage, const QString& detail);

    // shownName is the file the messages name (path when empty): a
    // workbook written aside names the file the user chose.
    explicit XlsxWorkbook(const QString& path, Raiser raiser = nullptr, const QString& shownName = {});
    // A workbook not closed is discarded (its file may stay half-written:
    // callers write to a file aside).
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // An empty name gives the spreadsheet's own (Sheet1, ...).
    void AddSheet(const QString& name = {});
    lxw_format* Format(const XlsxCellStyle& style);

    void Text(int row, int col, const QString& text, lxw_format* format);
    void Number(int row, int col, double value, lxw_format* format);
    void Blank(int row, int col, lxw_format* format);
    // A merged area holding text in its first cell; the others blank in
    // the same format.
    void Merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, lxw_format* format);
    // Widths in the spreadsheet's character units, heights in points.
    void ColumnWidth(int col, double width);
    void RowHeight(int row, double points);
    // The same from pixels of a 96 dpi screen.
    void ColumnWidthPixels(int col, int pixels);
    void RowHeightPixels(int row, int pixels);
    void PageSetup(const XlsxPageSetup& setup);
    // The document properties: its author (also the last to change it) and
    // company.
    void Properties(const QString& author, const QString& company);
    // Writes the file.
    void Close();

    const QString& path() const { return m_path; }

private:
    void check(int error, const char* step) const;
    lxw_worksheet* sheet() const;

    QString m_path;
    QString m_shownName;
    Raiser m_raiser;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::map<decltype(XlsxCellStyle().key()), lxw_format*> m_formats;
};

// Writes a workbook the user keeps: fill writes it into a file beside
// fileName, which replaces fileName only once it is complete. Raises
// EXlsxFile (or what fill raises); the file aside never stays.
void WriteXlsxAside(const QString& fileName, const std::function<void(XlsxWorkbook&)>& fill);
