#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The text of the block documents the ledger and the change-order pane put on
// the clipboard: an XML document declared "GB2312" whose text is GBK (written
// and read as GB18030, so that no name is lost), numbers in C-locale text.
// Both readers treat a block as outside input: its size is capped and every
// number is checked.

// The most bytes a block document may have.
constexpr qsizetype kMaxBlockDocumentBytes = 256 * 1024 * 1024;

// The document of an XML body without declaration: the declaration, then the
// body in GB18030.
QByteArray EncodeBlockDocument(const QString& body);

// The document as text: UTF-8 and UTF-16 as declared, everything else
// (GB2312, GBK, GB18030, or no declaration) through GB18030. nullopt when the
// bytes do not decode.
std::optional<QString> DecodeBlockDocument(const QByteArray& document);

// A float as a block writes it: up to 15 significant digits, C locale.
QString BlockFloatText(double x);

// A float read back: C-locale text; the user's own notation is accepted too,
// as blocks written with another decimal separator carry it. nullopt for
// anything that is not a finite number (an empty text included).
std::optional<double> ReadBlockFloat(const QString& text);

// A text as a block document can keep it: XML 1.0 has no way to carry the
// control characters other than tab, line feed and carriage return (nor
// U+FFFE, U+FFFF or a lone surrogate), so they are taken out; dropped tells
// whether any was.
QString BlockWritableText(const QString& text, bool* dropped = nullptr);
// Tells the user which items (of the kind named, "清单" or "变更令") lost
// control characters on copy; nothing when the list is empty.
void TellDroppedControlCharacters(const QString& kind, const QStringList& items);
