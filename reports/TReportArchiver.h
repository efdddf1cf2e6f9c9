#pragma once

#include "platform/QmError.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Report template files (".srt"): a fixed header record of 2115 bytes that
// carries the template's header text, then the template document as a zip
// archive of one entry, enciphered with the template cipher (the program's
// own key, whatever key the tender files use). The header layout is kept as templates
// have always had it; the reader uses only the header text.
//
//   0    21  short string "Quarvelix" (length byte, text, zero padding)
//   21   21  short string "8.0"
//   42    4  32-bit little-endian 6
//   46   21  short string "1.0.0.1"
//   67    4  32-bit 0
//   71    4  bytes 0, 1, 0, 0
//   123 290  header text in GB18030, ended by a zero byte (cut to 290 bytes)
//   2020 95  random filler, each byte 0..254
//   every other byte zero

// File errors of the template reader and writer; the message names the file.
QM_DECLARE_ERROR(EQvFileSystem, EQmError);

namespace SrtFile
{
constexpr qint64 HeaderSize = 2115;
constexpr int HeaderTextOffset = 123;
constexpr int HeaderTextWidth = 290;
// The reader looks at the whole width the writer may fill.
constexpr int HeaderTextRead = HeaderTextWidth;
// The largest document a template may unpack to.
constexpr qint64 MaxDocumentBytes = qint64(64) << 20;

// The header record for a header text.
QByteArray MakeHeader(const QString& headerText);
// The header text of a header record (or of the first bytes of a file):
// the bytes from offset 123 up to the first zero, at most HeaderTextRead of
// them; empty when the record is shorter or the text is empty.
QString HeaderTextOf(const QByteArray& headBytes);

// Writes target: the header for headerText, then the enciphered archive with
// the document under entryName. Written beside target and moved over it only
// once it reads back whole. Raises EQvFileSystem.
void WriteTemplateFile(
    const QString& target, const QString& headerText, const QString& entryName, const QByteArray& document);
} // namespace SrtFile

// Reads the template document out of one .srt file. Every step of the way
// works in the program's temporary folder and leaves nothing there.
class TReportArchiver
{
public:
    // Raises EQvFileSystem "文件[%s]不存在！" for a missing file.
    void OpenArchive(const QString& fileName);
    const QString& FileName() const { return m_fileName; }

    // The document of the last entry of the archive. A short header, a body
    // that does not decipher, an archive that does not unpack, an empty
    // archive or an entry with a folder path raise EQvFileSystem with a
    // message naming the file.
    QByteArray ExtractDocument() const;
    // The same, but a failure is shown as a warning and gives nullopt.
    std::optional<QByteArray> ExtractToStream() const;

private:
    QString m_fileName;
};
