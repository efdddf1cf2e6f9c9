/*
 * Finds chainages in free text in two separate ways. TPegFilter reads a begin and an optional end
 * as metres: ParsePegRange normalises the text and FindPeg scans it from the left, relying on the
 * plain signs that NormalizePegText leaves. TPegStrFilter keeps the raw text, collects the
 * stations its pattern matches and sets m_split to divide them into a begin and an end group. Both
 * hold the result of their last input until the next one.
 */
#include "project/util/TPegFilter.h"

#include "project/util/UtilityLib.h"

#include <QStringList>
#include <algorithm>

namespace
{

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Metres of 0 are a station only when written with two or more zeros.
bool isZeroRun(const QString& metres)
{
    if (metres.size() < 2 || !metres.contains(QLatin1Char('0')))
        return false;
    return std::all_of(
        metres.cbegin(), metres.cend(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); });
}

QString joinTexts(const QList<TPegInfo>& pegs)
{
    QStringList texts;
    for (const TPegInfo& peg : pegs)
        texts << peg.Text();
    return texts.join(QLatin1Char('/'));
}

} // namespace

void TPegFilter::clear()
{
    m_beginPeg.clear();
    m_beginValue = 0;
    m_endPeg.clear();
    m_endValue = 0;
}

// "K12+345.6～K13+000" gives 12345.6 and 13000. The fields are cleared first, so a text without a
// station leaves them empty. A range that runs backwards returns false but keeps both ends filled.
bool TPegFilter::ParsePegRange(const QString& text)
{
    clear();
    const QString normalised = NormalizePegText(text);
    const std::optional<PegMatch> begin = FindPeg(normalised);
    if (!begin)
        return false;
    m_beginPeg = begin->text;
    m_beginValue = begin->value;
    const qsizetype next = begin->last + 1;
    if (next >= normalised.size() || normalised[next] != QLatin1Char('~'))
        return true;

    QString rest = normalised;
    // FindPeg returns the leftmost station, so the begin has to be taken out before it can come
    // upon the end.
    rest.remove(rest.indexOf(m_beginPeg), m_beginPeg.size());
    if (const std::optional<PegMatch> end = FindPeg(rest)) {
        m_endPeg = end->text;
        m_endValue = end->value;
    }
    if (m_endValue != 0)
        return m_endValue >= m_beginValue;
    m_endPeg = m_beginPeg;
    m_endValue = m_beginValue;
    return true;
}

QString TPegFilter::NormalizePegText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        if (c == QLatin1Char('K'))
            result += QLatin1Char('k');
        else if (c == u'＋')
            result += QLatin1Char('+');
        else if (c == u'－')
            result += QLatin1Char('-');
        else if (c == u'～')
            result += QLatin1Char('~');
        else
            result += c;
    }
    return result;
}

std::optional<PegMatch> TPegFilter::FindPeg(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != QLatin1Char('k'))
            continue;
        // Kilometres: at least one digit, then "+"; or zeros and "-", a
        // station before the origin (k0-100 lies 100 m before k0+000).
        qsizetype j = i + 1;
        while (j < n && isAsciiDigit(text[j]))
            ++j;
        if (j == i + 1 || j >= n)
            continue;
        const QString kilometresText = text.mid(i + 1, j - i - 1);
        const bool beforeOrigin
            = text[j] == QLatin1Char('-') && kilometresText.count(QLatin1Char('0')) == kilometresText.size();
        if (text[j] != QLatin1Char('+') && !beforeOrigin)
            continue;
        const double kilometres = ParseNumberText(kilometresText).value_or(0);
        // Metres: digits and at most one point.
        const qsizetype start = j + 1;
        qsizetype end = start;
        // Counted so that metres after a plus can be cut to three digits: "k1+2345" is read as
        // k1+234, or 1234 m.
        int digitsBeforePoint = 0;
        bool point = false;
        while (end < n) {
            if (isAsciiDigit(text[end])) {
                if (!point)
                    ++digitsBeforePoint;
            } else if (text[end] == QLatin1Char('.') && !point) {
                point = true;
            } else {
                break;
            }
            ++end;
        }
        // Before the origin the metres are the whole distance, which may
        // exceed a kilometre.
        if (digitsBeforePoint > 3 && !beforeOrigin)
            end = start + 3;
        const QString metresText = text.mid(start, end - start);
        const double metres = ParseNumberText(metresText).value_or(0);
        if (beforeOrigin) {
            // A distance of 0, or none at all, names no station before the origin, so the search
            // goes on.
            if (metres == 0)
                continue;
            return PegMatch { text.mid(i, end - i), -metres, end - 1 };
        }
        // Missing metres also read as 0; the zero run keeps "k5+000" and turns away "k5+" and
        // "k5+0".
        if (metres == 0 && !isZeroRun(metresText))
            continue;
        // The last value is the 0-based index of the station's final character, which lets
        // ParsePegRange look for the "~" right behind it.
        return PegMatch { text.mid(i, end - i), kilometres * 1000 + metres, end - 1 };
    }
    return std::nullopt;
}

TPegFilter& GetPegFilter()
{
    // One instance serves all callers: the next ParsePegRange on it overwrites the values, so read
    // them before that.
    static TPegFilter filter;
    return filter;
}

// The text is searched as typed, so both patterns have to name the full-width signs as well.
TPegStrFilter::TPegStrFilter()
    : m_separatorPattern(QStringLiteral("[-－~～]"))
    , m_pegPattern(QStringLiteral("[a-zA-Z]{0,2}[kK]\\d+[+＋][0-9.]+"))
{
}

void TPegStrFilter::SetText(const QString& text)
{
    m_text = text;
    Refresh();
}

void TPegStrFilter::Refresh()
{
    m_pegs.clear();
    m_split = 0;
    QRegularExpressionMatchIterator it = m_pegPattern.globalMatch(m_text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        m_pegs.append(TPegInfo(match.captured(), int(match.capturedStart() + 1), int(match.capturedLength())));
    }
    const qsizetype n = m_pegs.size();
    if (n == 0)
        return;
    if (n == 1) {
        m_split = 1;
        return;
    }
    // Stands when no gap holds a separator: the split then falls just before the last station.
    m_split = n - 1;
    for (qsizetype k = 1; k < n; ++k) {
        // Positions are 1-based, hence the minus 1. In "K1+000~K2+000/K3+000" the first gap runs
        // from 6 to 7 and holds "~", so m_split becomes 1 instead of 2.
        const int gapStart = m_pegs[k - 1].Position() - 1 + m_pegs[k - 1].Length();
        const int gapEnd = m_pegs[k].Position() - 1;
        if (m_separatorPattern.match(m_text.mid(gapStart, gapEnd - gapStart)).hasMatch()) {
            m_split = k;
            break;
        }
    }
}

QString TPegStrFilter::GetBeginPegs() const
{
    return joinTexts(BeginPegList());
}

QString TPegStrFilter::GetEndPegs() const
{
    const QList<TPegInfo> end = EndPegList();
    return end.isEmpty() ? GetBeginPegs() : joinTexts(end);
}
