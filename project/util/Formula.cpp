#include "project/util/Formula.h"

#include "dataset/TndBracketGuard.h"

#include <QLocale>
#include <cmath>

namespace
{

struct FormulaFailure {
    QString reason;
};

// Full-width and typographic forms of the formula characters.
QChar foldFormulaChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFEE0));
    switch (u) {
    case 0x3000:
        return QLatin1Char(' ');
    case 0x00D7: // ×
        return QLatin1Char('*');
    case 0x00F7: // ÷
        return QLatin1Char('/');
    case 0x2212: // −
        return QLatin1Char('-');
    case 0x3010: // 【
        return QLatin1Char('[');
    case 0x3011: // 】
        return QLatin1Char(']');
    default:
        return c;
    }
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isFormulaSign(QChar c)
{
    return QStringLiteral("+-*/^%()[]{}=.").contains(c);
}

QChar closingOf(QChar open)
{
    if (open == QLatin1Char('('))
        return QLatin1Char(')');
    if (open == QLatin1Char('['))
        return QLatin1Char(']');
    return QLatin1Char('}');
}

class Parser
{
public:
    explicit Parser(const QString& text)
        : m_text(text)
    {
        for (QChar& c : m_text)
            c = foldFormulaChar(c);
    }

    double parse()
    {
        skipBlanks();
        if (peek() == QLatin1Char('='))
            ++m_pos;
        const double value = expression();
        skipBlanks();
        if (!atEnd())
            failAtCurrent();
        return value;
    }

private:
    // One level deeper while a Deeper lives; too deep a formula is refused
    // before the stack can suffer.
    void enter()
    {
        if (m_depth >= kMaxFormulaDepth)
            throw FormulaFailure { QStringLiteral("公式嵌套层数过多（最多 %1 层）").arg(kMaxFormulaDepth) };
        ++m_depth;
    }
    void leave() { --m_depth; }
    using Deeper = TndBracketGuard<&Parser::enter, &Parser::leave>;

    double expression()
    {
        double value = term();
        for (;;) {
            skipBlanks();
            if (take(QLatin1Char('+')))
                value = checked(value + term());
            else if (take(QLatin1Char('-')))
                value = checked(value - term());
            else
                return value;
        }
    }

    double term()
    {
        double value = signedFactor();
        for (;;) {
            skipBlanks();
            if (take(QLatin1Char('*'))) {
                value = checked(value * signedFactor());
            } else if (take(QLatin1Char('/'))) {
                const double divisor = signedFactor();
                if (divisor == 0)
                    throw FormulaFailure { QStringLiteral("除数不能为零") };
                value = checked(value / divisor);
            } else {
                return value;
            }
        }
    }

    double signedFactor()
    {
        skipBlanks();
        if (take(QLatin1Char('+'))) {
            Deeper deeper(*this);
            return signedFactor();
        }
        if (take(QLatin1Char('-'))) {
            Deeper deeper(*this);
            return -signedFactor();
        }
        return power();
    }

    double power()
    {
        const double base = percent();
        skipBlanks();
        if (!take(QLatin1Char('^')))
            return base;
        Deeper deeper(*this);
        const double exponent = signedFactor();
        if (base == 0 && exponent < 0)
            throw FormulaFailure { QStringLiteral("除数不能为零") };
        const double result = std::pow(base, exponent);
        if (std::isnan(result))
            throw FormulaFailure { QStringLiteral("乘方运算无效") };
        return checked(result);
    }

    double percent()
    {
        double value = primary();
        for (;;) {
            skipBlanks();
            if (!take(QLatin1Char('%')))
                return value;
            value /= 100;
        }
    }

    double primary()
    {
        skipBlanks();
        if (atEnd())
            throw FormulaFailure { QStringLiteral("公式不完整") };
        const QChar c = peek();
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            Deeper deeper(*this);
            ++m_pos;
            const double value = expression();
            skipBlanks();
            if (atEnd() || peek() != closingOf(c))
                throw FormulaFailure { QStringLiteral("公式的括号不匹配") };
            ++m_pos;
            return value;
        }
        if (isDigit(c) || c == QLatin1Char('.'))
            return number();
        failAtCurrent();
    }

    double number()
    {
        const qsizetype start = m_pos;
        bool point = false;
        while (!atEnd() && (isDigit(peek()) || peek() == QLatin1Char('.'))) {
            if (peek() == QLatin1Char('.')) {
                if (point)
                    throw FormulaFailure { QStringLiteral("数字“%1”的格式不正确").arg(numberTextFrom(start)) };
                point = true;
            }
            ++m_pos;
        }
        const QStringView digits = QStringView(m_text).mid(start, m_pos - start);
        bool ok = false;
        static const QLocale cLocale = QLocale::c(); // made once: numbers are read for every formula
        const double value = cLocale.toDouble(digits, &ok);
        if (!ok || digits == QLatin1String("."))
            throw FormulaFailure { QStringLiteral("数字“%1”的格式不正确").arg(digits.toString()) };
        return checked(value);
    }

    QString numberTextFrom(qsizetype start) const
    {
        qsizetype end = start;
        while (end < m_text.size() && (isDigit(m_text[end]) || m_text[end] == QLatin1Char('.')))
            ++end;
        return m_text.mid(start, end - start);
    }

    [[noreturn]] void failAtCurrent() const
    {
        const QChar c = peek();
        if (c.isSpace() || isDigit(c) || isFormulaSign(c))
            throw FormulaFailure { QStringLiteral("公式在第 %1 个字符“%2”处有错误").arg(m_pos + 1).arg(c) };
        throw FormulaFailure { QStringLiteral("公式中有无法识别的字符“%1”").arg(c) };
    }

    static double checked(double value)
    {
        if (!std::isfinite(value))
            throw FormulaFailure { QStringLiteral("计算结果超出范围") };
        return value;
    }

    void skipBlanks()
    {
        while (!atEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    bool take(QChar c)
    {
        if (atEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }

    QString m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

QString shortened(const QString& text)
{
    constexpr int kShown = 40;
    const QString simple = text.simplified();
    return simple.size() <= kShown ? simple : simple.left(kShown) + QStringLiteral("…");
}

} // namespace

FormulaResult EvaluateFormula(const QString& text)
{
    if (text.trimmed().isEmpty())
        return { std::nullopt, QStringLiteral("公式为空") };
    if (text.size() > kMaxFormulaLength)
        return { std::nullopt, QStringLiteral("公式过长（最多 %1 个字符）").arg(kMaxFormulaLength) };
    try {
        return { Parser(text).parse(), {} };
    } catch (const FormulaFailure& failure) {
        return { std::nullopt, failure.reason };
    }
}

double EvaluateExprs(const QString& text)
{
    const FormulaResult result = EvaluateFormula(text);
    if (!result.value)
        throw EFormulaError(QStringLiteral("公式“%1”有误：%2").arg(shortened(text), result.error), text.left(200));
    return *result.value;
}
