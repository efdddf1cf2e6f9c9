#pragma once

#include "platform/QmError.h"

#include <QString>
#include <QStringView>
#include <vector>

// A malformed file-name mask ("'%s' is an invalid mask at (%d)").
QM_DECLARE_ERROR(EndInvalidMask, EQmError);

// A file-name mask, compiled once and matched against many texts: "*" is any
// run of characters (also none), "?" exactly one character, "[set]" one
// character of a set with ranges such as a-z, "[!set]" one character outside
// it. Letters compare ignoring case; every other character stands for itself
// ("%" included). The whole text must match. A character outside the basic
// plane counts as one character.
class TndMask
{
public:
    // Throws EndInvalidMask for an unclosed or empty set, or a range without
    // a start or an end.
    explicit TndMask(const QString& mask);

    bool matches(QStringView text) const;
    const QString& pattern() const { return m_pattern; }

private:
    struct Range {
        char32_t low;
        char32_t high;
    };
    enum class Kind { Literal, AnyOne, AnyRun, Set };
    struct Element {
        Kind kind;
        bool negate = false;
        char32_t literal = 0; // folded to upper case
        std::vector<Range> ranges; // folded to upper case
    };

    bool matchesOne(const Element& element, char32_t c) const;
    [[noreturn]] void invalidAt(qsizetype position) const;

    QString m_pattern;
    std::vector<Element> m_elements;
    bool m_plainPrefixRun = false; // literals followed by one "*": a fast path
};
