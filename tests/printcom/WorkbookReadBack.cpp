/*
 * Reads a workbook back through a Python script run by openpyxl and checks its cells against the
 * texts drawn on the pages. The script prints one JSON line per cell that has a value, with
 * numbers already rendered by their format code, and ReadWorkbookCells turns those lines into
 * cells. ExpectWorkbookShowsDrawnTexts takes such cells, brings the drawn texts into the form the
 * workbook uses and compares both lists in both directions.
 */
#include "tests/printcom/WorkbookReadBack.h"

#include "tests/exchange/excel/XlsxFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{

// One JSON object per line and cell; numbers rendered by their format code
// in the script, so that the shown text is openpyxl's reading, not ours.
const char* const kDumpCells = R"PY(
import json, re
def render(value, code):
    if code == 'General':
        return str(int(value)) if value == int(value) else repr(value)
    sections = code.split(';')
    section = sections[1] if value < 0 and len(sections) > 1 else sections[0]
    m = re.fullmatch(r'((?:"[^"]*")*)(-?)(#,##0|0)(?:\.(0+))?((?:"[^"]*")*)', section)
    if not m:
        return ''
    shown = abs(value) if len(sections) > 1 else value
    grouping = ',' if m.group(3) == '#,##0' else ''
    digits = format(shown, grouping + '.%df' % len(m.group(4) or ''))
    return m.group(1).replace('"', '') + m.group(2) + digits + m.group(5).replace('"', '')
for sheet in wb.worksheets:
    for row in sheet.iter_rows():
        for c in row:
            if c.value is None:
                continue
            cell = {'sheet': sheet.title, 'row': c.row, 'col': c.column, 'type': c.data_type,
                    'format': c.number_format}
            if c.data_type == 'n':
                cell['number'] = float(c.value)
                cell['shown'] = render(float(c.value), c.number_format)
            else:
                cell['text'] = str(c.value)
                cell['shown'] = str(c.value)
            print(json.dumps(cell, ensure_ascii=False))
)PY";

// A text as the workbook writers write it.
QString asWritten(QString text)
{
    // Line breaks come down to one line feed first, then the bar, the reports' own line break,
    // joins them: "a|b" becomes two lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    text.replace(QStringLiteral("à"), QStringLiteral("m3"));
    text.replace(QStringLiteral("㎡"), QStringLiteral("m2"));
    return text;
}

// What is in the first list and not in the second, each as many times as
// it is more often there.
QStringList missingFrom(QStringList from, QStringList in)
{
    // set_difference needs both ranges sorted, and it counts duplicates: {a, a, b} against {a}
    // leaves {a, b}. The lists are taken by value, so sorting leaves the caller's order alone.
    std::sort(from.begin(), from.end());
    std::sort(in.begin(), in.end());
    QStringList missing;
    std::set_difference(from.begin(), from.end(), in.begin(), in.end(), std::back_inserter(missing));
    return missing;
}

} // namespace

std::vector<ReadBackCell> ExpectWorkbookShowsDrawnTexts(
    const std::vector<ReadBackCell>& cells, const QStringList& drawnTexts)
{
    // "1,234" and "12.50" match, while "2024" does not: a whole number without grouping may be a
    // code and is allowed as text.
    static const QRegularExpression figure(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d+)?$|^-?\\d+\\.\\d+$"));
    QStringList drawn;
    for (const QString& text : drawnTexts)
        if (!text.trimmed().isEmpty())
            drawn << asWritten(text);
    QStringList shown;
    std::vector<ReadBackCell> numbers;
    for (const ReadBackCell& cell : cells) {
        // Blank texts are skipped, as blank drawn texts are. A number stays even when its shown
        // text is empty, so a format code the script cannot render turns up below as not drawn.
        if (cell.shown.trimmed().isEmpty() && cell.type != QLatin1String("n"))
            continue;
        shown << cell.shown;
        if (cell.type == QLatin1String("n"))
            numbers.push_back(cell);
        else
            EXPECT_FALSE(figure.match(cell.text.trimmed()).hasMatch())
                << "a figure as text: " << cell.text.toStdString() << " at " << cell.sheet.toStdString() << " "
                << cell.row << "," << cell.col;
    }
    EXPECT_EQ(missingFrom(drawn, shown), QStringList()) << "drawn, not in the workbook";
    EXPECT_EQ(missingFrom(shown, drawn), QStringList()) << "in the workbook, not drawn";
    return numbers;
}

std::vector<ReadBackCell> ReadWorkbookCells(const QString& path)
{
    std::vector<ReadBackCell> cells;
    const QString out = openpyxl(path, QString::fromUtf8(kDumpCells));
    // A line feed inside a text arrives escaped by JSON, so splitting at line feeds never cuts a
    // cell in two.
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        // A line that is no JSON object, such as stray output of the script, parses to an empty
        // object and is reported here with its words.
        EXPECT_FALSE(o.isEmpty()) << line.toStdString();
        // The values follow the field order of ReadBackCell. The script sends either a text or a
        // number, and the absent one becomes an empty string or 0.
        cells.push_back({ o.value(QStringLiteral("sheet")).toString(), o.value(QStringLiteral("row")).toInt(),
            o.value(QStringLiteral("col")).toInt(), o.value(QStringLiteral("type")).toString(),
            o.value(QStringLiteral("text")).toString(), o.value(QStringLiteral("number")).toDouble(),
            o.value(QStringLiteral("format")).toString(), o.value(QStringLiteral("shown")).toString() });
    }
    return cells;
}
