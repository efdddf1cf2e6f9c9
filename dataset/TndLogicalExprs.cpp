/*
 * Turns a filter text into a postfix token list and tests records against it. Prepare replaces
 * field names by references such as @0, orders the tokens with an operator stack and compiles them
 * into steps; Evaluate and EvaluateMany then run those steps for one record or many. Prepare has
 * to come first, since without tokens the verdict is false. Literals are converted when a
 * comparison first needs them and kept in the tokens, and the operand stack is kept between
 * records, so evaluation changes the object and two threads must not evaluate with the same one.
 */
#include "dataset/TndLogicalExprs.h"

#include "dataset/TndConvert.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndMask.h"
#include "dataset/TndTextOrder.h"
#include "dataset/TndValue.h"

#include <algorithm>
#include <array>

namespace
{

[[noreturn]] void listIndexError(int index)
{
    throw EListIndexError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// ASCII only: an underscore or an accented letter ends an identifier in substituteFields.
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
    // An operator that begins with another one has to stand before it. With ">" ahead of ">=", the
    // text ">=18" would split into ">" and "=". The words match inside longer words too, which is
    // why field names are replaced by references before the scan: "and" would otherwise be cut out
    // of Brand.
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

// Neither Peek nor Pop accepts an empty stack; the error reports -1, the index its last item would
// have.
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

// Returns "@" and the position of the name in the list, adding the name if it is new. The first
// field gives @0, a second one @1, and the first again, in whatever letter case, gives @0.
QString TndExprsFieldList::referenceFor(const QString& fieldName)
{
    qsizetype n = 0;
    for (; n < m_fieldNames.size(); ++n) {
        if (m_fieldNames[n].compare(fieldName, Qt::CaseInsensitive) == 0)
            break;
    }
    // When the search ran off the end, n is already the position the appended name receives.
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
    // Writing the number back and comparing rejects other spellings of an index, such as "@01" or
    // "@+1", so only what referenceFor produces counts as a reference.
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

// Copies the text, reading runs of ASCII letters and digits that begin with a letter as
// identifiers and asking lookup about them. "Age>=18" becomes "@0>=18"; 18 begins with a digit and
// is copied character by character.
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
            // The lookup returns the field's own spelling of its name, and that is what goes into
            // the reference list. The character that ended the word is still unhandled and is
            // dealt with below.
            const std::optional<QString> field = lookup(word);
            out.append(field ? refs.referenceFor(*field) : word);
            start = -1;
        }
        if (isAsciiLetter(c))
            start = i;
        else
            out.append(c);
    }
    // An identifier that ends the text is copied without a lookup: in State=CA the last word stays
    // CA even if a field has that name.
    if (start >= 0)
        out.append(QStringView(text).mid(start));
    return out;
}

// Orders the tokens with an operator stack: operands go straight to the output, operators wait
// until one that binds no tighter arrives. "@0=1 and @1=2 or @2=3" gives @0 1 = @1 2 = @2 3 = or
// and, so the "or" is worked out before the "and".
QStringList TndLogicalExprs::toPostfix(const QString& text)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    // Only the operator search uses the lowered copy; operands are taken from compact and keep
    // their letter case.
    const QString lowered = compact.toLower();

    QStringList postfix;
    TStringStack stack;
    QString operand;
    bool inQuotes = false;
    auto flushOperand = [&] {
        // Quotes stay part of the operand, so the literal '' is not empty here and still becomes a
        // token.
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
            // Everything since the matching "(" is complete and moves to the output; the
            // parentheses themselves are dropped.
            while (stack.Count() > 0) {
                const QString top = stack.Pop();
                if (top == QLatin1String("("))
                    break;
                postfix.append(top);
            }
        } else if (stack.Count() == 0) {
            stack.Push(*op);
        } else {
            // Waiting operators that bind at least as tightly go out first, which makes equal ones
            // work from left to right. A "(" has the lowest precedence, so it stops the loop and
            // shields what lies outside it.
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
    // What still waits goes out from the top down, tightest binding first.
    while (stack.Count() > 0)
        postfix.append(stack.Pop());
    return postfix;
}

// A higher number binds tighter. Note that "or" stands above "and": a and b or c means a and (b or
// c). The "(" is lowest so that no operator pops it.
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

// ---- evaluation ------------------------------------------------------------

namespace
{

enum class TokenKind : quint8 { Operand, And, Or, Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual, Like };

// Quoted operands keep their quotes in the token, so the literal 'and' is an operand and not the
// operator.
TokenKind kindOf(const QString& token)
{
    static const std::pair<const char*, TokenKind> operators[] = {
        { "and", TokenKind::And },
        { "or", TokenKind::Or },
        { "=", TokenKind::Equal },
        { "<>", TokenKind::NotEqual },
        { ">", TokenKind::Greater },
        { "<", TokenKind::Less },
        { ">=", TokenKind::GreaterEqual },
        { "<=", TokenKind::LessEqual },
        { "like", TokenKind::Like },
    };
    for (const auto& [text, kind] : operators) {
        if (token.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return TokenKind::Operand;
}

// Gives -1, 0 or 1 using only operator<; values of which neither is less count as equal.
template <class T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Turns a three-way order of field value against literal into the verdict of the operator. "like"
// has no order and is settled before this is reached.
bool holds(TokenKind op, int order)
{
    switch (op) {
    case TokenKind::Equal:
        return order == 0;
    case TokenKind::NotEqual:
        return order != 0;
    case TokenKind::Greater:
        return order > 0;
    case TokenKind::Less:
        return order < 0;
    case TokenKind::GreaterEqual:
        return order >= 0;
    case TokenKind::LessEqual:
        return order <= 0;
    default:
        return false;
    }
}

// The text of a text value as AsString reads it, without a copy.
QStringView storedText(const TndValue* value)
{
    // A null value reads as an empty view, so it equals the literal ''. The view points into the
    // value and must not outlive it.
    return value->IsNull() ? QStringView() : QStringView(value->RawText());
}

[[noreturn]] void emptyStack()
{
    throw EListIndexError(QStringLiteral("List index out of bounds (%1)").arg(-1));
}

} // namespace

// One token of the postfix list, with what it stands for worked out once:
// the field of a reference, and the literal read as each type it meets.
struct TndLogicalExprs::Token {
    QString text;
    TokenKind kind = TokenKind::Operand;
    // as the left operand of a comparison
    std::optional<QString> fieldName;
    const TndField* field = nullptr;
    TndFieldType fieldType = TndFieldType::Unknown;
    int fieldIndex = -1;
    // as the right operand: the text without its quotes
    QString literal;
    bool isNullWord = false;

    template <class T> struct Cached {
        bool done = false;
        std::optional<T> value;
    };
    // One cache for each type, because a record's own field can have another type than the field
    // known at compile time.
    Cached<qint32> integer;
    Cached<bool> boolean;
    Cached<double> real;
    Cached<qint64> currency;
    Cached<double> dateTime;
    std::unique_ptr<TndMask> mask;

    template <class T, class Convert> T read(Cached<T>& cache, Convert convert, QString (*message)(const QString&))
    {
        // The conversion runs once, at the first comparison that needs it. A failure is remembered
        // too: the cache is done but empty, and later calls throw again without converting. A
        // number field compared with abc therefore passes Prepare and fails during evaluation.
        if (!cache.done) {
            cache.value = convert(literal);
            cache.done = true;
        }
        if (!cache.value)
            throw EConvertError(message(literal));
        return *cache.value;
    }
    qint32 asInteger() { return read(integer, ndTryStrToInt, ndInvalidIntegerText); }
    bool asBoolean() { return read(boolean, ndTryStrToBool, ndInvalidBooleanText); }
    double asFloat() { return read(real, ndTryStrToFloat, ndInvalidFloatText); }
    qint64 asCurrency()
    {
        // Keeps just the scaled integer, so currency comparisons are integer comparisons without
        // floating-point rounding.
        auto convert = [](QStringView text) -> std::optional<qint64> {
            const auto value = ndTryStrToCurr(text);
            return value ? std::optional<qint64>(value->scaled) : std::nullopt;
        };
        return read(currency, convert, ndInvalidFloatText);
    }
    double asDateTime() { return read(dateTime, ndTryStrToDateTime, ndInvalidDateTimeText); }
    const TndMask& asMask()
    {
        if (!mask)
            mask = std::make_unique<TndMask>(literal);
        return *mask;
    }
};

// Picks at compile time the test that runShortcut makes for a fused comparison. None leaves the
// work to compare, which also reports a left operand that is no field. The order of the checks has
// to match that in compare, or the two paths would give different verdicts.
TndLogicalExprs::Shortcut TndLogicalExprs::shortcutOf(const Token& op, const Token& left, const Token& right)
{
    if (!left.field)
        return Shortcut::None;
    // This comes before the Memo check, so a memo field can be tested for null although other
    // comparisons on it are false. Each operator but "=" means not null here.
    if (right.isNullWord)
        return op.kind == TokenKind::Equal ? Shortcut::IsNull : Shortcut::NotNull;
    const TndFieldType type = left.fieldType;
    if (type == TndFieldType::Memo)
        return Shortcut::Never;
    // Only text fields match the mask against their stored text; others need AsString, which
    // compare calls.
    if (op.kind == TokenKind::Like)
        return ndIsTextType(type) ? Shortcut::LikeText : Shortcut::None;
    switch (type) {
    case TndFieldType::String:
        return Shortcut::Text;
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        return Shortcut::Integer;
    case TndFieldType::Float:
        return Shortcut::Float;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        return Shortcut::Currency;
    default:
        return Shortcut::None;
    }
}

// Needs a value that belongs to the field the step was compiled for; evaluatePostfix checks that
// before the call.
bool TndLogicalExprs::runShortcut(const Step& step, const TndValue* value)
{
    const TokenKind op = step.token->kind;
    Token& literal = *step.right;
    switch (step.shortcut) {
    case Shortcut::IsNull:
        return value->IsNull();
    case Shortcut::NotNull:
        return !value->IsNull();
    case Shortcut::Never:
        return false;
    case Shortcut::LikeText:
        return literal.asMask().matches(storedText(value));
    case Shortcut::Text: {
        const QStringView text = storedText(value);
        // Equality needs no ordering, so the cheaper exact comparison does. For "<>" with
        // differing texts both sides are false, which makes the result true.
        if (op == TokenKind::Equal || op == TokenKind::NotEqual)
            return (text == literal.literal) == (op == TokenKind::Equal);
        return holds(op, ndCompareText(text, literal.literal));
    }
    case Shortcut::Integer:
        return holds(op, threeWay(value->AsInteger(), literal.asInteger()));
    case Shortcut::Float:
        return holds(op, threeWay(value->AsFloat(), literal.asFloat()));
    case Shortcut::Currency:
        return holds(op, threeWay(value->AsCurrency().scaled, literal.asCurrency()));
    case Shortcut::None:
        break;
    }
    return false;
}

// Keeps the function rather than a data set pointer, so each Prepare asks anew for the current
// data set. The two result tokens are recognised by their address in truthOf, so this vector must
// keep its size.
TndLogicalExprs::TndLogicalExprs(DataSetSource dataSetSource)
    : m_dataSetSource(std::move(dataSetSource))
    , m_resultTokens(2)
{
    // The results of operators travel on the stack as these two tokens, so
    // that a result compared as a literal reads as its text.
    m_resultTokens[0].text = m_resultTokens[0].literal = QStringLiteral("false");
    m_resultTokens[1].text = m_resultTokens[1].literal = QStringLiteral("true");
}

// Defined here because destroying the tokens needs the complete Token type, which is defined
// above.
TndLogicalExprs::~TndLogicalExprs() = default;

void TndLogicalExprs::Clear()
{
    m_fieldRefs.Clear();
    m_postfix.clear();
    m_tokens.clear();
    m_program.clear();
    m_fieldIndexes.clear();
    m_textFieldIndexes.clear();
}

void TndLogicalExprs::Prepare(const QString& filterText)
{
    QString postfixText;
    Prepare(filterText, postfixText);
}

// Replaces any earlier expression, even when the new text is empty or fails. An empty text leaves
// no tokens, and Evaluate then returns false.
void TndLogicalExprs::Prepare(const QString& filterText, QString& postfixText)
{
    Clear();
    postfixText.clear();
    if (filterText.isEmpty())
        return;
    try {
        const TndDataSet* dataSet = m_dataSetSource ? m_dataSetSource() : nullptr;
        // Without a data set no name resolves, and the words stay in the text as they are.
        const FieldLookup lookup = [dataSet](const QString& name) -> std::optional<QString> {
            const TndField* field = dataSet ? dataSet->FindField(name) : nullptr;
            return field ? std::optional<QString>(field->FieldName()) : std::nullopt;
        };
        m_postfix = toPostfix(substituteFields(filterText, lookup, m_fieldRefs));
        compile();
    } catch (const EndLogicalExprs&) {
        throw;
    } catch (const EQmError& e) {
        throw EndLogicalExprs(e.userMessage(), e.detail());
    }
    // Each token ends with a line break: "Age>=18" is returned as @0, 18 and >= on three lines. It
    // is filled only after compiling has succeeded.
    for (const QString& token : m_postfix)
        postfixText += token + QLatin1Char('\n');
}

void TndLogicalExprs::compile()
{
    const TndDataSet* dataSet = m_dataSetSource ? m_dataSetSource() : nullptr;
    // Sized once up front: the steps of m_program point into this vector, so it must not grow
    // while they exist.
    m_tokens.resize(static_cast<size_t>(m_postfix.size()));
    for (qsizetype i = 0; i < m_postfix.size(); ++i) {
        Token& token = m_tokens[static_cast<size_t>(i)];
        token.text = m_postfix[i];
        token.kind = kindOf(token.text);
        if (token.kind != TokenKind::Operand)
            continue;
        token.literal = QString(token.text).remove(QLatin1Char('\''));
        // Tested on the text without quotes, so null counts in any letter case, with quotes or
        // without.
        token.isNullWord = token.literal.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
        token.fieldName = m_fieldRefs.fieldNameOf(token.text);
        if (token.fieldName && dataSet) {
            token.field = dataSet->FindField(*token.fieldName);
            token.fieldIndex = token.field ? token.field->Index() : -1;
            token.fieldType = token.field ? token.field->DataType() : TndFieldType::Unknown;
        }
        // Each resolved field is listed once, however often the expression names it; unresolved
        // ones have index -1 and stay out.
        if (token.fieldIndex >= 0
            && std::find(m_fieldIndexes.begin(), m_fieldIndexes.end(), token.fieldIndex) == m_fieldIndexes.end())
            m_fieldIndexes.push_back(token.fieldIndex);
    }
    std::sort(m_fieldIndexes.begin(), m_fieldIndexes.end());

    // A comparison right after its two operands takes them directly instead
    // of through the stack; the order of work stays that of the tokens.
    m_program.clear();
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        Token* token = &m_tokens[i];
        // The last two steps must be plain operands that directly precede this token; a fused step
        // ends in an operator and fails the test. "@0 1 = @1 2 > and" shrinks from seven tokens to
        // three steps: two fused comparisons and the "and", which takes their results from the
        // stack.
        const bool fused = token->kind != TokenKind::Operand && token->kind != TokenKind::And
            && token->kind != TokenKind::Or && !m_program.empty() && m_program.size() >= 2
            && m_program.back().token == &m_tokens[i - 1] && m_tokens[i - 1].kind == TokenKind::Operand
            && m_program[m_program.size() - 2].token == &m_tokens[i - 2] && m_tokens[i - 2].kind == TokenKind::Operand;
        if (fused) {
            m_program.pop_back();
            m_program.pop_back();
            m_program.push_back(
                { token, &m_tokens[i - 2], &m_tokens[i - 1], shortcutOf(*token, m_tokens[i - 2], m_tokens[i - 1]) });
        } else {
            m_program.push_back({ token, nullptr, nullptr, Shortcut::None });
        }
    }
    // An index is listed only if a data set resolved its field, so dataSet is not null inside this
    // loop.
    for (const int index : m_fieldIndexes) {
        const TndField* field = dataSet->Fields().Items(index);
        if (field && ndIsTextType(field->DataType()))
            m_textFieldIndexes.push_back(index);
    }
}

void TndLogicalExprs::prefetchValues(const TndDataRecord* record) const
{
    for (const int index : m_fieldIndexes)
        __builtin_prefetch(record->Values(index));
}

// Reading RawText touches the value itself, so this pays off only once prefetchValues has had time
// to bring the value in.
void TndLogicalExprs::prefetchTexts(const TndDataRecord* record) const
{
    for (const int index : m_textFieldIndexes) {
        if (const TndValue* value = record->Values(index))
            __builtin_prefetch(value->RawText().constData());
    }
}

void TndLogicalExprs::EvaluateMany(TndDataRecord* const* records, size_t count, std::vector<char>& verdicts)
{
    verdicts.assign(count, 0);
    // A lone operand and an empty expression have rules of their own in Evaluate, which also turns
    // null records into false.
    if (m_tokens.size() < 2) {
        for (size_t i = 0; i < count; ++i)
            verdicts[i] = Evaluate(records[i]) ? 1 : 0;
        return;
    }
    // The records lie apart in memory: each one's data is fetched a few
    // records ahead, in the order the pointers lead to it.
    constexpr size_t kAhead = 8;
    try {
        for (size_t i = 0; i < count; ++i) {
            // With kAhead at 8, record i+16 gets its value list fetched, i+8 its values and i+4
            // its texts, so each stage finds the data of the one before. The checks cover the end
            // of the array and null records; prefetching does not affect the verdicts.
            if (i + 2 * kAhead < count && records[i + 2 * kAhead])
                __builtin_prefetch(&records[i + 2 * kAhead]->ValueList());
            if (i + kAhead < count && records[i + kAhead])
                prefetchValues(records[i + kAhead]);
            if (i + kAhead / 2 < count && records[i + kAhead / 2])
                prefetchTexts(records[i + kAhead / 2]);
            verdicts[i] = records[i] && evaluatePostfix(records[i]) ? 1 : 0;
        }
    } catch (const EndLogicalExprs&) {
        throw;
    } catch (const EQmError& e) {
        throw EndLogicalExprs(e.userMessage(), e.detail());
    } catch (const std::exception& e) {
        throw EndLogicalExprs(QString::fromUtf8(e.what()));
    }
}

bool TndLogicalExprs::Evaluate(const TndDataRecord* record)
{
    if (!record)
        return false;
    try {
        if (m_tokens.size() == 1) {
            // A lone operand is a truth value of its own; the record is not read.
            const QString& text = m_tokens.front().text;
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            // Any other text is true, so a filter that is a single word such as Age accepts each
            // record that is not null.
            return !(text.isEmpty() || text == QLatin1String("0")
                || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
        }
        return evaluatePostfix(record);
    } catch (const EndLogicalExprs&) {
        throw;
    } catch (const EQmError& e) {
        throw EndLogicalExprs(e.userMessage(), e.detail());
    } catch (const std::exception& e) {
        throw EndLogicalExprs(QString::fromUtf8(e.what()));
    }
}

// Runs the steps for one record: operands are pushed, operators replace their two operands by a
// result token. The last operator's result is the verdict.
bool TndLogicalExprs::evaluatePostfix(const TndDataRecord* record)
{
    // The stack holds at most one entry per token; kept between records.
    if (m_stack.size() < m_tokens.size())
        m_stack.resize(m_tokens.size());
    Token** stack = m_stack.data();
    size_t depth = 0;
    bool result = false;
    for (const Step& step : m_program) {
        Token& token = *step.token;
        if (token.kind == TokenKind::Operand) {
            stack[depth++] = &token;
            continue;
        }
        Token* left = step.left;
        Token* right = step.right;
        if (step.shortcut != Shortcut::None) {
            const TndValue* value = record->Values(left->fieldIndex);
            // The record may hold another field at this index than the one compiled in; then the
            // general path below looks the value up by name.
            if (value && value->Field() == left->field) {
                result = runShortcut(step, value);
                stack[depth++] = &m_resultTokens[result ? 1 : 0];
                continue;
            }
        }
        // An operator that is not fused takes its operands from the stack, the right one first
        // because it was pushed last. "=5" leaves only one entry and raises an error.
        if (!left) {
            if (depth < 2)
                emptyStack();
            right = stack[--depth];
            left = stack[--depth];
        }
        switch (token.kind) {
        case TokenKind::And:
            // The right side is not read as a truth value when the left is false. Comparisons on
            // both sides have run by then, as they come earlier in the steps, so their errors are
            // raised either way.
            result = truthOf(left, false) && truthOf(right, true);
            break;
        case TokenKind::Or:
            result = truthOf(left, false) || truthOf(right, true);
            break;
        default:
            result = compare(token, left, right, record);
            break;
        }
        stack[depth++] = &m_resultTokens[result ? 1 : 0];
    }
    return result;
}

// Results of operators are known by address and need no parsing. Any other operand has to read as
// a boolean, the left one with its quotes and the right one without, or an error is raised.
bool TndLogicalExprs::truthOf(const Token* operand, bool quotesRemoved) const
{
    if (operand == &m_resultTokens[0])
        return false;
    if (operand == &m_resultTokens[1])
        return true;
    const QString& text = quotesRemoved ? operand->literal : operand->text;
    if (const auto value = ndTryStrToBool(text))
        return *value;
    throw EConvertError(ndInvalidBooleanText(text));
}

// Finds the value by index first and by name when the record has a different field there. A left
// operand that is no field reference, as in 1=1, has no name and ends in the error.
const TndValue* TndLogicalExprs::fieldValue(const Token* left, const TndDataRecord* record)
{
    const TndValue* value = nullptr;
    if (left->fieldName) {
        value = record->Values(left->fieldIndex);
        if (!value || value->Field() != left->field)
            value = record->ValueByName(*left->fieldName);
    }
    if (!value) {
        // The expression cannot hold for any record: it is dropped, so the
        // view keeps nothing until the filter is read again.
        const QString message = QStringLiteral("Can not find field %1").arg(left->text);
        // The message is built beforehand because Clear destroys the tokens, and left usually
        // points to one of them.
        Clear();
        throw EndLogicalExprs(message);
    }
    return value;
}

// The general path, for types without a shortcut, operands from the stack and records whose fields
// differ from the compiled ones.
bool TndLogicalExprs::compare(const Token& op, const Token* left, Token* literal, const TndDataRecord* record)
{
    const TndValue* value = fieldValue(left, record);
    if (literal->isNullWord)
        return op.kind == TokenKind::Equal ? value->IsNull() : !value->IsNull();

    // When the value was found by name, its own type decides how the literal is read.
    const TndFieldType type = value->Field() == left->field ? left->fieldType : value->DataType();
    if (type == TndFieldType::Memo)
        return false;
    if (op.kind == TokenKind::Like) {
        if (ndIsTextType(type))
            return literal->asMask().matches(storedText(value));
        return literal->asMask().matches(value->AsString());
    }

    // For these two only zero or not zero matters, so String fields can use the exact comparison,
    // with 1 standing for any difference.
    const bool equalityOnly = op.kind == TokenKind::Equal || op.kind == TokenKind::NotEqual;
    int order = 0;
    switch (type) {
    case TndFieldType::String: {
        const QStringView text = storedText(value);
        order = equalityOnly ? (text == literal->literal ? 0 : 1) : ndCompareText(text, literal->literal);
        break;
    }
    case TndFieldType::WideString:
        // Wide texts are ordered by their UTF-16 code units, not by ndCompareText as String fields
        // are.
        order = QStringView(storedText(value)).compare(literal->literal);
        break;
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
        order = threeWay(value->AsInteger(), literal->asInteger());
        break;
    case TndFieldType::Boolean:
        order = threeWay(value->AsBoolean(), literal->asBoolean());
        break;
    case TndFieldType::Float:
        order = threeWay(value->AsFloat(), literal->asFloat());
        break;
    case TndFieldType::Currency:
    case TndFieldType::BCD:
        order = threeWay(value->AsCurrency().scaled, literal->asCurrency());
        break;
    case TndFieldType::DateTime:
        order = threeWay(value->AsDateTime(), literal->asDateTime());
        break;
    case TndFieldType::FMTBcd:
        order = threeWay(value->AsExtended(), literal->asFloat());
        break;
    default:
        return false;
    }
    return holds(op.kind, order);
}
