#include "platform/XlsCells.h"

#include "platform/SheetDateStyles.h"
#include "platform/XlsCompoundFile.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace
{

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kBiff8 = 0x0600;

// One record: its type, where its data starts and how long it is, the data
// lying wholly inside the stream.
struct Record {
    uint16_t type = 0;
    qint64 data = 0;
    int length = 0;

    qint64 End() const { return data + length; }
    // Refuses a record shorter than its fixed fields.
    void Need(int bytes) const
    {
        if (length < bytes)
            throw XlsStructureBroken {};
    }
};

Record recordAt(const QByteArray& stream, qint64 at)
{
    const Record record { XlsField16(stream, at), at + 4, XlsField16(stream, at + 2) };
    if (record.End() > stream.size())
        throw XlsStructureBroken {};
    return record;
}

uint8_t byteAt(const QByteArray& stream, qint64 at)
{
    if (at < 0 || at >= stream.size())
        throw XlsStructureBroken {};
    return uint8_t(stream[at]);
}

double doubleAt(const QByteArray& stream, qint64 at)
{
    const uint64_t bits = uint64_t(XlsField32(stream, at)) | (uint64_t(XlsField32(stream, at + 4)) << 32);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A compact number: a 30-bit integer or the top of a double, either of them
// divided by 100 when marked.
double rkNumber(uint32_t rk)
{
    double value = 0;
    if (rk & 2) {
        value = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

// A record and the CONTINUE records after it, read as one run of bytes.
// Where a string's characters go on in the next record, that record starts
// with the string's option byte again (one byte or two per character).
class ContinuedRecord
{
public:
    ContinuedRecord(const QByteArray& stream, const Record& first)
    {
        m_parts.push_back({ stream.constData() + first.data, first.length });
        for (qint64 at = first.End(); at + 4 <= stream.size() && XlsField16(stream, at) == kContinue;) {
            const Record next = recordAt(stream, at);
            m_parts.push_back({ stream.constData() + next.data, next.length });
            at = next.End();
        }
    }

    uint8_t Byte()
    {
        while (m_at == current().length)
            nextPart();
        return uint8_t(current().bytes[m_at++]);
    }
    uint16_t Field16() { return uint16_t(Byte() | (Byte() << 8)); }
    uint32_t Field32() { return uint32_t(Field16()) | (uint32_t(Field16()) << 16); }

    void Skip(qint64 bytes)
    {
        while (bytes > 0) {
            while (m_at == current().length)
                nextPart();
            const qint64 step = std::min<qint64>(bytes, current().length - m_at);
            m_at += int(step);
            bytes -= step;
        }
    }

    // count characters, two bytes each when wide, one byte each (the low
    // byte of the character) otherwise.
    QString Characters(int count, bool wide)
    {
        QString text;
        text.reserve(count);
        while (count > 0) {
            if (m_at == current().length) {
                nextPart();
                wide = (Byte() & 1) != 0;
            }
            const int available = (current().length - m_at) / (wide ? 2 : 1);
            if (available == 0)
                throw XlsStructureBroken {}; // half a character before the record ends
            const int taken = std::min(available, count);
            const auto* p = reinterpret_cast<const uchar*>(current().bytes + m_at);
            if (wide) {
                for (int i = 0; i < taken; ++i)
                    text.append(QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8))));
            } else {
                text.append(QLatin1StringView(reinterpret_cast<const char*>(p), taken));
            }
            m_at += taken * (wide ? 2 : 1);
            count -= taken;
        }
        return text;
    }

    // A string of a 16-bit length: its option byte, its runs of formatting
    // and its phonetic part are skipped.
    QString UnicodeString()
    {
        const int count = Field16();
        const uint8_t options = Byte();
        const int runs = (options & 0x08) ? Field16() : 0;
        const uint32_t phonetic = (options & 0x04) ? Field32() : 0;
        QString text = Characters(count, (options & 0x01) != 0);
        Skip(4 * qint64(runs));
        Skip(phonetic);
        return text;
    }

    // The bytes left in this record and its continuations.
    qint64 Left() const
    {
        qint64 left = current().length - m_at;
        for (size_t i = m_part + 1; i < m_parts.size(); ++i)
            left += m_parts[i].length;
        return left;
    }

private:
    struct Part {
        const char* bytes;
        int length;
    };
    const Part& current() const { return m_parts[m_part]; }
    void nextPart()
    {
        if (m_part + 1 >= m_parts.size())
            throw XlsStructureBroken {};
        ++m_part;
        m_at = 0;
    }

    std::vector<Part> m_parts;
    size_t m_part = 0;
    int m_at = 0;
};

std::vector<QString> readSharedStrings(const QByteArray& stream, const Record& record, qint64 maxStrings)
{
    ContinuedRecord sst(stream, record);
    sst.Skip(4); // the count of all cells that use them
    const uint32_t count = sst.Field32();
    if (count > maxStrings)
        throw XlsTooManyStrings {};
    // Each string takes at least three bytes.
    if (count > sst.Left() / 3)
        throw XlsStructureBroken {};
    std::vector<QString> strings;
    strings.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        strings.push_back(sst.UnicodeString());
    return strings;
}

// What the workbook globals hold for the cells: the shared strings and the
// cell styles that show dates.
struct Globals {
    std::vector<QString> strings;
    SheetDateStyles dates;
};

Globals readGlobals(const QByteArray& stream, qint64 maxStrings)
{
    Record record = recordAt(stream, 0);
    record.Need(2);
    if (record.type != kBof || XlsField16(stream, record.data) != kBiff8)
        throw XlsStructureBroken {}; // an older Excel format
    Globals globals;
    for (qint64 at = record.End();; at = record.End()) {
        record = recordAt(stream, at);
        switch (record.type) {
        case kSst:
            globals.strings = readSharedStrings(stream, record, maxStrings);
            break;
        case kFormat: {
            record.Need(5);
            ContinuedRecord format(stream, record);
            const int id = format.Field16();
            globals.dates.AddFormat(id, format.UnicodeString());
            break;
        }
        case kXf:
            record.Need(4);
            globals.dates.AddStyle(XlsField16(stream, record.data + 2));
            break;
        case kDateMode:
            record.Need(2);
            globals.dates.SetSince1904(XlsField16(stream, record.data) == 1);
            break;
        case kEof:
            return globals;
        default:
            break;
        }
    }
}

QString errorText(uint8_t code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

XlsCellValue textValue(QString text)
{
    return { false, 0, std::move(text) };
}

XlsCellValue booleanValue(uint8_t value)
{
    return textValue(value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

// Reads one sheet's cell records and hands each value on.
class SheetCells
{
public:
    SheetCells(const QByteArray& stream, Globals& globals, const std::function<void(int, int, XlsCellValue&&)>& onCell)
        : m_stream(stream)
        , m_globals(globals)
        , m_onCell(onCell)
    {
    }

    void Read(qint64 sheetAt)
    {
        ForEachXlsSheetRecord(m_stream, sheetAt, [this](uint16_t type, qint64 data, int length) {
            cell(Record { type, data, length });
        });
    }

private:
    uint16_t field16(const Record& record, int at) const { return XlsField16(m_stream, record.data + at); }

    void put(const Record& record, XlsCellValue&& value)
    {
        m_onCell(field16(record, 0), field16(record, 2), std::move(value));
    }

    // A number as its style shows it: a date shown as a date.
    XlsCellValue number(uint16_t style, double value)
    {
        if (!std::isfinite(value))
            return textValue(QStringLiteral("#NUM!"));
        if (std::optional<QString> date = m_globals.dates.DateText(style, value))
            return textValue(std::move(*date));
        return { true, value, {} };
    }

    void cell(const Record& record)
    {
        switch (record.type) {
        case kNumber:
            record.Need(14);
            put(record, number(field16(record, 4), doubleAt(m_stream, record.data + 6)));
            break;
        case kRk:
            record.Need(10);
            put(record, number(field16(record, 4), rkNumber(XlsField32(m_stream, record.data + 6))));
            break;
        case kMulRk:
            mulRk(record);
            break;
        case kLabelSst: {
            record.Need(10);
            const uint32_t index = XlsField32(m_stream, record.data + 6);
            if (index >= m_globals.strings.size())
                throw XlsStructureBroken {};
            put(record, textValue(m_globals.strings[index]));
            break;
        }
        case kLabel:
        case kRString: {
            record.Need(9);
            ContinuedRecord label(m_stream, record);
            label.Skip(6);
            put(record, textValue(label.UnicodeString()));
            break;
        }
        case kBoolErr:
            record.Need(8);
            put(record,
                byteAt(m_stream, record.data + 7) ? textValue(errorText(byteAt(m_stream, record.data + 6)))
                                                  : booleanValue(byteAt(m_stream, record.data + 6)));
            break;
        case kFormula:
            formula(record);
            break;
        case kString:
            if (m_pendingText) {
                ContinuedRecord string(m_stream, record);
                m_onCell(m_pendingText->first, m_pendingText->second, textValue(string.UnicodeString()));
                m_pendingText.reset();
            }
            break;
        default:
            break;
        }
    }

    // Numbers of neighbouring cells of one row: a style and a compact number
    // each, between the first and the last column.
    void mulRk(const Record& record)
    {
        record.Need(12);
        const int count = (record.length - 6) / 6;
        const int first = field16(record, 2);
        if ((record.length - 6) % 6 != 0 || field16(record, record.length - 2) != first + count - 1)
            throw XlsStructureBroken {};
        const int row = field16(record, 0);
        for (int i = 0; i < count; ++i) {
            const uint16_t style = field16(record, 4 + 6 * i);
            const double value = rkNumber(XlsField32(m_stream, record.data + 6 + 6 * i));
            m_onCell(row, first + i, number(style, value));
        }
    }

    // A formula reads as the result the file keeps: a number, or marked by
    // 0xFFFF in its last two bytes, a text (in the STRING record after it),
    // a truth value, an error or an empty text.
    void formula(const Record& record)
    {
        record.Need(20);
        m_pendingText.reset();
        if (field16(record, 12) != 0xFFFF) {
            put(record, number(field16(record, 4), doubleAt(m_stream, record.data + 6)));
            return;
        }
        const uint8_t value = byteAt(m_stream, record.data + 8);
        switch (byteAt(m_stream, record.data + 6)) {
        case 0:
            m_pendingText = std::pair(field16(record, 0), field16(record, 2));
            break;
        case 1:
            put(record, booleanValue(value));
            break;
        case 2:
            put(record, textValue(errorText(value)));
            break;
        default: // an empty text
            break;
        }
    }

    const QByteArray& m_stream;
    Globals& m_globals;
    const std::function<void(int, int, XlsCellValue&&)>& m_onCell;
    std::optional<std::pair<int, int>> m_pendingText;
};

} // namespace

void ReadXlsSheetCells(const QByteArray& stream, qint64 sheetAt, qint64 maxStrings,
    const std::function<void(int row, int column, XlsCellValue&& value)>& onCell)
{
    Globals globals = readGlobals(stream, maxStrings);
    SheetCells(stream, globals, onCell).Read(sheetAt);
}
