#pragma once

#include "platform/QmError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
class TndLogicalExprs
{
public:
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
};
