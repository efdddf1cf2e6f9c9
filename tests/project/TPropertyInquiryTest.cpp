/*
 * Checks reading and writing of named properties kept as text rows in a database table. Values go
 * in through WriteValue and come back through the typed reads, while helper functions insert or
 * list raw rows, so that storage form and conversion are tested separately. Listed rows have the
 * form id|NAME|value. The cases cover name matching, defaults, deletion and numbering, number
 * formats under another locale, a second table and database errors.
 */
#include "project/properties/TPropertyInquiry.h"

#include "platform/SqlDatabase.h"
#include "tests/project/PropertyFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace
{

const QString kTable = QStringLiteral("ProjProperties");

class TPropertyInquiryTest : public testing::Test
{
protected:
    ScriptedInteraction ui;
    // Must stay declared before the inquiry, because members are initialised in this order and the
    // inquiry is built from this database.
    SqlDatabase db = makeMainDatabase();
    TPropertyInquiry inquiry { db, kTable };
};

// Switches the C library's and Qt's number formats to German (decimal comma)
// for one test.
class GermanNumbers
{
public:
    // Calling setlocale with a null name only asks for the current setting. The result is copied
    // into a string because a later setlocale call may overwrite the returned buffer.
    GermanNumbers()
        : m_saved(std::setlocale(LC_NUMERIC, nullptr))
    {
        // Returns null and changes nothing when the German locale is not installed on the machine;
        // Qt brings its own locale data, so that half works regardless.
        m_switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // The C library gets its former setting back, while Qt's default is set to the C locale,
    // whatever it was before.
    ~GermanNumbers()
    {
        std::setlocale(LC_NUMERIC, m_saved.c_str());
        QLocale::setDefault(QLocale::c());
    }
    bool cLibrarySwitched() const { return m_switched; }

private:
    std::string m_saved;
    bool m_switched = false;
};

} // namespace

TEST_F(TPropertyInquiryTest, StoresNamesInUpperCaseAndMatchesThemIgnoringCase)
{
    inquiry.WriteValue(QStringLiteral("PhaseCount"), 3);
    EXPECT_EQ(propertyRows(db, kTable), QStringList({ "1|PHASECOUNT|3" }));

    // These rows bypass WriteValue, so the second can hold a mixed-case name that WriteValue
    // itself would have stored in capitals.
    insertPropertyRow(db, kTable, 7, QStringLiteral("QUANTITYDIGIT"), QStringLiteral("4"));
    insertPropertyRow(db, kTable, 8, QStringLiteral("ShowAlias"), QStringLiteral("True"));
    EXPECT_TRUE(inquiry.Exists(QStringLiteral("QuantityDigit")));
    EXPECT_EQ(inquiry.ReadInteger(QStringLiteral("QuantityDigit"), 3), 4);
    EXPECT_TRUE(inquiry.ReadBool(QStringLiteral("SHOWALIAS"), false));

    // An update reaches the row whatever case it was stored in.
    inquiry.WriteValue(QStringLiteral("showalias"), false);
    EXPECT_FALSE(inquiry.ReadBool(QStringLiteral("ShowAlias"), true));
    // Still three rows: the write with the lower-case name updated the existing row instead of
    // adding a fourth.
    EXPECT_EQ(propertyRows(db, kTable).size(), 3);
}

TEST_F(TPropertyInquiryTest, MissingRowsGiveNullAndTheDefaults)
{
    EXPECT_FALSE(inquiry.Exists(QStringLiteral("PhaseCount")));
    EXPECT_TRUE(inquiry.ReadValue(QStringLiteral("PhaseCount")).isNull());
    EXPECT_EQ(inquiry.ReadString(QStringLiteral("DealName"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(inquiry.ReadInteger(QStringLiteral("AuditStatus"), -1), -1);
    EXPECT_EQ(inquiry.ReadFloat(QStringLiteral("ContractPrice"), 2.5), 2.5);
    EXPECT_TRUE(inquiry.ReadBool(QStringLiteral("ShowBGLCode"), true));

    // A row whose value is null reads like a missing one.
    insertPropertyRow(db, kTable, 1, QStringLiteral("DEALNAME"), QVariant());
    // Exists asks for the row and not for its value, so it is true here although reading falls
    // back to the default.
    EXPECT_TRUE(inquiry.Exists(QStringLiteral("DealName")));
    EXPECT_EQ(inquiry.ReadString(QStringLiteral("DealName"), QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(TPropertyInquiryTest, NullDeletesAndTheNextWriteTakesLargestIdPlusOne)
{
    EXPECT_EQ(inquiry.NextID(), 1);
    inquiry.WriteValue(QStringLiteral("A"), 1);
    inquiry.WriteValue(QStringLiteral("B"), 2);
    inquiry.WriteValue(QStringLiteral("C"), 3);
    inquiry.WriteValue(QStringLiteral("b"), QVariant());
    EXPECT_EQ(propertyRows(db, kTable), QStringList({ "1|A|1", "3|C|3" }));
    // The largest remaining ID is 3, so B returns with 3 + 1 = 4; the gap left by its old ID 2 is
    // not filled.
    inquiry.WriteValue(QStringLiteral("B"), 5);
    EXPECT_EQ(propertyRows(db, kTable), QStringList({ "1|A|1", "3|C|3", "4|B|5" }));
    // Deleting what is not there changes nothing.
    inquiry.WriteValue(QStringLiteral("Z"), QVariant());
    EXPECT_EQ(propertyRows(db, kTable).size(), 3);
    // An empty text is a value, not a deletion.
    inquiry.WriteValue(QStringLiteral("A"), QString());
    EXPECT_EQ(propertyRows(db, kTable).first(), QStringLiteral("1|A|"));
}

// Floats are written with as many digits as are needed to read back the same number: 0.1 stays
// "0.1", while 0.1 + 0.2 needs "0.30000000000000004". Very large ones switch to exponent form.
TEST_F(TPropertyInquiryTest, ValuesAreStoredAsTypedText)
{
    const struct {
        const char* name;
        QVariant value;
        const char* stored;
    } cases[] = {
        { "int", 42, "42" },
        { "negative int", -1, "-1" },
        { "int64", qint64(5000000000), "5000000000" },
        { "float", 1234.5, "1234.5" },
        { "float tenth", 0.1, "0.1" },
        { "float whole", 3.0, "3" },
        { "float tiny", 1.25e-7, "0.000000125" },
        { "float large", 12000000.0, "12000000" },
        { "float huge", 2.5e20, "2.5e+20" },
        { "float long", 0.1 + 0.2, "0.30000000000000004" },
        { "true", true, "True" },
        { "false", false, "False" },
        { "text", QStringLiteral("第一合同段"), "第一合同段" },
        { "quotes", QStringLiteral("O'Brien''s \"x\""), "O'Brien''s \"x\"" },
        { "sql-looking", QStringLiteral("x'); DROP TABLE ProjProperties; --"), "x'); DROP TABLE ProjProperties; --" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inquiry.WriteValue(QString::fromLatin1(c.name), c.value);
        EXPECT_EQ(inquiry.ReadValue(QString::fromLatin1(c.name)).toString(), QString::fromUtf8(c.stored));
        if (c.value.typeId() == QMetaType::Double) {
            // Exact comparison is intended, since the text must restore the identical double. No
            // case stores -1.0, so a fallback to the default would be noticed.
            EXPECT_EQ(inquiry.ReadFloat(QString::fromLatin1(c.name), -1), c.value.toDouble());
        }
        if (c.value.typeId() == QMetaType::Bool) {
            // The default is the opposite of the stored value, so a read that merely returns its
            // default fails.
            EXPECT_EQ(inquiry.ReadBool(QString::fromLatin1(c.name), !c.value.toBool()), c.value.toBool());
        }
    }
    EXPECT_TRUE(db.hasTable(kTable));
    EXPECT_EQ(propertyRows(db, kTable).size(), int(std::size(cases)));
}

// A text that does not convert in full gives the default: "2.5" is no integer and becomes 7, and
// "99999999999" exceeds an int but still reads as a float. With true as default, the last column
// shows that only a zero and "false" in any case read as false.
TEST_F(TPropertyInquiryTest, TypedReadsConvertOrFallBackToTheDefault)
{
    const struct {
        const char* stored;
        int asInteger; // default 7
        double asFloat; // default 7.5
        bool asBool; // default true
    } cases[] = {
        { "12", 12, 12, true },
        { " 12 ", 12, 12, true },
        { "-3", -3, -3, true },
        { "0", 0, 0, false },
        { "2.5", 7, 2.5, true },
        { "1e3", 7, 1000, true },
        { "1,5", 7, 7.5, true },
        { "abc", 7, 7.5, true },
        { "", 7, 7.5, true },
        { "True", 7, 7.5, true },
        { "false", 7, 7.5, false },
        { "FALSE", 7, 7.5, false },
        { "-1", -1, -1, true },
        { "99999999999", 7, 99999999999.0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Clears the previous case, so that the name P has a single row and ID 1 is free again.
        db.exec(QStringLiteral("DELETE FROM ProjProperties"));
        insertPropertyRow(db, kTable, 1, QStringLiteral("P"), QString::fromLatin1(c.stored));
        EXPECT_EQ(inquiry.ReadInteger(QStringLiteral("P"), 7), c.asInteger);
        EXPECT_EQ(inquiry.ReadFloat(QStringLiteral("P"), 7.5), c.asFloat);
        EXPECT_EQ(inquiry.ReadBool(QStringLiteral("P"), true), c.asBool);
        // Text comes back untouched, including the blanks in " 12 "; an empty text is returned as
        // such and not replaced by "d".
        EXPECT_EQ(inquiry.ReadString(QStringLiteral("P"), QStringLiteral("d")), QString::fromLatin1(c.stored));
    }
}

TEST_F(TPropertyInquiryTest, FloatsKeepTheCFormUnderADecimalCommaLocale)
{
    GermanNumbers german;
    // Makes sure the comma is really in force, as the test would otherwise prove nothing. The C
    // library is checked only where its German locale could be set.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    if (german.cLibrarySwitched()) {
        ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    }

    inquiry.WriteValue(QStringLiteral("ContractPrice"), 1234567.25);
    inquiry.WriteValue(QStringLiteral("LoadLength"), 0.5);
    EXPECT_EQ(propertyRows(db, kTable), QStringList({ "1|CONTRACTPRICE|1234567.25", "2|LOADLENGTH|0.5" }));
    EXPECT_EQ(inquiry.ReadFloat(QStringLiteral("ContractPrice"), 0), 1234567.25);
    EXPECT_EQ(inquiry.ReadFloat(QStringLiteral("LoadLength"), 0), 0.5);
    // A text in the locale's own form is not a stored float.
    insertPropertyRow(db, kTable, 3, QStringLiteral("X"), QStringLiteral("1,5"));
    EXPECT_EQ(inquiry.ReadFloat(QStringLiteral("X"), 9), 9);
}

TEST_F(TPropertyInquiryTest, WorksOnThePeriodTable)
{
    SqlDatabase phase = makePhaseDatabase();
    TPropertyInquiry phaseInquiry(phase, QStringLiteral("PhaseProperty"));
    phaseInquiry.WriteValue(QStringLiteral("AuditCount"), 2);
    EXPECT_EQ(propertyRows(phase, QStringLiteral("PhaseProperty")), QStringList({ "1|AUDITCOUNT|2" }));
    EXPECT_EQ(phaseInquiry.ReadInteger(QStringLiteral("auditcount"), 0), 2);
}

// Creating an inquiry on an absent table does not fail; the first read or write does. The last
// check makes sure that the failed write left no transaction open.
TEST_F(TPropertyInquiryTest, ADatabaseErrorReachesTheCaller)
{
    TPropertyInquiry missing(db, QStringLiteral("NoSuchTable"));
    EXPECT_THROW(missing.ReadValue(QStringLiteral("A")), ESqlError);
    EXPECT_THROW(missing.WriteValue(QStringLiteral("A"), 1), ESqlError);
    EXPECT_FALSE(db.inTransaction());
}
