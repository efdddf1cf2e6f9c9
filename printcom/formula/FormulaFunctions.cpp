// The named functions of report formulas: mathematics, sums, dates, capital
// amounts and the list operations on field columns. Serial numbers and text
// splitting live in FormulaTextFunctions.cpp. A function whose argument
// count or kinds do not fit does nothing.
#include "printcom/formula/FormulaFunctions.h"

#include "printcom/formula/FormulaValue.h"

#include <QDateTime>
#include <QHash>
#include <cmath>
#include <numbers>

using namespace FormulaValue;

namespace
{
using Args = std::vector<TOperandValues>;

// At least 1, so that arguments without values still produce one result.
int longest(const Args& args)
{
    int n = 1;
    for (const TOperandValues& a : args)
        n = std::max(n, a.length());
    return n;
}

// So 2.5 gives 2 and 3.5 gives 4.
double roundHalfEven(double x)
{
    return std::nearbyint(x); // the default rounding mode rounds halves to even
}

// Computes result i from element i of the arguments. Most codes read the first argument alone,
// while 105, 106 and 107 take the largest, smallest and mean across the arguments. args must not
// be empty, which mathFunction checks.
QVariant mathValue(int code, const Args& args, int i)
{
    const double x = toNumber(args[0].at(i));
    switch (code) {
    case 100:
        return std::sin(x);
    case 101:
        return std::cos(x);
    case 102:
        return std::tan(x);
    case 103:
        return 1.0 / std::tan(x);
    case 104:
        return std::fabs(x);
    case 105:
    case 106: {
        double best = x;
        for (const TOperandValues& a : args)
            best = code == 105 ? std::max(best, toNumber(a.at(i))) : std::min(best, toNumber(a.at(i)));
        return best;
    }
    case 107: {
        double sum = 0;
        for (const TOperandValues& a : args)
            sum += toNumber(a.at(i));
        return sum / double(args.size());
    }
    case 110:
        return x * x;
    case 111:
        return std::sqrt(x);
    case 112:
        return std::asin(x);
    case 113:
        return std::acos(x);
    case 114:
        return std::atan(x);
    case 115:
        // Zero is answered directly, which avoids the division and gives pi / 2 for -0.0 too.
        // Negative x gives a negative angle.
        return x == 0 ? std::numbers::pi / 2 : std::atan(1.0 / x);
    case 116:
        return roundHalfEven(x);
    case 117:
        return std::trunc(x);
    case 118:
        // Same truncation toward zero as code 117, but the result is an integer instead of a
        // double: -2.7 gives -2.
        return qint64(std::trunc(x));
    case 119:
        return x - std::trunc(x);
    default:
        return {};
    }
}

// The inert codes leave result untouched, whereas a code mathValue doesn't know still resizes it
// and fills it with invalid values.
void mathFunction(int code, const Args& args, QVector<QVariant>& result)
{
    static const QList<int> inert = { 108, 109, 120, 121 };
    if (args.empty() || inert.contains(code))
        return;
    const int n = longest(args);
    result.resize(n);
    for (int i = 0; i < n; ++i)
        result[i] = mathValue(code, args, i);
}

// The total goes into each row of a target field, which gets one row if it has none, or into a
// parameter. It is complete before the target is written, so a field can be its own target.
void sum(const Args& args)
{
    if (args.size() != 2 || !args[0].isField())
        return;
    const TFieldRec& field = *args[0].field();
    double total = 0;
    for (int i = 0; i < field.ValueCount; ++i)
        total += toNumber(field.Values.at(i));
    if (TFieldRec* target = args[1].field()) {
        SetValueCount(*target, std::max(1, target->ValueCount));
        for (int i = 0; i < target->ValueCount; ++i)
            target->Values[i] = total;
    } else if (TParamRec* param = args[1].param()) {
        param->Value = total;
    }
}

// Runs of consecutive rows with equal keys: [begin, end) pairs.
std::vector<std::pair<int, int>> equalRuns(const TFieldRec& keys, int rows)
{
    std::vector<std::pair<int, int>> runs;
    int begin = 0;
    for (int i = 1; i <= rows; ++i) {
        // The bounds tests come before same, so no key past the end is read. Rows beyond the keys
        // each form their own run: keys A, A, B over 5 rows give [0,2), [2,3), [3,4) and [4,5).
        const bool ends = i == rows || i >= keys.ValueCount || !same(keys.Values.at(i), keys.Values.at(i - 1));
        if (ends) {
            runs.emplace_back(begin, i);
            begin = i;
        }
    }
    return runs;
}

// Each row receives the total of its run: keys A, A, B with values 1, 2, 5 store 3, 3, 5. Equal
// keys that are not adjacent are summed apart, so the rows need to be grouped by key beforehand.
void sumByRuns(const Args& args)
{
    if (args.size() != 3 || !args[0].isField() || !args[1].isField() || !args[2].isField())
        return;
    const TFieldRec& values = *args[1].field();
    QVector<QVariant> out(values.ValueCount);
    for (const auto& [begin, end] : equalRuns(*args[0].field(), values.ValueCount)) {
        double total = 0;
        for (int i = begin; i < end; ++i)
            total += toNumber(values.Values.at(i));
        for (int i = begin; i < end; ++i)
            out[i] = total;
    }
    StoreFieldValues(*args[2].field(), out);
}

// Codes 600 to 602 return zero-padded text such as "03", not numbers. Code 605 writes to its own
// arguments and leaves result alone.
void dateFunction(int code, const Args& args, QVector<QVariant>& result)
{
    const QDateTime now = QDateTime::currentDateTime();
    switch (code) {
    case 600:
        result = { now.toString(QStringLiteral("yyyy")) };
        break;
    case 601:
        result = { now.toString(QStringLiteral("MM")) };
        break;
    case 602:
        result = { now.toString(QStringLiteral("dd")) };
        break;
    case 603:
        result = { now.time() };
        break;
    case 604:
        result = { now };
        break;
    case 605:
        convertDateCapFunction(args);
        break;
    default:
        break;
    }
}

QDate toDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (isText(v)) {
        // The first ten characters hold the date of an ISO text, so "2024-03-05 10:20" loses its
        // time before parsing.
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        if (d.isValid())
            return d;
    }
    // Everything else counts as a serial day number from 30 December 1899, with the fraction as
    // time of day dropped: 2.75 gives 1 January 1900. Text that is no ISO date comes here as well.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(toNumber(v))));
}
} // namespace

// Source and target must be two fields or two parameters; a mixed pair changes nothing. The format
// stays "YMD" unless the third argument is a parameter or a field, whose first value is then used.
void convertDateCapFunction(const std::vector<TOperandValues>& args)
{
    if (args.size() != 3)
        return;
    QString format = QStringLiteral("YMD");
    if (args[2].isParam() || args[2].isField())
        format = toText(args[2].first());
    if (args[0].isField() && args[1].isField()) {
        const TFieldRec& source = *args[0].field();
        QVector<QVariant> out;
        for (int i = 0; i < source.ValueCount; ++i)
            out.push_back(ConvertDateCap(format, toDate(source.Values.at(i))));
        StoreFieldValues(*args[1].field(), out);
    } else if (args[0].isParam() && args[1].isParam()) {
        args[1].param()->Value = ConvertDateCap(format, toDate(args[0].param()->Value));
    }
}

namespace
{
// Code 700 writes amounts in capitals, field to field or parameter to parameter. Code 701 copies
// one row of a field into a parameter; the row counts from 0, and one out of range leaves the
// parameter as it was.
void capitalFunction(int code, const Args& args)
{
    if (code == 700 && args.size() == 2) {
        if (args[0].isField() && args[1].isField()) {
            const TFieldRec& source = *args[0].field();
            QVector<QVariant> out;
            for (int i = 0; i < source.ValueCount; ++i)
                out.push_back(ConvertCap(toNumber(source.Values.at(i))));
            StoreFieldValues(*args[1].field(), out);
        } else if (args[0].isParam() && args[1].isParam()) {
            args[1].param()->Value = ConvertCap(toNumber(args[0].param()->Value));
        }
    } else if (code == 701 && args.size() == 3 && args[0].isField() && args[1].isParam()) {
        const int at = int(toNumber(args[2].first()));
        if (at >= 0 && at < args[0].field()->ValueCount)
            args[1].param()->Value = args[0].field()->Values.at(at);
    }
}
} // namespace

// The code's range picks the handler. Codes 300 and 302 stand alone, and a code that matches no
// branch, such as 301, has no effect. Sums and capital amounts deliver through their arguments, so
// result stays as passed in for them.
void RunFormulaFunction(int code, std::vector<TOperandValues>& args, QVector<QVariant>& result, IFormulaOwner* owner)
{
    if (code >= 100 && code < 200)
        mathFunction(code, args, result);
    else if (code == 300)
        sum(args);
    else if (code == 302)
        sumByRuns(args);
    else if (code >= 500 && code < 600)
        RunTextFunction(code, args);
    else if (code >= 600 && code < 700)
        dateFunction(code, args, result);
    else if (code >= 700 && code < 800)
        capitalFunction(code, args);
    else if (code >= 900 && code < 1000)
        RunListFunction(code, args, result, owner);
}
