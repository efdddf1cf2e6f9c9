/*
 * Runs filter expressions over six rows in memory and checks which records they keep or which
 * error they raise. The rows go from the provider through dataSet, which exprs reaches by a
 * callback. run() prepares a filter and evaluates it twice, record by record and over the whole
 * list, and the two answers have to agree. A result is the kept codes in record order, or the
 * error text, so one string comparison covers both.
 */
#include "dataset/TndLogicalExprs.h"
#include "platform/DayNumber.h"
#include "tests/dataset/FakeProvider.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// A data set with a field of each type the filters compare, over six rows.
class FilterFixture : public testing::Test
{
protected:
    FilterFixture()
    {
        // Columns and rows have to be in place before Open, which reads them from the provider.
        provider.columns = {
            { QStringLiteral("Code"), TndFieldType::String, 20 },
            { QStringLiteral("Name"), TndFieldType::String, 20 },
            { QStringLiteral("Price"), TndFieldType::Float },
            { QStringLiteral("Qty"), TndFieldType::Integer },
            { QStringLiteral("Amount"), TndFieldType::Currency },
            { QStringLiteral("Done"), TndFieldType::Boolean },
            { QStringLiteral("Day"), TndFieldType::DateTime },
            { QStringLiteral("Note"), TndFieldType::Memo },
            { QStringLiteral("Wide"), TndFieldType::WideString },
        };
        const QVariant null;
        // Dates go in as day numbers, the form a DateTime field holds, so they order as plain
        // numbers.
        const auto day = [](int y, int m, int d) { return QVariant(toDayNumber(QDate(y, m, d))); };
        // The third row has nulls in Name, Day, Note and Wide for the null cases. The last one is
        // named "@1" so that a quoted field name, once replaced by its reference, still has
        // something to match.
        provider.rows = {
            { "12", "ABC", 100.5, 5, 2.5, true, day(2024, 1, 5), "memo", QStringLiteral("宽") },
            { "21", "abd", 100.0, 10, 1.25, false, day(2024, 2, 1), "memo", "a" },
            { "13", null, 50.0, -3, 0.0, false, null, null, null },
            { "Portland", "xab", 200.0, 7, 10.0, true, day(2023, 12, 31), "x", "b" },
            { "40", "AB", 1.0, 1, 1.0, false, day(2024, 1, 1), "y", "c" },
            { "50", "@1", 2.0, 2, 2.0, false, day(2024, 1, 1), "z", "d" },
        };
        dataSet.SetProvider(&provider);
        dataSet.Open();
    }

    // The codes of the records the filter keeps, or the error it raises;
    // record by record and over the whole list at once alike.
    QString run(const QString& filter)
    {
        exprs.Prepare(filter);
        QString single = keptOneByOne();
        // Prepared again because an unknown field clears the expression during the first pass;
        // without this the second pass would run an empty filter and report no error.
        exprs.Prepare(filter);
        EXPECT_EQ(keptAtOnce(), single);
        return single;
    }

    QString keptOneByOne()
    {
        QStringList kept;
        try {
            for (int i = 0; i < dataSet.RecordCount(); ++i) {
                if (exprs.Evaluate(dataSet.Records(i)))
                    kept << dataSet.Records(i)->Values(0)->AsString();
            }
        } catch (const EndLogicalExprs& e) {
            // An error discards the codes collected so far: the result is either a full list or
            // the message.
            return QStringLiteral("error: ") + e.userMessage();
        }
        return kept.join(QLatin1Char(' '));
    }

    QString keptAtOnce()
    {
        const std::vector<TndDataRecord*> records = dataSet.GetRecordList();
        // Filled by EvaluateMany with one entry per record, in the order of records.
        std::vector<char> verdicts;
        try {
            exprs.EvaluateMany(records.data(), records.size(), verdicts);
        } catch (const EndLogicalExprs& e) {
            return QStringLiteral("error: ") + e.userMessage();
        }
        QStringList kept;
        for (size_t i = 0; i < records.size(); ++i) {
            if (verdicts[i])
                kept << records[i]->Values(0)->AsString();
        }
        return kept.join(QLatin1Char(' '));
    }

    // Declared ahead of dataSet, which keeps a pointer to it, and so destroyed after it. The
    // callback in exprs likewise refers to a member declared before it.
    FakeProvider provider;
    TndDataSet dataSet { QStringLiteral("nddFilter") };
    TndLogicalExprs exprs { [this] { return static_cast<const TndDataSet*>(&dataSet); } };
};

} // namespace

TEST_F(FilterFixture, KeepsTheRecordsTheExpressionHolds)
{
    // Kept codes are listed in record order. In Qty = 5 or Qty = 10 and Code = 21 the "or" is
    // taken first and holds for 12 and 21, then the "and" leaves 21. With brackets around the
    // right-hand pair, 12 stays as well.
    struct Case {
        const char16_t* filter;
        const char16_t* kept;
    } cases[] = {
        // comparisons by the field's type
        { u"Price > 100", u"12 Portland" },
        { u"Price >= 100", u"12 21 Portland" },
        { u"Qty >= 5", u"12 21 Portland" },
        { u"Qty < 0", u"13" },
        { u"Amount > 1.25", u"12 Portland 50" },
        { u"Amount = 1.25", u"21" },
        { u"Done = true", u"12 Portland" },
        { u"Done < True", u"21 13 40 50" },
        { u"Day >= '2024/01/05'", u"12 21" },
        { u"Day < 2024-01-01", u"13 Portland" }, // a null date reads as day 0
        { u"Wide = '宽'", u"12" },
        { u"Name > 'AB'", u"12 21 Portland" },
        { u"Name < 'a'", u"12 13 40 50" }, // letter case counts; a null name reads as empty text
        // null
        { u"Name = null", u"13" },
        { u"Name >= null", u"12 21 Portland 40 50" },
        { u"Name <> NULL", u"12 21 Portland 40 50" },
        // masks
        { u"Code like '1*'", u"12 13" },
        { u"Name like 'ab*'", u"12 21 40" }, // ABC, abd and AB; not xab
        { u"Name like '?B'", u"40" },
        { u"Code like 'P[a-p]rt*'", u"Portland" },
        // Memo compares false except with null
        { u"Note = 'memo'", u"" },
        { u"Note <> 'memo'", u"" },
        { u"Note like '*'", u"" },
        { u"Note = null", u"13" },
        // "or" binds tighter than "and"
        { u"Code like '1*' and Name <> null", u"12" },
        { u"Qty = 5 or Qty = 10 and Code = 21", u"21" },
        { u"(Qty = 5 or Qty = 10) and Code = 21", u"21" },
        { u"Qty = 5 or (Qty = 10 and Code = 21)", u"12 21" },
        { u"Code LIKE '1*' AND price > 100", u"12" },
        // blanks go before parsing, inside quotes too
        { u"Name = 'A B'", u"40" },
        // a quoted word naming a field becomes its reference
        { u"Name = 'Code'", u"50" },
        // the quotes protect the "or" and "and" inside Portland
        { u"Code = 'Portland'", u"Portland" },
        // a lone operand is a truth value
        { u"true", u"12 21 13 Portland 40 50" },
        { u"TRUE", u"12 21 13 Portland 40 50" },
        { u"0", u"" },
        { u"false", u"" },
        { u"Code", u"12 21 13 Portland 40 50" }, // a name at the very end stays a word
        { u"", u"" },
    };
    for (const Case& c : cases) {
        const QString filter = QString::fromUtf16(c.filter);
        SCOPED_TRACE(filter.toStdString());
        EXPECT_EQ(run(filter), QString::fromUtf16(c.kept));
    }
}

TEST_F(FilterFixture, RaisesItsErrorsAsEndLogicalExprs)
{
    // The value is read in the type of the field on the left, which is why the messages differ.
    // The left operand is always looked up as a field, so 100 < Price asks for a field named 100.
    // "= 1" has one operand too few and runs into the empty stack.
    struct Case {
        const char* filter;
        const char* message;
    } cases[] = {
        { "Price > abc", "'abc' is not a valid floating point value" },
        { "Qty = 1.5", "'1.5' is not a valid integer value" },
        { "Done = maybe", "'maybe' is not a valid boolean value" },
        { "Amount > x1", "'x1' is not a valid floating point value" },
        { "Day = 'someday'", "'someday' is not a valid date and time" },
        { "Nme = 'x'", "Can not find field Nme" },
        { "100 < Price", "Can not find field 100" },
        { "Code = 12 and x", "'x' is not a valid boolean value" },
        { "Code = Portland", "'tl' is not a valid boolean value" }, // split at its "or" and "and"
        { "= 1", "List index out of bounds (-1)" },
        { "Code like '[a'", "'[a' is an invalid mask at (3)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // Prepare stands outside the try blocks in run, so these errors have to come from
        // evaluating and not from preparing.
        EXPECT_EQ(run(QString::fromLatin1(c.filter)), QStringLiteral("error: ") + QString::fromLatin1(c.message));
    }
}

TEST_F(FilterFixture, AMissingFieldClearsTheExpression)
{
    // The second comparison is never reached: the missing field stops evaluation even though Code
    // = 12 holds for the first record.
    EXPECT_EQ(run(QStringLiteral("Nme = 'x' or Code = 12")), QStringLiteral("error: Can not find field Nme"));
    EXPECT_TRUE(exprs.IsEmpty());
    EXPECT_EQ(exprs.FieldRefs().Count(), 0);
    // Until the next Prepare every record fails.
    EXPECT_FALSE(exprs.Evaluate(dataSet.Records(0)));
    // With no expression left the answer is false without looking at the record, so even a null
    // pointer is accepted here.
    EXPECT_FALSE(exprs.Evaluate(nullptr));
}

TEST_F(FilterFixture, PrepareGivesThePostfixTokensOneALine)
{
    QString postfix;
    exprs.Prepare(QStringLiteral("Code like '1*' and Name <> null"), postfix);
    // Every token is followed by a line break, the last one included.
    EXPECT_EQ(postfix, QStringLiteral("@0\n'1*'\nlike\n@1\nnull\n<>\nand\n"));
    EXPECT_EQ(exprs.FieldRefs().Strings(1), QStringLiteral("@1=Name"));
    // An empty filter also empties the text left in postfix by the call before.
    exprs.Prepare(QString(), postfix);
    EXPECT_TRUE(postfix.isEmpty());
    EXPECT_TRUE(exprs.IsEmpty());
}
