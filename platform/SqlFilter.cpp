/*
 * Compiles a filter text into a WHERE condition and its bound values by recursive descent, in one
 * pass and without building a tree. advance() cuts the next token into m_token, and condition()
 * and term() decide from that one token what to write. Literals go to m_params in the order their
 * '?' markers are written, which keeps the two aligned. Text the parser cannot accept ends in
 * fail(), which throws, so a caller gets a whole filter or none.
 */
#include "platform/SqlFilter.h"

#include "platform/SqlDatabase.h"

namespace
{

// Bounds the recursion between condition() and term(), and so the stack a filter can use. 32
// nested parentheses pass; the 33rd opens at depth 32 and is refused.
constexpr int kMaxDepth = 32;

enum class TokenKind { End, Name, Text, Number, Operator, Open, Close, And, Or };

struct Token {
    TokenKind kind = TokenKind::End;
    QString text; // name, text value, number or operator as written
    int position = 0;
};

class FilterParser
{
public:
    FilterParser(const QString& text, const QStringList& columns)
        : m_text(text)
        , m_columns(columns)
    {
    }

    SqlFilter parse()
    {
        advance();
        if (m_token.kind == TokenKind::End)
            return {};
        SqlFilter result;
        result.condition = condition(0);
        // condition() stops at the first token it cannot join, so leftovers such as the second
        // name in "A = 1 B = 2" or a stray ')' are caught here.
        if (m_token.kind != TokenKind::End)
            fail(QStringLiteral("expected AND, OR or the end"));
        result.params = std::move(m_params);
        return result;
    }

private:
    // Joins terms as written, adding no grouping of its own: A = 1 OR B = 2 AND C = 3 keeps its
    // order, and SQL's precedence binds the AND first.
    QString condition(int depth)
    {
        QString sql = term(depth);
        while (m_token.kind == TokenKind::And || m_token.kind == TokenKind::Or) {
            const QString joiner = m_token.kind == TokenKind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
            advance();
            sql += joiner + term(depth);
        }
        return sql;
    }

    QString term(int depth)
    {
        if (m_token.kind == TokenKind::Open) {
            if (depth >= kMaxDepth)
                fail(QStringLiteral("parentheses nested too deep"));
            advance();
            const QString inner = condition(depth + 1);
            if (m_token.kind != TokenKind::Close)
                fail(QStringLiteral("expected ')'"));
            advance();
            return QChar('(') + inner + QChar(')');
        }
        if (m_token.kind != TokenKind::Name)
            fail(QStringLiteral("expected a field name"));
        // Looked up before advance() replaces m_token, so an unknown field is reported at its own
        // position.
        const QString column = columnNamed(m_token.text);
        advance();

        // word() gives LIKE no kind of its own; it acts as an operator only in this place, so a
        // column may bear that name.
        const bool like
            = m_token.kind == TokenKind::Name && m_token.text.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0;
        if (m_token.kind != TokenKind::Operator && !like)
            fail(QStringLiteral("expected a comparison operator"));
        QString op = like ? QStringLiteral("LIKE") : m_token.text;
        if (op == QLatin1String("!="))
            op = QStringLiteral("<>");
        advance();

        if (m_token.kind == TokenKind::Text)
            m_params.append(like ? likePattern(m_token.text) : QVariant(m_token.text));
        else if (m_token.kind == TokenKind::Number)
            m_params.append(numberValue(m_token.text));
        else
            fail(QStringLiteral("expected a quoted text or a number"));
        advance();

        const QString field = SqlDatabase::quoteIdentifier(column);
        // ESCAPE names the backslash that likePattern() puts before literal characters. The
        // two-argument arg() fills both places in one pass, so a "%2" within a column name stays
        // as it is.
        return like ? QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(field) : QStringLiteral("%1 %2 ?").arg(field, op);
    }

    QString columnNamed(const QString& name) const
    {
        for (const QString& column : m_columns) {
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                return column;
        }
        fail(QStringLiteral("unknown field '%1'").arg(name));
    }

    // The pattern A*_1 becomes A%\_1: the star turns into SQL's wildcard, while the underscore, a
    // wildcard to SQL, is escaped to stand for itself.
    static QVariant likePattern(const QString& pattern)
    {
        QString sql;
        sql.reserve(pattern.size());
        for (const QChar c : pattern) {
            if (c == QChar('*') || c == QChar('%'))
                sql += QChar('%');
            else if (c == QChar('_') || c == QChar('\\')) {
                sql += QChar('\\');
                sql += c;
            } else
                sql += c;
        }
        return sql;
    }

    QVariant numberValue(const QString& text) const
    {
        bool ok = false;
        // Whole numbers stay integers, as a double holds them exactly only up to 2^53. One beyond
        // the qint64 range, such as 9223372036854775808, falls through to the double.
        if (!text.contains(QChar('.')) && !text.contains(QChar('e'), Qt::CaseInsensitive)) {
            const qint64 whole = text.toLongLong(&ok);
            if (ok)
                return whole;
        }
        const double real = text.toDouble(&ok); // C locale: '.' whatever the user's settings
        // number() gathers its characters loosely, so 1.2.3 or 1e gets this far and is refused
        // here.
        if (!ok)
            fail(QStringLiteral("'%1' is no number").arg(text));
        return real;
    }

    // ---------------------------------------------------------------- tokens

    void advance()
    {
        skipBlanks();
        m_token = Token {};
        // Set after the blanks and before the token is cut, so fail() points at the token's first
        // character even when the cutting fails.
        m_token.position = m_pos;
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text[m_pos];
        if (c == QChar('('))
            single(TokenKind::Open);
        else if (c == QChar(')'))
            single(TokenKind::Close);
        else if (c == QChar('\''))
            quotedText();
        else if (c == QChar('['))
            bracketedName();
        else if (c.isDigit() || ((c == QChar('-') || c == QChar('+') || c == QChar('.')) && startsNumber()))
            number();
        else if (QStringLiteral("=<>!").contains(c))
            comparison();
        else if (c.isLetter() || c == QChar('_'))
            word();
        else
            fail(QStringLiteral("unexpected character '%1'").arg(c));
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    void single(TokenKind kind)
    {
        m_token.kind = kind;
        ++m_pos;
    }

    // Tells a number from a lone sign or point: -5, .5 and -.5 pass, while - and -A do not.
    bool startsNumber() const
    {
        int i = m_pos + 1;
        if (m_text[m_pos] != QChar('.') && i < m_text.size() && m_text[i] == QChar('.'))
            ++i;
        return i < m_text.size() && m_text[i].isDigit();
    }

    void quotedText()
    {
        QString value;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                fail(QStringLiteral("text without closing quote"));
            // m_pos now stands behind c, so after a quote the next character tells a doubled quote
            // from the closing one.
            const QChar c = m_text[m_pos++];
            if (c != QChar('\'')) {
                value += c;
            } else if (m_pos < m_text.size() && m_text[m_pos] == QChar('\'')) {
                value += c;
                ++m_pos;
            } else {
                break;
            }
        }
        m_token.kind = TokenKind::Text;
        m_token.text = value;
    }

    // The name skips the keyword test of word(), so [Or] is a field name; blanks inside the
    // brackets are kept.
    void bracketedName()
    {
        const int close = m_text.indexOf(QChar(']'), m_pos + 1);
        if (close < 0)
            fail(QStringLiteral("field name without closing ']'"));
        m_token.kind = TokenKind::Name;
        m_token.text = m_text.mid(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
    }

    void number()
    {
        const int start = m_pos;
        if (m_text[m_pos] == QChar('-') || m_text[m_pos] == QChar('+'))
            ++m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            // A sign belongs to the number only right after the e: 1e-5 is one token, while 3-2
            // ends at 3.
            const bool exponentSign = (c == QChar('-') || c == QChar('+')) && m_pos > start
                && (m_text[m_pos - 1] == QChar('e') || m_text[m_pos - 1] == QChar('E'));
            if (!(c.isDigit() || c == QChar('.') || c == QChar('e') || c == QChar('E') || exponentSign))
                break;
            ++m_pos;
        }
        m_token.kind = TokenKind::Number;
        m_token.text = m_text.mid(start, m_pos - start);
    }

    void comparison()
    {
        // The two-character operators come first; otherwise <= would be read as < with = left
        // over.
        static const char* const kOperators[] = { "<=", ">=", "<>", "!=", "=", "<", ">" };
        for (const char* op : kOperators) {
            const QLatin1String candidate(op);
            if (QStringView(m_text).mid(m_pos).startsWith(candidate)) {
                m_token.kind = TokenKind::Operator;
                m_token.text = candidate;
                m_pos += candidate.size();
                return;
            }
        }
        fail(QStringLiteral("unknown operator"));
    }

    void word()
    {
        const int start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QChar('_')))
            ++m_pos;
        m_token.text = m_text.mid(start, m_pos - start);
        if (m_token.text.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0)
            m_token.kind = TokenKind::And;
        else if (m_token.text.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0)
            m_token.kind = TokenKind::Or;
        else
            m_token.kind = TokenKind::Name;
    }

    [[noreturn]] void fail(const QString& what) const
    {
        throw ESqlFilterError(QStringLiteral("过滤条件无法识别：%1").arg(m_text),
            QStringLiteral("%1 at position %2 of filter \"%3\"").arg(what).arg(m_token.position).arg(m_text));
    }

    // References, not copies: the arguments must outlive the parser.
    const QString& m_text;
    const QStringList& m_columns;
    int m_pos = 0;
    Token m_token;
    QVariantList m_params;
};

} // namespace

SqlFilter SqlFilter::parse(const QString& text, const QStringList& columns)
{
    return FilterParser(text, columns).parse();
}
