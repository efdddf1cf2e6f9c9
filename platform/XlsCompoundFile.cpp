#include "platform/XlsCompoundFile.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <vector>

uint16_t XlsField16(const QByteArray& data, qint64 at)
{
    if (at < 0 || at + 2 > data.size())
        throw XlsStructureBroken {};
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return uint16_t(p[0] | (p[1] << 8));
}

void ForEachXlsSheetRecord(const QByteArray& stream, qint64 sheetAt,
    const std::function<void(uint16_t type, qint64 data, int length)>& onRecord)
{
    constexpr uint16_t kBof = 0x0809;
    constexpr uint16_t kEof = 0x000A;
    if (XlsField16(stream, sheetAt) != kBof)
        throw XlsStructureBroken {};
    int nested = 0;
    for (qint64 at = sheetAt + 4 + XlsField16(stream, sheetAt + 2);;) {
        const uint16_t type = XlsField16(stream, at);
        const int length = XlsField16(stream, at + 2);
        const qint64 data = at + 4;
        if (data + length > stream.size())
            throw XlsStructureBroken {};
        if (type == kBof)
            ++nested;
        else if (type == kEof && nested-- == 0)
            return;
        else if (nested == 0)
            onRecord(type, data, length);
        at = data + length;
    }
}

uint32_t XlsField32(const QByteArray& data, qint64 at)
{
    return uint32_t(XlsField16(data, at)) | (uint32_t(XlsField16(data, at + 2)) << 16);
}

namespace
{

constexpr uint32_t kFreeSectorId = 0xFFFFFFFF;
constexpr uint32_t kChainEnd = 0xFFFFFFFE;
constexpr int kHeaderFatSlots = 109;
constexpr int kDirectoryEntryBytes = 128;

// Where a directory entry points: its first sector and its size in bytes.
struct StreamPlace {
    uint32_t start = kChainEnd;
    uint32_t size = 0;
};

// The sectors of a compound file, read the way the cell reader reads them;
// every sector id is checked against the sectors the file really has, so no
// table or stream grows past the file's own size.
class CompoundSectors
{
public:
    explicit CompoundSectors(const QByteArray& file)
        : m_file(file)
    {
        static const char magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (m_file.size() < 512 || std::memcmp(m_file.constData(), magic, 8) != 0)
            throw XlsStructureBroken {};
        // The cell reader knows sectors of 512 and 4096 bytes and mini
        // sectors of 64 only.
        const int shift = XlsField16(m_file, 0x1E);
        if ((shift != 9 && shift != 12) || XlsField16(m_file, 0x20) != 6)
            throw XlsStructureBroken {};
        m_sectorSize = 1 << shift;
        m_sectorCount = std::max<qint64>(0, m_file.size() / m_sectorSize - 1);
        m_named.assign(size_t(m_sectorCount), false);
        readFat();
    }

    // The sectors of the chain from start joined and cut to size; a chain that
    // leaves the file, names a sector twice or is shorter than size is broken.
    QByteArray Chain(uint32_t start, uint32_t size) const
    {
        QByteArray data = Chain(start);
        if (data.size() < qint64(size))
            throw XlsStructureBroken {};
        data.truncate(qsizetype(size));
        return data;
    }

    // The sectors of the whole chain from start, joined.
    QByteArray Chain(uint32_t start) const
    {
        QByteArray data;
        std::vector<bool> seen(size_t(m_sectorCount), false);
        for (uint32_t id = start; id != kChainEnd; id = m_fat[id]) {
            if (id >= m_sectorCount || id >= m_fat.size() || seen[id])
                throw XlsStructureBroken {};
            seen[id] = true;
            data.append(m_file.constData() + sectorOffset(id), m_sectorSize);
        }
        return data;
    }

    uint32_t SectorCount() const { return uint32_t(m_sectorCount); }
    int SectorSize() const { return m_sectorSize; }

private:
    qint64 sectorOffset(uint32_t id) const { return (qint64(id) + 1) * m_sectorSize; }

    void requireSector(uint32_t id) const
    {
        if (id >= m_sectorCount)
            throw XlsStructureBroken {};
    }

    // A sector of the allocation table, of its extension, or any other that a
    // table names: it must exist and be named only once.
    void claim(uint32_t id)
    {
        requireSector(id);
        if (m_named[id])
            throw XlsStructureBroken {};
        m_named[id] = true;
    }

    void addFatSector(uint32_t id)
    {
        claim(id);
        for (int i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(XlsField32(m_file, sectorOffset(id) + 4 * i));
    }

    // The table's sectors as the cell reader collects them: the header's 109
    // slots, then as many extension sectors as the header counts, each ending
    // early at an end-of-chain mark and naming the next in its last slot.
    void readFat()
    {
        for (int i = 0; i < kHeaderFatSlots; ++i) {
            const uint32_t id = XlsField32(m_file, 0x4C + 4 * i);
            if (id != kFreeSectorId)
                addFatSector(id);
        }
        const uint32_t extensionCount = XlsField32(m_file, 0x48);
        if (extensionCount > m_sectorCount)
            throw XlsStructureBroken {};
        uint32_t extension = XlsField32(m_file, 0x44);
        const int slots = m_sectorSize / 4;
        for (uint32_t block = 0; block < extensionCount; ++block) {
            claim(extension);
            const qint64 at = sectorOffset(extension);
            bool ended = false;
            for (int i = 0; i < slots && !ended; ++i) {
                const uint32_t id = XlsField32(m_file, at + 4 * i);
                if (id == kChainEnd)
                    ended = true;
                else if (i == slots - 1)
                    extension = id;
                else if (id != kFreeSectorId)
                    addFatSector(id);
            }
            if (ended)
                break;
        }
        if (m_fat.empty())
            throw XlsStructureBroken {};
    }

    const QByteArray& m_file;
    int m_sectorSize = 512;
    qint64 m_sectorCount = 0;
    std::vector<bool> m_named;
    std::vector<uint32_t> m_fat;
};

// An entry's name as the cell reader compares it: its UTF-16 units up to the
// first NUL. The stored length counts bytes, at most 64 and even; anything
// else makes the reader convert bytes outside the entry.
QString entryName(const QByteArray& directory, qint64 at)
{
    const int bytes = XlsField16(directory, at + 0x40);
    if (bytes > 64 || bytes % 2 != 0)
        throw XlsStructureBroken {};
    QString name;
    for (int i = 0; i < bytes / 2; ++i) {
        const char16_t unit = XlsField16(directory, at + 2 * i);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
}

StreamPlace entryPlace(const QByteArray& directory, qint64 at)
{
    return { XlsField32(directory, at + 0x74), XlsField32(directory, at + 0x78) };
}

// The mini stream's 64-byte sectors of a small stream, followed through the
// mini allocation table: each inside the mini stream and named once.
QByteArray miniChain(const QByteArray& miniStream, const QByteArray& miniFat, StreamPlace place)
{
    constexpr int kMiniSector = 64;
    const qint64 miniSectors = miniStream.size() / kMiniSector;
    std::vector<bool> seen(size_t(miniSectors), false);
    QByteArray data;
    for (uint32_t id = place.start; data.size() < qint64(place.size);) {
        if (id >= miniSectors || seen[id])
            throw XlsStructureBroken {};
        seen[id] = true;
        data.append(miniStream.constData() + qint64(id) * kMiniSector, kMiniSector);
        id = XlsField32(miniFat, 4 * qint64(id));
    }
    data.truncate(qsizetype(place.size));
    return data;
}

QByteArray workbookStream(const QByteArray& file)
{
    const CompoundSectors sectors(file);
    // Every entry of the directory's chain: the workbook is the stream called
    // "Workbook" (Excel 97-2003); a file saved for Excel 97 and 5.0/95 holds
    // it beside "Book" (Excel 5.0/95), which is read only when it stands
    // alone. "Root Entry" holds the mini stream.
    const QByteArray directory = sectors.Chain(XlsField32(file, 0x30));
    StreamPlace root;
    std::optional<StreamPlace> workbook;
    std::optional<StreamPlace> book;
    for (qint64 at = 0; at + kDirectoryEntryBytes <= directory.size(); at += kDirectoryEntryBytes) {
        if (directory[at + 0x42] == 0)
            continue; // an unused entry
        const QString name = entryName(directory, at);
        if (name == QLatin1String("Root Entry"))
            root = entryPlace(directory, at);
        else if (name == QLatin1String("Workbook") && !workbook)
            workbook = entryPlace(directory, at);
        else if (name == QLatin1String("Book") && !book)
            book = entryPlace(directory, at);
    }
    const std::optional<StreamPlace> stream = workbook ? workbook : book;
    if (!stream)
        throw XlsStructureBroken {};

    // A stream under the cut-off size lives in the root's mini stream,
    // chained by the mini allocation table (when the file has one).
    const uint32_t miniFatSectors = XlsField32(file, 0x40);
    if (miniFatSectors > sectors.SectorCount())
        throw XlsStructureBroken {};
    if (miniFatSectors == 0 || stream->size >= XlsField32(file, 0x38))
        return sectors.Chain(stream->start, stream->size);
    const QByteArray miniFat = sectors.Chain(XlsField32(file, 0x3C), miniFatSectors * uint32_t(sectors.SectorSize()));
    return miniChain(sectors.Chain(root.start, root.size), miniFat, *stream);
}

} // namespace

std::optional<QByteArray> ReadXlsWorkbookStream(const QByteArray& file)
{
    try {
        return workbookStream(file);
    } catch (const XlsStructureBroken&) {
        return std::nullopt;
    }
}
