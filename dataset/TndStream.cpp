/*
 * Encodes names and tagged values into one growing buffer and decodes them again. The writer picks
 * the shortest form that holds a number or text. The reader's position only moves forward, and
 * every read that consumes data goes through readByte or readBytes, where running out raises the
 * error. Names carry no tag, so a caller must read names and values in the order in which they
 * were written.
 */
#include "dataset/TndStream.h"

#include "dataset/TndTextOrder.h"

#include <QStringDecoder>

namespace
{
enum Tag : quint8 { Int8 = 2, Int16 = 3, Int32 = 4, String = 6, False = 8, True = 9, Binary = 10, LongString = 12 };

// Lowest byte first: 300 (0x012C) in two bytes becomes 2C 01.
void appendLittleEndian(QByteArray& data, qint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QString fromCodePage(const QByteArray& bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}
} // namespace

void TndStreamWriter::writeName(const QString& name)
{
    // The length has to fit one byte, so the limit of 255 applies to the encoded bytes, not to
    // characters.
    QByteArray bytes = ndTextToCodePage(name).left(255);
    m_data.append(static_cast<char>(bytes.size()));
    m_data.append(bytes);
}

void TndStreamWriter::writeString(const QString& value)
{
    const QByteArray bytes = ndTextToCodePage(value);
    // The size is counted after encoding: 200 Chinese characters of two bytes each make 400 bytes
    // and take the long form.
    if (bytes.size() <= 255) {
        m_data.append(char(String));
        m_data.append(static_cast<char>(bytes.size()));
    } else {
        m_data.append(char(LongString));
        appendLittleEndian(m_data, bytes.size(), 4);
    }
    m_data.append(bytes);
}

void TndStreamWriter::writeInteger(qint32 value)
{
    // The limits are those of signed types, as the reader extends the sign: 200 in a single byte
    // would come back as -56, so it takes two.
    if (value >= -128 && value <= 127) {
        m_data.append(char(Int8));
        appendLittleEndian(m_data, value, 1);
    } else if (value >= -32768 && value <= 32767) {
        m_data.append(char(Int16));
        appendLittleEndian(m_data, value, 2);
    } else {
        m_data.append(char(Int32));
        appendLittleEndian(m_data, value, 4);
    }
}

void TndStreamWriter::writeBinary(const QByteArray& value)
{
    m_data.append(char(Binary));
    appendLittleEndian(m_data, value.size(), 4);
    m_data.append(value);
}

void TndStreamReader::fail()
{
    throw EndDataSet(QStringLiteral("Invalid stream format"));
}

quint8 TndStreamReader::readByte()
{
    if (m_pos >= m_data.size())
        fail();
    return static_cast<quint8>(m_data[m_pos++]);
}

QByteArray TndStreamReader::readBytes(qint64 count)
{
    // Comparing with what remains avoids an overflow in m_pos + count. A negative count can come
    // from a 32-bit length, which is read as signed.
    if (count < 0 || count > m_data.size() - m_pos)
        fail();
    const QByteArray bytes = m_data.mid(m_pos, count);
    m_pos += count;
    return bytes;
}

qint64 TndStreamReader::readLittleEndian(int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<quint64>(readByte()) << (8 * i);
    // Sign-extend from the width read.
    const int shift = 64 - 8 * bytes;
    // For the single byte 0xFE the shift is 56: its top bit lands in the sign position and the
    // arithmetic shift back gives -2.
    return static_cast<qint64>(value << shift) >> shift;
}

void TndStreamReader::readListBegin()
{
    if (readByte() != 1)
        fail();
}

void TndStreamReader::readListEnd()
{
    if (readByte() != 0)
        fail();
}

// At the end of the data this is false, so a loop built on it goes on to a read that raises the
// error. An empty name also starts with a 0 byte and would look like a list-end here.
bool TndStreamReader::endOfList() const
{
    return m_pos < m_data.size() && m_data[m_pos] == 0;
}

QString TndStreamReader::readName()
{
    const int length = readByte();
    return fromCodePage(readBytes(length));
}

QVariant TndStreamReader::readValue()
{
    switch (readByte()) {
    case Int8:
        return QVariant(static_cast<qint32>(readLittleEndian(1)));
    case Int16:
        return QVariant(static_cast<qint32>(readLittleEndian(2)));
    case Int32:
        return QVariant(static_cast<qint32>(readLittleEndian(4)));
    case String:
        return fromCodePage(readBytes(readByte()));
    case LongString:
        return fromCodePage(readBytes(readLittleEndian(4)));
    case False:
        return QVariant(false);
    case True:
        return QVariant(true);
    case Binary:
        return readBytes(readLittleEndian(4));
    default:
        // Any other tag, list marks included, is an error; fail does not return, so no value is
        // needed after it.
        fail();
    }
}
