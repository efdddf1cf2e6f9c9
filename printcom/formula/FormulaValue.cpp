/*
 * Runs compiled report formulas and holds the value rules they share. Calculate goes through the
 * operators in order, takes their operands from one list with a cursor, and hands them as
 * TOperandValues to RunBinaryOperator or RunFormulaFunction. Each operator leaves one result list
 * on a stack, from which a later operator takes it. Single elements pass through toNumber, add,
 * compare and same, which settle how texts, numbers, dates and empty values mix. Lasting effects
 * are the values written into fields and parameters; the result lists themselves are recycled.
 */
#include "printcom/formula/FormulaValue.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace FormulaValue
{
namespace
{
// Date-times count days from 1899-12-30 in arithmetic, as report data
// sources hand them over.
const QDateTime& dayZero()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

// Does not return, which lets toNumber use it in place of a return value.
[[noreturn]] void notANumber(const QVariant& v)
{
    throw EPrintComError(QStringLiteral("计算式中的“%1”不是数字").arg(v.toString()));
}
} // namespace

// A text without characters is not empty in this sense; toNumber treats it as 0 by a rule of its
// own.
bool isEmpty(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool isText(const QVariant& v)
{
    const int type = v.typeId();
    return type == QMetaType::QString || type == QMetaType::QChar || type == QMetaType::QByteArray;
}

double toNumber(const QVariant& v)
{
    switch (v.typeId()) { // the common kinds first, without conversion
    case QMetaType::Double:
        return *static_cast<const double*>(v.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong*>(v.constData()));
    default:
        break;
    }
    if (isEmpty(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        return double(dayZero().msecsTo(v.toDateTime())) / 86400000.0;
    case QMetaType::QDate:
        // A plain date gives whole days: 1900-01-01 is 2.
        return double(dayZero().date().daysTo(v.toDate()));
    default:
        break;
    }
    if (isText(v)) {
        const QString text = v.toString().trimmed();
        // Blank text counts as 0, but any other text has to be a number in full: " 12 " gives 12,
        // "12 kg" throws.
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const double x = text.toDouble(&ok);
        if (!ok)
            notANumber(v);
        return x;
    }
    bool ok = false;
    const double x = v.toDouble(&ok);
    if (!ok)
        notANumber(v);
    return x;
}

QString toText(const QVariant& v)
{
    if (isEmpty(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Writes 5.0 as "5", so a numeric ID matches the same ID held as text where rows are
        // looked up by toText.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return v.toString();
    }
}

// Joins only when both sides are text: "2" and "3" give "23", while "2" and the number 3 give 5. A
// mixed pair whose text is not a number throws.
QVariant add(const QVariant& a, const QVariant& b)
{
    if (isText(a) && isText(b))
        return a.toString() + b.toString();
    return toNumber(a) + toNumber(b);
}

int compare(const QVariant& a, const QVariant& b)
{
    const bool emptyA = isEmpty(a);
    const bool emptyB = isEmpty(b);
    // Empty sorts before every value, and two empties are equal.
    if (emptyA || emptyB)
        return emptyA == emptyB ? 0 : (emptyA ? -1 : 1);
    // Two texts compare by characters even if they look like numbers, so "10" comes before "9"; a
    // number on either side makes the comparison numeric.
    if (isText(a) && isText(b))
        return QString::compare(a.toString(), b.toString());
    const double x = toNumber(a);
    const double y = toNumber(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool same(const QVariant& a, const QVariant& b)
{
    if (isEmpty(a) || isEmpty(b))
        return isEmpty(a) == isEmpty(b);
    // A text and a non-text are compared as texts, because compare would throw on a pair such as 5
    // and "A". So 5 equals "5" but not "5.0".
    if (isText(a) != isText(b))
        return toText(a) == toText(b);
    return compare(a, b) == 0;
}

// Gives the filler for new rows by declared type: false for Bool, empty text for text types and
// those above DateTime, 0 for the rest, dates included.
QVariant emptyOf(int dataType)
{
    if (dataType == ValueType::Bool)
        return false;
    if (dataType == ValueType::Char || dataType == ValueType::String || dataType > ValueType::DateTime)
        return QString();
    return 0.0;
}
} // namespace FormulaValue

// At most one of m_field, m_param and m_list is set, according to the kind. They are pointers
// only, so the records and the result list must outlive this object.
TOperandValues::TOperandValues(const TOprValRec& operand, const QVector<QVariant>* result)
    : m_kind(operand.Kind)
    , m_single(operand.Value)
    , m_field(operand.Kind == OperandKind::Field ? operand.Field : nullptr)
    , m_param(operand.Kind == OperandKind::Param ? operand.Param : nullptr)
    , m_list(operand.Kind == OperandKind::Result ? result : nullptr)
{
}

int TOperandValues::length() const
{
    if (m_field)
        return m_field->ValueCount;
    if (m_list)
        return int(m_list->size());
    if (m_param || m_kind == OperandKind::Number)
        return 1;
    return 0;
}

// An index past the end gives the last value, which lets columns of unequal length be combined: 1,
// 2, 3 plus 10, 20 gives 11, 22, 23. An empty column gives null.
QVariant TOperandValues::at(int i) const
{
    if (m_param)
        return m_param->Value;
    if (m_kind == OperandKind::Number)
        return m_single;
    const int n = length();
    if (n == 0)
        return {};
    const int k = std::clamp(i, 0, n - 1);
    return m_field ? m_field->Values.at(k) : m_list->at(k);
}

int ArgInt(const TOperandValues& a)
{
    const double x = FormulaValue::toNumber(a.first());
    // Limited before the cast, because a double outside the range of int has no defined
    // conversion. Fractions are cut, 2.9 gives 2, and infinity or NaN gives 0.
    return std::isfinite(x) ? int(std::clamp(x, -1e9, 1e9)) : 0;
}

void StoreFieldValues(TFieldRec& field, const QVector<QVariant>& values)
{
    // The count is set first so that the loop below has its rows to write into.
    SetValueCount(field, int(values.size()));
    for (int i = 0; i < values.size(); ++i)
        field.Values[i] = values.at(i);
}

QVector<QVariant> FieldValues(const TFieldRec& field)
{
    // Only the first ValueCount entries belong to the column.
    return field.Values.mid(0, field.ValueCount);
}

namespace
{
using namespace FormulaValue;

QVariant power(const QVariant& a, const QVariant& b)
{
    const double base = toNumber(a);
    const double exponent = toNumber(b);
    if (base == 0 && exponent > 0)
        return 0.0; // the logarithm below has no value at 0
    // Written as a negation so that NaN is refused too, along with negative bases and 0 raised to
    // 0 or less.
    if (!(base > 0))
        throw EPrintComError(QStringLiteral("计算式中乘方的底数必须大于0"));
    return std::exp(exponent * std::log(base));
}

QVariant binaryValue(int code, const QVariant& a, const QVariant& b)
{
    switch (code) {
    case 0:
        return add(a, b);
    case 1:
        return toNumber(a) - toNumber(b);
    case 2:
        return toNumber(a) * toNumber(b);
    case 3: {
        const double d = toNumber(b);
        // Division by zero gives 0 instead of an error.
        return d == 0 ? 0.0 : toNumber(a) / d;
    }
    case 4:
        return power(a, b);
    case 7:
        return compare(a, b) < 0 ? 1.0 : 0.0;
    case 8:
        return compare(a, b) <= 0 ? 1.0 : 0.0;
    case 9:
        return compare(a, b) > 0 ? 1.0 : 0.0;
    case 10:
        return compare(a, b) >= 0 ? 1.0 : 0.0;
    case 11:
        return compare(a, b) != 0 ? 1.0 : 0.0;
    case 12:
        return compare(a, b) == 0 ? 1.0 : 0.0;
    case 13:
        // When the left side decides, the right one is not converted, so a text there does not
        // throw; the same holds for code 14.
        return toNumber(a) != 0 && toNumber(b) != 0 ? 1.0 : 0.0;
    case 14:
        return toNumber(a) != 0 || toNumber(b) != 0 ? 1.0 : 0.0;
    default:
        return {};
    }
}

// The values of an operand read in place, as TOperandValues::at gives
// them: formulas run over long columns, and a copy per element costs more
// than the arithmetic.
class ValueRun
{
public:
    explicit ValueRun(const TOperandValues& operand)
        : m_list(operand.list())
        , m_count(operand.length())
        , m_single(m_list ? QVariant() : operand.first())
    {
    }
    const QVariant& at(int i) const
    {
        // An empty list falls back to m_single, which is null then, as TOperandValues::at gives
        // it.
        if (!m_list || m_count == 0)
            return m_single;
        return (*m_list)[std::clamp(i, 0, m_count - 1)];
    }

private:
    // The initializer of m_single reads m_list, so m_list has to stay declared before it.
    const QVector<QVariant>* m_list;
    int m_count;
    QVariant m_single;
};

template <class Operation>
void elementwise(const ValueRun& a, const ValueRun& b, int n, QVector<QVariant>& out, Operation operation)
{
    // Results are appended, so out must arrive empty.
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.push_back(operation(a.at(i), b.at(i)));
}

// Its result is never read, so it gives none.
void assign(const TOperandValues& left, const TOperandValues& right, int n)
{
    const ValueRun values(right);
    if (TFieldRec* field = left.field()) {
        // A short field grows to n rows but a long one is not shortened: assigning three values to
        // five rows repeats the third in rows four and five.
        if (field->ValueCount < n)
            SetValueCount(*field, n);
        for (int i = 0; i < n; ++i)
            field->Values[i] = values.at(i);
    } else if (TParamRec* param = left.param()) {
        // A parameter holds one value, so it ends up with the last one.
        for (int i = 0; i < n; ++i)
            param->Value = values.at(i);
    }
}

void index(const TOperandValues& left, const TOperandValues& right, int n, QVector<QVariant>& out)
{
    out.resize(n);
    const TFieldRec* field = left.field();
    for (int i = 0; i < n; ++i) {
        if (!field) {
            out[i] = 0.0;
            continue;
        }
        const double at = toNumber(right.at(i));
        // Positions count from 0. Negative, fractional or too large ones give null, and the test
        // precedes the cast to int.
        const bool inside = at >= 0 && at < field->ValueCount && at == std::floor(at);
        out[i] = inside ? field->Values.at(int(at)) : QVariant();
    }
}
} // namespace

void RunBinaryOperator(int code, const TOperandValues& left, const TOperandValues& right, QVector<QVariant>& out)
{
    // At least one row, so two empty columns still give one result.
    const int n = std::max({ left.length(), right.length(), 1 });
    if (code == 5) {
        assign(left, right, n);
        return;
    }
    if (code == 6) {
        index(left, right, n, out);
        return;
    }
    const ValueRun a(left);
    const ValueRun b(right);
    // The arithmetic of numbers without the dispatch per element.
    switch (code) {
    case 1:
        elementwise(
            a, b, n, out, [](const QVariant& x, const QVariant& y) { return QVariant(toNumber(x) - toNumber(y)); });
        return;
    case 2:
        elementwise(
            a, b, n, out, [](const QVariant& x, const QVariant& y) { return QVariant(toNumber(x) * toNumber(y)); });
        return;
    default:
        elementwise(a, b, n, out, [code](const QVariant& x, const QVariant& y) { return binaryValue(code, x, y); });
        return;
    }
}

void TPrintComFormula::Calculate()
{
    if (!Compiled || !SyntaxOK)
        return;
    std::vector<QVector<QVariant>> results;
    size_t cursor = 0;
    for (const TOprIcoRec& op : Operators) {
        // Arity 1 marks a binary operator with two operands; the others state their count in
        // ArgCount.
        const size_t count = op.Arity == 1 ? 2 : size_t(op.ArgCount);
        if (cursor + count > Operands.size())
            throw EPrintComError(QStringLiteral("计算式“%1”的运算对象不足").arg(Name));
        // The results an operator consumes: the earliest first.
        size_t resultCount = 0;
        for (size_t k = 0; k < count; ++k)
            resultCount += Operands[cursor + k].Kind == OperandKind::Result ? 1 : 0;
        if (resultCount > results.size())
            throw EPrintComError(QStringLiteral("计算式“%1”的运算对象不足").arg(Name));
        // Taking the newest lists in their old order matches them to the operands from left to
        // right. In a*b - c*d the stack holds ab, cd, and ab becomes the left side.
        std::vector<QVector<QVariant>> taken(
            std::make_move_iterator(results.end() - long(resultCount)), std::make_move_iterator(results.end()));
        results.resize(results.size() - resultCount);
        // args keeps pointers into taken, which therefore must not change size until the operator
        // has run.
        std::vector<TOperandValues> args;
        size_t nextResult = 0;
        for (size_t k = 0; k < count; ++k) {
            const TOprValRec& operand = Operands[cursor + k];
            const bool isResult = operand.Kind == OperandKind::Result;
            args.emplace_back(operand, isResult ? &taken[nextResult++] : nullptr);
        }
        cursor += count;
        QVector<QVariant> out;
        if (!m_spareResults.empty()) {
            out = std::move(m_spareResults.back());
            m_spareResults.pop_back();
            out.clear(); // keeps the capacity
        }
        if (op.Arity == 1)
            RunBinaryOperator(op.Code, args[0], args[1], out);
        else if (count > 0)
            RunFormulaFunction(op.Code, args, out, Owner);
        // An assignment, or a function called without operands, also pushes its empty list, so
        // each operator adds exactly one entry to the stack.
        results.push_back(std::move(out));
        for (QVector<QVariant>& list : taken)
            m_spareResults.push_back(std::move(list));
    }
    for (QVector<QVariant>& list : results)
        m_spareResults.push_back(std::move(list));
}
