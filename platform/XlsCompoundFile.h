#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>

// A fault of an .xls file's structure: a field or record that points outside
// the file, a broken or looping chain, a size that does not fit.
struct XlsStructureBroken {
};

// Little-endian fields of a byte array; throw XlsStructureBroken past its end.
uint16_t XlsField16(const QByteArray& data, qint64 at);
uint32_t XlsField32(const QByteArray& data, qint64 at);

// Calls onRecord with the type, the start of the data and the length of each
// record of the sheet whose BOF record starts at sheetAt, up to its EOF,
// leaving out the records of an embedded chart (its own BOF .. EOF). Every
// record passed lies wholly inside the stream; a sheet that runs past the
// stream or starts with no BOF throws XlsStructureBroken.
void ForEachXlsSheetRecord(const QByteArray& stream, qint64 sheetAt,
    const std::function<void(uint16_t type, qint64 data, int length)>& onRecord);

// The workbook stream of an Excel workbook (.xls), an OLE compound file: the
// "Workbook" stream (Excel 97-2003), also where a file saved for Excel 97 and
// 5.0/95 keeps a "Book" stream beside it, else the "Book" stream (Excel
// 5.0/95, which the caller tells by its first record). Every structure
// followed is checked: the sector size (512 or 4096 bytes), the sectors of
// the allocation table and of its extension (each inside the file and named
// once), the directory's chain (each used entry's name at most 64 bytes, an
// even count), the chain and size of the stream (inside the file, no sector
// twice) and, for a small stream, the mini table's and the mini stream's
// chains likewise. nullopt when anything of that is damaged or hostile: then
// the file must not be read.
std::optional<QByteArray> ReadXlsWorkbookStream(const QByteArray& file);
