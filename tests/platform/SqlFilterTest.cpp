/*
 * Checks the parser that turns a typed filter into an SQL condition with ? markers and a list of
 * values to bind. Column names are matched against a given list ignoring case and written back
 * quoted in the list's spelling, while literals move to params in the order they appear. Text
 * outside the small grammar raises ESqlFilterError. The last test runs parsed conditions on a real
 * table to see which rows they select.
 */
#include "platform/SqlFilter.h"

#include "platform/SqlDatabase.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// "Unit Name" holds a space, so a filter can name it only in square brackets.
const QStringList kColumns = { QStringLiteral("ID"), QStringLiteral("PhaseID"), QStringLiteral("Code"),
    QStringLiteral("Name"), QStringLiteral("Price"), QStringLiteral("Unit Name") };

} // namespace

TEST(SqlFilter, TurnsConditionsIntoBoundParameters)
{
    // In a LIKE pattern * becomes %, and _ is escaped so that it matches itself: 'x_1*' turns into
    // x\_1%. A typed % stays a wildcard. Numbers without a fraction or exponent become qint64,
    // others double, so 1e3 is 1000.0. Two apostrophes inside a text stand for one.
    struct Case {
        const char* filter;
        const char* condition;
        QVariantList params;
    } cases[] = {
        { "", "", {} },
        { "   ", "", {} },
        { "PhaseID=3", "\"PhaseID\" = ?", { qint64(3) } },
        { "phaseid = -3", "\"PhaseID\" = ?", { qint64(-3) } },
        { "Price >= 12.5", "\"Price\" >= ?", { 12.5 } },
        { "Price < 1e3", "\"Price\" < ?", { 1000.0 } },
        { "Price > .5", "\"Price\" > ?", { 0.5 } },
        { "Code <> 'A''1'", "\"Code\" <> ?", { QStringLiteral("A'1") } },
        { "Code != ''", "\"Code\" <> ?", { QString() } },
        { "Name like 'x_1*'", "\"Name\" LIKE ? ESCAPE '\\'", { QStringLiteral("x\\_1%") } },
        { "[Unit Name] = '米'", "\"Unit Name\" = ?", { QStringLiteral("米") } },
        { "ID = 1 and Code = 'a' OR Name <= 'b'", "\"ID\" = ? AND \"Code\" = ? OR \"Name\" <= ?",
            { qint64(1), QStringLiteral("a"), QStringLiteral("b") } },
        { "(ID=1 OR ID=2) AND (Code LIKE '%1')", "(\"ID\" = ? OR \"ID\" = ?) AND (\"Code\" LIKE ? ESCAPE '\\')",
            { qint64(1), qint64(2), QStringLiteral("%1") } },
        { "Code = 'x'' OR ''1''=''1'", "\"Code\" = ?", { QStringLiteral("x' OR '1'='1") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const SqlFilter f = SqlFilter::parse(QString::fromUtf8(c.filter), kColumns);
        EXPECT_EQ(f.condition, QString::fromUtf8(c.condition));
        ASSERT_EQ(f.params.size(), c.params.size());
        for (int i = 0; i < f.params.size(); ++i) {
            // 3 and 3.0 could compare equal as QVariant values, so the types are checked as well.
            EXPECT_EQ(f.params[i].typeId(), c.params[i].typeId()) << i;
            EXPECT_EQ(f.params[i], c.params[i]) << i;
        }
    }
}

TEST(SqlFilter, RefusesAnythingOutsideTheGrammar)
{
    const char* refused[] = {
        "Missing = 1", // not a column
        "ID = 1; DROP TABLE Bills", // trailing statement
        "ID = 1 --", // comment
        "ID = Code", // field on the right
        "ID IN (1, 2)", // other operators
        "ID = 1 AND", // dangling joiner
        "(ID = 1", // unbalanced
        "ID = 1)", // unbalanced
        "Code = 'open", // unterminated text
        "[Code = 1", // unterminated name
        "ID = 1.2.3", // no number
        "ID = #1/1/2000#", // date literals are not offered
        "NOT ID = 1", // NOT is not offered
        "ID = 1 UNION SELECT 1", // joined by something else
        "\"ID\" = 1", // double quotes
        "ID = ?", // a parameter marker
        "ID", // no comparison
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        try {
            SqlFilter::parse(QString::fromUtf8(text), kColumns);
            ADD_FAILURE() << "accepted";
        } catch (const ESqlFilterError& e) {
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(text)));
            EXPECT_FALSE(e.detail().isEmpty());
        }
    }
    // The parentheses balance and the comparison is valid, so it is the depth of 100 that must be
    // refused.
    const QString deep = QString(100, QChar('(')) + QStringLiteral("ID = 1") + QString(100, QChar(')'));
    EXPECT_THROW(SqlFilter::parse(deep, kColumns), ESqlFilterError);
}

TEST(SqlFilter, SelectsTheRowsTheConditionDescribes)
{
    SqlDatabase db = SqlDatabase::openMemory();
    db.exec(QStringLiteral("CREATE TABLE t (ID INT, Code %1, Price DOUBLE)").arg(sqlDeclaredType(JetType::Text, 20)));
    db.exec(QStringLiteral("INSERT INTO t VALUES (1, 'a_1', 1.5), (2, 'AB1', 2.5), (3, 'x%y', 3.5), (4, 'b1', NULL)"));
    const QStringList columns = { QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Price") };

    // AND binds tighter than OR: without parentheses the filter on rows 1 and 4 keeps row 1
    // whatever its code. Row 4 has a NULL price, which no comparison matches, so even "Price <>
    // 1.5" leaves it out.
    struct Case {
        const char* filter;
        const char* ids;
    } cases[] = {
        { "Code = 'ab1'", "2" }, // texts compare ignoring case
        { "Code like 'a*'", "1,2" },
        { "Code like 'a_*'", "1" }, // '_' is an ordinary character
        { "Code like '*%*'", "1,2,3,4" },
        { "Price > 2 and Price < 3.5", "2" },
        { "(ID = 1 or ID = 4) and Code like 'b*'", "4" },
        { "ID = 1 or ID = 4 and Code like 'b*'", "1,4" },
        { "Price <> 1.5", "2,3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const SqlFilter f = SqlFilter::parse(QString::fromUtf8(c.filter), columns);
        // The condition can be placed in the SQL text because it holds quoted column names and
        // markers but no typed values; those follow through bindAll in the same order.
        SqlStatement s = db.prepare(
            QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM t WHERE %1 ORDER BY ID)").arg(f.condition));
        s.bindAll(f.params);
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.text(0), QString::fromLatin1(c.ids));
    }
}
