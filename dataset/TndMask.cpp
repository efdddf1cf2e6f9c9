/*
 * Compiles a wildcard mask into a list of elements once, in the constructor, and matches texts
 * against that list afterwards. Mask and text go through the same code point reader and the same
 * case folding, so stored literals and ranges compare directly with folded text characters. A flag
 * set at the end of construction chooses between a short prefix comparison and a walk with one
 * fallback point.
 */
#include "dataset/TndMask.h"

#include <QChar>

namespace
{

char32_t foldCase(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c;
    return QChar::toUpper(c);
}

// Reads the code point at i and moves i past it (a surrogate pair is one).
char32_t nextCodePoint(QStringView text, qsizetype& i)
{
    const QChar c = text[i++];
    // The bound is tested after i has moved, so a high surrogate that ends the text comes back by
    // itself instead of reading past the end.
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i++]);
    return c.unicode();
}

std::vector<char32_t> codePoints(QStringView text)
{
    std::vector<char32_t> result;
    result.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size();)
        result.push_back(nextCodePoint(text, i));
    return result;
}

} // namespace

TndMask::TndMask(const QString& mask)
    : m_pattern(mask)
{
    const std::vector<char32_t> p = codePoints(mask);
    const size_t n = p.size();
    size_t i = 0;
    while (i < n) {
        const char32_t c = p[i];
        if (c == U'*') {
            // Neighbouring stars collapse into one, so "a**" still counts as literals followed by
            // a single run.
            if (m_elements.empty() || m_elements.back().kind != Kind::AnyRun)
                m_elements.push_back({ Kind::AnyRun });
            ++i;
        } else if (c == U'?') {
            m_elements.push_back({ Kind::AnyOne });
            ++i;
        } else if (c == U'[') {
            Element set { Kind::Set };
            ++i;
            // "!" negates only directly after "[": in "[a!]" it is an ordinary member.
            if (i < n && p[i] == U'!') {
                set.negate = true;
                ++i;
            }
            while (i < n && p[i] != U']') {
                if (p[i] == U'-') {
                    // A range needs a start before the dash and an end after it.
                    if (set.ranges.empty() || i + 1 >= n || p[i + 1] == U']')
                        invalidAt(static_cast<qsizetype>(i));
                    // The range widens the entry its start character made: "[a-f]" first stores
                    // A..A, then high becomes F.
                    set.ranges.back().high = foldCase(p[i + 1]);
                    i += 2;
                    continue;
                }
                const char32_t member = foldCase(p[i]);
                set.ranges.push_back({ member, member });
                ++i;
            }
            // Either the mask ended before "]" or the set held nothing. For "[abc" i is 4, so the
            // message says 5, one past the last character.
            if (i >= n || set.ranges.empty())
                invalidAt(static_cast<qsizetype>(i));
            m_elements.push_back(std::move(set));
            ++i; // past "]"
        } else {
            m_elements.push_back({ Kind::Literal, false, foldCase(c) });
            ++i;
        }
    }
    // "ab*" qualifies and "a?b*" does not. A lone "*" qualifies with no literals to check, so it
    // matches any text.
    m_plainPrefixRun = !m_elements.empty() && m_elements.back().kind == Kind::AnyRun;
    for (size_t k = 0; m_plainPrefixRun && k + 1 < m_elements.size(); ++k)
        m_plainPrefixRun = m_elements[k].kind == Kind::Literal;
}

void TndMask::invalidAt(qsizetype position) const
{
    // Positions count from 1, as the user reads the mask.
    throw EndInvalidMask(QStringLiteral("'%1' is an invalid mask at (%2)").arg(m_pattern).arg(position + 1));
}

bool TndMask::matchesOne(const Element& element, char32_t c) const
{
    switch (element.kind) {
    case Kind::Literal:
        return foldCase(c) == element.literal;
    case Kind::AnyOne:
        return true;
    case Kind::Set: {
        const char32_t folded = foldCase(c);
        bool inside = false;
        for (const Range& r : element.ranges) {
            if (folded >= r.low && folded <= r.high) {
                inside = true;
                break;
            }
        }
        return inside != element.negate;
    }
    case Kind::AnyRun:
        break;
    }
    return false;
}

bool TndMask::matches(QStringView text) const
{
    const size_t count = m_elements.size();
    // The final run accepts whatever remains, so only the literals are compared; a text shorter
    // than them fails on the bound.
    if (m_plainPrefixRun) {
        qsizetype t = 0;
        for (size_t k = 0; k + 1 < count; ++k) {
            if (t >= text.size() || !matchesOne(m_elements[k], nextCodePoint(text, t)))
                return false;
        }
        return true;
    }
    // Greedy walk that falls back to the most recent "*" on a mismatch; every
    // element other than "*" takes exactly one character, so one fallback
    // point is enough.
    size_t e = 0;
    qsizetype t = 0;
    size_t starElement = count; // none yet
    qsizetype starText = 0;
    while (t < text.size()) {
        if (e < count && m_elements[e].kind == Kind::AnyRun) {
            starElement = e++;
            starText = t;
            continue;
        }
        qsizetype next = t;
        if (e < count && matchesOne(m_elements[e], nextCodePoint(text, next))) {
            ++e;
            t = next;
            continue;
        }
        if (starElement == count)
            return false;
        // Lets the star take one more character and retries behind it. With "*ab" on "aab", B
        // fails at the second a, starText moves from 0 to 1, and A and B then match to the end.
        e = starElement + 1;
        nextCodePoint(text, starText);
        t = starText;
    }
    // The text is used up: stars left over may stand for nothing, while any other element still
    // needs a character.
    while (e < count && m_elements[e].kind == Kind::AnyRun)
        ++e;
    return e == count;
}
