/*
 * Orders texts by their GB18030 bytes without encoding them for each comparison. A table built on
 * first use holds the bytes of BMP characters as 32-bit weights, and characters above the BMP get
 * theirs by arithmetic. Comparison looks up weights only at the first differing code unit, while
 * the prefix function packs up to eight leading bytes into one integer.
 */
#include "dataset/TndTextOrder.h"

#include <QStringEncoder>
#include <vector>

namespace
{

// The GB18030 bytes of one BMP character, big-endian in 32 bits and padded
// with zero bytes. The encodings are prefix-free, so comparing these weights
// character by character orders texts as comparing their bytes does.
class CodePageWeights
{
public:
    CodePageWeights()
        : m_weights(0x10000, 0)
    {
        QString all;
        all.reserve(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c < 0xD800 || c > 0xDFFF)
                all.append(QChar(static_cast<char16_t>(c)));
        }
        QStringEncoder encoder("GB18030");
        const QByteArray bytes = encoder.encode(all);
        qsizetype pos = 0;
        // Only pos ties the bytes to their characters, so this loop must leave out exactly the
        // surrogates that were left out of the encoded text.
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                m_weights[c] = 0xFFFFFFFFu; // a lone surrogate: after every character
                continue;
            }
            m_weights[c] = readOne(bytes, pos);
        }
    }

    quint32 weight(char16_t c) const { return m_weights[c]; }

private:
    static quint32 readOne(const QByteArray& bytes, qsizetype& pos)
    {
        const auto at = [&](qsizetype i) { return i < bytes.size() ? static_cast<quint8>(bytes[i]) : 0u; };
        const quint32 b0 = at(pos);
        if (b0 < 0x80) {
            pos += 1;
            return b0 << 24;
        }
        const quint32 b1 = at(pos + 1);
        // A second byte from 0x30 to 0x39 marks a four-byte code, since in two-byte codes it is
        // 0x40 or higher. U+4E2D is D6 D0 and gets the weight 0xD6D00000.
        if (b1 >= 0x30 && b1 <= 0x39) {
            const quint32 w = (b0 << 24) | (b1 << 16) | (at(pos + 2) << 8) | at(pos + 3);
            pos += 4;
            return w;
        }
        pos += 2;
        return (b0 << 24) | (b1 << 16);
    }

    std::vector<quint32> m_weights;
};

const CodePageWeights& weights()
{
    // Built on the first call and kept; the language makes this initialisation safe across
    // threads.
    static const CodePageWeights table;
    return table;
}

// GB18030 maps the planes above the BMP linearly onto four-byte codes from
// 0x90308130 on.
quint32 supplementaryWeight(char32_t codePoint)
{
    // Splits the offset into digits of base 10, 126, 10 from the last byte up. U+1F600 has offset
    // 62976, which leaves 6, 123, 9 and 4, giving 94 39 FC 36.
    quint32 linear = codePoint - 0x10000;
    const quint32 b3 = 0x30 + linear % 10;
    linear /= 10;
    const quint32 b2 = 0x81 + linear % 126;
    linear /= 126;
    const quint32 b1 = 0x30 + linear % 10;
    linear /= 10;
    const quint32 b0 = 0x90 + linear;
    return (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
}

// The weight of the character that contains the code unit at i.
quint32 weightAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return supplementaryWeight(QChar::surrogateToUcs4(c, text[i + 1]));
    // Two characters can share the high half and differ only in the low one, as U+1F600 and
    // U+1F601 do, so the comparison may stop here and still needs the weight of the whole pair.
    if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
        return supplementaryWeight(QChar::surrogateToUcs4(text[i - 1], c));
    return weights().weight(c.unicode());
}

} // namespace

int ndCompareText(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    qsizetype i = 0;
    while (i < n && pa[i] == pb[i])
        ++i;
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    // An ASCII weight is the unit shifted into the top byte, so the units themselves give the same
    // order without the table.
    if (pa[i] < 0x80 && pb[i] < 0x80)
        return pa[i] < pb[i] ? -1 : 1;
    const quint32 wa = weightAt(a, i);
    const quint32 wb = weightAt(b, i);
    if (wa != wb)
        return wa < wb ? -1 : 1;
    // Two different units with one weight: lone surrogates; fall back to units.
    return pa[i] < pb[i] ? -1 : 1;
}

QByteArray ndTextToCodePage(QStringView text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

TndTextPrefix ndTextPrefix(QStringView text)
{
    TndTextPrefix prefix;
    int filled = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        quint32 weight;
        int count;
        if (c < 0x80) {
            weight = quint32(c) << 24;
            count = 1;
        } else {
            weight = weightAt(text, i);
            // The last two bytes of a four-byte code are never zero, while a two-byte weight is
            // padded with zeros there.
            count = (weight & 0xFFFF) ? 4 : 2;
            // weightAt has already covered the pair, so its low half is skipped.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
        for (int b = 0; b < count; ++b) {
            // Tested before a byte is stored, so only a ninth byte clears whole; length is not set
            // on this path.
            if (filled == 8) {
                prefix.whole = false;
                return prefix;
            }
            // The first byte goes to the top, so comparing the integers compares the bytes in
            // order: "AB" gives 0x4142000000000000.
            prefix.bytes |= quint64((weight >> (24 - 8 * b)) & 0xFF) << (56 - 8 * filled);
            ++filled;
        }
    }
    // Zero padding alone cannot tell "A" from "A" followed by a NUL character; the lengths 1 and 2
    // can.
    prefix.length = static_cast<quint8>(filled);
    return prefix;
}
