#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// Small workbooks for the import tests, written with libxlsxwriter (a tool
// this program's reader shares nothing with). A cell holding a double is a
// number cell, an invalid QVariant no cell at all, anything else a text.
struct XlsxMerge {
    int firstRow, firstCol, lastRow, lastCol;
    QString text;
};

void writeXlsx(const QString& path, const std::vector<std::vector<QVariant>>& rows,
    const std::vector<XlsxMerge>& merges = {}, const QString& sheetName = {});

// A one-sheet workbook of hand-written parts, for what no writer would make:
// the sheet's XML and, when given, the shared strings.
void writeHandMadeXlsx(const QString& path, const QByteArray& sheetXml, const QByteArray& sharedStrings = {});

// Runs python3 with openpyxl on the workbook: the script gets the loaded
// workbook as `wb` and its active sheet as `ws` and prints what the test
// compares. A failure of the script is a test failure.
QString openpyxl(const QString& path, const QString& script);
