#include "platform/XlsMergedCells.h"

#include "platform/XlsCompoundFile.h"

#include <algorithm>

namespace
{

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kMergedCells = 0x00E5;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kMulRk = 0x00BD;

// What the workbook globals say about the sheets: where each sheet's records
// start (one BOUNDSHEET record per sheet, in tab order) and which tab the
// first window shows.
struct WorkbookGlobals {
    std::vector<qint64> sheetOffsets;
    int activeTab = 0;
    bool enciphered = false;
};

WorkbookGlobals readGlobals(const QByteArray& stream)
{
    WorkbookGlobals globals;
    bool windowSeen = false;
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const uint16_t type = XlsField16(stream, at);
        const uint16_t length = XlsField16(stream, at + 2);
        if (type == kFilePass) {
            globals.enciphered = true; // the records after it are enciphered
            return globals;
        }
        if (type == kBoundSheet)
            globals.sheetOffsets.push_back(XlsField32(stream, at + 4));
        if (type == kWindow1 && !windowSeen) {
            windowSeen = true;
            globals.activeTab = XlsField16(stream, at + 4 + 10);
        }
        if (type == kEof)
            return globals;
        at += 4 + length;
    }
    throw XlsStructureBroken {}; // no end of the globals
}

// The cell records a sheet that declares no dimensions is sized by: each
// starts with the cell's row and column.
bool isSizingCellRecord(uint16_t type)
{
    return type == 0x0203 || type == 0x0205 || type == 0x027E || type == 0x0204 || type == 0x00FD;
}

// The cells the sheets declare, reading the stream from its start: for every
// DIMENSIONS record of a listed sheet its rows times its columns, and for a
// listed sheet without one the rows and columns its cells reach.
qint64 cellsSetAside(const QByteArray& stream, const std::vector<qint64>& sheetOffsets)
{
    const bool biff8 = XlsField16(stream, 4) == 0x0600;
    qint64 total = 0;
    bool inSheet = false;
    bool dimensioned = false;
    qint64 lastRow = 0;
    qint64 lastColumn = 0;
    const auto endSheet = [&] {
        if (inSheet && !dimensioned)
            total += (lastRow + 1) * (lastColumn + 1);
        inSheet = false;
    };
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const uint16_t type = XlsField16(stream, at);
        const uint16_t length = XlsField16(stream, at + 2);
        const qint64 data = at + 4;
        if (type == kBof) {
            endSheet();
            inSheet = at > 0 && std::find(sheetOffsets.begin(), sheetOffsets.end(), at) != sheetOffsets.end();
            dimensioned = false;
            lastRow = lastColumn = 0;
        } else if (type == kEof) {
            endSheet();
        } else if (inSheet && type == kDimensions) {
            dimensioned = true;
            const qint64 rows = biff8 ? XlsField32(stream, data + 4) : XlsField16(stream, data + 2);
            const qint64 columns = XlsField16(stream, data + (biff8 ? 10 : 6));
            total += rows * std::max<qint64>(columns, 1);
        } else if (inSheet && !dimensioned && (isSizingCellRecord(type) || type == kMulRk) && length >= 4) {
            lastRow = std::max<qint64>(lastRow, XlsField16(stream, data));
            lastColumn = std::max<qint64>(lastColumn, XlsField16(stream, data + 2));
            if (type == kMulRk)
                lastColumn = std::max<qint64>(lastColumn, XlsField16(stream, data + length - 2));
        }
        at = data + length;
    }
    endSheet();
    return total;
}

std::vector<XlsMergedRange> mergedRangesOfSheet(const QByteArray& stream, qint64 at)
{
    std::vector<XlsMergedRange> ranges;
    ForEachXlsSheetRecord(stream, at, [&](uint16_t type, qint64 data, int length) {
        if (type != kMergedCells)
            return;
        const int count = XlsField16(stream, data);
        if (2 + 8 * count > length)
            throw XlsStructureBroken {};
        for (int i = 0; i < count; ++i) {
            const qint64 r = data + 2 + 8 * i;
            XlsMergedRange range { XlsField16(stream, r), XlsField16(stream, r + 2), XlsField16(stream, r + 4),
                XlsField16(stream, r + 6) };
            if (range.lastRow >= range.firstRow && range.lastColumn >= range.firstColumn)
                ranges.push_back(range);
        }
    });
    return ranges;
}

} // namespace

std::optional<XlsActiveSheet> ReadXlsActiveSheetOfStream(const QByteArray& stream)
{
    if (stream.isEmpty())
        return std::nullopt;
    try {
        const WorkbookGlobals globals = readGlobals(stream);
        if (globals.enciphered) {
            XlsActiveSheet sheet;
            sheet.enciphered = true;
            return sheet;
        }
        if (globals.sheetOffsets.empty())
            throw XlsStructureBroken {};
        XlsActiveSheet sheet;
        if (globals.activeTab < int(globals.sheetOffsets.size()))
            sheet.index = globals.activeTab;
        sheet.offset = globals.sheetOffsets[size_t(sheet.index)];
        sheet.mergedRanges = mergedRangesOfSheet(stream, sheet.offset);
        sheet.cellsSetAside = cellsSetAside(stream, globals.sheetOffsets);
        return sheet;
    } catch (const XlsStructureBroken&) {
        return std::nullopt;
    }
}

std::optional<XlsActiveSheet> ReadXlsActiveSheet(const QByteArray& file)
{
    const std::optional<QByteArray> stream = ReadXlsWorkbookStream(file);
    return stream ? ReadXlsActiveSheetOfStream(*stream) : std::nullopt;
}
