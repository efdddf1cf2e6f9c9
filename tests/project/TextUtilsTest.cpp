/*
 * Checks the text helpers for semicolon lists, passwords, numeric keystrokes, Chinese numerals and
 * the full-width replacement used for JSON. Where a test walks a table of inputs and results,
 * SCOPED_TRACE names the failing entry. The helpers are free functions; two of them, the key
 * filter and the code and quantity merge, change their arguments in place, so the checks look at
 * those arguments as well.
 */
#include "project/util/TextUtils.h"
#include "tests/support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(TextUtils, DelimitedTextReadsAsTheProgramAlwaysHas)
{
    // A space outside quotes separates items just as a semicolon does, so "a b;c" gives three
    // items, while spaces next to a semicolon or at the ends add none. An empty item between or
    // after semicolons is kept, yet an empty text gives no item at all.
    const std::pair<const char*, QStringList> cases[] = {
        { "A;B", { QStringLiteral("A"), QStringLiteral("B") } },
        { "a;;b", { QStringLiteral("a"), QString(), QStringLiteral("b") } },
        { "a;", { QStringLiteral("a"), QString() } },
        { "a b;c", { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") } },
        { "  a ; b  ", { QStringLiteral("a"), QStringLiteral("b") } },
        { "\"a b\";\"c;d\";\"e\"\"f\"", { QStringLiteral("a b"), QStringLiteral("c;d"), QStringLiteral("e\"f") } },
        { "", {} },
    };
    for (const auto& [text, items] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SplitDelimitedText(QString::fromUtf8(text)), items);
    }
    const QStringList items { QStringLiteral("a b"), QStringLiteral("c;d"), QStringLiteral("e\"f"),
        QStringLiteral("g") };
    // Items holding a space, a semicolon or a quote are quoted, with inner quotes doubled; g needs
    // no quotes and stays bare. This lets the split below return the same list.
    EXPECT_EQ(JoinDelimitedText(items), QStringLiteral("\"a b\";\"c;d\";\"e\"\"f\";g"));
    EXPECT_EQ(SplitDelimitedText(JoinDelimitedText(items)), items);
    // A NUL character ends the text, so the c behind it is not read.
    EXPECT_EQ(SplitDelimitedText(QStringLiteral("a;b") + QChar(u'\0') + QStringLiteral(";c")),
        (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
}

TEST(TextUtils, PasswordTextAndNumericKeys)
{
    // Empty is accepted; otherwise 6 to 16 ASCII letters and digits are needed. The two long
    // entries have 16 and 17 characters. The Chinese one has six, so it fails for its characters
    // and not for its length.
    const std::pair<const char*, bool> passwords[] = {
        { "", true },
        { "abcde", false },
        { "abcdef", true },
        { "abcde!", false },
        { "Abc123XYZ", true },
        { "a234567890123456", true },
        { "a2345678901234567", false },
        { "密码密码密码", false },
    };
    for (const auto& [text, valid] : passwords) {
        SCOPED_TRACE(text);
        EXPECT_EQ(IsValidPasswordText(QString::fromUtf8(text)), valid);
    }
    for (const char16_t kept : { u'0', u'9', u'.', u'+', u'-', char16_t(8), char16_t(13), char16_t(37) }) {
        QChar key(kept);
        EXPECT_TRUE(FilterNumericKey(key)) << unsigned(kept);
        EXPECT_EQ(key, QChar(kept));
    }
    for (const char16_t dropped : { u'a', u'*', u',', u' ', u'中' }) {
        // A rejected key is also overwritten with NUL, so a caller passing on the character
        // afterwards passes on nothing.
        QChar key(dropped);
        EXPECT_FALSE(FilterNumericKey(key)) << unsigned(dropped);
        EXPECT_EQ(key, QChar(u'\0'));
    }
}

TEST(TextUtils, MergeLists)
{
    // Items are compared without regard to case and the first spelling stays: b is dropped because
    // B is there.
    EXPECT_EQ(MergeSemicolonList(QStringLiteral("A;B"), QStringLiteral("b;C")), QStringLiteral("A;B;C"));
    EXPECT_EQ(MergeSemicolonList(QString(), QStringLiteral("x;y")), QStringLiteral("x;y"));

    QString codes = QStringLiteral("BG-1;BG-2");
    QString quantities = QStringLiteral("1.5;2");
    // The lists run in parallel, quantity i belonging to code i. bg-2 matches BG-2, giving 2 +
    // 0.25 = 2.25; BG-3 is new, so both lists grow by one.
    MergeCodeQuantityLists(codes, quantities, QStringLiteral("bg-2;BG-3"), QStringLiteral("0.25;4"));
    EXPECT_EQ(codes, QStringLiteral("BG-1;BG-2;BG-3"));
    EXPECT_EQ(quantities, QStringLiteral("1.5;2.25;4"));

    MergeCodeQuantityLists(codes, quantities, QStringLiteral("BG-1"), QStringLiteral("x"));
    EXPECT_EQ(quantities, QStringLiteral("1.5;2.25;4")) << "a text that is no number adds 0";
    MergeCodeQuantityLists(codes, quantities, QStringLiteral("BG-1"), QStringLiteral("0.1"));
    EXPECT_EQ(quantities, QStringLiteral("1.6;2.25;4"));
}

TEST(TextUtils, LineBreaksAndChineseNumbers)
{
    // The doubled backslashes put the four characters \r\n into the text, not a real line break;
    // they become one newline.
    EXPECT_EQ(UnescapeLineBreaks(QStringLiteral("  a\\r\\nb ")), QStringLiteral("a\nb"));
    // A one in the tens place is not spoken, so 10 is 十 and 111 is 一百十一. Zero gives an empty text.
    const std::pair<int, const char*> cases[] = {
        { 0, "" },
        { 1, "一" },
        { 10, "十" },
        { 15, "十五" },
        { 20, "二十" },
        { 21, "二十一" },
        { 100, "一百" },
        { 105, "一百五" },
        { 110, "一百十" },
        { 111, "一百十一" },
        { 999, "九百九十九" },
        { 200, "二百" },
    };
    for (const auto& [n, text] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(IntToChineseNumber(n), QString::fromUtf8(text));
    }
    // The second argument is the power of ten: 3 gives 千, 4 gives 万. A zero digit gives nothing,
    // not even its unit.
    EXPECT_EQ(ChineseDigitWithUnit(3, 3), QStringLiteral("三千"));
    EXPECT_EQ(ChineseDigitWithUnit(2, 4), QStringLiteral("二万"));
    EXPECT_EQ(ChineseDigitWithUnit(0, 2), QString());
}

TEST(TextUtils, EscapeJsonTextKeepsTheFullWidthMapping)
{
    EXPECT_EQ(EscapeJsonText(QStringLiteral("  a:{1} ")), QStringLiteral("a：｛1｝"));
    EXPECT_EQ(EscapeJsonText(QStringLiteral("x,\"y\"[z]%")), QStringLiteral("x，＂y＂【z】♂"));
    // Not an exact inverse of the escaping: written-out line breaks are removed, not turned into
    // newlines, and outer spaces are trimmed.
    EXPECT_EQ(UnescapeJsonText(QStringLiteral(" 50♂\\r\\n意见\\r\\n ")), QStringLiteral("50%意见"));

    // What goes into JSON goes through the JSON writer, which escapes what
    // the mapping leaves alone (backslashes, control characters).
    const QString opinion = EscapeJsonText(QStringLiteral("路径 C:\\temp\t\"同意\"\u0001"));
    QJsonObject object;
    object.insert(QStringLiteral("opinion"), opinion);
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QJsonParseError error;
    const QJsonDocument back = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    // The comparison is with the mapped text, so the quotes and the colon come back full-width.
    EXPECT_EQ(back.object().value(QStringLiteral("opinion")).toString(), opinion);
}
