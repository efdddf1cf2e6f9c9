/*
 * Pins down how TBrvJson reads values, rows and objects out of JSON text, and how MD5OfText
 * digests a file named by its path. Each reader test gives its object a text with SetText and then
 * queries it by key; a later SetText replaces the text for the queries after it. The expected
 * values include results a strict JSON parser would not give, and these are kept on purpose as the
 * contract.
 */
#include "exchange/cloud/TBrvJson.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

struct ValueCase {
    const char* text;
    const char* name;
    QString expected;
};

} // namespace

TEST(TBrvJson, GetValueFindsTheFirstKeyAndCutsAtCommaOrBrace)
{
    // Quotes are dropped but blanks stay, so `"status": "true"` gives " true" with its leading
    // space. The cut ignores string bounds: "a,b" ends at its comma and gives "a". The first match
    // in the text wins even inside a nested object, so "id" gives 7, not 9.
    const ValueCase cases[] = {
        { R"({"status":"true","msg":"ok"})", "status", QStringLiteral("true") },
        { R"({"status": "true"})", "status", QStringLiteral(" true") },
        { R"({"status":"false","msg":"a,b"})", "msg", QStringLiteral("a") },
        { R"({"info":{"x":"1"}})", "info", QStringLiteral("{Object}") },
        { R"({"url":"http:\/\/h\/a.zip"})", "url", QStringLiteral("http://h/a.zip") },
        { R"({"info":{"id":"7"},"id":"9"})", "id", QStringLiteral("7") },
        { R"({"n":12,"b":true})", "n", QStringLiteral("12") },
        { R"({"Status":"1"})", "status", QString() },
        { R"({"a":"1"})", "", QString() },
        { R"({"a":"1"})", "missing", QString() },
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        TBrvJson json;
        json.SetText(QString::fromUtf8(c.text));
        // Qt treats a null and an empty QString as equal, so an expected QString() accepts either.
        EXPECT_EQ(json.GetValue(QString::fromUtf8(c.name)), c.expected);
    }
}

TEST(TBrvJson, RowsAreAsWideAsTheFirstObject)
{
    TBrvJson json;
    json.SetText(QStringLiteral(R"({"result":1,"info":[{"a":"1","b":"2"},{"a":"3"}]})"));
    TOVArr rows;
    json.GetRows(QStringLiteral("info"), rows);
    // The second object has one value, and its row is padded to the two columns of the first.
    EXPECT_EQ(rows, (TOVArr { { QStringLiteral("1"), QStringLiteral("2") }, { QStringLiteral("3"), QString() } }));
    EXPECT_EQ(json.CountObjects(QStringLiteral("info")), 2);
    // Positions count from 1: 2 is the last object here, and 3 is past the end and gives an empty
    // text.
    EXPECT_EQ(json.GetObjectText(QStringLiteral("info"), 2), QStringLiteral(R"({"a":"3"})"));
    EXPECT_EQ(json.GetObjectText(QStringLiteral("info"), 3), QString());
    QStringList objects;
    json.GetStrings(QStringLiteral("info"), objects);
    EXPECT_EQ(objects, (QStringList { QStringLiteral(R"({"a":"1","b":"2"})"), QStringLiteral(R"({"a":"3"})") }));

    // Values keep the order of the text, not of their keys.
    json.SetText(QStringLiteral(R"({"info":[{"z":"first","a":"second","m":"third"}]})"));
    json.GetRows(QStringLiteral("info"), rows);
    EXPECT_EQ(rows, (TOVArr { { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") } }));

    // rows still holds the row read before, so the empty result shows that a missing key clears
    // the list.
    json.GetRows(QStringLiteral("missing"), rows);
    EXPECT_TRUE(rows.isEmpty());
}

TEST(TBrvJson, SubValuesOfAFlatObjectByPosition)
{
    TBrvJson json;
    json.SetText(QStringLiteral(R"({"info":{"p":"1","q":"2"}})"));
    // The caller sizes the list beforehand, one slot for each value expected.
    QStringList values(2);
    json.GetSubValues(QStringLiteral("info"), values);
    EXPECT_EQ(values, (QStringList { QStringLiteral("1"), QStringLiteral("2") }));

    json.SetText(QStringLiteral(R"({"info":{"p":{"x":"1"},"q":"2"}})"));
    QStringList nested(2);
    json.GetSubValues(QStringLiteral("info"), nested);
    EXPECT_EQ(nested[0], QStringLiteral("{Contain Sub Object}"));

    // Unlike GetRows, a missing key leaves the caller's list as it was.
    QStringList untouched { QStringLiteral("kept") };
    json.GetSubValues(QStringLiteral("missing"), untouched);
    EXPECT_EQ(untouched, QStringList { QStringLiteral("kept") });
    EXPECT_EQ(TBrvJson::CountValues(QStringLiteral(R"({"a":"1","b":"2","c":3})")), 3);
}

TEST(MD5OfText, DigestsTheContentAndEmptyInputForAnUnreadableFile)
{
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty"));
    writeFile(empty, {});
    const QString text = folder.filePath(QStringLiteral("abc"));
    writeFile(text, "abc");
    EXPECT_EQ(MD5OfText(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // A missing file gives the digest of empty input, so the result alone does not tell it from an
    // empty file.
    EXPECT_EQ(
        MD5OfText(folder.filePath(QStringLiteral("missing"))), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(MD5OfText(text), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}
