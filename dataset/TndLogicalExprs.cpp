#include "dataset/TndLogicalExprs.h"

#include <array>

namespace
{

[[noreturn]] void listIndexError(int index)
{
    throw EListIndexError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Tested in this order at each position outside quotes.
const std::array<QString, 11>& operatorsInScanOrder()
{
    static const std::array<QString, 11> ops = {
        QStringLiteral("and"),
        QStringLiteral("or"),
        QStringLiteral(">="),
        QStringLiteral("<="),
        QStringLiteral("="),
        QStringLiteral("<>"),
        QStringLiteral(">"),
        QStringLiteral("<"),
        QStringLiteral("like"),
        QStringLiteral("("),
        QStringLiteral(")"),
    };
    return ops;
}

} // namespace

QString TStringStack::Peek() const
{
    if (m_items.isEmpty())
        listIndexError(-1);
    return m_items.last();
}

QString TStringStack::Pop()
{
    if (m_items.isEmpty())
        listIndexError(-1);
    return m_items.takeLast();
}

QString TndExprsFieldList::referenceFor(const QString& fieldName)
{
    qsizetype n = 0;
    for (; n < m_fieldNames.size(); ++n) {
        if (m_fieldNames[n].compare(fieldName, Qt::CaseInsensitive) == 0)
            break;
    }
    if (n == m_fieldNames.size())
        m_fieldNames.append(fieldName);
    return QLatin1Char('@') + QString::number(n);
}

std::optional<QString> TndExprsFieldList::fieldNameOf(const QString& reference) const
{
    if (reference.size() < 2 || reference[0] != QLatin1Char('@'))
        return std::nullopt;
    bool ok = false;
    const int n = QStringView(reference).mid(1).toInt(&ok);
    if (!ok || n < 0 || n >= Count() || QString::number(n) != QStringView(reference).mid(1))
        return std::nullopt;
    return m_fieldNames[n];
}

QString TndExprsFieldList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        listIndexError(index);
    return QLatin1Char('@') + QString::number(index) + QLatin1Char('=') + m_fieldNames[index];
}

QString TndLogicalExprs::substituteFields(const QString& text, const FieldLookup& lookup, TndExprsFieldList& refs)
{
    QString out;
    out.reserve(text.size() + 8);
    qsizetype start = -1; // start of the identifier being read
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (start >= 0) {
            if (isAsciiLetter(c) || isAsciiDigit(c))
                continue;
            const QString word = text.mid(start, i - start);
            const std::optional<QString> field = lookup(word);
            out.append(field ? refs.referenceFor(*field) : word);
            start = -1;
        }
        if (isAsciiLetter(c))
            start = i;
        else
            out.append(c);
    }
    if (start >= 0)
        out.append(QStringView(text).mid(start));
    return out;
}

QStringList TndLogicalExprs::toPostfix(const QString& text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    const QString lowered = compact.toLower();

    QStringList postfix;
    TStringStack stack;
    QString operand;
    bool inQuotes = false;
    auto flushOperand = [&] {
        if (!operand.isEmpty()) {
            postfix.append(operand);
            operand.clear();
        }
    };
    qsizetype i = 0;
    while (i < compact.size()) {
        const QString* op = nullptr;
        if (!inQuotes) {
            for (const QString& candidate : operatorsInScanOrder()) {
                if (QStringView(lowered).mid(i).startsWith(candidate)) {
                    op = &candidate;
                    break;
                }
            }
        }
        if (!op) {
            const QChar c = compact[i];
            operand.append(c);
            if (c == QLatin1Char('\''))
                inQuotes = !inQuotes;
            ++i;
            continue;
        }
        flushOperand();
        if (*op == QLatin1String("(")) {
            stack.Push(*op);
        } else if (*op == QLatin1String(")")) {
            while (stack.Count() > 0) {
                const QString top = stack.Pop();
                if (top == QLatin1String("("))
                    break;
                postfix.append(top);
            }
        } else if (stack.Count() == 0) {
            stack.Push(*op);
        } else {
            while (true) {
                const QString top = stack.Pop();
                if (precedence(top) < precedence(*op)) {
                    stack.Push(top);
                    stack.Push(*op);
                    break;
                }
                postfix.append(top);
                if (stack.Count() == 0) {
                    stack.Push(*op);
                    break;
                }
            }
        }
        i += op->size();
    }
    flushOperand();
    while (stack.Count() > 0)
        postfix.append(stack.Pop());
    return postfix;
}

int TndLogicalExprs::precedence(const QString& token)
{
    if (token == QLatin1String("("))
        return 0;
    if (token.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0)
        return 1;
    if (token.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0)
        return 2;
    static const std::array<QString, 7> comparisons = {
        QStringLiteral("="),
        QStringLiteral("<>"),
        QStringLiteral(">"),
        QStringLiteral("<"),
        QStringLiteral(">="),
        QStringLiteral("<="),
        QStringLiteral("like"),
    };
    for (const QString& c : comparisons) {
        if (token.compare(c, Qt::CaseInsensitive) == 0)
            return 3;
    }
    return -1;
}
