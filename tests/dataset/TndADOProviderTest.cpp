/*
 * Tests the provider against a real SQLite file that is new for each test. A Binding joins one
 * provider and one data set to a table; the tests open it, edit through its values and save, then
 * look at the table with dump, which reads by plain SQL and so does not depend on the provider
 * under test. For failures, raised hands back the exception, and the test goes on to check the
 * table and the changes still pending in the data set. Bindings are locals of the test bodies and
 * therefore go before the fixture's connection.
 */
#include "dataset/TndADOProvider.h"

#include "dataset/TndDataSet.h"
#include "platform/DayNumber.h"
#include "platform/SqlDatabase.h"
#include "platform/SqlFilter.h"
#include "tests/support/QtPrinters.h"

#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A data set bound to a provider of one table.
struct Binding {
    // Only sets up the links and loads nothing, so a test can still add fields, a filter or
    // provider options before it calls Open. The connection is passed by address and must outlive
    // the Binding.
    Binding(SqlDatabase& db, const QString& table, const QString& name = QStringLiteral("nddItems"))
        : dataSet(std::make_unique<TndDataSet>(name))
    {
        provider.SetConnection(&db);
        provider.SetTableName(table);
        dataSet->SetProvider(&provider);
    }

    TndDataRecord* record(int row) const { return dataSet->Records(row); }
    TndValue* value(int row, const char* field) const
    {
        return dataSet->Records(row)->ValueByName(QString::fromLatin1(field));
    }
    TndDataRecord* add(std::initializer_list<std::pair<const char*, QVariant>> values) const
    {
        TndDataRecord* added = dataSet->AddRecord(true);
        // Fields that are not listed stay unassigned, which is not the same as being set to null:
        // an insert leaves them out, and the column's default applies.
        for (const auto& [field, v] : values)
            added->ValueByName(QString::fromLatin1(field))->SetAsVariant(v);
        added->EndUpdate();
        return added;
    }

    TndADOProvider provider;
    std::unique_ptr<TndDataSet> dataSet; // declared last: goes before the provider it links to
};

// Gives the text dump writes for a stored real. Seventeen significant digits tell any two
// different doubles apart, and QString::number ignores the locale, so the expected text keeps its
// point under a decimal comma too.
QString real(double value)
{
    return QString::number(value, 'g', 17) + QChar('r');
}

class ADOProviderTest : public testing::Test
{
protected:
    ADOProviderTest()
        : db(SqlDatabase::open(dir.filePath(QStringLiteral("Main.dat"))))
    {
    }

    // Every row (in rowid order) with the storage class of each value, so
    // that a NULL, a '' and a 0 all differ.
    QString dump(const QString& table)
    {
        // The order by rowid keeps a row in its place when its key changes: after 2 becomes 20 the
        // rows still read 1, 20, 3.
        SqlStatement s
            = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(SqlDatabase::quoteIdentifier(table)));
        QStringList rows;
        while (s.step()) {
            QStringList cells;
            for (int i = 0; i < s.columnCount(); ++i) {
                switch (s.storageClass(i)) {
                case SqlStatement::StorageClass::Null:
                    cells << QStringLiteral("NULL");
                    break;
                case SqlStatement::StorageClass::Text:
                    // The text is not escaped, so A-1'x appears as 'A-1'x'. Expected strings have
                    // to be written the same way.
                    cells << QChar('\'') + s.text(i) + QChar('\'');
                    break;
                case SqlStatement::StorageClass::Real:
                    // The trailing r marks the storage class, so a real 1 reads "1r" while an
                    // integer 1 reads "1".
                    cells << QString::number(s.real(i), 'g', 17) + QChar('r');
                    break;
                default:
                    cells << s.value(i).toString();
                }
            }
            rows << cells.join(QChar(','));
        }
        return rows.join(QChar(' '));
    }

    void createItems()
    {
        // ID is declared INT and not INTEGER, so in SQLite it is an ordinary column and no alias
        // of the rowid. That lets the tests tell a row found by key from one found by rowid. Qty
        // is NOT NULL to give the tests an insert that the database rejects.
        db.exec(QStringLiteral("CREATE TABLE Items (ID INT NOT NULL, Code %1, Qty DOUBLE NOT NULL, PRIMARY KEY (ID));"
                               "INSERT INTO Items VALUES (1, 'a', 1), (2, 'b', 2), (3, 'c', 3);")
                    .arg(sqlDeclaredType(JetType::Text, 20)));
    }

    // Must stay ahead of db: the directory has to exist before the file is opened in it, and it is
    // removed only after the connection has closed.
    QTemporaryDir dir;
    SqlDatabase db;
};

// Runs fn and returns a copy of the exception, so that a test can check the message and the state
// left behind. An exception of an unrelated type passes through and fails the test. With the
// default type a derived exception is caught as well, but only its EQmError part is copied.
template <typename Error = EQmError, typename Fn> Error raised(Fn&& fn)
{
    try {
        fn();
    } catch (const Error& e) {
        return e;
    }
    // Reached only when fn returned normally. The failure is recorded without a throw, and the
    // Error returned lets the remaining checks of the test run.
    ADD_FAILURE() << "nothing raised";
    return Error(QString());
}

// Switches the C library and Qt to a locale that writes 0,5 for a half, and
// back again.
class DecimalCommaLocale
{
public:
    // Both old settings are read before anything is switched. The C locale name is copied into a
    // string because a later setlocale call may overwrite the buffer it points to.
    DecimalCommaLocale()
        : m_previousC(std::setlocale(LC_ALL, nullptr))
        , m_previousQt(QLocale())
    {
        // The names differ between systems, so the first one accepted wins. A rejected name
        // returns null and leaves the C locale unchanged; if none is accepted, m_cLocale stays
        // false and only Qt's default is switched.
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "ru_RU.UTF-8" }) {
            if (std::setlocale(LC_ALL, name)) {
                m_cLocale = true;
                break;
            }
        }
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT;
    // otherwise later tests in the same process would run with the decimal comma.
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_ALL, m_previousC.c_str());
        QLocale::setDefault(m_previousQt);
    }
    bool cLocaleSet() const { return m_cLocale; }

private:
    std::string m_previousC;
    QLocale m_previousQt;
    bool m_cLocale = false;
};

} // namespace

// Saves through one binding and checks through new ones, so the values compared come from the
// table and not from the data set that wrote them. The second round turns values into nulls and
// nulls into values.
TEST_F(ADOProviderTest, RoundTripsEveryColumnTypeUnderADecimalCommaLocale)
{
    DecimalCommaLocale locale;
    if (locale.cLocaleSet()) {
        // Checks the test's own precondition: if the C library still wrote 0.5, the round trip
        // would show nothing about numbers that depend on the locale.
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        ASSERT_STREQ(text, "0,5") << "the C library's own number texts follow the locale";
    } else {
        std::printf("note: no decimal-comma C locale is installed; only Qt's default locale is switched\n");
    }
    ASSERT_EQ(QLocale().toString(0.5), QStringLiteral("0,5"));

    db.exec(QStringLiteral("CREATE TABLE Bills (ID %1 NOT NULL PRIMARY KEY, Code %2, Name %3, Remark %4, IsLeaf %5, "
                           "Kind %6, Level %7, Price %8, Ratio %9, Amount %10, Made %11)")
                .arg(sqlDeclaredType(JetType::Integer), sqlDeclaredType(JetType::Text, 20),
                    sqlDeclaredType(JetType::Text, 200), sqlDeclaredType(JetType::Memo), sqlDeclaredType(JetType::Bit),
                    sqlDeclaredType(JetType::Byte), sqlDeclaredType(JetType::Smallint),
                    sqlDeclaredType(JetType::Double), sqlDeclaredType(JetType::Single),
                    sqlDeclaredType(JetType::Currency), sqlDeclaredType(JetType::DateTime)));

    Binding b(db, QStringLiteral("Bills"));
    b.dataSet->Open();
    struct Expected {
        const char* field;
        TndFieldType type;
        int size;
    } expected[] = {
        { "ID", TndFieldType::Integer, 0 },
        { "Code", TndFieldType::WideString, 20 },
        { "Name", TndFieldType::WideString, 200 },
        { "Remark", TndFieldType::Memo, 0 },
        { "IsLeaf", TndFieldType::Boolean, 0 },
        { "Kind", TndFieldType::Word, 0 },
        { "Level", TndFieldType::Smallint, 0 },
        { "Price", TndFieldType::Float, 0 },
        { "Ratio", TndFieldType::Float, 0 },
        { "Amount", TndFieldType::Currency, 0 },
        { "Made", TndFieldType::DateTime, 0 },
    };
    ASSERT_EQ(b.dataSet->FieldCount(), 11);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.field);
        const TndField* field = b.dataSet->FindField(QString::fromLatin1(e.field));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->DataType(), e.type);
        // A size of 0 in the table above means that the size is not checked.
        if (e.size) {
            EXPECT_EQ(field->DataSize(), e.size);
        }
        EXPECT_EQ(field->IsKey(), QByteArray(e.field) == "ID");
    }

    // Both kinds of quotes, text outside ASCII and an SQL command in one value. It has to come
    // back character for character, which fails if any of it takes part in the statement itself.
    const QString quoted = QStringLiteral("O'Brien \"清单\"; DROP TABLE Bills; --");
    const QString memo = QString(3000, QChar(0x8def)) + QStringLiteral("\r\nline 2 'x'");
    // The 250 milliseconds would show a rounding to whole seconds on the way.
    const double made = toDayNumber(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7, 250)));
    TndDataRecord* full = b.add(
        { { "ID", 1 }, { "Code", QStringLiteral("A-1'x") }, { "Name", quoted }, { "Remark", memo }, { "IsLeaf", true },
            { "Kind", 200 }, { "Level", -300 }, { "Price", 1234.5678 }, { "Ratio", 0.1 }, { "Made", made } });
    // The scaled number counts ten-thousandths, so 123456 is stored as 12.3456. The -1 set on the
    // third row is the smallest negative step, -0.0001.
    full->ValueByName(QStringLiteral("Amount"))->SetAsCurrency(TndCurrency::fromScaled(123456));
    // Assigns the key alone, so the ten other columns must come out as NULL.
    b.add({ { "ID", 2 } });
    // Holds the values that are easy to lose: a very small and a very large number, a negative day
    // number, and a false and a 0 that must not turn into NULL.
    b.add({ { "ID", 3 }, { "Price", 1e-7 }, { "Ratio", -2.5e15 }, { "Made", -1.25 }, { "IsLeaf", false },
        { "Kind", 0 } });
    b.value(2, "Amount")->SetAsCurrency(TndCurrency::fromScaled(-1));
    b.dataSet->Save();
    EXPECT_FALSE(b.dataSet->HasChanges());

    // Numbers and day numbers are stored as numbers, never as texts; values
    // never assigned are left to the column's default.
    EXPECT_EQ(dump(QStringLiteral("Bills")),
        QStringLiteral("1,'A-1'x','%1','%2',1,200,-300,%3,%4,%5,%6 "
                       "2,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL "
                       "3,NULL,NULL,NULL,0,0,NULL,%7,%8,%9,%10")
            .arg(quoted, memo, real(1234.5678), real(0.1), real(12.3456), real(made), real(1e-7), real(-2.5e15),
                real(-0.0001))
            .arg(real(-1.25)));

    Binding again(db, QStringLiteral("Bills"));
    again.dataSet->Open();
    ASSERT_EQ(again.dataSet->RecordCount(), 3);
    EXPECT_EQ(again.value(0, "Code")->AsString(), QStringLiteral("A-1'x"));
    EXPECT_EQ(again.value(0, "Name")->AsString(), quoted);
    EXPECT_EQ(again.value(0, "Remark")->AsString(), memo);
    EXPECT_TRUE(again.value(0, "IsLeaf")->AsBoolean());
    EXPECT_EQ(again.value(0, "Kind")->AsInteger(), 200);
    EXPECT_EQ(again.value(0, "Level")->AsInteger(), -300);
    // The comparison is exact on purpose. A double stored as a number comes back unchanged, while
    // a detour through a shorter text could alter its last digits.
    EXPECT_EQ(again.value(0, "Price")->AsFloat(), 1234.5678);
    EXPECT_EQ(again.value(0, "Ratio")->AsFloat(), 0.1);
    EXPECT_EQ(again.value(0, "Amount")->AsCurrency().scaled, 123456);
    EXPECT_EQ(again.value(0, "Made")->AsDateTime(), made);
    for (const char* field :
        { "Code", "Name", "Remark", "IsLeaf", "Kind", "Level", "Price", "Ratio", "Amount", "Made" }) {
        SCOPED_TRACE(field);
        EXPECT_TRUE(again.value(1, field)->IsNull());
    }
    EXPECT_EQ(again.value(2, "Price")->AsFloat(), 1e-7);
    EXPECT_EQ(again.value(2, "Ratio")->AsFloat(), -2.5e15);
    EXPECT_EQ(again.value(2, "Made")->AsDateTime(), -1.25);
    EXPECT_EQ(again.value(2, "Amount")->AsCurrency().scaled, -1);
    EXPECT_FALSE(again.value(2, "IsLeaf")->IsNull());
    EXPECT_FALSE(again.value(2, "IsLeaf")->AsBoolean());
    EXPECT_FALSE(again.dataSet->HasChanges()) << "a load leaves nothing to save";

    // Edit, save and load once more: values become null and nulls get values.
    again.value(0, "Price")->SetAsFloat(0.5);
    // The doubled quote belongs to the value, so both must come back; any unescaping on the way
    // would leave one.
    again.value(0, "Name")->SetAsString(QStringLiteral("It''s 0,5"));
    again.value(0, "Made")->Clear();
    again.value(0, "Code")->SetAsString(QString()); // a null text is written as ''
    again.value(0, "IsLeaf")->Clear();
    again.value(1, "Price")->SetAsFloat(3.25);
    again.value(1, "Code")->SetAsString(QStringLiteral("B'2"));
    again.value(1, "Made")->SetAsDateTime(made + 1);
    again.dataSet->DeleteRecord(again.record(2));
    again.add({ { "ID", 4 }, { "Ratio", 7.5 } });
    again.dataSet->Save();

    Binding third(db, QStringLiteral("Bills"));
    third.dataSet->Open();
    ASSERT_EQ(third.dataSet->RecordCount(), 3);
    EXPECT_EQ(third.value(0, "Price")->AsFloat(), 0.5);
    EXPECT_EQ(third.value(0, "Name")->AsString(), QStringLiteral("It''s 0,5"));
    EXPECT_TRUE(third.value(0, "Made")->IsNull());
    EXPECT_EQ(third.value(0, "Remark")->AsString(), memo) << "values not assigned are not written";
    // The column holds '' and not NULL, as the dump further down shows, but an empty text loads as
    // null, so the two look alike in the data set.
    EXPECT_TRUE(third.value(0, "Code")->IsNull());
    EXPECT_TRUE(third.value(0, "IsLeaf")->IsNull());
    EXPECT_TRUE(dump(QStringLiteral("Bills")).startsWith(QStringLiteral("1,'',")));
    EXPECT_EQ(third.value(1, "Price")->AsFloat(), 3.25);
    EXPECT_EQ(third.value(1, "Code")->AsString(), QStringLiteral("B'2"));
    EXPECT_EQ(third.value(1, "Made")->AsDateTime(), made + 1);
    EXPECT_EQ(third.value(2, "ID")->AsInteger(), 4);
    EXPECT_EQ(third.value(2, "Ratio")->AsFloat(), 7.5);
}

// Deletions are written before changes, and changes follow record order, so the insert without Qty
// is the third of four statements. By then two statements have already run and must be undone.
TEST_F(ADOProviderTest, AFailingThirdStatementLeavesDatabaseAndDataSetAsTheyWere)
{
    createItems();
    Binding b(db, QStringLiteral("Items"));
    b.dataSet->Open();
    const QString before = dump(QStringLiteral("Items"));

    b.dataSet->DeleteRecord(b.record(0)); // statement 1
    b.value(0, "Qty")->SetAsFloat(20); // statement 2: ID 2
    TndDataRecord* noQty = b.add({ { "ID", 4 }, { "Code", QStringLiteral("d") } }); // statement 3: Qty NOT NULL
    b.add({ { "ID", 5 }, { "Qty", 5.0 } }); // statement 4

    const EndProvider e = raised<EndProvider>([&] { b.dataSet->Save(); });
    EXPECT_TRUE(e.userMessage().contains(QStringLiteral("NOT NULL constraint failed: Items.Qty"))) << e.what();
    // The message ends with the failing statement. Its column list has only ID and Code, because
    // Qty was never assigned.
    EXPECT_TRUE(e.userMessage().endsWith(QStringLiteral("\r\nINSERT INTO \"Items\" (\"ID\", \"Code\") VALUES (?, ?)")))
        << e.what();

    EXPECT_EQ(dump(QStringLiteral("Items")), before);
    EXPECT_FALSE(db.inTransaction());
    // The deletion and the three changed records, IDs 2, 4 and 5, are all still pending, so a
    // repeated save writes the whole set again.
    EXPECT_EQ(b.dataSet->DeletedRecords().size(), 1u);
    EXPECT_EQ(b.dataSet->ChangedRecords().size(), 3u);
    EXPECT_TRUE(b.record(0)->Modified());
    // The update of this row had run before the failure. Its stored value must still be the loaded
    // 2, since stored values may move on only once the save as a whole has succeeded.
    EXPECT_EQ(b.value(0, "Qty")->StoredValue(), QVariant(2.0));
    EXPECT_TRUE(noQty->IsNew());

    // Supplies the missing value on the same record and saves again without a reload, which works
    // only if the failed save left the pending changes complete.
    noQty->ValueByName(QStringLiteral("Qty"))->SetAsFloat(4);
    b.dataSet->Save();
    EXPECT_FALSE(b.dataSet->HasChanges());
    EXPECT_EQ(dump(QStringLiteral("Items")), QStringLiteral("2,'b',20r 3,'c',3r 4,'d',4r 5,NULL,5r"));
}

TEST_F(ADOProviderTest, JoinsTheCallersTransactionAndLeavesItsOutcomeToTheCaller)
{
    createItems();
    db.exec(QStringLiteral("CREATE UNIQUE INDEX ItemsCode ON Items (Code)"));
    Binding b(db, QStringLiteral("Items"));
    b.dataSet->Open();
    const QString before = dump(QStringLiteral("Items"));

    {
        SqlTransaction caller(db);
        db.execute(QStringLiteral("INSERT INTO Items VALUES (9, 'z', 9)"));
        b.value(0, "Qty")->SetAsFloat(10);
        b.dataSet->Save();
        EXPECT_TRUE(db.inTransaction()) << "the provider must not commit the caller's transaction";
        // The changes count as saved as soon as Save returns, even though the caller can still
        // undo them. After the rollback below, the data set holds Qty 10 for ID 1 while the table
        // is back at 1.
        EXPECT_FALSE(b.dataSet->HasChanges());
    } // the caller rolls back
    EXPECT_EQ(dump(QStringLiteral("Items")), before);

    // This update goes through before the insert fails. Both changes must be pending again
    // afterwards, hence the count of 2 at the end.
    b.value(1, "Qty")->SetAsFloat(11);
    b.add({ { "ID", 6 }, { "Code", QStringLiteral("C") }, { "Qty", 6.0 } }); // 'C' clashes with 'c' in the unique index
    {
        SqlTransaction caller(db);
        db.execute(QStringLiteral("INSERT INTO Items VALUES (9, 'z', 9)"));
        const EQmError e = raised([&] { b.dataSet->Save(); });
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("UNIQUE constraint failed"))) << e.what();
        // The provider reports the error but leaves the outer transaction open. Leaving the scope
        // then rolls back the caller's own row 9 together with the provider's update.
        EXPECT_TRUE(db.inTransaction()) << "the caller decides";
    }
    EXPECT_EQ(dump(QStringLiteral("Items")), before);
    EXPECT_EQ(b.dataSet->ChangedRecords().size(), 2u);
}

TEST_F(ADOProviderTest, LoadsDefinitionsAndKeysAndOnlyTheDefinedFields)
{
    db.exec(QStringLiteral("CREATE TABLE Staff (PhaseID INT NOT NULL, StageID INT NOT NULL, Company %1, Locked BIT, "
                           "PRIMARY KEY (PhaseID, StageID));"
                           "INSERT INTO Staff VALUES (1, 1, 'x', 0), (1, 2, 'y', 1), (2, 1, 'z', 0);")
                .arg(sqlDeclaredType(JetType::Text, 50)));
    {
        Binding b(db, QStringLiteral("Staff"));
        b.dataSet->Open();
        ASSERT_EQ(b.dataSet->FieldCount(), 4);
        EXPECT_TRUE(b.dataSet->FindField(QStringLiteral("PhaseID"))->IsKey());
        EXPECT_TRUE(b.dataSet->FindField(QStringLiteral("StageID"))->IsKey());
        EXPECT_FALSE(b.dataSet->FindField(QStringLiteral("Company"))->IsKey());
        // The row is found by both key fields.
        b.value(1, "Company")->SetAsString(QStringLiteral("w"));
        b.dataSet->Save();
        // The rows 1,1 and 1,2 share their PhaseID, so a match on the first key field alone would
        // have changed both.
        EXPECT_EQ(dump(QStringLiteral("Staff")), QStringLiteral("1,1,'x',0 1,2,'w',1 2,1,'z',0"));
        b.dataSet->Close();
        EXPECT_EQ(b.dataSet->FieldCount(), 0) << "definitions made by a load go with the close";
    }
    {
        Binding b(db, QStringLiteral("staff"));
        // The fields are defined in a different order and letter case than the table's columns,
        // and two columns are left out. Values therefore have to be matched by name; by position,
        // company would receive the PhaseID.
        TndField* company = b.dataSet->Fields().Add();
        company->SetFieldName(QStringLiteral("company"));
        company->SetDataType(TndFieldType::String);
        TndField* phase = b.dataSet->Fields().Add();
        phase->SetFieldName(QStringLiteral("PHASEID"));
        phase->SetDataType(TndFieldType::Integer);
        b.dataSet->Open();
        ASSERT_EQ(b.dataSet->RecordCount(), 3);
        EXPECT_EQ(b.value(2, "Company")->AsString(), QStringLiteral("z"));
        EXPECT_EQ(b.value(2, "PhaseID")->AsInteger(), 2);
        // The test set only name and type, so the key flag was read from the table during Open.
        EXPECT_TRUE(phase->IsKey());
        EXPECT_FALSE(company->IsKey());
    }
    {
        Binding b(db, QStringLiteral("Staff"));
        // A field that the table lacks stops the open with an error naming both, and the data set
        // stays closed.
        TndField* missing = b.dataSet->Fields().Add();
        missing->SetFieldName(QStringLiteral("Missing"));
        missing->SetDataType(TndFieldType::Integer);
        const EQmError e = raised([&] { b.dataSet->Open(); });
        EXPECT_EQ(e.userMessage(), QStringLiteral("Can not find field 'Missing' in table 'Staff'"));
        EXPECT_FALSE(b.dataSet->Active());
    }
}

TEST_F(ADOProviderTest, LoadedValuesFireNothingAndEditsAfterwardsRunTheFullProtocol)
{
    // SQLite keeps texts longer than the declared size, and '' apart from NULL.
    db.exec(QStringLiteral("CREATE TABLE Bills (ID INT NOT NULL PRIMARY KEY, Code %1, Remark %2, Qty DOUBLE, "
                           "Leaf BIT, Made DATETIME);"
                           "INSERT INTO Bills VALUES (1, 'ABCDEFGH', '', 2.5, 1, 45000.5), "
                           "(2, '', 'memo', NULL, 0, NULL), (3, NULL, NULL, 7, NULL, 45001);")
                .arg(sqlDeclaredType(JetType::Text, 5), sqlDeclaredType(JetType::Memo)));
    Binding b(db, QStringLiteral("Bills"));
    QStringList log;
    // The handlers are in place before Open, so a load that went through the normal value setters
    // would leave lines in the log.
    b.dataSet->BeforeValueChange = [&](TndValue* v, const QVariant& newValue, bool&) {
        log << QStringLiteral("before %1 %2->%3").arg(v->FieldName(), v->AsString(), newValue.toString());
    };
    b.dataSet->AfterValueChanged
        = [&](TndValue* v) { log << QStringLiteral("after %1 old %2").arg(v->FieldName(), v->OldValue().toString()); };
    b.dataSet->AfterRecordChanged = [&](TndDataRecord* r) { log << QStringLiteral("record %1").arg(r->RecordNo()); };
    b.dataSet->Open();
    EXPECT_TRUE(log.isEmpty()) << log.join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(b.dataSet->HasChanges());

    struct Loaded {
        int row;
        const char* field;
        QVariant value; // null: the value is null
    } loaded[] = {
        { 0, "Code", QStringLiteral("ABCDE") }, // cut to the field's size
        { 0, "Remark", QVariant() }, // empty text loads as null
        { 0, "Qty", 2.5 },
        { 0, "Leaf", true },
        { 0, "Made", 45000.5 },
        { 1, "Code", QVariant() },
        { 1, "Remark", QStringLiteral("memo") },
        { 1, "Qty", QVariant() },
        { 1, "Leaf", false },
        { 1, "Made", QVariant() },
        { 2, "Code", QVariant() },
        { 2, "Qty", 7.0 },
        { 2, "Leaf", QVariant() },
        { 2, "Made", 45001.0 },
    };
    for (const Loaded& l : loaded) {
        SCOPED_TRACE(QStringLiteral("row %1 %2").arg(l.row).arg(QLatin1String(l.field)).toStdString());
        const TndValue* value = b.value(l.row, l.field);
        EXPECT_EQ(value->IsNull(), l.value.isNull());
        EXPECT_EQ(value->AsVariant(), l.value);
        EXPECT_EQ(value->StoredValue(), l.value);
        // An unedited field keeps no separate stored value, yet StoredValue still answers with the
        // loaded one.
        EXPECT_FALSE(value->HasStoredValue());
    }
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(b.record(row)->IsNew());
        EXPECT_FALSE(b.record(row)->Modified());
        EXPECT_TRUE(b.record(row)->AssignedValues().empty());
    }

    TndValue* qty = b.value(0, "Qty");
    qty->SetAsFloat(2.5);
    // The comparison is with the loaded text, already cut to five characters. Nothing is marked as
    // assigned, and so the save below leaves the full 'ABCDEFGH' in the table.
    b.value(0, "Code")->SetAsString(QStringLiteral("ABCDE"));
    EXPECT_TRUE(log.isEmpty()) << "the loaded data assigned again is no change";
    qty->SetAsFloat(3);
    // Shows the order of one edit: the before event still sees 2.5 as the current value, the after
    // event reaches it through OldValue, and the record event comes last.
    EXPECT_EQ(log,
        QStringList(
            { QStringLiteral("before Qty 2.5->3"), QStringLiteral("after Qty old 2.5"), QStringLiteral("record 0") }));
    EXPECT_EQ(qty->StoredValue(), QVariant(2.5));
    b.value(1, "Code")->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(b.value(1, "Code")->StoredValue(), QVariant());
    EXPECT_EQ(b.dataSet->ChangedRecords().size(), 2u);
    b.dataSet->Save();
    // 45001 has no r because SQLite keeps whole numbers as integers in a DATETIME column, while a
    // DOUBLE column turns the inserted 7 into a real.
    EXPECT_EQ(dump(QStringLiteral("Bills")),
        QStringLiteral("1,'ABCDEFGH','',3r,1,45000.5r 2,'X','memo',NULL,0,NULL 3,NULL,NULL,7r,NULL,45001"))
        << "only the edited values are written";

    // Edits not saved are gone after a reload, and the reload fires nothing.
    qty->SetAsFloat(4);
    // The edit just made has logged its own events. They are cleared so that the check after
    // Refresh sees only what the reload fires.
    log.clear();
    b.dataSet->Refresh();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(b.dataSet->HasChanges());
    // The saved 3 is back and the unsaved 4 is gone.
    EXPECT_EQ(b.value(0, "Qty")->AsFloat(), 3.0);
    EXPECT_EQ(b.value(1, "Code")->AsString(), QStringLiteral("X"));
}

// A field marked with SetNeedProcessName needs only a name. Open takes spelling, type and size
// from the table and clears the mark, so "code" becomes "Code" as a WideString of size 20.
TEST_F(ADOProviderTest, FetchesMarkedDefinitionsFromTheTable)
{
    createItems();
    Binding b(db, QStringLiteral("Items"));
    TndField* code = b.dataSet->Fields().Add();
    code->SetFieldName(QStringLiteral("code"));
    code->SetNeedProcessName(true);
    b.dataSet->Open();
    EXPECT_EQ(code->FieldName(), QStringLiteral("Code"));
    EXPECT_EQ(code->DataType(), TndFieldType::WideString);
    EXPECT_EQ(code->DataSize(), 20);
    EXPECT_FALSE(code->NeedProcessName());
    EXPECT_EQ(b.value(0, "Code")->AsString(), QStringLiteral("a"));

    Binding other(db, QStringLiteral("Items"));
    TndField* nothing = other.dataSet->Fields().Add();
    nothing->SetFieldName(QStringLiteral("Nothing"));
    nothing->SetNeedProcessName(true);
    // An unknown name on a marked field gives a different text than on an unmarked one: double
    // quotes and no table name. Callers that compare messages have to expect both.
    const EQmError e = raised([&] { other.dataSet->Open(); });
    EXPECT_EQ(e.userMessage(), QStringLiteral("Can not find field \"Nothing\""));
}

// Each write has to look for the key the table holds now, not the one just assigned: the first
// update searches for ID 2 and sets 20.
TEST_F(ADOProviderTest, FindsARowByTheKeyAsLoadedWhenTheKeyChanges)
{
    createItems();
    Binding b(db, QStringLiteral("Items"));
    b.dataSet->Open();
    b.value(1, "ID")->SetAsInteger(20);
    b.value(1, "Code")->SetAsString(QStringLiteral("B"));
    b.dataSet->Save();
    EXPECT_EQ(dump(QStringLiteral("Items")), QStringLiteral("1,'a',1r 20,'B',2r 3,'c',3r"));
    // Finds the row only if the save before has moved the stored key on to 20. The delete that
    // follows likewise depends on 21 having become the stored key.
    b.value(1, "ID")->SetAsInteger(21);
    b.dataSet->Save();
    b.dataSet->DeleteRecord(b.record(1));
    b.dataSet->Save();
    EXPECT_EQ(dump(QStringLiteral("Items")), QStringLiteral("1,'a',1r 3,'c',3r"));
}

// The first two rows are equal in both columns, so without a key nothing but the rowid can tell
// them apart.
TEST_F(ADOProviderTest, WritesTablesWithoutKeyByRowId)
{
    db.exec(QStringLiteral("CREATE TABLE Log (Name %1, Qty DOUBLE);"
                           "INSERT INTO Log VALUES ('x', 1), ('x', 1), ('y', NULL);")
                .arg(sqlDeclaredType(JetType::Text, 20)));
    Binding b(db, QStringLiteral("Log"));
    b.dataSet->Open();
    EXPECT_FALSE(b.dataSet->HasKeyFields());

    b.value(1, "Qty")->SetAsFloat(9); // its twin row keeps its value
    b.value(2, "Name")->SetAsString(QStringLiteral("y2"));
    b.dataSet->Save();
    EXPECT_EQ(dump(QStringLiteral("Log")), QStringLiteral("'x',1r 'x',9r 'y2',NULL"));

    b.dataSet->DeleteRecord(b.record(0));
    TndDataRecord* added = b.add({ { "Name", QStringLiteral("z") }, { "Qty", 3.0 } });
    b.dataSet->Save();
    added->ValueByName(QStringLiteral("Qty"))->SetAsFloat(4); // found by the rowid of its insert
    b.dataSet->Save();
    EXPECT_EQ(dump(QStringLiteral("Log")), QStringLiteral("'x',9r 'y2',NULL 'z',4r"));
}

// The table has a key, but the option makes the provider ignore it. Changing ID from 1 to 10
// leaves the rowid alone, since ID is no alias of it, and the row is still found.
TEST_F(ADOProviderTest, WithoutUpdateByKeyRowsAreFoundByRowIdToo)
{
    createItems();
    Binding b(db, QStringLiteral("Items"));
    b.provider.SetUpdateByKey(false);
    b.dataSet->Open();
    b.value(0, "ID")->SetAsInteger(10);
    b.value(2, "Qty")->SetAsFloat(30);
    b.dataSet->Save();
    EXPECT_EQ(dump(QStringLiteral("Items")), QStringLiteral("10,'a',1r 2,'b',2r 3,'c',30r"));
}

// For SQLite an UPDATE or DELETE that matches no row is no error, so the provider has to notice it
// by itself and undo the other writes of the same save.
TEST_F(ADOProviderTest, AWriteThatFindsNoRowFailsTheWholeSave)
{
    struct Case {
        const char* name;
        const char* elsewhere; // what another connection did after the load
        std::function<void(Binding&)> change;
    } cases[] = {
        { "update of a deleted row", "DELETE FROM Items WHERE ID = 2",
            [](Binding& b) { b.value(1, "Qty")->SetAsFloat(5); } },
        { "delete of a row whose key changed", "UPDATE Items SET ID = 30 WHERE ID = 3",
            [](Binding& b) { b.dataSet->DeleteRecord(b.record(2)); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(QStringLiteral("DROP TABLE IF EXISTS Items"));
        createItems();
        Binding b(db, QStringLiteral("Items"));
        b.dataSet->Open();
        // A temporary second connection changes the file after the load. It closes at the end of
        // this statement, before the data set saves.
        SqlDatabase::open(db.path()).exec(QString::fromLatin1(c.elsewhere));
        // Taken after the outside change, so the comparison shows that the save added nothing of
        // its own.
        const QString before = dump(QStringLiteral("Items"));

        b.value(0, "Qty")->SetAsFloat(100); // written first, then rolled back
        c.change(b);
        const EQmError e = raised([&] { b.dataSet->Save(); });
        EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("Record not found in table 'Items'"))) << e.what();
        EXPECT_EQ(dump(QStringLiteral("Items")), before);
        EXPECT_TRUE(b.dataSet->HasChanges());
    }

    // The same rule for a table without a key: the rowid remembered for 'y' no longer exists, so
    // the write must fail too.
    db.exec(QStringLiteral("CREATE TABLE Log (Name TEXT(20)); INSERT INTO Log VALUES ('x'), ('y');"));
    Binding log(db, QStringLiteral("Log"));
    log.dataSet->Open();
    SqlDatabase::open(db.path()).exec(QStringLiteral("DELETE FROM Log WHERE Name = 'y'"));
    log.value(1, "Name")->SetAsString(QStringLiteral("y2"));
    EXPECT_THROW(log.dataSet->Save(), EndProvider);
    EXPECT_EQ(dump(QStringLiteral("Log")), QStringLiteral("'x'"));
}

// Accepted filters compare columns with values, joined by and, or and brackets. Column names and
// text ignore letter case, so Company <> 'acme' leaves out ACME and only ID 1 remains; * stands
// for any rest, so '中*' within phase 2 finds ID 2. A second statement, a comparison without a
// column and an unknown column are refused.
TEST_F(ADOProviderTest, FiltersWithBoundValuesAndRefusesAnythingElse)
{
    db.exec(
        QStringLiteral("CREATE TABLE Staff (ID INT PRIMARY KEY, PhaseID INT, Company %1);"
                       "INSERT INTO Staff VALUES (1, 1, '中交一局'), (2, 2, '中铁'), (3, 2, 'ACME'), (4, 2, 'x''y');")
            .arg(sqlDeclaredType(JetType::Text, 50)));
    struct Case {
        const char* filter;
        const char* ids; // nullptr: refused
    } cases[] = {
        { "PhaseID = 2", "2 3 4" },
        { "phaseid = 2 and Company like '中*'", "2" },
        { "(ID = 1 or ID = 3) and Company <> 'acme'", "1" },
        { "Company = 'x''y'", "4" },
        { "PhaseID = 2; DROP TABLE Staff", nullptr },
        { "PhaseID = 2 OR 1 = 1", nullptr },
        { "Nope = 1", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Binding b(db, QStringLiteral("Staff"));
        b.dataSet->SetFilter(QString::fromUtf8(c.filter));
        b.dataSet->SetFiltered(true);
        if (!c.ids) {
            EXPECT_THROW(b.dataSet->Open(), ESqlFilterError);
            // A refused filter must not fall back to loading the table unfiltered.
            EXPECT_FALSE(b.dataSet->Active());
            continue;
        }
        b.dataSet->Open();
        QStringList ids;
        for (int i = 0; i < b.dataSet->RecordCount(); ++i)
            ids << b.value(i, "ID")->AsString();
        EXPECT_EQ(ids.join(QChar(' ')), QString::fromLatin1(c.ids));
    }
    EXPECT_TRUE(db.hasTable(QStringLiteral("Staff")));
}

TEST_F(ADOProviderTest, UsesOnlyTablesTheDatabaseHas)
{
    createItems();
    // Holds a space and both kinds of quotes, so the load and the save work only if each statement
    // quotes the table name.
    const QString odd = QStringLiteral("it's \"odd\"");
    db.exec(QStringLiteral("CREATE TABLE %1 (ID INT PRIMARY KEY, Name TEXT(20)); INSERT INTO %1 VALUES (1, 'a');")
                .arg(SqlDatabase::quoteIdentifier(odd)));
    {
        Binding b(db, odd);
        b.dataSet->Open();
        b.value(0, "Name")->SetAsString(QStringLiteral("b"));
        b.dataSet->Save();
        EXPECT_EQ(dump(odd), QStringLiteral("1,'b'"));
    }
    {
        // The text is looked up as one table name and not run: no table is called that, so Open
        // fails and Items remains.
        Binding b(db, QStringLiteral("Items; DROP TABLE Items"));
        const EQmError e = raised([&] { b.dataSet->Open(); });
        EXPECT_EQ(e.userMessage(), QStringLiteral("Can not find table 'Items; DROP TABLE Items'"));
        EXPECT_TRUE(db.hasTable(QStringLiteral("Items")));
    }
    {
        Binding b(db, QStringLiteral("Items"));
        b.dataSet->Open();
        b.provider.SetTableName(QStringLiteral("ITEMS"));
        EXPECT_TRUE(b.dataSet->Active()) << "the same name in other letter case changes nothing";
        // Rows and definitions belong to the old table, so a change to another name closes the
        // data set.
        b.provider.SetTableName(odd);
        EXPECT_FALSE(b.dataSet->Active());
    }
}

TEST_F(ADOProviderTest, InsertsOnlyAssignedValuesAndRefusesAnEmptyRecord)
{
    // The default makes the difference visible: leaving Qty out of the insert gives 7, while an
    // explicit NULL would have stored NULL.
    db.exec(QStringLiteral("CREATE TABLE Items (ID INT PRIMARY KEY, Code TEXT(20), Qty DOUBLE DEFAULT 7)"));
    Binding b(db, QStringLiteral("Items"));
    b.dataSet->Open();
    b.add({ { "ID", 1 } });
    b.dataSet->Save();
    EXPECT_EQ(dump(QStringLiteral("Items")), QStringLiteral("1,NULL,7r"));

    // A record without any assigned value gives an insert no columns to name, so the save refuses
    // it and writes nothing.
    b.dataSet->AddRecord(false);
    const EQmError e = raised([&] { b.dataSet->Save(); });
    EXPECT_EQ(e.userMessage(), QStringLiteral("Please assign one field at least"));
    EXPECT_EQ(dump(QStringLiteral("Items")), QStringLiteral("1,NULL,7r"));
}

TEST_F(ADOProviderTest, ListsTablesAndFields)
{
    createItems();
    db.exec(QStringLiteral("CREATE TABLE Other (X INT)"));
    TndADOProvider provider;
    QStringList list { QStringLiteral("untouched") };
    provider.GetTableNames(list);
    // Without a connection GetTableNames returns quietly and keeps the caller's list, while
    // GetFieldNames throws.
    EXPECT_EQ(list, QStringList { QStringLiteral("untouched") });
    EXPECT_THROW(provider.GetFieldNames(list), EndProvider);

    provider.SetConnection(&db);
    provider.GetTableNames(list);
    // With a connection the list is replaced and not appended to, so the old entry is gone.
    EXPECT_EQ(list, (QStringList { QStringLiteral("Items"), QStringLiteral("Other") }));
    provider.SetTableName(QStringLiteral("items"));
    provider.GetFieldNames(list);
    EXPECT_EQ(list, (QStringList { QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Qty") }));
    EXPECT_THROW(provider.Load(), EndProvider) << "no data set";
}

TEST_F(ADOProviderTest, ADestroyedProviderClosesItsDataSet)
{
    createItems();
    // Declared outside the inner block on purpose: here the provider goes first, the reverse of
    // the order in a Binding.
    TndDataSet dataSet(QStringLiteral("nddItems"));
    {
        TndADOProvider provider;
        provider.SetConnection(&db);
        provider.SetTableName(QStringLiteral("Items"));
        dataSet.SetProvider(&provider);
        dataSet.Open();
        EXPECT_EQ(dataSet.RecordCount(), 3);
    }
    // The provider's destructor has closed the data set and cleared its link, so the data set can
    // be used and destroyed without touching the old provider.
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(dataSet.Provider(), nullptr);
}

TEST_F(ADOProviderTest, WritesDateTimesAsTextWhenAsked)
{
    db.exec(QStringLiteral("CREATE TABLE Log (ID INT PRIMARY KEY, Made DATETIME)"));
    Binding b(db, QStringLiteral("Log"));
    b.provider.SetDateTimeAsString(true);
    b.dataSet->Open();
    // Whole seconds only, because the text form ends at seconds and a fraction would not survive
    // the round trip.
    const double made = toDayNumber(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
    b.add({ { "ID", 1 }, { "Made", made } });
    b.dataSet->Save();
    EXPECT_EQ(dump(QStringLiteral("Log")), QStringLiteral("1,'2026-12-13 09:05:07'"));

    // This binding does not ask for texts and still gets the same day number, so reading accepts
    // both forms whatever the option says.
    Binding again(db, QStringLiteral("Log"));
    again.dataSet->Open();
    EXPECT_EQ(again.value(0, "Made")->AsDateTime(), made);
}
