#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// An ini file as people write it by hand and as the program has always
// written it: "[Section]" lines and "Key=Value" lines. Sections and keys
// compare ignoring letter case; values are taken as they stand (a backslash
// is an ordinary character, blanks around the value are dropped). Every line
// the program does not change is written back exactly as it was read, with
// its comments, blank lines, order, line ends (each line its own) and
// encoding (UTF-16 with or without its byte-order mark, UTF-8 with or
// without it, or GB18030 for a file that is neither), so a file in which
// nothing changed is written back byte for byte.
class TIniFile
{
public:
    // The most of a file that is read: an options file is a few kilobytes,
    // and a larger one must not hold the program's start.
    static constexpr qsizetype kMaxFileBytes = 1024 * 1024;

    // Reads the file; a missing file is an empty one. Of a file larger than
    // kMaxFileBytes only the whole lines within that size are read.
    explicit TIniFile(const QString& fileName);
    // Only the start of the file was read (see kMaxFileBytes): writing it
    // back would lose the rest.
    bool Truncated() const { return m_truncated; }

    const QString& FileName() const { return m_fileName; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A decimal integer (or "0x…" hexadecimal); the default for anything else.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer other than 0 is true; the default when the value is no
    // integer.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // The values of the section's keys in file order.
    QStringList ReadSectionValues(const QString& section) const;
    // The names of the section's keys in file order.
    QStringList ReadSectionKeys(const QString& section) const;

    // Changes the value of an existing key in place (the key keeps its
    // spelling), appends a new key at the end of its section, or appends a
    // new section at the end of the file.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    // Written as 1 or 0.
    void WriteBool(const QString& section, const QString& key, bool value);

    // Whether a write changed the text since it was read or last saved.
    bool Modified() const { return m_modified; }
    // Writes the file when something changed, through a side file that
    // replaces it only once complete. Raises EQmError when it cannot.
    void UpdateFile();

    // The file's text as it would be written.
    QByteArray ToBytes() const;

private:
    enum class Encoding { Utf8, Gb18030, Utf16LE, Utf16BE };

    struct Line {
        QString text; // the line without its end
        QString end; // "\n", "\r\n", a bare "\r", or empty for a last line without one
        QString section; // for a section line: its name
        QString key; // for a key line: its key as written
        bool isSection = false;
        bool isKey = false;
    };

    // The text of the file's bytes; notes their encoding and byte-order mark.
    QString decode(QByteArray bytes);
    void parse(const QString& text);
    // The line index of the key in the section; -1 when none.
    int findKey(const QString& section, const QString& key) const;
    // The index of the section's header line; -1 when none.
    int findSection(const QString& section) const;
    // The index after the section's last key (before trailing blank lines).
    int sectionEnd(int header) const;
    static Line keyLine(const QString& key, const QString& value);
    static QString valueOf(const Line& line);

    QString m_fileName;
    std::vector<Line> m_lines;
    // The end of lines the program adds.
    QString m_lineEnd = QStringLiteral("\n");
    Encoding m_encoding = Encoding::Utf8;
    QByteArray m_bom;
    bool m_modified = false;
    bool m_truncated = false;
};
