#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The private block formats of the program on the system clipboard ("Dl.…"),
// named so that Qt maps each to the registered format of that name on
// Windows.

// The MIME type of a format name ("Dl.BillsBlock").
QString BlockMimeType(const QString& formatName);
// Whether the clipboard offers data of the format.
bool ClipboardHasBlock(const QString& formatName);
// Puts the bytes on the clipboard under the format, replacing what it held.
void PutBlockOnClipboard(const QString& formatName, const QByteArray& document);
// The clipboard's bytes of the format; nullopt when it holds none.
std::optional<QByteArray> BlockOnClipboard(const QString& formatName);
