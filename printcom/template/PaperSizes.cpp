/*
 * Reduces the paper names of templates and printer drivers to a short form, then looks up a size
 * or a spreadsheet code by it. PaperSizeCm expects a name already passed through
 * NormalizePaperName, while SpreadsheetPaperCode normalises by itself.
 */
#include "printcom/template/PaperSizes.h"

#include <QHash>
#include <QStringList>

QString NormalizePaperName(const QString& name)
{
    QString n = name.trimmed();
    const qsizetype blank = n.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        const QString first = n.left(blank);
        if (first.compare(QStringLiteral("ISO"), Qt::CaseInsensitive) == 0
            || first.compare(QStringLiteral("JIS"), Qt::CaseInsensitive) == 0) {
            n = n.mid(blank + 1).trimmed();
            const qsizetype next = n.indexOf(QLatin1Char(' '));
            if (next >= 0)
                n = n.left(next);
        } else {
            n = first;
        }
    }
    // Needed after the cut at the blank, for names with no blank before the bracket: "16K(195x270
    // mm)" is first "16K(195x270", then "16K".
    for (const QString& cut :
        { QStringLiteral("，"), QStringLiteral(","), QStringLiteral("("), QStringLiteral("（") }) {
        const qsizetype at = n.indexOf(cut);
        if (at >= 0)
            n = n.left(at);
        n = n.trimmed();
    }
    return n.toUpper();
}

std::optional<QSizeF> PaperSizeCm(const QString& normalizedName)
{
    struct Paper {
        const char* name;
        double widthCm;
        double heightCm;
    };
    // The sizes printer drivers give for these names (B4 and B5 as JIS).
    static const Paper papers[] = {
        { "A3", 29.7, 42.0 },
        { "A4", 21.0, 29.7 },
        { "A5", 14.8, 21.0 },
        { "A6", 10.5, 14.8 },
        { "B4", 25.7, 36.4 },
        { "B5", 18.2, 25.7 },
        { "LETTER", 21.59, 27.94 },
        { "LEGAL", 21.59, 35.56 },
    };
    for (const Paper& paper : papers) {
        // The comparison is exact, so "a4" finds nothing until normalised.
        if (normalizedName == QLatin1String(paper.name))
            return QSizeF(paper.widthCm, paper.heightCm);
    }
    return std::nullopt;
}

int SpreadsheetPaperCode(const QString& paperName)
{
    static const QHash<QString, int> codes { { QStringLiteral("A3"), 8 }, { QStringLiteral("A4"), 9 },
        { QStringLiteral("A5"), 11 }, { QStringLiteral("A6"), 70 }, { QStringLiteral("B4"), 12 },
        { QStringLiteral("B5"), 13 }, { QStringLiteral("LETTER"), 1 }, { QStringLiteral("LEGAL"), 5 },
        { QStringLiteral("EXECUTIVE"), 7 }, { QStringLiteral("16K"), 93 } };
    // EXECUTIVE and 16K have a code here but no size in PaperSizeCm.
    return codes.value(NormalizePaperName(paperName), 9);
}
