#pragma once

#include "exchange/excel/ExcelSheet.h"
#include "platform/SheetDateStyles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class ZipReader;
struct ZipEntry;

// Reads the active sheet of an Office Open XML workbook (.xlsx): cell values
// as text (shared strings, inline strings, formula results, numbers, and
// numbers shown as dates or times as "2024-05-01", "08:30:00", as the .xls
// reader reads them) and the merged areas. The workbook is outside input: every part's unpacked size,
// the rows, columns, cells and shared strings are bounded, and a part with a
// document type declaration (entities) or too deep a nesting is refused.
class XlsxReader
{
public:
    // Reads the whole sheet, telling progress by the unpacked bytes of the
    // shared strings and the sheet read; throws EExcelFile.
    XlsxReader(const QString& path, const ExcelReadLimits& limits = {}, const ExcelReadProgress& progress = {});
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    const ExcelSheet& Sheet() const { return m_sheet; }
    ExcelSheet TakeSheet() { return std::move(m_sheet); }

private:
    [[noreturn]] void refuse(const QString& why) const;
    // The part's entry, its unpacked size within the limits; nullptr when
    // it is absent and not required.
    const ZipEntry* part(const QString& name, bool required) const;
    QString activeSheetPath();
    void readSharedStrings();
    void readStyles();
    void readSheet(const ZipEntry& sheet);
    // Tells the percent of the bytes to read that are read: done of the
    // parts finished and partRead of the one being read.
    void noteRead(qint64 partRead);

    QString m_path;
    ExcelReadLimits m_limits;
    std::unique_ptr<ZipReader> m_zip;
    QStringList m_sharedStrings;
    SheetDateStyles m_dates;
    ExcelSheet m_sheet;
    ExcelReadProgress m_progress;
    qint64 m_bytesToRead = 0;
    qint64 m_bytesDone = 0;
    int m_percentTold = 0;
};
