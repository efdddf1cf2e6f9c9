#pragma once

#include <QStringView>
#include <string_view>

// Where a wrapped line of a report cell may end. A line breaks between CJK
// characters and after spaces and punctuation, but never inside a run of
// Latin letters, digits and the signs that bind them (". - + ～ Φ × /" and
// the like), so that "1-Φ1.5m" or "K12+300～K12+860" stay whole; no line
// starts with closing punctuation nor ends with an opening one.

// True when a line may end before the character at `at` (0 < at < size,
// not inside a surrogate pair).
bool LineBreakAllowed(QStringView text, qsizetype at);

// True for a CJK character (ideographs, kana, hangul, CJK and full-width
// punctuation): a line may break on either side of it.
bool IsCjkCharacter(char32_t ch);

// True for a text that is one run of Latin letters, digits and their binding
// signs and nothing else: a bill code ("010101001001", "203-1-a"), a
// chainage, a figure. No line may end inside it, so a report cell draws it
// whole on one line, shrunk as a figure is, never broken.
bool IsUnbrokenRun(QStringView text);
