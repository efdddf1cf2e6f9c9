/*
 * Checks the text stages of TndLogicalExprs without any data set. substituteFields replaces field
 * names by references such as @0 and records them in a TndExprsFieldList; toPostfix then turns the
 * text into the token order in which it is evaluated. The last test covers the stack and the
 * reference list on their own. The expected lists also fix the parser's peculiar readings, on
 * which existing filters may depend.
 */
#include "dataset/TndLogicalExprs.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// Fields Code, Name, Price, as a data set would resolve them.
std::optional<QString> lookupField(const QString& name)
{
    // Returns the field's own spelling whatever the letter case asked for, so "code" and "CODE"
    // share one reference.
    for (const QString& field : { QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Price") }) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return std::nullopt;
}

} // namespace

TEST(TndLogicalExprsParse, SubstitutesFieldReferences)
{
    // References are numbered by first appearance. A name counts only when it is a whole word with
    // something after it: "Price2" is left alone, while a closing bracket is enough to end "Name".
    struct Case {
        const char16_t* text;
        const char16_t* substituted;
        QStringList entries;
    } cases[] = {
        { u"Code like '1*' and Name <> null", u"@0 like '1*' and @1 <> null", { "@0=Code", "@1=Name" } },
        { u"code = 1 or CODE = 2 ", u"@0 = 1 or @0 = 2 ", { "@0=Code" } },
        { u"Name = 'Code' ", u"@0 = '@1' ", { "@0=Name", "@1=Code" } }, // quotes do not protect a field name
        { u"100 < Price", u"100 < Price", {} }, // a name that ends the text stays
        { u"Nme = 'x'", u"Nme = 'x'", {} },
        { u"Price2=1 and Price>1 ", u"Price2=1 and @0>1 ", { "@0=Price" } },
        { u"名称=Name)", u"名称=@0)", { "@0=Name" } },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        // A new list for each case, so numbering starts again at @0.
        TndExprsFieldList refs;
        EXPECT_EQ(TndLogicalExprs::substituteFields(text, lookupField, refs), QString::fromUtf16(c.substituted));
        QStringList entries;
        for (int i = 0; i < refs.Count(); ++i)
            entries.append(refs.Strings(i));
        EXPECT_EQ(entries, c.entries);
    }
}

TEST(TndLogicalExprsParse, ConvertsToPostfixWithOrBindingTighterThanAnd)
{
    // The operator that binds tighter comes out first: in a=1 and b=2 or c=3 the "or" precedes the
    // "and". An unclosed bracket is left over as a token, and a surplus closing one vanishes.
    // Unquoted Portland reads as P or tl and, whose "and" lacks its right operand.
    struct Case {
        const char* text;
        QStringList postfix;
    } cases[] = {
        { "@0 like '1*' and @1 <> null", { "@0", "'1*'", "like", "@1", "null", "<>", "and" } },
        { "a=1 and b=2 or c=3", { "a", "1", "=", "b", "2", "=", "c", "3", "=", "or", "and" } },
        { "a=1 or b=2 and c=3", { "a", "1", "=", "b", "2", "=", "or", "c", "3", "=", "and" } },
        { "(a=1 and b=2) or c=3", { "a", "1", "=", "b", "2", "=", "and", "c", "3", "=", "or" } },
        { "a=1 and b=2 and c=3", { "a", "1", "=", "b", "2", "=", "and", "c", "3", "=", "and" } },
        { "Price > 1 AND Code LIKE 'x*'", { "Price", "1", ">", "Code", "'x*'", "like", "and" } },
        { "a>=1", { "a", "1", ">=" } },
        { "a<=1", { "a", "1", "<=" } },
        { "a<>1", { "a", "1", "<>" } },
        { "Name = 'A B'", { "Name", "'AB'", "=" } }, // blanks go before parsing, inside quotes too
        { "Code = 'Portland'", { "Code", "'Portland'", "=" } },
        { "Code = Portland", { "Code", "P", "=", "tl", "or", "and" } }, // split at its "or" and "and"
        { "(a=1", { "a", "1", "=", "(" } },
        { "a=1)", { "a", "1", "=" } },
        { "true", { "true" } },
        { "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TndLogicalExprs::toPostfix(QString::fromLatin1(c.text)), c.postfix);
    }
}

TEST(TndLogicalExprsParse, StringStackRaisesListIndexErrorWhenEmpty)
{
    TStringStack stack;
    stack.Push(QStringLiteral("a"));
    stack.Push(QStringLiteral("b"));
    EXPECT_EQ(stack.Peek(), QStringLiteral("b"));
    EXPECT_EQ(stack.Pop(), QStringLiteral("b"));
    EXPECT_EQ(stack.Pop(), QStringLiteral("a"));
    try {
        // The third Pop meets an empty stack and asks for the item at count - 1, hence the -1 in
        // the message.
        stack.Pop();
        ADD_FAILURE() << "no error";
    } catch (const EListIndexError& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("List index out of bounds (-1)"));
    }
    TndExprsFieldList refs;
    EXPECT_EQ(refs.referenceFor(QStringLiteral("Code")), QStringLiteral("@0"));
    EXPECT_EQ(refs.fieldNameOf(QStringLiteral("@0")), QStringLiteral("Code"));
    // Only references already handed out resolve, and only in their exact spelling: "@00" is not
    // taken for "@0".
    EXPECT_FALSE(refs.fieldNameOf(QStringLiteral("@1")));
    EXPECT_FALSE(refs.fieldNameOf(QStringLiteral("@00")));
    EXPECT_FALSE(refs.fieldNameOf(QStringLiteral("Code")));
}
