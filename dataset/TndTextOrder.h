#pragma once

// The order in which the program sorts texts: byte by byte in the system's
// 8-bit code page (GBK, here its superset GB18030), letter case counting.
// Chinese names therefore keep the order users know from the stored files.

#include <QString>

// Compares two texts as their GB18030 bytes would compare: -1, 0 or 1.
int ndCompareText(QStringView a, QStringView b);
// The GB18030 bytes of a text.
QByteArray ndTextToCodePage(QStringView text);

// The first 8 code-page bytes of a text, big-endian in 64 bits and padded
// with zero bytes, and whether they hold the whole text (then bytes is its
// length in code-page bytes). Comparing two prefixes orders the texts as
// ndCompareText does, except when the prefixes are equal and not both whole.
struct TndTextPrefix {
    quint64 bytes = 0;
    quint8 length = 0;
    bool whole = true;
};
TndTextPrefix ndTextPrefix(QStringView text);
