/*
 * Turns formula texts into numbers with a recursive-descent parser written once and given two sets
 * of actions: Evaluating calculates while the text is read, and Compiling records the same
 * operations as a program for TFormulaTemplate. Both ways end in Arithmetic, so a template and its
 * joined text share results and error reasons. Problems travel as FormulaFailure and become a
 * FormulaResult at the public functions; EvaluateExprs turns that into an exception. A template
 * that cannot use its program falls back to EvaluateFormula on the joined text.
 */
#include "project/util/Formula.h"

#include "dataset/TndBracketGuard.h"
#include "dataset/TndConvert.h"
#include "project/util/UtilityLib.h"

#include <QLocale>
#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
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
    // One character always becomes exactly one, so positions in error messages fit the typed text.
    // The full-width plus U+FF0B becomes 0xFF0B - 0xFEE0 = 0x2B, "+".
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

// Reads a number as the parser does: digits with at most one point, in the
// C locale.
std::optional<double> readNumber(QStringView digits)
{
    bool ok = false;
    static const QLocale cLocale = QLocale::c(); // made once: numbers are read for every formula
    const double value = cLocale.toDouble(digits, &ok);
    // A lone "." passes the scan in number(), which only refuses a second point, so it is turned
    // down here.
    if (!ok || digits == QLatin1String("."))
        return std::nullopt;
    return value;
}

double checked(double value)
{
    // Stops infinity and NaN at the operation that produced them, before a later step can work on
    // them: 10^400 overflows and is reported as out of range.
    if (!std::isfinite(value))
        throw FormulaFailure { QStringLiteral("计算结果超出范围") };
    return value;
}

// The arithmetic of a formula, with its checks, applied as the parser meets
// each operation.
struct Arithmetic {
    static double add(double a, double b) { return checked(a + b); }
    static double subtract(double a, double b) { return checked(a - b); }
    static double multiply(double a, double b) { return checked(a * b); }
    static double divide(double a, double b)
    {
        if (b == 0)
            throw FormulaFailure { QStringLiteral("除数不能为零") };
        return checked(a / b);
    }
    // A finite value stays finite under a sign change or a division by 100, so negate and percent
    // go without checked().
    static double negate(double a) { return -a; }
    static double power(double base, double exponent)
    {
        if (base == 0 && exponent < 0)
            throw FormulaFailure { QStringLiteral("除数不能为零") };
        const double result = std::pow(base, exponent);
        // A negative base with a fractional exponent, such as (-8)^0.5, gives NaN. It is sorted
        // out before checked(), which would call it out of range.
        if (std::isnan(result))
            throw FormulaFailure { QStringLiteral("乘方运算无效") };
        return checked(result);
    }
    static double percent(double a) { return a / 100; }
};

// The character that stands for a slot of a formula template.
constexpr char16_t kSlotMark = 0xE000;

// Evaluates a formula as it reads it.
struct Evaluating {
    using Value = double;
    static constexpr bool kSlots = false;
    Value number(double value) { return checked(value); }
    // Not reached, since primary() asks kSlots first, but it must exist because primary() compiles
    // that call for both sets of actions.
    Value slot(int, int) { return 0; }
    Value add(Value a, Value b) { return Arithmetic::add(a, b); }
    Value subtract(Value a, Value b) { return Arithmetic::subtract(a, b); }
    Value multiply(Value a, Value b) { return Arithmetic::multiply(a, b); }
    Value divide(Value a, Value b) { return Arithmetic::divide(a, b); }
    Value negate(Value a) { return Arithmetic::negate(a); }
    Value power(Value a, Value b) { return Arithmetic::power(a, b); }
    Value percent(Value a) { return Arithmetic::percent(a); }
};

// Writes down what the formula computes, in the order the parser computes
// it, for a formula template.
struct Compiling {
    using Value = int; // unused: the program is in post-order
    static constexpr bool kSlots = true;
    // References, so that the copy of this object held by the parser still fills the template's
    // own vectors.
    std::vector<TFormulaTemplate::Step>& program;
    std::vector<int>& slotDepths;
    Value push(TFormulaTemplate::Op op, double value = 0, int slot = 0)
    {
        program.push_back({ op, value, slot });
        return 0;
    }
    Value number(double value)
    {
        // A number out of range fails where the parser meets it: the text
        // decides.
        if (!std::isfinite(value))
            throw FormulaFailure {};
        return push(TFormulaTemplate::Op::Number, value);
    }
    Value slot(int index, int depth)
    {
        // The parser numbers slots from 0 in reading order, so the vector ends with one depth per
        // slot; Evaluate compares its size with the slots it is given.
        if (int(slotDepths.size()) <= index)
            slotDepths.resize(size_t(index) + 1, 0);
        slotDepths[size_t(index)] = depth;
        return push(TFormulaTemplate::Op::Slot, 0, index);
    }
    Value add(Value, Value) { return push(TFormulaTemplate::Op::Add); }
    Value subtract(Value, Value) { return push(TFormulaTemplate::Op::Subtract); }
    Value multiply(Value, Value) { return push(TFormulaTemplate::Op::Multiply); }
    Value divide(Value, Value) { return push(TFormulaTemplate::Op::Divide); }
    Value negate(Value) { return push(TFormulaTemplate::Op::Negate); }
    Value power(Value, Value) { return push(TFormulaTemplate::Op::Power); }
    Value percent(Value) { return push(TFormulaTemplate::Op::Percent); }
};

// Each level of precedence is a method that calls the next tighter one: expression, term,
// signedFactor, power, percent, primary. An action runs as soon as its operands are read, so
// "1/0+" reports the division by zero and not the missing operand. A parser serves one text, as
// its position and counters are not reset.
template <class Actions> class Parser
{
public:
    using Value = typename Actions::Value;

    Parser(const QString& text, Actions actions)
        : m_text(text)
        , m_actions(actions)
    {
        for (QChar& c : m_text)
            c = foldFormulaChar(c);
    }

    Value parse()
    {
        skipBlanks();
        if (peek() == QLatin1Char('='))
            ++m_pos;
        const Value value = expression();
        skipBlanks();
        // Text left over after a whole expression is an error: "2 3" stops at index 2, and the
        // message names character 3.
        if (!atEnd())
            failAtCurrent();
        return value;
    }

private:
    // One level deeper while a Deeper lives; too deep a formula is refused
    // before the stack can suffer.
    void enter()
    {
        // The 100th level is still accepted and the 101st refused.
        if (m_depth >= kMaxFormulaDepth)
            throw FormulaFailure { QStringLiteral("公式嵌套层数过多（最多 %1 层）").arg(kMaxFormulaDepth) };
        ++m_depth;
    }
    void leave() { --m_depth; }
    using Deeper = TndBracketGuard<&Parser::enter, &Parser::leave>;

    Value expression()
    {
        // Looping instead of recursing groups from the left: 10-4-3 is (10-4)-3 = 3. term() does
        // the same, so 8/4/2 is 1.
        Value value = term();
        for (;;) {
            skipBlanks();
            if (take(QLatin1Char('+')))
                value = m_actions.add(value, term());
            else if (take(QLatin1Char('-')))
                value = m_actions.subtract(value, term());
            else
                return value;
        }
    }

    Value term()
    {
        Value value = signedFactor();
        for (;;) {
            skipBlanks();
            if (take(QLatin1Char('*')))
                value = m_actions.multiply(value, signedFactor());
            else if (take(QLatin1Char('/')))
                value = m_actions.divide(value, signedFactor());
            else
                return value;
        }
    }

    Value signedFactor()
    {
        skipBlanks();
        if (take(QLatin1Char('+'))) {
            // Signs recurse, so a long row of them uses up stack like brackets do and has to count
            // as depth.
            Deeper deeper(*this);
            return signedFactor();
        }
        if (take(QLatin1Char('-'))) {
            Deeper deeper(*this);
            // The minus applies to the finished power: "-2^2" is -(2^2) = -4.
            return m_actions.negate(signedFactor());
        }
        return power();
    }

    Value power()
    {
        const Value base = percent();
        skipBlanks();
        if (!take(QLatin1Char('^')))
            return base;
        Deeper deeper(*this);
        // Going back to signedFactor allows "2^-1" = 0.5 and groups to the right: 2^3^2 is 2^9 =
        // 512. The base was read with its percent signs, so 50%^2 is 0.5^2 = 0.25.
        const Value exponent = signedFactor();
        return m_actions.power(base, exponent);
    }

    Value percent()
    {
        Value value = primary();
        for (;;) {
            skipBlanks();
            if (!take(QLatin1Char('%')))
                return value;
            // A percent sign only divides the figure before it: 100+5% is 100.05, not 105.
            // Repeated signs add up, so 50%% is 0.005.
            value = m_actions.percent(value);
        }
    }

    Value primary()
    {
        skipBlanks();
        if (atEnd())
            throw FormulaFailure { QStringLiteral("公式不完整") };
        const QChar c = peek();
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            Deeper deeper(*this);
            ++m_pos;
            const Value value = expression();
            skipBlanks();
            if (atEnd() || peek() != closingOf(c))
                throw FormulaFailure { QStringLiteral("公式的括号不匹配") };
            ++m_pos;
            return value;
        }
        if (isDigit(c) || c == QLatin1Char('.'))
            return number();
        // Under Evaluating the mark has no meaning, so a typed text that holds it is refused as an
        // unknown character.
        if (Actions::kSlots && c.unicode() == kSlotMark) {
            ++m_pos;
            return m_actions.slot(m_slots++, m_depth);
        }
        failAtCurrent();
    }

    Value number()
    {
        const qsizetype start = m_pos;
        bool point = false;
        while (!atEnd() && (isDigit(peek()) || peek() == QLatin1Char('.'))) {
            if (peek() == QLatin1Char('.')) {
                // The message quotes the whole run of digits and points, "1.2.3", not just the
                // part read up to the second point.
                if (point)
                    throw FormulaFailure { QStringLiteral("数字“%1”的格式不正确").arg(numberTextFrom(start)) };
                point = true;
            }
            ++m_pos;
        }
        const QStringView digits = QStringView(m_text).mid(start, m_pos - start);
        const std::optional<double> value = readNumber(digits);
        if (!value)
            throw FormulaFailure { QStringLiteral("数字“%1”的格式不正确").arg(digits.toString()) };
        return m_actions.number(*value);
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
    Actions m_actions;
    qsizetype m_pos = 0;
    int m_depth = 0;
    int m_slots = 0;
};

} // namespace

// A slot's text as a number the parser reads in its place: plain decimals,
// or plain decimals with a minus in brackets.
TFormulaTemplate::Slot::Slot(const QString& slotText)
    : text(slotText)
{
    // A minus without brackets leaves the slot unreadable, because the text around it decides what
    // the sign covers. With "-5" before "^2" the text means -(5^2) = -25, while the number -5 put
    // in directly would give 25.
    QStringView digits(text);
    bracketed = digits.startsWith(QLatin1String("(-")) && digits.endsWith(QLatin1Char(')'));
    // "(-12.5)" has 7 characters, so mid(2, 4) leaves "12.5". "(-)" leaves nothing and stays
    // unreadable.
    if (bracketed)
        digits = digits.mid(2, digits.size() - 3);
    if (digits.isEmpty())
        return;
    int points = 0;
    for (const QChar c : digits) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (!isDigit(c))
            return;
    }
    if (points > 1)
        return;
    const std::optional<double> number = readNumber(digits);
    if (!number || !std::isfinite(*number))
        return;
    readable = true;
    value = bracketed ? -*number : *number;
}

namespace
{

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
        return { Parser<Evaluating>(text, Evaluating {}).parse(), {} };
    } catch (const FormulaFailure& failure) {
        return { std::nullopt, failure.reason };
    }
}

FormulaResult EvaluateTypedFigure(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return { 0.0, {} };
    if (const std::optional<double> number = ParseNumberText(trimmed))
        return { *number, {} };
    // A formula may begin with "="; beyond that and a leading sign it has an
    // operator or a bracket. A text without one was meant as a number.
    if (trimmed.startsWith(QLatin1Char('=')))
        return EvaluateFormula(text);
    static const QString kOperators = QStringLiteral("+-*/^%()[]{}");
    // The search starts at the second character, so the sign of "-abc" is no operator and the text
    // is refused as a number, while "2+x" goes on to EvaluateFormula for its reason. The text is
    // not empty here, which keeps cbegin() + 1 valid.
    const bool formula
        = std::any_of(trimmed.cbegin() + 1, trimmed.cend(), [](QChar c) { return kOperators.contains(c); });
    if (!formula)
        return { std::nullopt, ndNotANumberText() };
    return EvaluateFormula(text);
}

bool IsMalformedNumber(const QString& text)
{
    QStringView digits = QStringView(text).trimmed();
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('-') || digits.front() == QLatin1Char('+')))
        digits = digits.mid(1);
    // An empty text, a lone sign and a valid number are not malformed. "-1.2.3" goes on without
    // its sign and gives true; "1+2" fails the last test on its "+".
    if (digits.isEmpty() || ParseNumberText(text).has_value())
        return false;
    return std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); });
}

// ---- templates -----------------------------------------------------------------

TFormulaTemplate::TFormulaTemplate(const QStringList& pieces)
    : m_pieces(pieces)
{
    for (const QString& piece : m_pieces)
        m_fixedLength += piece.size();
    // Pieces "2*" and "+1" are joined around a mark and compiled to Number 2, Slot 0, Multiply,
    // Number 1, Add; "3" in the slot gives 2*3+1 = 7. A piece "1" right before a slot does not
    // compile, as a mark cannot follow a number; with "5" the joined text is then read as 15.
    QString marked;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        // A piece holding the mark itself is read as text every time.
        if (m_pieces[i].contains(QChar(kSlotMark)))
            return;
        if (i > 0)
            marked += QChar(kSlotMark);
        marked += m_pieces[i];
    }
    if (marked.trimmed().isEmpty() || marked.size() > kMaxFormulaLength)
        return;
    try {
        Parser<Compiling>(marked, Compiling { m_program, m_slotDepths }).parse();
        m_compiled = true;
    } catch (const FormulaFailure&) {
        // Steps recorded before the failure are dropped. The reason is not kept, since Evaluate
        // gets one from the joined text.
        m_program.clear();
        m_slotDepths.clear();
    }
}

QString TFormulaTemplate::Text(const std::vector<Slot>& slots) const
{
    QString text = m_pieces.value(0);
    // at() throws std::out_of_range when there are fewer slots than gaps between the pieces;
    // surplus slots are not read.
    for (qsizetype i = 1; i < m_pieces.size(); ++i)
        text += slots.at(size_t(i - 1)).text + m_pieces[i];
    return text;
}

QString TFormulaTemplate::Text(const std::vector<QString>& slotTexts) const
{
    return Text(std::vector<Slot>(slotTexts.begin(), slotTexts.end()));
}

FormulaResult TFormulaTemplate::Evaluate(const std::vector<QString>& slotTexts) const
{
    return Evaluate(std::vector<Slot>(slotTexts.begin(), slotTexts.end()));
}

FormulaResult TFormulaTemplate::Evaluate(const std::vector<Slot>& slots) const
{
    if (!m_compiled || slots.size() != m_slotDepths.size())
        return EvaluateFormula(Text(slots));
    // The numbers go straight into the arithmetic; any doubt and the text
    // decides.
    qsizetype length = m_fixedLength;
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        // A bracketed minus costs two levels in the text, one for the bracket and one for the
        // sign, which the program does not count. At depth 98 it reaches 100 and passes; at 99 it
        // would reach 101, so the text is evaluated and reports the nesting.
        if (!slot.readable || (slot.bracketed && m_slotDepths[i] + 2 > kMaxFormulaDepth))
            return EvaluateFormula(Text(slots));
        length += slot.text.size();
    }
    // The length limit of the joined text holds here too, checked by adding up sizes without
    // building the text.
    if (length > kMaxFormulaLength)
        return EvaluateFormula(Text(slots));
    try {
        return { run(slots), {} };
    } catch (const FormulaFailure& failure) {
        return { std::nullopt, failure.reason };
    }
}

double TFormulaTemplate::run(const std::vector<Slot>& slots) const
{
    // Up to 32 pending values need no heap allocation. In post-order each operation finds its
    // operands on top, and a compiled program leaves exactly one value, the result.
    QVarLengthArray<double, 32> stack;
    const auto pop = [&stack] {
        const double top = stack.back();
        stack.pop_back();
        return top;
    };
    for (const Step& step : m_program) {
        switch (step.op) {
        case Op::Number:
            stack.push_back(step.value);
            break;
        case Op::Slot:
            stack.push_back(slots[size_t(step.slot)].value);
            break;
        case Op::Negate:
            stack.back() = Arithmetic::negate(stack.back());
            break;
        case Op::Percent:
            stack.back() = Arithmetic::percent(stack.back());
            break;
        default: {
            // The right operand was pushed last and comes off first: for 10-4, b is 4 and a is 10.
            const double b = pop();
            const double a = pop();
            stack.push_back(binary(step.op, a, b));
            break;
        }
        }
    }
    return stack.back();
}

double TFormulaTemplate::binary(Op op, double a, double b)
{
    switch (op) {
    case Op::Add:
        return Arithmetic::add(a, b);
    case Op::Subtract:
        return Arithmetic::subtract(a, b);
    case Op::Multiply:
        return Arithmetic::multiply(a, b);
    case Op::Divide:
        return Arithmetic::divide(a, b);
    case Op::Power:
        return Arithmetic::power(a, b);
    // Not reached from run(), which handles Number, Slot, Negate and Percent itself.
    default:
        return 0;
    }
}

double EvaluateExprs(const QString& text)
{
    const FormulaResult result = EvaluateFormula(text);
    // The message shows the formula with blanks collapsed and cut after 40 characters; the detail
    // keeps the first 200 as typed.
    if (!result.value)
        throw EFormulaError(QStringLiteral("公式“%1”有误：%2").arg(shortened(text), result.error), text.left(200));
    return *result.value;
}
