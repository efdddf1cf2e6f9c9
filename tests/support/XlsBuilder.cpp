/*
 * Assembles an Excel workbook in memory in two layers. The record layer writes the globals and
 * then each sheet's records as one stream; the container layer cuts that stream into sectors and
 * puts a header, an allocation table and a directory before it. Sector numbers are worked out
 * before any byte is written, because the header, the table and the directory all refer to them.
 * The result carries those numbers along, so that a test, or loopingFile below, can find an entry
 * and overwrite it in place.
 */
#include "tests/support/XlsBuilder.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr uint32_t kNoStream = 0xFFFFFFFF; // also a free sector
constexpr uint32_t kEndOfChainMark = 0xFFFFFFFE;
constexpr uint32_t kFatSectorMark = 0xFFFFFFFD;

void put16(QByteArray& out, uint16_t value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void put32(QByteArray& out, uint32_t value)
{
    put16(out, uint16_t(value & 0xFFFF));
    put16(out, uint16_t(value >> 16));
}

// The length field has 16 bits and nothing is split here, so data must stay under 65,536 bytes;
// beyond that the length would wrap while all the data is still appended.
void putRecord(QByteArray& out, uint16_t type, const QByteArray& data)
{
    put16(out, type);
    put16(out, uint16_t(data.size()));
    out.append(data);
}

QByteArray bofRecord(uint16_t kind)
{
    QByteArray data;
    put16(data, 0x0600); // BIFF8
    put16(data, kind);
    put16(data, 0x0DBB);
    put16(data, 0x07CC);
    put32(data, 0);
    put32(data, 0x0006);
    QByteArray out;
    putRecord(out, 0x0809, data);
    return out;
}

QByteArray sheetRecords(const XlsTestSheet& sheet)
{
    QByteArray out = bofRecord(0x0010);
    int rows = 0;
    int columns = 0;
    for (const XlsTestCell& cell : sheet.numbers) {
        // The extent is one past the last used index: cells in rows 0 and 1 give 2, and a sheet
        // without cells gives 0.
        rows = std::max(rows, cell.row + 1);
        columns = std::max(columns, cell.column + 1);
    }
    const auto [declaredRows, declaredColumns]
        = sheet.dimensions.value_or(std::pair(uint32_t(rows), uint16_t(columns)));
    QByteArray dimensions;
    put32(dimensions, 0);
    put32(dimensions, declaredRows);
    put16(dimensions, 0);
    put16(dimensions, declaredColumns);
    put16(dimensions, 0);
    for (int i = 0; i < sheet.dimensionCopies; ++i)
        putRecord(out, 0x0200, dimensions);
    for (const XlsTestCell& cell : sheet.numbers) {
        QByteArray number;
        put16(number, uint16_t(cell.row));
        put16(number, uint16_t(cell.column));
        put16(number, 0);
        // Copies the double as it lies in memory, which matches the file's low-byte-first order on
        // a little-endian machine.
        number.append(reinterpret_cast<const char*>(&cell.value), 8);
        putRecord(out, 0x0203, number);
    }
    // At most 1026 areas fit one record.
    for (size_t first = 0; first < sheet.merged.size(); first += 1026) {
        const size_t count = std::min<size_t>(1026, sheet.merged.size() - first);
        QByteArray merged;
        put16(merged, uint16_t(count));
        for (size_t i = first; i < first + count; ++i) {
            const XlsMergedRange& range = sheet.merged[i];
            put16(merged, uint16_t(range.firstRow));
            put16(merged, uint16_t(range.lastRow));
            put16(merged, uint16_t(range.firstColumn));
            put16(merged, uint16_t(range.lastColumn));
        }
        putRecord(out, 0x00E5, merged);
    }
    // The extra records must come before the closing record that ends the sheet.
    out += sheet.records;
    putRecord(out, 0x000A, {});
    return out;
}

QByteArray directoryEntry(const char* name, uint8_t type, uint32_t child, uint32_t start, uint32_t size)
{
    QByteArray entry(128, '\0');
    const int units = int(std::strlen(name));
    // Characters go to the even bytes and the odd ones stay zero, which makes UTF-16 of an ASCII
    // name. The name field ends at 0x40, so a name has at most 31 characters and its terminator.
    for (int i = 0; i < units; ++i)
        entry[2 * i] = name[i];
    QByteArray tail;
    // The name's length counts bytes with the terminator: "Workbook" gives 2 * (8 + 1) = 18, an
    // unused entry 0.
    put16(tail, uint16_t(units ? 2 * (units + 1) : 0));
    tail.append(char(type));
    tail.append(char(1)); // black
    put32(tail, kNoStream);
    put32(tail, kNoStream);
    put32(tail, child);
    entry.replace(0x40, tail.size(), tail);
    QByteArray place;
    put32(place, start);
    put32(place, size);
    entry.replace(0x74, place.size(), place);
    return entry;
}

QByteArray padded(QByteArray data, int size)
{
    // The outer remainder keeps data that already fits unchanged: with size 512, 700 bytes gain
    // 324 and 1024 gain none. Empty data stays empty.
    data.append(QByteArray((size - data.size() % size) % size, '\0'));
    return data;
}

// The sectors a chain of n sectors from first takes in a table.
void chainSectors(std::vector<uint32_t>& table, uint32_t first, uint32_t n)
{
    // Each entry names the next sector and the last one ends the chain: three sectors from 2 put
    // 3, 4 and the end mark in entries 2 to 4.
    for (uint32_t i = 0; i < n; ++i)
        table[first + i] = i + 1 < n ? first + i + 1 : kEndOfChainMark;
}

} // namespace

// Overwrites two bytes, low byte first; both must already lie within the file.
void XlsTestFile::Set16(qint64 at, uint16_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

void XlsTestFile::Set32(qint64 at, uint32_t value)
{
    Set16(at, uint16_t(value & 0xFFFF));
    Set16(at + 2, uint16_t(value >> 16));
}

QByteArray BiffRecord(uint16_t type, const QByteArray& data)
{
    QByteArray out;
    putRecord(out, type, data);
    return out;
}

QByteArray BuildBiffWorkbook(const std::vector<XlsTestSheet>& sheets, int activeTab, const QByteArray& globalRecords)
{
    QByteArray window;
    for (int field : { 0, 0, 0x3000, 0x2000, 0x38, activeTab, 0, 1, 0x258 })
        put16(window, uint16_t(field));
    // The globals' size is needed before they are written, because each sheet's entry in them
    // holds an offset beyond their end. The terms must match the records below: 20 + 4 + 18 + 4
    // bytes, and 12 plus the name for each sheet. One sheet "S" without extra records thus starts
    // at byte 59.
    qint64 globalsSize = bofRecord(0x0005).size() + 4 + window.size() + globalRecords.size() + 4;
    for (const XlsTestSheet& sheet : sheets)
        globalsSize += 4 + 8 + sheet.name.size();
    QByteArray globals = bofRecord(0x0005);
    putRecord(globals, 0x003D, window);
    QByteArray sheetPart;
    for (const XlsTestSheet& sheet : sheets) {
        QByteArray bound;
        // The sheet's offset from the start of the stream: sheetPart holds just the sheets before
        // this one at this point.
        put32(bound, uint32_t(globalsSize + sheetPart.size()));
        bound.append(char(0)); // visible
        bound.append(char(0)); // worksheet
        // The length takes one byte, so a name may have at most 255 characters.
        bound.append(char(sheet.name.size()));
        bound.append(char(0)); // one byte per character
        bound.append(sheet.name);
        putRecord(globals, 0x0085, bound);
        sheetPart += sheetRecords(sheet);
    }
    globals += globalRecords;
    putRecord(globals, 0x000A, {});
    return globals + sheetPart;
}

XlsTestFile BuildXlsCompoundFile(const QByteArray& workbook, const XlsCompoundLayout& layout)
{
    XlsTestFile file;
    file.sectorSize = 1 << layout.sectorShift;
    const int size = file.sectorSize;
    // The mini stream holds 64-byte pieces; the mini table takes one sector.
    const QByteArray stream = padded(workbook, layout.inMiniStream ? 64 : size);
    const uint32_t miniSectors = uint32_t(stream.size() / 64);
    const uint32_t streamSectors = uint32_t(padded(stream, size).size() / size);
    const uint32_t otherSectors = 1 + (layout.inMiniStream ? 1 : 0) + streamSectors;
    const uint32_t perFatSector = uint32_t(size / 4);
    // The table also lists its own sectors, so each of its sectors has room for one entry less.
    // With 128 entries per sector, 127 other sectors need one table sector and 128 need two; the
    // added term rounds the division up.
    file.fatSectors = (otherSectors + perFatSector - 2) / (perFatSector - 1);
    file.directorySector = file.fatSectors;
    const uint32_t miniFatSector = file.directorySector + 1;
    file.streamSector = file.directorySector + (layout.inMiniStream ? 2 : 1);

    std::vector<uint32_t> fat(file.fatSectors * perFatSector, kNoStream);
    std::fill_n(fat.begin(), file.fatSectors, kFatSectorMark);
    fat[file.directorySector] = kEndOfChainMark;
    if (layout.inMiniStream)
        fat[miniFatSector] = kEndOfChainMark;
    chainSectors(fat, file.streamSector, streamSectors);

    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, layout.sectorShift == 12 ? 4 : 3);
    put16(header, 0xFFFE);
    put16(header, uint16_t(layout.sectorShift));
    put16(header, 6);
    header.append(QByteArray(10, '\0'));
    put32(header, file.fatSectors);
    put32(header, file.directorySector);
    put32(header, 0);
    put32(header, 4096); // streams under this size live in the mini stream
    put32(header, layout.inMiniStream ? miniFatSector : kEndOfChainMark);
    put32(header, layout.inMiniStream ? 1 : 0);
    put32(header, kEndOfChainMark); // no extension of the table
    put32(header, 0);
    // The header has 109 slots and no extension is written, so the table may take at most 109
    // sectors.
    for (uint32_t i = 0; i < 109; ++i)
        put32(header, i < file.fatSectors ? i : kNoStream);

    QByteArray fatBytes;
    for (uint32_t entry : fat)
        put32(fatBytes, entry);
    // In a mini stream the root entry holds the padded container and "Workbook" starts at mini
    // sector 0 within it; otherwise "Workbook" points straight at its first sector. Its size is
    // the unpadded one in both cases, so the padding is not part of the stream.
    QByteArray directory = layout.inMiniStream
        ? directoryEntry("Root Entry", 5, 1, file.streamSector, uint32_t(stream.size()))
            + directoryEntry("Workbook", 2, kNoStream, 0, uint32_t(workbook.size()))
        : directoryEntry("Root Entry", 5, 1, kEndOfChainMark, 0)
            + directoryEntry("Workbook", 2, kNoStream, file.streamSector, uint32_t(workbook.size()));
    // Unused entries fill the one directory sector exactly, as sector sizes are multiples of 128:
    // two more at 512 bytes, thirty more at 4096.
    while (directory.size() < size)
        directory += directoryEntry("", 0, kNoStream, 0, 0);

    // The header is padded to a whole sector, which is why SectorAt adds one to a sector's number.
    file.bytes = padded(header, size) + fatBytes + directory;
    if (layout.inMiniStream) {
        // One sector of mini table bounds the stream: at 512 bytes it has 128 entries, enough for
        // 8192 bytes. A longer stream would write past the vector.
        std::vector<uint32_t> miniFat(perFatSector, kNoStream);
        chainSectors(miniFat, 0, miniSectors);
        QByteArray miniFatBytes;
        for (uint32_t entry : miniFat)
            put32(miniFatBytes, entry);
        file.bytes += miniFatBytes;
    }
    file.bytes += padded(stream, size);
    return file;
}

XlsTestFile BuildSmallXls(const XlsCompoundLayout& layout)
{
    XlsTestSheet sheet { "S", { { 0, 0, 1.5 }, { 1, 1, 2 } }, { { 2, 3, 0, 1 } } };
    return BuildXlsCompoundFile(BuildBiffWorkbook({ sheet }), layout);
}

namespace
{

QByteArray loopingFile(int shift)
{
    XlsTestFile file = BuildSmallXls({ shift, false });
    // Points all the header's slots, which begin at 0x4C, at sector 0, the real table sector.
    for (int slot = 0; slot < 109; ++slot)
        file.Set32(0x4C + 4 * slot, 0);
    // Makes the directory's table entry name itself, so following its chain never reaches an end
    // mark. With one table sector the directory is sector 1, and the value 1 goes 4 bytes into
    // sector 0.
    file.Set32(file.SectorAt(0) + 4 * file.directorySector, file.directorySector);
    return file.bytes;
}

} // namespace

QByteArray LoopingDirectoryXls()
{
    return loopingFile(12);
}

QByteArray HugeSectorXls()
{
    return loopingFile(16);
}
