#include "platform/XlsMergedCells.h"

#include "platform/XlsCompoundFile.h"

namespace
{

constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kMergedCells = 0x00E5;
constexpr uint16_t kFilePass = 0x002F;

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
