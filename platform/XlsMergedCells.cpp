#include "platform/XlsMergedCells.h"

#include <QString>
#include <cstdint>
#include <cstring>

namespace
{

// A fault of the file's structure; ends the reading.
struct Broken {
};

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kLastSectorId = 0xFFFFFFFA; // ids above are markers
constexpr int kDirEntryBytes = 128;

uint16_t u16(const QByteArray& data, qint64 at)
{
    if (at < 0 || at + 2 > data.size())
        throw Broken {};
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t u32(const QByteArray& data, qint64 at)
{
    return uint32_t(u16(data, at)) | (uint32_t(u16(data, at + 2)) << 16);
}

// The sectors of an OLE compound file (the container of .xls workbooks) and
// the streams they chain into.
class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray& file)
        : m_file(file)
    {
        static const char magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (m_file.size() < 512 || std::memcmp(m_file.constData(), magic, 8) != 0)
            throw Broken {};
        const int shift = u16(m_file, 0x1E);
        const int miniShift = u16(m_file, 0x20);
        if (shift < 7 || shift > 16 || miniShift < 1 || miniShift >= shift)
            throw Broken {};
        m_sectorSize = 1 << shift;
        m_miniSectorSize = 1 << miniShift;
        m_miniCutoff = u32(m_file, 0x38);
        readFat();
        m_directory = chain(m_fat, u32(m_file, 0x30), m_sectorSize, nullptr);
        m_miniFat = chain(m_fat, u32(m_file, 0x3C), m_sectorSize, nullptr);
        // The root entry's stream holds the mini sectors.
        m_miniStream = chain(m_fat, u32(m_directory, 0x74), m_sectorSize, nullptr);
    }

    // The stream of the first directory entry called name; empty when none.
    QByteArray Stream(const QString& name) const
    {
        for (qint64 at = 0; at + kDirEntryBytes <= m_directory.size(); at += kDirEntryBytes) {
            const int nameBytes = u16(m_directory, at + 0x40);
            if (u16(m_directory, at + 0x42) % 256 != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString entry = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(m_directory.constData() + at), nameBytes / 2 - 1);
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const uint32_t start = u32(m_directory, at + 0x74);
            const uint32_t size = u32(m_directory, at + 0x78);
            QByteArray data = size < m_miniCutoff ? chain(miniFatTable(), start, m_miniSectorSize, &m_miniStream)
                                                  : chain(m_fat, start, m_sectorSize, nullptr);
            if (data.size() < qint64(size))
                throw Broken {};
            data.truncate(size);
            return data;
        }
        return {};
    }

private:
    qint64 sectorOffset(uint32_t id) const { return (qint64(id) + 1) * m_sectorSize; }

    void readFat()
    {
        std::vector<uint32_t> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors.push_back(u32(m_file, 0x4C + 4 * i));
        uint32_t difat = u32(m_file, 0x44);
        const int perSector = m_sectorSize / 4 - 1;
        for (int guard = 0; difat <= kLastSectorId; ++guard) {
            if (guard > m_file.size() / m_sectorSize)
                throw Broken {};
            for (int i = 0; i < perSector; ++i)
                fatSectors.push_back(u32(m_file, sectorOffset(difat) + 4 * i));
            difat = u32(m_file, sectorOffset(difat) + 4 * perSector);
        }
        for (uint32_t id : fatSectors) {
            if (id > kLastSectorId)
                continue;
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(u32(m_file, sectorOffset(id) + 4 * i));
        }
    }

    std::vector<uint32_t> miniFatTable() const
    {
        std::vector<uint32_t> table;
        for (qint64 at = 0; at + 4 <= m_miniFat.size(); at += 4)
            table.push_back(u32(m_miniFat, at));
        return table;
    }

    // The sectors of a chain joined; from the mini stream when given.
    QByteArray chain(const std::vector<uint32_t>& fat, uint32_t id, int size, const QByteArray* mini) const
    {
        QByteArray data;
        const QByteArray& source = mini ? *mini : m_file;
        for (size_t steps = 0; id != kEndOfChain; ++steps) {
            if (id > kLastSectorId || id >= fat.size() || steps > fat.size())
                throw Broken {}; // a broken or looping chain
            const qint64 at = mini ? qint64(id) * size : sectorOffset(id);
            if (at + size > source.size())
                throw Broken {};
            data.append(source.constData() + at, size);
            id = fat[id];
        }
        return data;
    }

    const QByteArray& m_file;
    int m_sectorSize = 512;
    int m_miniSectorSize = 64;
    uint32_t m_miniCutoff = 4096;
    std::vector<uint32_t> m_fat;
    QByteArray m_directory;
    QByteArray m_miniFat;
    QByteArray m_miniStream;
};

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kMergedCells = 0x00E5;
constexpr uint16_t kFilePass = 0x002F;

// The stream offset of the first worksheet's BOF record, from the first
// BOUNDSHEET record of the workbook globals; -1 for a workbook protected by a
// password (its records are enciphered).
qint64 firstSheetOffset(const QByteArray& stream)
{
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const uint16_t type = u16(stream, at);
        const uint16_t length = u16(stream, at + 2);
        if (type == kFilePass)
            return -1;
        if (type == kBoundSheet)
            return u32(stream, at + 4);
        if (type == kEof)
            break;
        at += 4 + length;
    }
    throw Broken {};
}

std::vector<XlsMergedRange> mergedRangesOfSheet(const QByteArray& stream, qint64 at)
{
    if (u16(stream, at) != kBof)
        throw Broken {};
    std::vector<XlsMergedRange> ranges;
    int nested = 0;
    at += 4 + u16(stream, at + 2);
    while (at + 4 <= stream.size()) {
        const uint16_t type = u16(stream, at);
        const uint16_t length = u16(stream, at + 2);
        // An embedded chart has its own BOF .. EOF inside the sheet.
        if (type == kBof)
            ++nested;
        if (type == kEof && nested-- == 0)
            return ranges;
        if (type == kMergedCells && nested == 0) {
            const int count = u16(stream, at + 4);
            if (2 + 8 * count > length)
                throw Broken {};
            for (int i = 0; i < count; ++i) {
                const qint64 r = at + 6 + 8 * i;
                XlsMergedRange range { u16(stream, r), u16(stream, r + 2), u16(stream, r + 4), u16(stream, r + 6) };
                if (range.lastRow >= range.firstRow && range.lastColumn >= range.firstColumn)
                    ranges.push_back(range);
            }
        }
        at += 4 + length;
    }
    throw Broken {}; // no end of the sheet
}

} // namespace

std::optional<std::vector<XlsMergedRange>> ReadXlsMergedRanges(const QByteArray& file)
{
    try {
        const CompoundFile compound(file);
        QByteArray stream = compound.Stream(QStringLiteral("Workbook"));
        if (stream.isEmpty())
            stream = compound.Stream(QStringLiteral("Book"));
        if (stream.isEmpty())
            return std::nullopt;
        const qint64 sheet = firstSheetOffset(stream);
        // An enciphered workbook is refused as such by the cell reader.
        if (sheet < 0)
            return std::vector<XlsMergedRange> {};
        return mergedRangesOfSheet(stream, sheet);
    } catch (const Broken&) {
        return std::nullopt;
    }
}
