#pragma once

#include "platform/XlsxWorkbook.h"

#include <QString>
#include <tuple>

struct lxw_format;

// How a cell of an exported workbook looks. -1 leaves a setting alone.
struct XlsxStyle {
    int hAlign = -1; // 0 left, 1 centre, 2 right
    int vAlign = -1; // 0 top, 1 centre, 2 bottom
    bool wrap = false;
    QString fontName;
    int fontSize = 0;
    int decimals = -1; // number cells: fixed decimals

    auto key() const { return std::tie(hAlign, vAlign, wrap, fontName, fontSize, decimals); }
};

// One new workbook with one worksheet, written through libxlsxwriter into a
// file that the exporters keep aside until it is finished. Rows and columns
// count from 0; widths and heights are given in pixels as the grids have
// them. Failures raise EExcelFile.
class XlsxBook
{
public:
    explicit XlsxBook(const QString& path);
    // A book not closed is discarded (its file may stay half-written: the
    // caller's temporary file, deleted by the caller).
    ~XlsxBook() = default;
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    void Text(int row, int col, const QString& text, const XlsxStyle& style = {});
    // The same with a style looked up once (Format), for long loops.
    void Text(int row, int col, const QString& text, lxw_format* format);
    lxw_format* Format(const XlsxStyle& style);
    // zeroEmpty: a value 0 is written as an empty cell.
    void Number(int row, int col, double value, const XlsxStyle& style = {}, bool zeroEmpty = false);
    void Blank(int row, int col, const XlsxStyle& style = {});
    // The same with formats looked up once (Format), for long loops.
    void Number(int row, int col, double value, lxw_format* format);
    void Blank(int row, int col, lxw_format* format);
    // A merged area holding text in its first cell.
    void Merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, const XlsxStyle& style = {});
    void ColumnWidth(int col, int pixels);
    void RowHeight(int row, int pixels);
    // Writes the file; throws EExcelFile when it cannot.
    void Close();

private:
    XlsxWorkbook m_book;
};

// The last step of every export: the finished workbook at tempFile becomes
// the target, by the rule of WriteXlsxNamed (platform/XlsxTarget.h): a
// target named ".xls" gets ".xlsx" instead and a note says so. When the file
// written exists the user is asked first ("存在同名文件，是否替换？" for the
// target itself); after Cancel nothing changes.
// The copy is written beside the target and moved over it only when
// complete. Returns the file written, empty after Cancel; throws EExcelFile.
QString FinishExcelExport(const QString& tempFile, const QString& target);
