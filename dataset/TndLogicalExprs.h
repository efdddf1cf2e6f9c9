#pragma once

#include "dataset/TndTypes.h"
#include "platform/QmError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TndField;
class TndMask;

QM_DECLARE_ERROR(EndLogicalExprs, EQmError);
// Reading or popping past the end of a string list ("List index out of bounds (%d)").
QM_DECLARE_ERROR(EListIndexError, EQmError);

// A stack of strings; the last item is the top.
class TStringStack
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    QString Peek() const;
    QString Pop();
    void Push(const QString& item) { m_items.append(item); }
    void Clear() { m_items.clear(); }

private:
    QStringList m_items;
};

// The field references of a filter: entries "@n=FieldName", n counting from 0
// in order of first appearance, one entry per field (names ignoring case).
class TndExprsFieldList
{
public:
    // The reference of a field ("@n"), adding an entry for a field not seen yet.
    QString referenceFor(const QString& fieldName);
    // The field name behind a reference; nothing when the text is no reference.
    std::optional<QString> fieldNameOf(const QString& reference) const;

    int Count() const { return static_cast<int>(m_fieldNames.size()); }
    // The entry at `index` as text, "@n=FieldName".
    QString Strings(int index) const;
    void Clear() { m_fieldNames.clear(); }

private:
    QStringList m_fieldNames; // position = n
};

// A filter expression: comparisons of a field with a literal, joined by "and"
// and "or" and grouped by parentheses. "or" binds tighter than "and".
//
// The text is read once (Prepare) into postfix tokens; Evaluate runs them per
// record. A comparison's left operand must be a field; its right operand is a
// literal read as the field's type (the word null tests for null). A single
// operand is a truth value by itself: true/false, "0" or nothing is false,
// anything else true. Every error comes as EndLogicalExprs.
class TndLogicalExprs
{
public:
    // The data set whose fields the expression names (that of the owning view).
    using DataSetSource = std::function<const TndDataSet*()>;

    explicit TndLogicalExprs(DataSetSource dataSetSource);
    ~TndLogicalExprs();
    TndLogicalExprs(const TndLogicalExprs&) = delete;
    TndLogicalExprs& operator=(const TndLogicalExprs&) = delete;

    // Reads a filter text; postfixText receives the tokens, one a line. An
    // empty text leaves the expression empty.
    void Prepare(const QString& filterText, QString& postfixText);
    void Prepare(const QString& filterText);
    // False for nullptr and for an empty expression.
    bool Evaluate(const TndDataRecord* record);
    // Evaluates many records in order: verdicts[i] is 1 when records[i]
    // holds. Faster than one Evaluate after another over large lists.
    void EvaluateMany(TndDataRecord* const* records, size_t count, std::vector<char>& verdicts);
    void Clear();

    bool IsEmpty() const { return m_postfix.isEmpty(); }
    const QStringList& PostfixList() const { return m_postfix; }
    const TndExprsFieldList& FieldRefs() const { return m_fieldRefs; }

    // Tells whether a name is a field of the filtered data, giving the
    // field's own spelling.
    using FieldLookup = std::function<std::optional<QString>(const QString& name)>;

    // Replaces every identifier that names a field by its reference "@n",
    // quoted words included. An identifier starts at a letter A-Z, runs over
    // letters and digits, and is looked up once a character follows it; one
    // that ends the text stays as it is.
    static QString substituteFields(const QString& text, const FieldLookup& lookup, TndExprsFieldList& refs);

    // Removes every blank and turns the text into postfix tokens. Operators
    // (lowered): and, or, =, <>, >, <, >=, <=, like, and the parentheses; they
    // are recognised in any letter case anywhere outside single quotes.
    static QStringList toPostfix(const QString& text);

    // Precedence of an operator token: "(" 0, "and" 1, "or" 2, comparisons 3;
    // -1 for anything else.
    static int precedence(const QString& token);

private:
    struct Token;

    void compile();
    bool evaluatePostfix(const TndDataRecord* record);
    bool truthOf(const Token* operand, bool quotesRemoved) const;
    bool compare(const Token& op, const Token* left, Token* literal, const TndDataRecord* record);
    const TndValue* fieldValue(const Token* left, const TndDataRecord* record);
    void prefetchValues(const TndDataRecord* record) const;
    void prefetchTexts(const TndDataRecord* record) const;

    DataSetSource m_dataSetSource;
    TndExprsFieldList m_fieldRefs;
    QStringList m_postfix;
    std::vector<Token> m_tokens;
    // The tokens as run: a comparison that follows its operands holds them.
    // How a comparison that holds its operands reads the field's value when
    // the record's value is that of the field resolved at Prepare.
    enum class Shortcut : quint8 { None, IsNull, NotNull, Never, LikeText, Text, Integer, Float, Currency };
    struct Step {
        Token* token;
        Token* left;
        Token* right;
        Shortcut shortcut;
    };
    static Shortcut shortcutOf(const Token& op, const Token& left, const Token& right);
    bool runShortcut(const Step& step, const TndValue* value);
    std::vector<Step> m_program;
    std::vector<Token> m_resultTokens; // "false" and "true" as literals
    std::vector<int> m_fieldIndexes; // the fields the expression reads
    std::vector<int> m_textFieldIndexes;
    std::vector<Token*> m_stack; // kept between records to spare allocations
};
