/*
 * Keeps an ini file as a list of its original lines, so that single values can be changed while
 * the rest survives byte for byte. The constructor reads the bytes, decode() settles the encoding
 * and byte-order mark, and parse() splits the text into lines tagged as section, key or neither.
 * Lookups scan that list, and writes edit a line or insert one and set m_modified. UpdateFile()
 * then joins the lines through ToBytes(), in the encoding found at reading, and replaces the file.
 */
#include "project/options/TIniFile.h"

#include "platform/QmError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace
{

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

// Section and key lookups both compare through this, which keeps reading and writing agreed on
// what counts as the same name.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(const QString& fileName)
    : m_fileName(fileName)
{
    // A file that cannot be opened leaves the object empty with the member defaults, so a later
    // UpdateFile() would create it as UTF-8 without a mark and with LF line ends.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The one extra byte tells a file that is too large from one of exactly kMaxFileBytes, which
    // is read whole.
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        // Only whole lines of the first kMaxFileBytes. Such a file is never
        // written back, so a cut UTF-16 character at the end costs nothing.
        m_truncated = true;
        // The cut falls just after the last LF within the limit. Without an LF there, lastIndexOf
        // gives -1 and nothing is kept.
        bytes.truncate(bytes.lastIndexOf('\n', kMaxFileBytes - 1) + 1);
    }
    parse(decode(bytes));
}

QString TIniFile::decode(QByteArray bytes)
{
    // A byte-order mark names the encoding; UTF-16 without one shows by its
    // zero bytes, which no text in an 8-bit encoding holds.
    const qsizetype zero = bytes.indexOf('\0');
    // The position of the first zero byte gives the byte order: "[" is 5B 00 in little endian,
    // with the zero at index 1, and 00 5B in big endian, with it at index 0. A big-endian mark is
    // ruled out first, since FE FF 4E 00 also has its zero at an odd index.
    if (bytes.startsWith(kUtf16LeBom) || (!bytes.startsWith(kUtf16BeBom) && zero >= 0 && zero % 2 == 1)) {
        m_encoding = Encoding::Utf16LE;
    } else if (bytes.startsWith(kUtf16BeBom) || zero >= 0) {
        m_encoding = Encoding::Utf16BE;
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The mark is taken off before decoding and kept in m_bom, from where ToBytes() puts it
        // back.
        m_bom = bytes.startsWith(kUtf8Bom) ? kUtf8Bom : QByteArray();
        const QString text = utf8.decode(bytes.mid(m_bom.size()));
        if (!utf8.hasError())
            return text;
        // Written on a Chinese Windows system: GBK, which GB18030 extends.
        m_encoding = Encoding::Gb18030;
        // The bytes are now decoded whole, mark included. Keeping m_bom as well would write those
        // bytes twice.
        m_bom.clear();
        return QStringDecoder("GB18030").decode(bytes);
    }
    const bool littleEndian = m_encoding == Encoding::Utf16LE;
    const QByteArray& bom = littleEndian ? kUtf16LeBom : kUtf16BeBom;
    m_bom = bytes.startsWith(bom) ? bom : QByteArray();
    return QStringDecoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
        .decode(bytes.mid(m_bom.size()));
}

void TIniFile::parse(const QString& text)
{
    if (text.isEmpty())
        return;
    // Each line keeps its own end: CR LF, LF, or a bare CR (old Mac files, or
    // a file cut between CR and LF); new lines take CR LF when any line has it.
    if (text.contains(QStringLiteral("\r\n")))
        m_lineEnd = QStringLiteral("\r\n");
    // Keys ahead of the first header belong to the section with the empty name.
    QString section;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype stop = start;
        while (stop < text.size() && text[stop] != QLatin1Char('\n') && text[stop] != QLatin1Char('\r'))
            ++stop;
        Line line;
        line.text = text.mid(start, stop - start);
        if (stop < text.size()) {
            const bool crlf
                = text[stop] == QLatin1Char('\r') && stop + 1 < text.size() && text[stop + 1] == QLatin1Char('\n');
            line.end = text.mid(stop, crlf ? 2 : 1);
        }
        // For a last line without an end this equals the text's size, which ends the loop.
        start = stop + line.end.size();
        const QString trimmed = line.text.trimmed();
        // Headers are tested before keys, so "[a=b]" is a section. Blanks inside the brackets are
        // dropped: "[ Options ]" names "Options".
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            line.isSection = true;
            line.section = section;
        } else if (!trimmed.startsWith(QLatin1Char(';')) && trimmed.contains(QLatin1Char('='))) {
            // The first "=" parts key and value: "a=b=c" has the key "a" and the value "b=c".
            // Lines that are neither header nor key stay untagged in m_lines, so they are written
            // back but never found.
            line.isKey = true;
            line.section = section;
            line.key = trimmed.left(trimmed.indexOf(QLatin1Char('='))).trimmed();
        }
        m_lines.push_back(std::move(line));
    }
}

int TIniFile::findSection(const QString& section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].isSection && sameName(m_lines[i].section, section))
            return int(i);
    return -1;
}

int TIniFile::findKey(const QString& section, const QString& key) const
{
    // The scan covers the whole file instead of starting at a header, so keys under a repeated
    // header of the same name are found too. Of duplicate keys the first wins.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.isKey && sameName(line.key, key) && sameName(line.section, section))
            return int(i);
    }
    return -1;
}

int TIniFile::sectionEnd(int header) const
{
    int end = header + 1;
    int afterLastKey = end;
    // Comment lines count as content here, blank ones do not. With the header at 0, keys at 1 and
    // 2, a blank at 3 and the next header at 4, the result is 3, so a new key lands before the
    // blank line.
    while (end < int(m_lines.size()) && !m_lines[size_t(end)].isSection) {
        if (!m_lines[size_t(end)].text.trimmed().isEmpty())
            afterLastKey = end + 1;
        ++end;
    }
    return afterLastKey;
}

QString TIniFile::valueOf(const Line& line)
{
    // Blanks outside the quotes are trimmed first, while those inside stay. A lone quote character
    // is kept, as a pair takes two characters.
    QString value = line.text.mid(line.text.indexOf(QLatin1Char('=')) + 1).trimmed();
    // A value in matching quotes is read without them.
    if (value.size() >= 2
        && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        value = value.mid(1, value.size() - 2);
    return value;
}

bool TIniFile::SectionExists(const QString& section) const
{
    if (findSection(section) >= 0)
        return true;
    // This finds keys ahead of the first header, whose empty section name has no header line.
    for (const Line& line : m_lines)
        if (line.isKey && sameName(line.section, section))
            return true;
    return false;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int index = findKey(section, key);
    // A key that is present with nothing after "=" gives an empty string, not the default.
    return index < 0 ? defaultValue : valueOf(m_lines[size_t(index)]);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = ReadString(section, key);
    bool ok = false;
    // "0x1F" fails as decimal and is read as 31 by the second try. A number outside the range of
    // int, such as 3000000000, fails and gives the default.
    int value = text.toInt(&ok, 10);
    if (!ok && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList values;
    for (const Line& line : m_lines)
        if (line.isKey && sameName(line.section, section))
            values.append(valueOf(line));
    return values;
}

QStringList TIniFile::ReadSectionKeys(const QString& section) const
{
    QStringList keys;
    for (const Line& line : m_lines)
        if (line.isKey && sameName(line.section, section))
            keys.append(line.key);
    return keys;
}

TIniFile::Line TIniFile::keyLine(const QString& key, const QString& value)
{
    Line line;
    line.text = key + QLatin1Char('=') + value;
    line.isKey = true;
    line.key = key;
    return line;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const int index = findKey(section, key);
    if (index >= 0) {
        Line& line = m_lines[size_t(index)];
        // The comparison uses the value without its quotes, so a quoted value that is unchanged
        // keeps them. A changed one is written without quotes.
        if (valueOf(line) == value)
            return;
        // The key and the blanks around "=" stay as they were written.
        qsizetype valueStart = line.text.indexOf(QLatin1Char('=')) + 1;
        while (valueStart < line.text.size() && line.text[valueStart].isSpace())
            ++valueStart;
        // "Key =  old" becomes "Key =  new"; blanks after the old value are dropped.
        line.text = line.text.left(valueStart) + value;
        m_modified = true;
        return;
    }
    Line line = keyLine(key, value);
    line.end = m_lineEnd;
    int header = findSection(section);
    if (header < 0) {
        // A new section at the end, parted from the one before by a blank line.
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.push_back(Line { .end = m_lineEnd });
        Line sectionLine;
        sectionLine.text = QLatin1Char('[') + section + QLatin1Char(']');
        sectionLine.end = m_lineEnd;
        sectionLine.isSection = true;
        sectionLine.section = section;
        m_lines.push_back(sectionLine);
        header = int(m_lines.size()) - 1;
    }
    // The key takes the header's own spelling of the section. The position is held as an index
    // because insert() may move the lines in memory.
    line.section = m_lines[size_t(header)].section;
    m_lines.insert(m_lines.begin() + sectionEnd(header), line);
    m_modified = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TIniFile::ToBytes() const
{
    QString text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        text += line.text;
        // A last line without an end gets one once a line follows it.
        text += line.end.isEmpty() && i + 1 < m_lines.size() ? m_lineEnd : line.end;
    }
    // The mark comes from m_bom alone, so a file read without one gets none.
    QByteArray bytes = m_bom;
    switch (m_encoding) {
    case Encoding::Utf8:
        bytes += text.toUtf8();
        break;
    case Encoding::Gb18030:
        bytes += QStringEncoder("GB18030").encode(text);
        break;
    case Encoding::Utf16LE:
        bytes += QStringEncoder(QStringEncoder::Utf16LE).encode(text);
        break;
    case Encoding::Utf16BE:
        bytes += QStringEncoder(QStringEncoder::Utf16BE).encode(text);
        break;
    }
    return bytes;
}

void TIniFile::UpdateFile()
{
    if (!m_modified)
        return;
    // QSaveFile replaces the target at commit(), so a failure before that leaves the old file in
    // place. Truncated() is not consulted here; the caller checks it first, as TConfigInfo::Save()
    // does.
    QSaveFile file(m_fileName);
    const QByteArray bytes = ToBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EQmError(QStringLiteral("无法写入文件[%1]！").arg(m_fileName), file.errorString());
    // Cleared after a successful commit, so a failed save is tried again at the next call.
    m_modified = false;
}
