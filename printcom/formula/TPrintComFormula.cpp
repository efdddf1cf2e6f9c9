/*
 * Turns the text of a report formula into a postfix program, and writes amounts and dates in
 * Chinese characters. Compile checks the raw text with CheckFormulaSyntax, then FormulaCompiler
 * walks it from left to right with one stack of waiting operators and one of operands. Priorities
 * decide when a waiting operator moves into Operators and its operands into Operands; a Result
 * entry then takes their place on the stack. Names are bound to the owner's records while
 * compiling, so an owner that replaces its records needs Compile again. The two Chinese text
 * functions at the end share no state with the compiler.
 */
#include "printcom/formula/TPrintComFormula.h"

#include "printcom/formula/FormulaValue.h"
#include "printcom/template/PrintComUtils.h"
#include "project/util/RoundUtils.h"

#include <QStringList>
#include <cmath>

QList<QVariantList> IFormulaOwner::RunFormulaQuery(const QString&, const QVariantList&)
{
    return {};
}

namespace
{
// The code of a name is base plus its position in names, so "cos" is 100 + 1 = 101.
struct NameList {
    int base;
    QStringList names;
};

// The order of the names fixes their codes. A name put in the middle of a list shifts every code
// after it, so new names belong at a list's end, and a list must stay short of the next base.
const std::vector<NameList>& operationNames()
{
    static const std::vector<NameList> lists = {
        { 0, { "+", "-", "*", "/", "^", ":=", "[", "<", "<=", ">", ">=", "<>", "=", "and", "or", "!=", "p", "f" } },
        { 100,
            { "sin", "cos", "tan", "cotan", "abs", "max", "min", "avg", "hypot", "distance", "sqr", "sqrt", "arcsin",
                "arccos", "arctan", "arctan2", "round", "int", "trunc", "frac", "mod", "div" } },
        { 200, { "not", "f_xor", "f_and", "f_or", "f_or" } },
        { 300, { "sum", "sum_p", "sum_s", "sum_sect", "sum_psect" } },
        { 500,
            { "setserialno", "extractinteger", "setserialnobychapter", "converttostr", "setserialnoex",
                "setserialnoex1", "combinedata", "breakdown", "breakdownassist", "breakdownflow" } },
        { 600,
            { "year", "month", "date", "time", "now", "convertdatecap", "day", "hour", "minute", "second", "minsecond",
                "encodedate" } },
        { 700, { "convertcap", "converttoparam" } },
        { 800, { "getmapwidth", "getmapheight" } },
        { 900,
            { "chapterinsert", "count", "getindex", "shrink", "addnull", "copy", "treechapterinsert", "sorttreechapter",
                "refcopy", "sql", "joindata", "refcopyex1" } },
    };
    return lists;
}

constexpr int kFunctionCodeFloor = 15; // codes above it are function names

// In-stack and incoming priorities of an operator token. Divisions group
// left to right (8/4/2 is 1), powers right to left.
struct Priority {
    int inStack;
    int incoming;
};

// A waiting operator is emitted while the incoming priority is below its in-stack priority. In
// 8/4/2 the second "/" comes in with 40 against 50, so 8/4 goes out first; in a^b^c the second "^"
// comes in with 80 against 70 and waits on top. A closing bracket comes in with exactly the
// in-stack value of its opening one (10 for round, 11 for square), which is how operatorToken
// recognises the pair.
Priority priorityOf(const QString& token)
{
    static const QStringList comparisons = { "<", "<=", ">", ">=", "=", "<>", "!=" };
    if (comparisons.contains(token))
        return { 18, 19 };
    if (token == u"and" || token == u"or")
        return { 14, 15 };
    if (token == u"+" || token == u"-")
        return { 30, 20 };
    if (token == u"*" || token == u"/")
        return { 50, 40 };
    if (token == u"^")
        return { 70, 80 };
    if (token == u",")
        return { 11, 11 };
    if (token == u"(")
        return { 10, 90 };
    if (token == u")")
        return { 90, 10 };
    if (token == u"[")
        return { 11, 89 };
    if (token == u"]")
        return { 89, 11 };
    if (token == u":=")
        return { 0, 0 };
    if (token == u"#")
        return { -10, -10 };
    return { 83, 84 }; // a function name
}

// The colon is left out because run looks for ":=" before it asks here. "#" is in the set because
// it is the end mark that run appends.
bool isOperatorChar(QChar c)
{
    static const QString chars = QStringLiteral("+-*/^()[],#><=");
    return chars.contains(c);
}

// True for p and f as well (codes 16 and 17), so openParen has to handle those two before it asks
// here.
bool isFunctionName(const QString& text)
{
    return FormulaOperationCode(text) > kFunctionCodeFloor;
}

bool isAndOr(const QString& text)
{
    return text.compare(u"and", Qt::CaseInsensitive) == 0 || text.compare(u"or", Qt::CaseInsensitive) == 0;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
}

// The position of the ")" that closes the "(" at open, -1 when none.
int matchingParen(const QString& text, int open)
{
    int depth = 0;
    for (int i = open; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('('))
            ++depth;
        else if (text.at(i) == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

// Thrown by FormulaCompiler::fail and caught in TPrintComFormula::Compile, which puts why into
// ErrorText.
class CompileFailed
{
public:
    QString why;
};

// Turns an expression into the postfix program of a formula.
class FormulaCompiler
{
public:
    FormulaCompiler(TPrintComFormula& formula)
        : m_f(formula)
    {
    }

    void run()
    {
        const QString text = m_f.Expression + QLatin1Char('#');
        // The "#" at the bottom keeps m_ops.back() valid: its in-stack priority of -10 is the
        // lowest, and no incoming token is below it, so the emitting loop stops here.
        m_ops.push_back({ QStringLiteral("#"), 0, 1, 0 });
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                fail(QStringLiteral("公式中不能使用文字常量"));
            // Blanks vanish before the text is collected, so "unit price" is looked up as
            // "unitprice", and two words with only a blank between them become one name.
            if (isBlank(c))
                continue;
            if (c == QLatin1Char(':') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('=')) {
                assignment();
                ++i;
                continue;
            }
            if (!isOperatorChar(c)) {
                m_pending += c;
                continue;
            }
            if (c == QLatin1Char('(')) {
                // The index returned is the last character consumed: the bracket itself when its
                // content is still to be compiled, or the closing bracket once p(n) or f(n) has
                // been read whole.
                i = openParen(text, i);
                continue;
            }
            QString token(c);
            if (i + 1 < text.size()) {
                const QString pair = text.mid(i, 2);
                if (pair == u"<=" || pair == u">=" || pair == u"<>") {
                    token = pair;
                    ++i;
                }
            }
            if (operatorToken(token))
                return;
        }
        fail(QStringLiteral("公式没有结束"));
    }

private:
    [[noreturn]] void fail(const QString& why) { throw CompileFailed { why }; }

    // Both stacks are limited, and the "#" at the bottom counts as one entry, so 255 nested plain
    // brackets around a name still fit and 256 fail. Chains that wait for their right side, such
    // as a^b^c, use up the same room.
    void checkDepth()
    {
        if (int(m_ops.size()) > TPrintComFormula::kMaxDepth || int(m_stack.size()) > TPrintComFormula::kMaxDepth)
            fail(QStringLiteral("公式嵌套过深"));
    }

    void pushOperand(const TOprValRec& operand)
    {
        m_stack.push_back(operand);
        checkDepth();
    }

    // The name of a field (first) or a parameter.
    TOprValRec resolveName(const QString& name)
    {
        TOprValRec operand;
        if (!m_f.Owner)
            fail(QStringLiteral("未知的名称“%1”").arg(name));
        if (TFieldRec* field = m_f.Owner->FindFieldByName(name)) {
            operand.Kind = OperandKind::Field;
            operand.Field = field;
        } else if (TParamRec* param = m_f.Owner->FindParamByName(name)) {
            operand.Kind = OperandKind::Param;
            operand.Param = param;
        } else {
            fail(QStringLiteral("未知的名称“%1”").arg(name));
        }
        return operand;
    }

    // Makes an operand of the text collected since the last operator; after ")" or "]" there is
    // none. Function and operator names push nothing, so a field called "count" cannot be reached
    // by its name, though f(n) still finds it. Numbers are tried before names, so a field whose
    // name reads as a number is taken as that number.
    void flushPending()
    {
        const QString text = m_pending;
        m_pending.clear();
        if (text.isEmpty() || isFunctionName(text) || isAndOr(text) || FormulaOperationCode(text) != 0)
            return;
        if (IsNumberText(text)) {
            bool ok = false;
            const double value = QString(text).remove(QLatin1Char(' ')).toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("无法识别的数字“%1”").arg(text));
            pushOperand({ OperandKind::Number, value, nullptr, nullptr });
            return;
        }
        pushOperand(resolveName(text));
    }

    // The target must be the operand on top of the stack. An indexed one such as a[1] is refused,
    // because by then the "]" has turned it into a Result. In a:=b:=c both assignments wait, and
    // b:=c is emitted first.
    void assignment()
    {
        flushPending();
        if (m_stack.empty() || (m_stack.back().Kind != OperandKind::Field && m_stack.back().Kind != OperandKind::Param))
            fail(QStringLiteral("赋值号左边应为字段或参数"));
        m_ops.push_back({ QStringLiteral(":="), 5, 1, 0 });
        checkDepth();
    }

    // p(n) and f(n): a parameter or field by its ID.
    void pushById(const QString& kind, const QString& inner)
    {
        // The number is read now and not calculated, so an expression inside the brackets is
        // refused. toInt also refuses a decimal such as 1.5.
        if (!IsNumberText(inner))
            fail(QStringLiteral("%1()中应为编号").arg(kind));
        bool ok = false;
        const int id = QString(inner).remove(QLatin1Char(' ')).toInt(&ok);
        if (!ok || !m_f.Owner)
            fail(QStringLiteral("%1()中应为编号").arg(kind));
        TOprValRec operand;
        if (kind.compare(u"f", Qt::CaseInsensitive) == 0) {
            operand.Kind = OperandKind::Field;
            operand.Field = m_f.Owner->FindFieldByID(id);
        } else {
            operand.Kind = OperandKind::Param;
            operand.Param = m_f.Owner->FindParamByID(id);
        }
        // The pointer of the other kind is still null here, so one test covers a failed lookup of
        // either kind.
        if (!operand.Field && !operand.Param)
            fail(QStringLiteral("找不到编号为%1的%2")
                     .arg(id)
                     .arg(operand.Kind == OperandKind::Field ? u"字段" : u"参数"));
        pushOperand(operand);
    }

    int openParen(const QString& text, int at)
    {
        const QString name = m_pending;
        // Only a function or p()/f() needs its closing bracket; a plain
        // bracket must not scan ahead (deep nesting would cost n squared).
        const bool named = !name.isEmpty() && !isAndOr(name);
        const int close = named ? matchingParen(text, at) : -1;
        // Must come before the isFunctionName test, which also accepts p and f and would compile
        // them as ordinary functions.
        if (name.compare(u"p", Qt::CaseInsensitive) == 0 || name.compare(u"f", Qt::CaseInsensitive) == 0) {
            if (close < 0)
                fail(QStringLiteral("括号不配对"));
            m_pending.clear();
            pushById(name, text.mid(at + 1, close - at - 1));
            return close;
        }
        if (isFunctionName(name)) {
            if (close < 0)
                fail(QStringLiteral("括号不配对"));
            m_pending.clear();
            // The arguments are counted from the text because commas leave no trace on the stacks.
            // The count has to match the operands the arguments leave behind, since emitTop takes
            // exactly that many.
            QString inner = text.mid(at + 1, close - at - 1);
            inner.remove(QLatin1Char(' '));
            m_ops.push_back({ name, FormulaOperationCode(name), 0, CountArgs(inner) });
        } else if (isAndOr(name)) {
            // The words "and" and "or" enter the operator stack only here, when a bracket follows
            // them, as in (a>1)and(b>2).
            m_pending.clear();
            m_ops.push_back({ name.toLower(), FormulaOperationCode(name), 1, 0 });
        } else if (!name.isEmpty()) {
            fail(QStringLiteral("“%1”不是函数").arg(name));
        }
        m_ops.push_back({ QStringLiteral("("), 0, 1, 0 });
        checkDepth();
        int next = at + 1;
        while (next < text.size() && isBlank(text.at(next)))
            ++next;
        // A sign right after a bracket gets a 0 as its left operand, so (-a+b) becomes 0-a+b. The
        // "-" uses up that 0, so abs(-3) still leaves one argument.
        if (next < text.size() && (text.at(next) == QLatin1Char('-') || text.at(next) == QLatin1Char('+')))
            pushOperand({ OperandKind::Number, 0.0, nullptr, nullptr });
        return at;
    }

    // Moves the top operator into the program. For a+b*c the "*" goes out first with b and c, then
    // the "+" with a and a Result, which gives the operators * + and the operands b, c, a, Result.
    void emitTop()
    {
        TOprIcoRec op = m_ops.back();
        m_ops.pop_back();
        // Arity 1 stands for two operands; a function takes ArgCount, which may be 0.
        const int needed = op.Arity == 1 ? 2 : op.ArgCount;
        // This test also guards the iterator arithmetic below, which would start before the stack
        // if operands were missing.
        if (int(m_stack.size()) < needed)
            fail(QStringLiteral("“%1”缺少运算对象").arg(op.Name));
        for (auto it = m_stack.end() - needed; it != m_stack.end(); ++it)
            m_f.Operands.push_back(*it);
        m_stack.resize(m_stack.size() - needed);
        m_f.Operators.push_back(op);
        // One Result is pushed even for a function without arguments, so its value can serve as an
        // operand in turn.
        m_stack.push_back({ OperandKind::Result, {}, nullptr, nullptr });
    }

    // True when the formula ended.
    bool operatorToken(const QString& token)
    {
        // The operand left of the token must be on the stack before any operator is emitted, or
        // the operator would take the wrong operands.
        flushPending();
        const int incoming = priorityOf(token).incoming;
        while (incoming < priorityOf(m_ops.back().Name).inStack)
            emitTop();
        const QString top = m_ops.back().Name;
        // After the loop, equal priorities mean a matching pair, or a comma directly inside square
        // brackets.
        if (incoming == priorityOf(top).inStack) {
            if (token == u"#" && top == u"#") {
                finish();
                return true;
            }
            if (token == u"]" && top == u"[") {
                // The "[" is itself the index operator and takes the list and the index as its two
                // operands.
                emitTop();
                return false;
            }
            if (token == u")" && top == u"(") {
                // Only the bracket goes. A function waiting beneath it is emitted later, when a
                // token of lower priority arrives.
                m_ops.pop_back();
                return false;
            }
            if (token == u",")
                return false;
            fail(QStringLiteral("括号不配对"));
        }
        // A closing bracket gets here when its partner is not on top: in (a]) the "]" comes in
        // with 11 against the 10 of "(", neither below nor equal.
        if (token == u"#" || token == u")" || token == u"]")
            fail(QStringLiteral("括号不配对"));
        // A comma only finishes the argument before it: in max(a+b,c) it forces the "+" out, then
        // is dropped.
        if (token != u",") {
            m_ops.push_back({ token, FormulaOperationCode(token), 1, 0 });
            checkDepth();
        }
        return false;
    }

    // Compiled is set nowhere else, so a compilation that fails at any point leaves it false.
    void finish()
    {
        for (TOprIcoRec& op : m_f.Operators)
            op.Code = FormulaOperationCode(op.Name);
        m_f.Compiled = true;
    }

    TPrintComFormula& m_f;
    std::vector<TOprIcoRec> m_ops;
    std::vector<TOprValRec> m_stack;
    QString m_pending;
};

} // namespace

// The first match wins. The result 0 also belongs to "+", so it cannot tell that operator from an
// unknown name.
int FormulaOperationCode(const QString& name)
{
    const QString lower = name.toLower();
    for (const NameList& list : operationNames()) {
        const qsizetype at = list.names.indexOf(lower);
        if (at >= 0)
            return list.base + int(at);
    }
    return 0;
}

bool CheckFormulaSyntax(const QString& text)
{
    int depth = 0;
    int lastOperator = -1; // position of the last operator character
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(')) {
            // Takes the text between the last operator and this bracket as written. A blank there
            // counts as text, so "a+ (b)" is refused while "a+(b)" passes.
            const QString before = text.mid(lastOperator + 1, i - lastOperator - 1);
            if (!before.isEmpty() && !isFunctionName(before) && !isAndOr(before) && FormulaOperationCode(before) == 0)
                return false;
        }
        if (!isOperatorChar(c))
            continue;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
        // Another operator may follow these brackets directly, as in (-a) or a[1]*b.
        const bool bracket = c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(']');
        // Elsewhere two operators in a row are refused unless they form one of the three pairs, so
        // a*-b has to be written a*(-b).
        if (!bracket && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (isOperatorChar(next) && next != QLatin1Char('(') && next != QLatin1Char(')')) {
                const QString pair = text.mid(i, 2);
                if (pair != u"<>" && pair != u"<=" && pair != u">=")
                    return false;
            }
        }
        // A name or number may not follow "]" directly, so a[1]b is refused.
        if (c == QLatin1Char(']') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (!isOperatorChar(next) && next != QLatin1Char(':'))
                return false;
        }
        lastOperator = i;
    }
    return depth == 0;
}

// The owner is only pointed to and must outlive the formula. With a null owner, a formula that
// uses a field or parameter does not compile, while 1+2 still does.
TPrintComFormula::TPrintComFormula(IFormulaOwner* owner)
    : Owner(owner)
{
}

void TPrintComFormula::SetExpression(const QString& text)
{
    Expression = text;
    Compile();
}

// Name goes into ErrorText here, so it should be set before the expression is compiled.
void TPrintComFormula::Compile()
{
    Compiled = false;
    Operands.clear();
    Operators.clear();
    ErrorText.clear();
    SyntaxOK = CheckFormulaSyntax(Expression);
    if (!SyntaxOK) {
        ErrorText = QStringLiteral("计算式“%1”的语法有误").arg(Name);
        return;
    }
    try {
        FormulaCompiler(*this).run();
    } catch (const CompileFailed& failed) {
        // The compiler appends to both lists as it goes, so a failure halfway would otherwise
        // leave part of a program behind.
        Operands.clear();
        Operators.clear();
        ErrorText = QStringLiteral("计算式“%1”无法编译：%2").arg(Name, failed.why);
    }
}

namespace
{

const QString kCapDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// The yuan of an amount in capitals, grouped by four digits (万, 亿, 万亿):
// one 零 stands for a run of zeros between two figures, zeros at the end
// are not written, and an empty group writes no unit. Empty for 0.
QString yuanInCapitals(const QString& digits)
{
    // The leading blank only fills index 0, so that 1, 2 and 3 pick the tens, hundreds and
    // thousands.
    static const QString placeUnits = QStringLiteral(" 拾佰仟");
    QString result;
    bool pendingZero = false;
    bool groupHasFigure = false;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        const int place = n - 1 - i; // 0 for the units of yuan
        const int digit = digits.at(i).digitValue();
        if (digit == 0) {
            // A zero is only remembered, and written once a later figure needs it: 10050 gives
            // 壹万零伍拾, with one 零 for two zeros and none at the end. Leading zeros are not
            // remembered, as result is still empty.
            pendingZero = !result.isEmpty();
        } else {
            if (pendingZero)
                result += kCapDigits.at(0);
            result += kCapDigits.at(digit);
            if (place % 4 != 0)
                result += placeUnits.at(place % 4);
            pendingZero = false;
            groupHasFigure = true;
        }
        // At the end of each group above the lowest, place / 4 picks the unit: 1 gives 万, 2 gives
        // 亿, 3 gives 万亿. In 100000000 the 万 group has no figure, so the text is just 壹亿.
        if (place % 4 == 0 && place > 0) {
            const int group = place / 4;
            if (groupHasFigure)
                result += (group % 2 == 1 ? QStringLiteral("万") : QString()) + QString(group / 2, QChar(0x4EBF)); // 亿
            groupHasFigure = false;
        }
    }
    return result;
}

} // namespace

QString ConvertCap(double amount)
{
    // Whole cents, halves away from zero; the sign only for what is left.
    const double cents = SafeRoundTo(0, RoundMode::HalfAwayFromZero, std::abs(amount) * 100);
    // NaN, infinity and anything that rounds to less than one cent end here, so -0.004 gets no
    // sign.
    if (!std::isfinite(cents) || cents < 1)
        return QStringLiteral("零元整");
    // Padding to three digits guarantees a yuan digit before the last two: 5 cents become "005",
    // which splits into yuan "0", jiao 0 and fen 5 and gives 伍分.
    const QString digits = QString::number(cents, 'f', 0).rightJustified(3, QLatin1Char('0'));
    const int jiao = digits.at(digits.size() - 2).digitValue();
    const int fen = digits.back().digitValue();
    const QString yuan = yuanInCapitals(digits.left(digits.size() - 2));

    QString result = amount < 0 ? QStringLiteral("负") : QString();
    if (!yuan.isEmpty())
        result += yuan + QStringLiteral("元");
    if (jiao == 0 && fen == 0)
        return result + QStringLiteral("整");
    if (jiao != 0)
        result += kCapDigits.at(jiao) + QStringLiteral("角");
    else if (!yuan.isEmpty())
        result += kCapDigits.at(0); // 壹万元零伍分
    if (fen == 0)
        return result + QStringLiteral("整");
    return result + kCapDigits.at(fen) + QStringLiteral("分");
}

// The date must be valid, because an invalid one formats to an empty text and the digit lookups
// below would read past its end.
QString ConvertDateCap(const QString& format, const QDate& date)
{
    static const QString chars = QStringLiteral("零一二三四五六七八九十");
    const QString ymd = date.toString(QStringLiteral("yyyyMMdd"));
    auto digit = [&](int i) { return ymd.at(i).digitValue(); };
    QString year;
    for (int i = 0; i < 4; ++i)
        year += chars.at(digit(i));
    // Ten is written without a leading 一, and a zero is left out: 05 gives 五, 10 gives 十, 12 gives
    // 十二 and 25 gives 二十五.
    auto twoDigits = [&](int at) {
        const int tens = digit(at);
        const int units = digit(at + 1);
        QString text;
        if (tens > 1)
            text += chars.at(tens);
        if (tens > 0)
            text += chars.at(10);
        if (units != 0)
            text += chars.at(units);
        return text;
    };
    // The replacements can run one after another because the inserted text holds no Latin letters.
    // Each capital is replaced singly, so "YMD" is enough for 二零二四年十月五日, while "YYYY" would write
    // the year four times.
    QString result = format;
    result.replace(QLatin1Char('Y'), year + QStringLiteral("年"));
    result.replace(QLatin1Char('M'), twoDigits(4) + QStringLiteral("月"));
    result.replace(QLatin1Char('D'), twoDigits(6) + QStringLiteral("日"));
    return result;
}
