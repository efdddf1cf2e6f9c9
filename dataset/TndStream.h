#pragma once

// The binary encoding in which a data set keeps its field and index
// definitions: list-begin is the byte 1, list-end the byte 0, a property name
// is a length byte and that many 8-bit characters, a value is a tag byte and
// its data: 2, 3, 4 an 8-, 16- or 32-bit signed integer (little-endian, the
// smallest that holds the number), 6 a string of up to 255 bytes (length
// byte, bytes), 12 a longer string (32-bit length, bytes), 8 False, 9 True,
// 10 binary data (32-bit length, bytes). Texts are GB18030 bytes.

#include "dataset/TndTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class TndStreamWriter
{
public:
    void writeListBegin() { m_data.append(char(1)); }
    void writeListEnd() { m_data.append(char(0)); }
    void writeName(const QString& name);
    void writeString(const QString& value);
    void writeInteger(qint32 value);
    void writeBoolean(bool value) { m_data.append(char(value ? 9 : 8)); }
    void writeBinary(const QByteArray& value);

    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// Reads what TndStreamWriter wrote; a malformed or truncated stream raises
// EndDataSet "Invalid stream format".
class TndStreamReader
{
public:
    explicit TndStreamReader(const QByteArray& data)
        : m_data(data)
    {
    }

    void readListBegin();
    void readListEnd();
    // True when the next byte is a list-end (nothing is consumed).
    bool endOfList() const;
    bool atEnd() const { return m_pos >= m_data.size(); }
    QString readName();
    // A string, integer or Boolean value, or binary data as QByteArray.
    QVariant readValue();

private:
    quint8 readByte();
    QByteArray readBytes(qint64 count);
    qint64 readLittleEndian(int bytes);
    [[noreturn]] static void fail();

    QByteArray m_data;
    qsizetype m_pos = 0;
};
