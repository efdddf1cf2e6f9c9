/*
 * Converts between a block of cell texts and tab-separated clipboard text. Writing goes cell by
 * cell through ClipboardField, which adds quotes only where reading would otherwise split or
 * misread the cell. Reading walks the text once, tries readQuoted at a field that opens with a
 * quote, and falls back to plain text when that fails. The two directions depend on each other: a
 * change to the quoting rule in one needs the same change in the other.
 */
#include "controls/grid/clipboard/KxClipboardText.h"

#include "controls/grid/clipboard/TKxSheet.h"

namespace
{

constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kTab = QLatin1Char('\t');
constexpr QChar kCr = QLatin1Char('\r');
constexpr QChar kLf = QLatin1Char('\n');

bool endsField(QChar c)
{
    return c == kTab || c == kCr || c == kLf;
}

// A quoted field opening at text[start]: its content and the position after
// its closing quote, when the closing quote ends the field and the field
// needs its quotes.
bool readQuoted(const QString& text, qsizetype start, QString& content, qsizetype& after)
{
    // text[start] must be the opening quote. On false, content may hold a partial field and after
    // is untouched, so the caller must use neither.
    const qsizetype n = text.size();
    bool needsQuotes = false;
    content.clear();
    for (qsizetype p = start + 1; p < n; ++p) {
        const QChar c = text[p];
        if (c != kQuote) {
            needsQuotes = needsQuotes || endsField(c);
            content += c;
            continue;
        }
        // A doubled quote stands for one quote and proves that the field was written quoted:
        // "a""b" reads as a"b, while "A" has no such proof and is refused below.
        if (p + 1 < n && text[p + 1] == kQuote) {
            content += kQuote;
            needsQuotes = true;
            ++p;
            continue;
        }
        // The first single quote closes.
        if (!needsQuotes || (p + 1 < n && !endsField(text[p + 1])))
            return false;
        after = p + 1;
        return true;
    }
    return false;
}

} // namespace

QString ClipboardField(const QString& text)
{
    // A quote inside a cell is harmless to the reader, so only a leading one forces quoting: 5"
    // stays as it is, and "A" becomes """A""".
    const bool quoted
        = (!text.isEmpty() && text[0] == kQuote) || text.contains(kTab) || text.contains(kCr) || text.contains(kLf);
    if (!quoted)
        return text;
    QString field;
    field.reserve(text.size() + 2);
    field += kQuote;
    for (const QChar c : text) {
        if (c == kQuote)
            field += kQuote;
        field += c;
    }
    field += kQuote;
    return field;
}

QString ClipboardTextOf(int cols, int rows, const std::function<QString(int col, int row)>& text)
{
    QString result;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            if (col > 0)
                result += kTab;
            result += ClipboardField(text(col, row));
        }
        result += QLatin1String("\r\n");
    }
    return result;
}

void ParseClipboardText(const QString& text, TKxSheet& sheet)
{
    sheet.Clear();
    const qsizetype n = text.size();
    int col = 0;
    int row = 0;
    qsizetype p = 0;
    QString quoted;
    while (p < n) {
        // At the start of a field.
        qsizetype after = 0;
        // Either branch leaves p at the end of the text or on a tab or line end, which the code
        // below relies on to step over exactly one separator.
        if (text[p] == kQuote && readQuoted(text, p, quoted, after)) {
            sheet.SetCellText(col, row, quoted);
            p = after;
        } else {
            qsizetype end = p;
            while (end < n && !endsField(text[end]))
                ++end;
            sheet.SetCellText(col, row, text.mid(p, end - p));
            p = end;
        }
        if (p >= n)
            break;
        if (text[p] == kTab) {
            ++col;
            ++p;
            // The loop would end here without visiting the field after the tab, so "a" and a tab
            // would give one column instead of two.
            if (p >= n)
                sheet.SetCellText(col, row, QString()); // a last, empty field
            continue;
        }
        // A line end: CR LF counts once.
        p += (text[p] == kCr && p + 1 < n && text[p + 1] == kLf) ? 2 : 1;
        ++row;
        col = 0;
    }
    // The row count follows the cells stored, not the variable row, which has already moved on
    // after a trailing line end.
    sheet.RecountRows();
}
