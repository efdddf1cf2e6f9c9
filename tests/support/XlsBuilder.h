#pragma once

#include "platform/XlsMergedCells.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Excel 97-2003 workbooks (.xls) put together byte by byte, for what no
// writer at hand makes: a workbook whose active sheet is not the first, and
// damaged or hostile compound files.

struct XlsTestCell {
    int row = 0;
    int column = 0;
    double value = 0;
};

struct XlsTestSheet {
    QByteArray name; // Latin-1
    std::vector<XlsTestCell> numbers;
    std::vector<XlsMergedRange> merged;
    // The rows and columns its DIMENSIONS records declare: as far as the
    // cells reach unless given; no record with 0 copies.
    std::optional<std::pair<uint32_t, uint16_t>> dimensions = std::nullopt;
    int dimensionCopies = 1;
    // Further records, whole, after the number cells.
    QByteArray records = {};
};

// One BIFF record: its type, length and data.
QByteArray BiffRecord(uint16_t type, const QByteArray& data);

// The BIFF8 records of a workbook stream: the globals, whose window shows the
// sheet activeTab and which end with globalRecords (whole records, such as
// shared strings), then each sheet's number cells and merged areas.
QByteArray BuildBiffWorkbook(
    const std::vector<XlsTestSheet>& sheets, int activeTab = 0, const QByteArray& globalRecords = {});

// How the compound file lays out its one "Workbook" stream.
struct XlsCompoundLayout {
    int sectorShift = 9;
    // The stream in 64-byte mini sectors inside the root entry's mini stream,
    // as writers keep streams under 4096 bytes.
    bool inMiniStream = false;
};

// A compound file with its landmarks, for tests that damage it on purpose.
// Sectors: the allocation table first, then the directory (entry 0 "Root
// Entry", entry 1 "Workbook"), then, with a mini stream, the mini table and
// the mini stream, else the workbook stream's sectors.
struct XlsTestFile {
    QByteArray bytes;
    int sectorSize = 512;
    uint32_t fatSectors = 1;
    uint32_t directorySector = 0;
    uint32_t streamSector = 0; // the workbook's first sector, or the mini stream's

    qint64 SectorAt(uint32_t id) const { return (qint64(id) + 1) * sectorSize; }
    qint64 EntryAt(int index) const { return SectorAt(directorySector) + 128 * index; }
    void Set16(qint64 at, uint16_t value);
    void Set32(qint64 at, uint32_t value);
};

XlsTestFile BuildXlsCompoundFile(const QByteArray& workbook, const XlsCompoundLayout& layout = {});

// One sheet of a few number cells, as a compound file.
XlsTestFile BuildSmallXls(const XlsCompoundLayout& layout = {});

// Hostile compound files of a few sectors that once cost gigabytes to check:
// 4096-byte sectors, every header slot of the allocation table naming the
// same sector and the directory sector chained to itself (16,384 bytes);
QByteArray LoopingDirectoryXls();
// the same with 64 KiB sectors (262,144 bytes).
QByteArray HugeSectorXls();
