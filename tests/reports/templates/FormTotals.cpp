#include "tests/reports/templates/FormTotals.h"

#include "printcom/template/TPrintCom.h"
#include "tests/reports/templates/TemplateCheck.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <map>

namespace
{

QVariant valueAt(const TFieldRec* field, int row)
{
    return field && row >= 0 && row < field->ValueCount ? field->Values.at(row) : QVariant();
}

QString textAt(const TFieldRec* field, int row)
{
    return valueAt(field, row).toString().trimmed();
}

// A figure of a row; nullopt where the row holds none (a caption alone).
std::optional<double> figureAt(const TFieldRec* field, int row)
{
    const QVariant value = valueAt(field, row);
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toDouble();
}

// The amount fields the flow shows.
QList<const TFieldRec*> flowAmounts(const TPrintCom& report)
{
    const QList<TFieldRec*> amounts = AmountFields(report);
    QList<const TFieldRec*> shown;
    for (const auto& object : report.Lists().FlowObjects)
        if (object->Field && amounts.contains(object->Field) && !shown.contains(object->Field))
            shown << object->Field;
    return shown;
}

// The object that shows a field in the flow; nullptr when none does.
const TContentRec* flowObjectOf(const TPrintCom& report, const QString& name)
{
    for (const auto& object : report.Lists().FlowObjects)
        if (object->Field && object->Field->Name == name)
            return object.get();
    return nullptr;
}

int rowCountOf(const TPrintCom& report)
{
    int rows = 0;
    for (const auto& object : report.Lists().FlowObjects)
        if (object->Field)
            rows = std::max(rows, object->Field->ValueCount);
    return rows;
}

// The field of the rows' captions: Name, else Item.
const TFieldRec* captionField(const TPrintCom& report)
{
    const TFieldRec* name = report.FindFieldByName(QStringLiteral("Name"));
    return name ? name : report.FindFieldByName(QStringLiteral("Item"));
}

// How a row is named in a message: its codes, else its caption.
QString rowLabel(const TPrintCom& report, int row)
{
    QStringList words;
    for (const char* name : { "ProjectName", "B_Code", "Code", "Name", "Item" }) {
        const QString text = textAt(report.FindFieldByName(QString::fromLatin1(name)), row);
        if (!text.isEmpty())
            words << QString::fromLatin1(name) + QLatin1Char('=') + text;
    }
    return QStringLiteral("row %1 (%2)").arg(row).arg(words.join(u' '));
}

QString figureText(double value)
{
    return QString::number(value, 'f', 4);
}

// Whether a caption reads as a row that sums others.
bool readsAsASum(const QString& caption)
{
    static const QRegularExpression sum(QStringLiteral("(小计|合计|总计.*|公路基本造价)$"));
    return sum.match(caption).hasMatch();
}

bool matchesAny(const QString& caption, const QList<QRegularExpression>& patterns)
{
    return std::any_of(
        patterns.begin(), patterns.end(), [&](const QRegularExpression& p) { return p.match(caption).hasMatch(); });
}

// A part that is deducted: a caption after a '-'.
bool isDeducted(const char* part)
{
    return part[0] == '-';
}

QRegularExpression captionPattern(const char* caption)
{
    if (isDeducted(caption))
        ++caption;
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(caption)));
}

// The rows of one block (a tender's, or the whole flow), read as items,
// the tree of their codes and the captioned rows that are no items.
class Block
{
public:
    Block(const TPrintCom& report, std::vector<int> rows, const QList<QRegularExpression>& summaryCaptions)
        : m_rows(std::move(rows))
    {
        const TFieldRec* codes = report.FindFieldByName(QStringLiteral("Code"));
        const TFieldRec* billCodes = report.FindFieldByName(QStringLiteral("B_Code"));
        const TFieldRec* prices[]
            = { report.FindFieldByName(QStringLiteral("Price")), report.FindFieldByName(QStringLiteral("P_Price")) };
        m_names = captionField(report);
        // A row of a code without a price heads the rows under it: those
        // whose work-item code extends its code, and the priced rows after
        // it (the bills of a work item, of a chapter).
        const auto heads = [&](int row) {
            return (!textAt(codes, row).isEmpty() || !textAt(billCodes, row).isEmpty())
                && std::all_of(std::begin(prices), std::end(prices),
                    [row](const TFieldRec* price) { return figureAt(price, row).value_or(0.0) == 0; });
        };
        for (size_t k = 0; k < m_rows.size(); ++k) {
            const int row = m_rows[k];
            const QString code = textAt(codes, row);
            const QString name = textAt(m_names, row);
            const bool coded = !code.isEmpty() || !textAt(billCodes, row).isEmpty();
            // A row without codes right under a heading of its name is the
            // heading's own part (the tenders that price the item on its
            // own, beside the sub-items of others): an item under it.
            const int above = k > 0 ? m_rows[k - 1] : -1;
            const bool ownPart
                = !coded && above >= 0 && m_items.contains(above) && heads(above) && textAt(m_names, above) == name;
            if (ownPart)
                m_ownParts.insert(row);
            if (!coded && !ownPart && (readsAsASum(name) || matchesAny(name, summaryCaptions)))
                continue;
            m_items.insert(row);
            // A row without a code or a name (a line of another record)
            // stands under no heading; nor does a heading without a code.
            if ((!coded && name.isEmpty()) || (code.isEmpty() && heads(row)))
                continue;
            for (size_t up = k; up-- > 0;) {
                const int above = m_rows[up];
                if (!m_items.contains(above) || !heads(above))
                    continue;
                // A heading without a work-item code (a chapter) takes the
                // rows after it whatever work item they name.
                const QString aboveCode = textAt(codes, above);
                if (code.isEmpty() || aboveCode.isEmpty() || code.startsWith(aboveCode + QLatin1Char('-'))) {
                    m_children[above].push_back(row);
                    break;
                }
            }
        }
    }

    const std::vector<int>& Rows() const { return m_rows; }
    bool IsItem(int row) const { return m_items.contains(row); }
    const QMap<int, std::vector<int>>& Children() const { return m_children; }
    bool IsLeaf(int row) const { return !m_children.contains(row); }
    bool IsOwnPart(int row) const { return m_ownParts.contains(row); }
    QString NameOf(int row) const { return textAt(m_names, row); }

    // The leaf items' sum of a field, of the rows from position `from` up
    // to (not including) `to`.
    double LeafSum(const TFieldRec* field, size_t from = 0, size_t to = SIZE_MAX) const
    {
        double sum = 0;
        for (size_t k = from; k < std::min(to, m_rows.size()); ++k)
            if (IsItem(m_rows[k]) && IsLeaf(m_rows[k]))
                sum += figureAt(field, m_rows[k]).value_or(0.0);
        return sum;
    }

    // The leaf items' sum of a field under a row: the row's own figure when
    // it is a leaf, else its rows' under it (a deduction's sub-items).
    double LeafSumUnder(const TFieldRec* field, int row) const
    {
        if (IsLeaf(row))
            return figureAt(field, row).value_or(0.0);
        double sum = 0;
        for (int child : m_children.value(row))
            sum += LeafSumUnder(field, child);
        return sum;
    }

private:
    std::vector<int> m_rows;
    const TFieldRec* m_names = nullptr;
    QSet<int> m_items;
    QSet<int> m_ownParts;
    QMap<int, std::vector<int>> m_children;
};

std::vector<std::vector<int>> blocksOf(const TPrintCom& report)
{
    const int rows = rowCountOf(report);
    const TFieldRec* tenders = report.FindFieldByName(QStringLiteral("ProjectID"));
    QMap<int, std::vector<int>> byTender;
    for (int row = 0; row < rows; ++row) {
        const QVariant tender = valueAt(tenders, row);
        byTender[tender.isNull() ? -1 : tender.toInt()].push_back(row);
    }
    std::vector<std::vector<int>> blocks;
    for (auto& block : byTender)
        blocks.push_back(std::move(block));
    return blocks;
}

} // namespace

QStringList RowSumProblems(const TPrintCom& report, const std::vector<SummaryRow>& summaries, double tolerance)
{
    QList<QRegularExpression> captions;
    for (const SummaryRow& summary : summaries) {
        captions << captionPattern(summary.Caption);
        for (const char* part : summary.Parts)
            if (*part && qstrcmp(part, kItemsSincePrevious) != 0)
                captions << captionPattern(part);
    }
    const QList<const TFieldRec*> amounts = flowAmounts(report);
    QStringList problems;
    const auto differ = [tolerance](double a, double b) { return std::abs(a - b) > tolerance; };
    QMap<const TFieldRec*, double> sumOfAll, sumOfLeaves;
    for (const std::vector<int>& rows : blocksOf(report)) {
        const Block block(report, rows, captions);
        for (const TFieldRec* field : amounts) {
            for (int row : rows)
                sumOfAll[field] += figureAt(field, row).value_or(0.0);
            sumOfLeaves[field] += block.LeafSum(field);
        }
        // A row with rows under it that shows a figure is their sum.
        for (auto it = block.Children().constBegin(); it != block.Children().constEnd(); ++it)
            for (const TFieldRec* field : amounts) {
                const std::optional<double> own = figureAt(field, it.key());
                const TContentRec* shown = flowObjectOf(report, field->Name);
                if (!own || (*own == 0 && shown && !shown->ShowInfo.ShowZero))
                    continue; // a heading that prints no figure
                double children = 0;
                for (int child : it.value())
                    children += figureAt(field, child).value_or(0.0);
                if (differ(*own, children))
                    problems << QStringLiteral("%1 %2: %3, its rows add to %4")
                                    .arg(rowLabel(report, it.key()), field->Name, figureText(*own),
                                        figureText(children));
            }
        // A summary row is the sum of its parts; a row that reads as a sum
        // but is none the form explains holds no amount.
        std::map<const SummaryRow*, size_t> previous;
        for (size_t k = 0; k < rows.size(); ++k) {
            const int row = rows[k];
            if (block.IsItem(row))
                continue;
            const QString name = block.NameOf(row);
            const auto summary = std::find_if(summaries.begin(), summaries.end(),
                [&](const SummaryRow& s) { return captionPattern(s.Caption).match(name).hasMatch(); });
            if (summary == summaries.end()) {
                if (matchesAny(name, captions))
                    continue; // a part of a summary row
                for (const TFieldRec* field : amounts)
                    if (figureAt(field, row).value_or(0.0) != 0) {
                        problems << QStringLiteral("%1 holds %2 but is no item and no summary row of the form")
                                        .arg(rowLabel(report, row), field->Name);
                        break;
                    }
                continue;
            }
            const size_t since = previous.count(&*summary) ? previous[&*summary] + 1 : 0;
            previous[&*summary] = k;
            for (const TFieldRec* field : amounts) {
                const std::optional<double> shown = figureAt(field, row);
                const auto& columns = summary->Columns;
                if (!shown || summary->Parts.empty()
                    || (!columns.empty() && std::none_of(columns.begin(), columns.end(), [&](const char* c) {
                           return field->Name == QLatin1String(c);
                       })))
                    continue;
                double parts = 0;
                for (const char* part : summary->Parts) {
                    if (qstrcmp(part, kItemsSincePrevious) == 0) {
                        parts += block.LeafSum(field, since, k);
                    } else if (!*part) {
                        parts += block.LeafSum(field);
                    } else {
                        const QRegularExpression pattern = captionPattern(part);
                        const bool deducted = isDeducted(part);
                        for (int other : rows) {
                            // An own part counts with the heading it is part of.
                            if (!pattern.match(block.NameOf(other)).hasMatch() || block.IsOwnPart(other))
                                continue;
                            const double figure = figureAt(field, other).value_or(0.0);
                            if (!block.IsItem(other))
                                parts += deducted ? -figure : figure;
                            else if (deducted) // added among the items (itself or its sub-items), taken off instead
                                parts -= 2 * block.LeafSumUnder(field, other);
                        }
                    }
                }
                if (differ(*shown, parts))
                    problems << QStringLiteral("%1 %2: %3, its parts add to %4")
                                    .arg(rowLabel(report, row), field->Name, figureText(*shown), figureText(parts));
            }
        }
    }
    // A totals cell of the template sums every row of its column: those
    // rows must be the items, none of them a summary or a parent row.
    for (const auto& sum : report.Lists().Sums)
        if (sum->Field && amounts.contains(sum->Field) && differ(sumOfAll[sum->Field], sumOfLeaves[sum->Field]))
            problems << QStringLiteral("total %1 of %2 sums %3, its items add to %4")
                            .arg(sum->Name, sum->Field->Name, figureText(sumOfAll[sum->Field]),
                                figureText(sumOfLeaves[sum->Field]));
    problems.removeDuplicates();
    return problems;
}

QStringList PriceProblems(
    const TPrintCom& report, double tolerance, const std::function<bool(int row, const QString& amountField)>& exempt)
{
    QStringList problems;
    const int rows = rowCountOf(report);
    QStringList checked;
    for (const auto& object : report.Lists().FlowObjects) {
        const TFieldRec* quantity = object->Field;
        if (!quantity || !quantity->Name.endsWith(QLatin1String("Quantity"))
            || quantity->Name.contains(QLatin1String("Dgn")) || checked.contains(quantity->Name))
            continue;
        checked << quantity->Name;
        QString amountName = quantity->Name;
        amountName.replace(amountName.size() - 8, 8, QStringLiteral("TotalPrice"));
        const TContentRec* amount = flowObjectOf(report, amountName);
        const TContentRec* price = flowObjectOf(report,
            quantity->Name.startsWith(QLatin1String("P_")) ? QStringLiteral("P_Price") : QStringLiteral("Price"));
        if (!amount || !price)
            continue;
        const double scale = std::pow(10.0, price->ShowInfo.PrecisionSet ? price->ShowInfo.Precision : 2);
        for (int row = 0; row < rows; ++row) {
            const double p = std::round(figureAt(price->Field, row).value_or(0.0) * scale) / scale;
            const double q = figureAt(quantity, row).value_or(0.0);
            const double a = figureAt(amount->Field, row).value_or(0.0);
            if (p == 0 || q == 0 || a == 0 || (exempt && exempt(row, amountName)))
                continue;
            if (std::abs(p * q - a) > tolerance)
                problems << QStringLiteral("%1: %2 %3 × %4 %5 = %6, %7 shows %8")
                                .arg(rowLabel(report, row), price->Field->Name, figureText(p), quantity->Name,
                                    figureText(q), figureText(p * q), amountName, figureText(a));
        }
    }
    return problems;
}
