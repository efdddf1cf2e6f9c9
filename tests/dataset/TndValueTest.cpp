/*
 * Pins down how a single field value converts between types, using one record that has a field of
 * each type listed in the fixture. A test picks a value by type, assigns through one accessor and
 * reads back through others; helpers turn the result or the error into text, so that a table row
 * can expect either. The tables separate two kinds of refusal: a type mismatch, raised as a data
 * set error naming the value and the field, and a failed conversion, raised as a convert error.
 * The fixture is built anew for each test, but the rows of one table share its record.
 */
#include "tests/dataset/FakeProvider.h"

#include "dataset/TndConvert.h"
#include "dataset/TndDataSet.h"
#include "tests/support/QtPrinters.h"

#include <QDate>
#include <gtest/gtest.h>

namespace
{

using T = TndFieldType;

// One field of every type, named after it ("FString", "FInteger", ...).
class AllTypes : public testing::Test
{
protected:
    // Builds the data set in the order it is used: fields first, then their sizes, then the
    // provider, and only then open and add the record whose values the tests work on. A type added
    // to this list gets its field and value without further code, but the expected tables need
    // rows for it.
    AllTypes()
    {
        const std::pair<const char*, T> types[] = {
            { "FString", T::String },
            { "FSmallint", T::Smallint },
            { "FInteger", T::Integer },
            { "FWord", T::Word },
            { "FBoolean", T::Boolean },
            { "FFloat", T::Float },
            { "FCurrency", T::Currency },
            { "FBCD", T::BCD },
            { "FDateTime", T::DateTime },
            { "FMemo", T::Memo },
            { "FWideString", T::WideString },
            { "FFMTBcd", T::FMTBcd },
        };
        for (const auto& [name, type] : types) {
            TndField* field = dataSet.Fields().Add();
            field->SetFieldName(QString::fromLatin1(name));
            field->SetDataType(type);
        }
        // Short sizes, so that cutting shows with short samples: ten characters here and five for
        // the wide text. The other fields keep the size that comes with their type.
        dataSet.FindField(QStringLiteral("FString"))->SetDataSize(10);
        dataSet.FindField(QStringLiteral("FWideString"))->SetDataSize(5);
        dataSet.SetProvider(&provider);
        dataSet.Open();
        record = dataSet.AddRecord(false);
    }

    // Takes the first match, which is unambiguous because the fixture has one field per type.
    // Returns null for a type without a field, and the callers use the result unchecked, so ask
    // only for types in the fixture's list.
    TndValue* value(T type) const
    {
        for (int i = 0; i < record->ValueList().Count(); ++i) {
            if (record->Values(i)->DataType() == type)
                return record->Values(i);
        }
        return nullptr;
    }

    // Keep this order: members are destroyed in reverse, so the data set goes before the provider
    // it points to. The record comes from the data set and is not deleted here.
    FakeProvider provider;
    TndDataSet dataSet { QStringLiteral("nddAll") };
    TndDataRecord* record = nullptr;
};

// Runs a call and describes what came of it: its text, or the error.
QString outcome(const std::function<QString()>& call)
{
    // The prefix tells the two error kinds apart, so a test fails when the right text comes with
    // the wrong kind. An exception of another type passes through and fails the test.
    try {
        return call();
    } catch (const EConvertError& e) {
        return QStringLiteral("convert: ") + e.userMessage();
    } catch (const EndDataSet& e) {
        return QStringLiteral("error: ") + e.userMessage();
    }
}

QString describe(const QVariant& v)
{
    // Null is handled first because it has no useful type name. The type name in front of the text
    // tells an int 42 from a double 42, which would otherwise read the same.
    if (ndIsNull(v))
        return QStringLiteral("Null");
    return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + ndVariantToText(v);
}

QString mismatchText(const char* value, const char* field)
{
    // Both arguments go into one call, so a value that itself contains a place marker is not
    // substituted again. Results are compared whole, so this wording must equal the raised message
    // letter for letter.
    return QStringLiteral("error: Type mismached, can not assign value [%1] to field [nddAll.%2]")
        .arg(QString::fromUtf8(value), QString::fromLatin1(field));
}

} // namespace

TEST_F(AllTypes, ReadsEveryTypeAsEveryAccessor)
{
    // Halves go to the even neighbour when read as an integer: 2.5 gives 2, 3.5 gives 4 and 12.5
    // gives 12. Currency keeps four decimals, so 0.123456789 reads as 0.1235. Text is parsed for a
    // float but refused for an integer, even when it holds "-7". A boolean read as a float goes
    // through its text, hence the complaint about 'True'. Dates are days counted from 1899/12/30,
    // so noon on 2000/01/01 is 36526.5.
    const struct {
        T type;
        const char* field;
        const char* text; // assigned through SetAsString
        const char* asString;
        // A full string and not a literal, because a refusal is expected here as text put together
        // by mismatchText.
        QString asInteger;
        QString asFloat;
        QString asCurrency;
        const char* asVariant;
    } cases[] = {
        { T::String, "FString", "12.5", "12.5", mismatchText("0", "FString"), "12.5", mismatchText("0", "FString"),
            "QString:12.5" },
        { T::String, "FString", "abc", "abc", mismatchText("0", "FString"),
            "convert: 'abc' is not a valid floating point value", mismatchText("0", "FString"), "QString:abc" },
        { T::Memo, "FMemo", "-7", "-7", mismatchText("0", "FMemo"), "-7", mismatchText("0", "FMemo"), "QString:-7" },
        { T::WideString, "FWideString", "中文", "中文", mismatchText("0", "FWideString"),
            "convert: '中文' is not a valid floating point value", mismatchText("0", "FWideString"), "QString:中文" },
        { T::Smallint, "FSmallint", "-3", "-3", "-3", "-3", mismatchText("0", "FSmallint"), "int:-3" },
        { T::Integer, "FInteger", "42", "42", "42", "42", mismatchText("0", "FInteger"), "int:42" },
        { T::Word, "FWord", "65535", "65535", "65535", "65535", mismatchText("0", "FWord"), "int:65535" },
        { T::Boolean, "FBoolean", "true", "True", mismatchText("0", "FBoolean"),
            "convert: 'True' is not a valid floating point value", mismatchText("0", "FBoolean"), "bool:True" },
        { T::Float, "FFloat", "2.5", "2.5", "2", "2.5", "2.5", "double:2.5" },
        { T::Float, "FFloat", "3.5", "3.5", "4", "3.5", "3.5", "double:3.5" },
        { T::Float, "FFloat", "0.123456789", "0.123456789", "0", "0.123456789", "0.1235", "double:0.123456789" },
        { T::Currency, "FCurrency", "2.5", "2.5", "2", "2.5", "2.5", "double:2.5" },
        { T::Currency, "FCurrency", "3.5", "3.5", "4", "3.5", "3.5", "double:3.5" },
        { T::BCD, "FBCD", "-1.2345", "-1.2345", "-1", "-1.2345", "-1.2345", "double:-1.2345" },
        { T::DateTime, "FDateTime", "2000/01/01 12:00:00", "2000/01/01 12:00:00", mismatchText("0", "FDateTime"),
            mismatchText("0", "FDateTime"), mismatchText("0", "FDateTime"), "double:36526.5" },
        { T::FMTBcd, "FFMTBcd", "12.50", "12.5", "12", "12.5", "12.5", "TndBcd:12.5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        TndValue* v = value(c.type);
        // Assigned as text for every type, so the row also covers parsing: "12.50" loses its
        // trailing zero on the way in.
        v->SetAsString(QString::fromUtf8(c.text));
        EXPECT_EQ(outcome([&] { return v->AsString(); }), QString::fromUtf8(c.asString));
        EXPECT_EQ(outcome([&] { return QString::number(v->AsInteger()); }), c.asInteger);
        EXPECT_EQ(outcome([&] { return ndFloatToStr(v->AsFloat()); }), c.asFloat);
        EXPECT_EQ(outcome([&] { return ndCurrToStr(v->AsCurrency()); }), c.asCurrency);
        EXPECT_EQ(describe(v->AsVariant()), QString::fromUtf8(c.asVariant));
    }
}

TEST_F(AllTypes, OwnTypeAccessorsServeTheirTypeOnly)
{
    value(T::DateTime)->SetAsDateTime(45000.25);
    value(T::Boolean)->SetAsBoolean(true);
    value(T::FMTBcd)->SetAsBCD(*TndBcd::fromString(u"3.25"));
    EXPECT_EQ(value(T::DateTime)->AsDateTime(), 45000.25);
    EXPECT_TRUE(value(T::Boolean)->AsBoolean());
    EXPECT_EQ(value(T::FMTBcd)->AsBCD().toString(), QStringLiteral("3.25"));

    // The fields need a value first, because a null reads as zero through any of these accessors
    // and raises nothing. The refusal then quotes the zero of the requested type and not the
    // stored 1: day 0 prints as 1899/12/30 and a boolean as False.
    value(T::Float)->SetAsFloat(1);
    value(T::Integer)->SetAsInteger(1);
    EXPECT_EQ(
        outcome([&] { return ndFloatToStr(value(T::Float)->AsDateTime()); }), mismatchText("1899/12/30", "FFloat"));
    EXPECT_EQ(outcome([&] { return ndBoolToStr(value(T::Integer)->AsBoolean()); }), mismatchText("False", "FInteger"));
    EXPECT_EQ(outcome([&] { return value(T::Float)->AsBCD().toString(); }), mismatchText("0", "FFloat"));
}

TEST_F(AllTypes, NullReadsAsEmptyOrZeroWhateverTheType)
{
    for (int i = 0; i < record->ValueList().Count(); ++i) {
        const TndValue* v = record->Values(i);
        SCOPED_TRACE(v->FieldName().toStdString());
        ASSERT_TRUE(v->IsNull());
        // Qt compares a null string and an empty one as equal, so this asks only for emptiness.
        EXPECT_EQ(v->AsString(), QString());
        EXPECT_EQ(v->AsInteger(), 0);
        EXPECT_EQ(v->AsFloat(), 0.0);
        // Compares the raw integer behind the amount, which counts ten-thousandths: 123456 stands
        // for 12.3456.
        EXPECT_EQ(v->AsCurrency().scaled, 0);
        EXPECT_FALSE(v->AsBoolean());
        EXPECT_EQ(v->AsDateTime(), 0.0);
        EXPECT_TRUE(ndIsNull(v->AsVariant()));
    }
}

TEST_F(AllTypes, WritesEveryAccessorIntoEveryType)
{
    // Narrow integers wrap instead of failing: 70000 less 65536 is 4464, and -1 in an unsigned
    // word is 65535. The source accessor matters as much as the target: a date takes the integer
    // 45000 but refuses the float 2.5, and "x" for an integer is a mismatch through SetAsString
    // but a convert error through SetAsVariant. The float 0.12345 is 1234.5 ten-thousandths and
    // ends as 0.1234. A date at midnight prints without its time.
    const struct {
        const char* what;
        T type;
        const char* field;
        std::function<void(TndValue*)> assign;
        QString expected; // AsString afterwards, or the error
    } cases[] = {
        { "text cut to DataSize", T::String, "FString",
            [](TndValue* v) { v->SetAsString(QStringLiteral("abcdefghijkl")); }, QStringLiteral("abcdefghij") },
        { "wide text cut to DataSize", T::WideString, "FWideString",
            [](TndValue* v) { v->SetAsString(QStringLiteral("中文字符测试")); }, QStringLiteral("中文字符测") },
        { "smallint keeps low 16 bits", T::Smallint, "FSmallint",
            [](TndValue* v) { v->SetAsString(QStringLiteral("70000")); }, QStringLiteral("4464") },
        { "word keeps low 16 bits", T::Word, "FWord", [](TndValue* v) { v->SetAsString(QStringLiteral("-1")); },
            QStringLiteral("65535") },
        { "smallint from no integer", T::Smallint, "FSmallint",
            [](TndValue* v) { v->SetAsString(QStringLiteral("x")); }, mismatchText("x", "FSmallint") },
        { "integer from a decimal text", T::Integer, "FInteger",
            [](TndValue* v) { v->SetAsString(QStringLiteral("1.5")); }, mismatchText("1.5", "FInteger") },
        { "boolean from TRUE", T::Boolean, "FBoolean", [](TndValue* v) { v->SetAsString(QStringLiteral("TRUE")); },
            QStringLiteral("True") },
        { "boolean from another text", T::Boolean, "FBoolean",
            [](TndValue* v) { v->SetAsString(QStringLiteral("yes")); }, QStringLiteral("False") },
        { "float from exponent text", T::Float, "FFloat", [](TndValue* v) { v->SetAsString(QStringLiteral("1e3")); },
            QStringLiteral("1000") },
        { "float from no number", T::Float, "FFloat", [](TndValue* v) { v->SetAsString(QStringLiteral("abc")); },
            mismatchText("abc", "FFloat") },
        { "currency rounded to 4 decimals", T::Currency, "FCurrency",
            [](TndValue* v) { v->SetAsString(QStringLiteral("1.23456")); }, QStringLiteral("1.2346") },
        { "currency from no number", T::Currency, "FCurrency",
            [](TndValue* v) { v->SetAsString(QStringLiteral("abc")); },
            QStringLiteral("convert: 'abc' is not a valid floating point value") },
        { "date from text", T::DateTime, "FDateTime", [](TndValue* v) { v->SetAsString(QStringLiteral("2000-01-01")); },
            QStringLiteral("2000/01/01") },
        { "date from no date", T::DateTime, "FDateTime", [](TndValue* v) { v->SetAsString(QStringLiteral("abc")); },
            QStringLiteral("convert: 'abc' is not a valid date and time") },
        { "decimal from no number", T::FMTBcd, "FFMTBcd", [](TndValue* v) { v->SetAsString(QStringLiteral("abc")); },
            mismatchText("abc", "FFMTBcd") },

        { "integer into text", T::String, "FString", [](TndValue* v) { v->SetAsInteger(7); },
            mismatchText("7", "FString") },
        { "integer into smallint", T::Smallint, "FSmallint", [](TndValue* v) { v->SetAsInteger(70000); },
            QStringLiteral("4464") },
        { "integer into boolean", T::Boolean, "FBoolean", [](TndValue* v) { v->SetAsInteger(1); },
            mismatchText("1", "FBoolean") },
        { "integer into float", T::Float, "FFloat", [](TndValue* v) { v->SetAsInteger(7); }, QStringLiteral("7") },
        { "integer into currency", T::Currency, "FCurrency", [](TndValue* v) { v->SetAsInteger(7); },
            QStringLiteral("7") },
        { "integer into date", T::DateTime, "FDateTime", [](TndValue* v) { v->SetAsInteger(45000); },
            QStringLiteral("2023/03/15") },
        { "integer into decimal", T::FMTBcd, "FFMTBcd", [](TndValue* v) { v->SetAsInteger(-7); },
            QStringLiteral("-7") },

        { "float into text", T::String, "FString", [](TndValue* v) { v->SetAsFloat(2.5); }, QStringLiteral("2.5") },
        { "float into boolean", T::Boolean, "FBoolean", [](TndValue* v) { v->SetAsFloat(1); },
            QStringLiteral("False") },
        { "float into smallint", T::Smallint, "FSmallint", [](TndValue* v) { v->SetAsFloat(2.5); },
            QStringLiteral("2") },
        { "float into integer", T::Integer, "FInteger", [](TndValue* v) { v->SetAsFloat(3.5); }, QStringLiteral("4") },
        { "float into currency", T::Currency, "FCurrency", [](TndValue* v) { v->SetAsFloat(0.12345); },
            QStringLiteral("0.1234") },
        { "float into date", T::DateTime, "FDateTime", [](TndValue* v) { v->SetAsFloat(2.5); },
            mismatchText("2.5", "FDateTime") },
        { "float into decimal", T::FMTBcd, "FFMTBcd", [](TndValue* v) { v->SetAsFloat(0.1); }, QStringLiteral("0.1") },

        { "currency into text", T::String, "FString",
            [](TndValue* v) { v->SetAsCurrency(TndCurrency::fromScaled(123456)); },
            mismatchText("12.3456", "FString") },
        { "currency into integer", T::Integer, "FInteger",
            [](TndValue* v) { v->SetAsCurrency(TndCurrency::fromScaled(123456)); },
            mismatchText("12.3456", "FInteger") },
        { "currency into float", T::Float, "FFloat",
            [](TndValue* v) { v->SetAsCurrency(TndCurrency::fromScaled(123456)); }, QStringLiteral("12.3456") },
        { "currency into decimal", T::FMTBcd, "FFMTBcd",
            [](TndValue* v) { v->SetAsCurrency(TndCurrency::fromScaled(123456)); }, QStringLiteral("12.3456") },

        { "boolean into integer", T::Integer, "FInteger", [](TndValue* v) { v->SetAsBoolean(true); },
            mismatchText("True", "FInteger") },
        { "date into float", T::Float, "FFloat", [](TndValue* v) { v->SetAsDateTime(36526.5); },
            mismatchText("2000/01/01 12:00:00", "FFloat") },

        { "variant double into text", T::String, "FString", [](TndValue* v) { v->SetAsVariant(3.5); },
            QStringLiteral("3.5") },
        { "variant double into integer", T::Integer, "FInteger", [](TndValue* v) { v->SetAsVariant(2.5); },
            QStringLiteral("2") },
        { "variant text into integer", T::Integer, "FInteger",
            [](TndValue* v) { v->SetAsVariant(QStringLiteral("12")); }, QStringLiteral("12") },
        { "variant bad text into integer", T::Integer, "FInteger",
            [](TndValue* v) { v->SetAsVariant(QStringLiteral("x")); },
            QStringLiteral("convert: 'x' is not a valid integer value") },
        { "variant text into boolean", T::Boolean, "FBoolean",
            [](TndValue* v) { v->SetAsVariant(QStringLiteral("true")); }, QStringLiteral("True") },
        { "variant bad text into float", T::Float, "FFloat",
            [](TndValue* v) { v->SetAsVariant(QStringLiteral("abc")); },
            QStringLiteral("convert: 'abc' is not a valid floating point value") },
        { "variant double into currency", T::Currency, "FCurrency", [](TndValue* v) { v->SetAsVariant(1.5); },
            QStringLiteral("1.5") },
        { "variant date into date", T::DateTime, "FDateTime", [](TndValue* v) { v->SetAsVariant(QDate(2000, 1, 1)); },
            QStringLiteral("2000/01/01") },
        { "variant text into decimal", T::FMTBcd, "FFMTBcd",
            [](TndValue* v) { v->SetAsVariant(QStringLiteral("1.250")); }, QStringLiteral("1.25") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TndValue* v = value(c.type);
        // Many rows use the same field, so a value left by the row before could make an assignment
        // that did nothing look right.
        v->Clear();
        // Assignment and reading share one call, so an error from the assignment becomes the
        // result and the value is not read at all.
        EXPECT_EQ(outcome([&] {
            c.assign(v);
            return v->AsString();
        }),
            c.expected);
    }
}

TEST_F(AllTypes, AFailedAssignmentLeavesTheValueAsItWas)
{
    // Starts from a known value that is not zero, since a field wrongly cleared by the failure
    // would read as 0. The same bad text raises a different error type by each route, and after
    // both the 5 must still be there.
    TndValue* v = value(T::Integer);
    v->SetAsInteger(5);
    EXPECT_THROW(v->SetAsString(QStringLiteral("abc")), EndDataSet);
    EXPECT_THROW(v->SetAsVariant(QStringLiteral("abc")), EConvertError);
    EXPECT_EQ(v->AsInteger(), 5);
}

TEST_F(AllTypes, MemoKeepsUpTo65535CharactersWhateverItsDataSize)
{
    TndValue* memo = value(T::Memo);
    // The fixture sets no size for the memo, so 4000 is what the type brings along. It does not
    // limit the text: 70000 characters are cut at 65535 instead.
    ASSERT_EQ(memo->DataSize(), 4000);
    memo->SetAsString(QString(70000, QLatin1Char('x')));
    EXPECT_EQ(memo->AsString().size(), 65535);
}

TEST_F(AllTypes, EmptyTextAssignsNullWhateverTheType)
{
    // The sample texts must be valid for their type, because each value is first made non-null;
    // otherwise the check after the empty text would pass on a value that was null from the start.
    const std::pair<T, const char*> cases[] = { { T::String, "x" }, { T::Integer, "1" }, { T::Float, "1" },
        { T::DateTime, "2000/1/1" }, { T::Boolean, "True" } };
    for (const auto& [type, text] : cases) {
        TndValue* v = value(type);
        v->SetAsString(QString::fromLatin1(text));
        ASSERT_FALSE(v->IsNull());
        v->SetAsString(QString());
        EXPECT_TRUE(v->IsNull());
        EXPECT_EQ(v->AsString(), QString());
        EXPECT_TRUE(ndIsNull(v->AsVariant()));
    }
}

TEST_F(AllTypes, NullVariantClearsAndTypesReportTheirFixedSizes)
{
    TndValue* v = value(T::Float);
    v->SetAsFloat(1);
    // An invalid variant counts as null, so it clears the stored 1 instead of raising a conversion
    // error.
    v->SetAsVariant(QVariant());
    EXPECT_TRUE(v->IsNull());
    // Sizes for numbers, dates and booleans belong to the type, as the fixture sets none for them.
    // Only the 10 for the string comes from the fixture, so the two must change together.
    const std::pair<T, int> sizes[] = { { T::Smallint, 2 }, { T::Integer, 4 }, { T::Word, 2 }, { T::Boolean, 1 },
        { T::Float, 8 }, { T::Currency, 8 }, { T::BCD, 8 }, { T::DateTime, 8 }, { T::FMTBcd, 34 }, { T::String, 10 },
        { T::Memo, 4000 } };
    for (const auto& [type, size] : sizes)
        EXPECT_EQ(value(type)->DataSize(), size) << static_cast<int>(type);
}
