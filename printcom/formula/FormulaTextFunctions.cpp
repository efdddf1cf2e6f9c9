// Serial numbers and texts of report formulas (codes 500 to 509).
#include "printcom/formula/FormulaFunctions.h"

#include "printcom/template/PrintComUtils.h"

#include <QRegularExpression>

using namespace FormulaValue;

namespace
{
using Args = std::vector<TOperandValues>;

// prefix + the number with leading zeros up to width digits + suffix, joined
// with the value model's "+".
QVariant serialText(const TOperandValues& prefix, const TOperandValues& suffix, long long number, int width)
{
    QString digits = QString::number(number);
    // Pads but never cuts: 7 with width 3 becomes "007", 12345 stays as it is.
    if (width > digits.size())
        digits = QString(width - digits.size(), QLatin1Char('0')) + digits;
    // The digits are joined only to a text. A numeric prefix is added instead, so 1000 and "007"
    // give 1007.
    return add(add(prefix.first(), digits), suffix.first());
}

// Numbers the rows of source: mode 0 one number per row, mode 1 one number per
// run of equal values; size > 0 also starts a new number after size rows.
void serialNumbers(const Args& args, int mode, int size)
{
    // The callers check the operand count, since indexes up to 5 are read here without a test.
    TFieldRec* target = args[0].field();
    const TFieldRec* source = args[1].field();
    if (!target || !source || (mode != 0 && mode != 1))
        return;
    const long long start = ArgInt(args[2]);
    const int width = ArgInt(args[5]);
    QVector<QVariant> out;
    long long number = start;
    int sharing = 0;
    for (int i = 0; i < source->ValueCount; ++i) {
        const bool sameAsBefore = i > 0 && same(source->Values.at(i), source->Values.at(i - 1));
        const bool full = size > 0 && sharing >= size;
        // The number is raised before it is used, so the first row shows start + 1. Mode 1 with
        // size 2 and start 0 numbers A, A, A, B as 1, 1, 2, 3: the third A finds the group full, B
        // begins a new run.
        if (mode == 0 || !sameAsBefore || full) {
            ++number;
            sharing = 0;
        }
        ++sharing;
        out.push_back(serialText(args[3], args[4], number, width));
    }
    StoreFieldValues(*target, out);
}

// Numbers the rows within each run of equal key values. The operands are target, key count, the
// keys, then start, prefix, suffix, width and step, which makes keyCount + 7; with two keys, start
// is args[4] and step is args[8].
void serialByChapter(const Args& args)
{
    if (args.size() < 7 || !args[0].field())
        return;
    const int keyCount = ArgInt(args[1]);
    if (keyCount < 0 || int(args.size()) != keyCount + 7)
        return;
    std::vector<const TFieldRec*> keys;
    int rows = 0;
    for (int k = 0; k < keyCount; ++k) {
        if (!args[2 + k].field())
            return;
        keys.push_back(args[2 + k].field());
        // The longest key column sets the number of rows; without keys there are none and the
        // target is emptied.
        rows = std::max(rows, keys.back()->ValueCount);
    }
    const TOperandValues& startArg = args[2 + keyCount];
    const long long start = ArgInt(startArg);
    const int width = ArgInt(args[5 + keyCount]);
    const long long step = ArgInt(args[6 + keyCount]);
    QVector<QVariant> out;
    long long number = start;
    for (int i = 0; i < rows; ++i) {
        bool changed = i == 0;
        // The tests stand in this order to keep the indexes valid: the first row is already marked
        // as changed and never reads row i - 1. A row past the end of any key column counts as
        // changed, so numbering restarts there.
        for (const TFieldRec* key : keys)
            changed = changed || i >= key->ValueCount || !same(key->Values.at(i), key->Values.at(i - 1));
        number = changed ? start + 1 : number + 1;
        long long shown = number;
        // Wraps the shown number into 1 to step while number itself runs on: with start 0 and step
        // 3 a run reads 1, 2, 3, 1, 2. A step of 0 or less switches this off.
        if (step > 0)
            while (shown > step)
                shown -= step;
        out.push_back(serialText(args[3 + keyCount], args[4 + keyCount], shown, width));
    }
    StoreFieldValues(*args[0].field(), out);
}

// Takes the first run of digits, without sign or fraction: "AB-12.5" gives 12. A value with no
// digits gives an empty text, not 0.
QVariant firstInteger(const QVariant& v)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch match = digits.match(toText(v));
    if (!match.hasMatch())
        return QString();
    return match.captured(0).toDouble();
}

// The declared data type chooses the form, not the type the variant happens to hold. Empty values
// become an empty text before the type is looked at.
QVariant textOfType(const QVariant& v, int dataType, const TOperandValues* decimals)
{
    if (isEmpty(v))
        return QString();
    switch (dataType) {
    case ValueType::Float:
    case ValueType::Double: {
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads 0.3.
        const QString text = QString::number(toNumber(v), 'g', 15);
        return decimals ? FormatDecimals(text, ArgInt(*decimals), true) : text;
    }
    case ValueType::Bool:
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case ValueType::Char:
    case ValueType::String:
        return v.toString();
    case ValueType::Date:
    case ValueType::DateTime:
        return toText(v);
    case ValueType::Blob:
        return QStringLiteral("Blob");
    default:
        // The remaining types are written as whole numbers, cut toward zero: 3.9 gives "3".
        return QString::number(qint64(toNumber(v)));
    }
}

// Applies a value conversion field to field or parameter to parameter.
template <class Convert> void eachValue(const Args& args, Convert convert)
{
    // Both operands must be of the same kind; a field paired with a parameter changes nothing. The
    // column is converted in full before it is stored, so source and target may be the same field.
    if (args[0].isField() && args[1].isField()) {
        const TFieldRec& source = *args[1].field();
        QVector<QVariant> out;
        for (int i = 0; i < source.ValueCount; ++i)
            out.push_back(convert(source.Values.at(i), source.DataType));
        StoreFieldValues(*args[0].field(), out);
    } else if (args[0].isParam() && args[1].isParam()) {
        args[0].param()->Value = convert(args[1].param()->Value, args[1].param()->DataType);
    }
}

// Joins the data values of each run of equal keys and writes the joined value into every row of
// that run. The operands are the key count, the keys, the data column and the separator.
void combineData(const Args& args)
{
    if (args.size() < 3)
        return;
    const int keyCount = ArgInt(args[0]);
    if (keyCount < 0 || int(args.size()) < keyCount + 3)
        return;
    TFieldRec* data = args[1 + keyCount].field();
    if (!data)
        return;
    const QVariant separator = args[2 + keyCount].first();
    // A run ends where any key changes or its column stops, and a key operand that is no field
    // ends it at every row. With no keys the whole column is one run.
    auto runEndsAfter = [&](int i) {
        for (int k = 0; k < keyCount; ++k) {
            const TFieldRec* key = args[1 + k].field();
            if (!key || i + 1 >= key->ValueCount || !same(key->Values.at(i), key->Values.at(i + 1)))
                return true;
        }
        return i + 1 >= data->ValueCount;
    };
    int begin = 0;
    for (int i = 0; i < data->ValueCount; ++i) {
        if (!runEndsAfter(i))
            continue;
        // The first value is taken unchanged, so a run of one row keeps its value and type.
        QVariant joined = data->Values.at(begin);
        QList<QString> taken = { toText(joined) };
        for (int j = begin + 1; j <= i; ++j) {
            const QString text = toText(data->Values.at(j));
            // Blank texts are skipped, and for data types above Bool repeated ones too: A, B, A
            // with separator "," becomes "A,B" in all three rows.
            if (text.trimmed().isEmpty() || (data->DataType > ValueType::Bool && taken.contains(text)))
                continue;
            taken.push_back(text);
            joined = add(add(joined, separator), data->Values.at(j));
        }
        // Overwriting in place is possible because the following runs only read rows after i.
        for (int j = begin; j <= i; ++j)
            data->Values[j] = joined;
        begin = i + 1;
    }
}

// Cuts a text into pieces of at most width code-page bytes; a double-byte
// character is never split (its piece takes one byte more).
QStringList cutByBytes(const QString& text, int width)
{
    // A width of 0 or less means no cutting.
    if (width <= 0)
        return { text };
    QStringList pieces;
    QString piece;
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        // Both halves of a surrogate pair are taken in one step, so a cut cannot separate them.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString ch = pair ? text.mid(i, 2) : text.mid(i, 1);
        i += pair ? 1 : 0;
        piece += ch;
        bytes += CodePageLength(ch);
        // The piece is closed once it reaches the width, after the character was added. At width 2
        // the text "a中b" gives "a中" with three bytes, then "b"; a surrogate pair can exceed the
        // width by up to three bytes.
        if (bytes >= width) {
            pieces.push_back(piece);
            piece.clear();
            bytes = 0;
        }
    }
    // An empty text still yields one empty piece, so an empty part between two bars keeps its
    // place.
    if (!piece.isEmpty() || pieces.isEmpty())
        pieces.push_back(piece);
    return pieces;
}

// The parts of one value: split at "|", cut to width, joined lines at a time.
QStringList breakParts(const QString& text, int width, int lines)
{
    QStringList pieces;
    for (const QString& part : SplitText(text, QLatin1Char('|')))
        pieces += cutByBytes(part, width);
    // Below 2 there is nothing to group and each piece is a part of its own. With lines = 3, five
    // pieces become two parts, the first holding three pieces and the second two.
    if (lines < 2)
        return pieces;
    QStringList joined;
    for (int i = 0; i < pieces.size(); i += lines)
        joined.push_back(pieces.mid(i, lines).join(QLatin1Char('|')));
    return joined;
}

// Only a constant written in the formula counts. A field or parameter gives 0, which breakParts
// takes as no cutting and no grouping.
int constantOf(const TOperandValues& a)
{
    return a.isNumberConstant() ? ArgInt(a) : 0;
}

// Turns each row of the field into one row per part and repeats the other columns' values
// alongside, so all of them end with the same number of rows. A text "a|b" without width or
// grouping gives rows a and b.
void breakdown(const Args& args)
{
    if (args.size() < 3 || !args[0].isField())
        return;
    TFieldRec& field = *args[0].field();
    const int width = constantOf(args[1]);
    const int lines = constantOf(args[2]);
    std::vector<TFieldRec*> others;
    for (size_t k = 3; k < args.size(); ++k)
        if (args[k].field() && args[k].field() != &field)
            others.push_back(args[k].field());
    QVector<QVariant> out;
    std::vector<QVector<QVariant>> otherOut(others.size());
    for (int i = 0; i < field.ValueCount; ++i) {
        QVariant value = field.Values.at(i);
        QStringList parts;
        if (isText(value)) {
            QString text = value.toString();
            // Line breaks count as bars. replace changes text itself, so breakParts sees the bars
            // as well.
            if (text.contains(QStringLiteral("\r\n")))
                value = text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
            parts = breakParts(text, width, lines);
        }
        // A value that is not text has no parts but still needs its one row.
        const int k = std::max<int>(1, int(parts.size()));
        // With a single part the value goes in whole, which keeps numbers and nulls in their own
        // type.
        for (int p = 0; p < k; ++p)
            out.push_back(parts.size() > 1 ? QVariant(parts.at(p)) : value);
        for (size_t o = 0; o < others.size(); ++o) {
            const QVariant copy = i < others[o]->ValueCount ? others[o]->Values.at(i) : QVariant();
            for (int p = 0; p < k; ++p)
                otherOut[o].push_back(copy);
        }
    }
    // Storing waits until the loop is done, because row i must be read from columns that have not
    // grown yet.
    StoreFieldValues(field, out);
    for (size_t o = 0; o < others.size(); ++o)
        StoreFieldValues(*others[o], otherOut[o]);
}

// The first row of every run of keys gets the run's source value, the k-th
// row after it source + before + k + after; every run counts from 1 again.
void breakdownAssist(const Args& args)
{
    if (args.size() != 5 || !args[0].isField() || !args[1].isField() || !args[2].isField())
        return;
    const TFieldRec& source = *args[0].field();
    const TFieldRec& keys = *args[1].field();
    QVector<QVariant> out;
    // Starts at -1 because the first row already opens a run and raises it to 0.
    int run = -1;
    int k = 0;
    for (int i = 0; i < keys.ValueCount; ++i) {
        if (i == 0 || !same(keys.Values.at(i), keys.Values.at(i - 1))) {
            ++run;
            k = 0;
        } else {
            ++k;
        }
        // There is one source row per run, not per key row. Source X with keys 1, 1, 1 and the
        // texts "(" and ")" gives X, X(1), X(2). Runs beyond the end of source start from null.
        const QVariant value = run < source.ValueCount ? source.Values.at(run) : QVariant();
        if (k == 0)
            out.push_back(value);
        else
            out.push_back(toText(value) + toText(args[3].first()) + QString::number(k) + toText(args[4].first()));
    }
    StoreFieldValues(*args[2].field(), out);
}
// Splits each value as "breakdown" does but keeps the parts in the value,
// joined by "`"; the flow rows of the value's key (rows of target equal to
// it) then get room for the parts: (multiple × parts − rows − 2) rows are
// added after the key's last row, copies in target and empty values in each
// further field.
void breakdownFlow(const Args& args)
{
    if (args.size() < 7 || !args[0].isField() || !args[1].isField() || !args[2].isField())
        return;
    TFieldRec& field = *args[0].field();
    const TFieldRec& keys = *args[1].field();
    TFieldRec& target = *args[2].field();
    // These three count only as number constants; a multiple of 0 adds no rows.
    const int width = constantOf(args[3]);
    const int lines = constantOf(args[4]);
    const int multiple = constantOf(args[5]);
    std::vector<TFieldRec*> others;
    // target and field are left out, since target gets copies rather than empty values and field
    // gets no rows at all.
    for (size_t k = 6; k < args.size(); ++k)
        if (TFieldRec* f = args[k].field(); f && f != &target && f != &field)
            others.push_back(f);
    for (int i = 0; i < field.ValueCount; ++i) {
        if (!isText(field.Values.at(i)))
            continue;
        QString text = field.Values.at(i).toString();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        const QStringList parts = breakParts(text, width, lines);
        field.Values[i] = parts.join(QLatin1Char('`'));
        // One part needs no extra room, and a row past the end of keys has no key to search for.
        if (parts.size() < 2 || i >= keys.ValueCount)
            continue;
        const QVariant key = keys.Values.at(i);
        int rows = 0;
        int last = -1;
        // Counts anew for every value, because earlier rounds may have lengthened target and moved
        // its rows. The key's rows need not be adjacent; new ones go after the last.
        for (int j = 0; j < target.ValueCount; ++j)
            if (same(target.Values.at(j), key)) {
                ++rows;
                last = j;
            }
        // With multiple 2, three parts and one existing row, 6 - 1 - 2 = 3 rows are added; with
        // four existing rows the result is 0 and nothing happens.
        const int add = multiple * int(parts.size()) - rows - 2;
        if (last < 0 || rows >= multiple * int(parts.size()) || add <= 0)
            continue;
        QVector<QVariant> values = FieldValues(target);
        values.insert(last + 1, add, target.Values.at(last));
        StoreFieldValues(target, values);
        for (TFieldRec* other : others) {
            QVector<QVariant> otherValues = FieldValues(*other);
            // A column that ends before the key's last row has no position to insert at and stays
            // as it is.
            if (otherValues.size() > last)
                otherValues.insert(last + 1, add, emptyOf(other->DataType));
            StoreFieldValues(*other, otherValues);
        }
    }
}
} // namespace

int CodePageLength(const QString& text)
{
    int bytes = 0;
    // A surrogate pair is two QChars, each above the limit, which gives its four bytes.
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

// Codes whose operand count is fixed are tested here, the others test it themselves. In both cases
// a wrong count leaves the fields unchanged without an error.
void RunTextFunction(int code, std::vector<TOperandValues>& args)
{
    switch (code) {
    case 500:
        if (args.size() == 6)
            serialNumbers(args, 0, 0);
        break;
    case 501:
        if (args.size() == 2)
            eachValue(args, [](const QVariant& v, int) { return firstInteger(v); });
        break;
    case 502:
        serialByChapter(args);
        break;
    case 503:
        if (args.size() == 2 || args.size() == 3) {
            const TOperandValues* decimals = args.size() == 3 ? &args[2] : nullptr;
            eachValue(args, [decimals](const QVariant& v, int type) { return textOfType(v, type, decimals); });
        }
        break;
    case 504:
        // Codes 504 and 505 take the mode from args[6], and 505 the group size from args[7]; code
        // 500 is the same numbering fixed to mode 0.
        if (args.size() == 7)
            serialNumbers(args, ArgInt(args[6]), 0);
        break;
    case 505:
        if (args.size() == 8)
            serialNumbers(args, ArgInt(args[6]), ArgInt(args[7]));
        break;
    case 506:
        combineData(args);
        break;
    case 507:
        breakdown(args);
        break;
    case 508:
        breakdownAssist(args);
        break;
    case 509:
        breakdownFlow(args);
        break;
    default:
        break;
    }
}
