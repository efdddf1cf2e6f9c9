#include "tests/exchange/cloud/CloudFixture.h"

#include "platform/ProgramFolder.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QRegularExpression>

namespace
{

// names and values belong together by position, so both lists have the same length.
struct FormCase {
    QStringList names;
    QStringList values;
    QByteArray body;
};

// keys goes in as the names of the wanted fields and comes back as their values, hence keysAfter.
// In the table mode 0 fills keys, 1 fills rows and 3 fills both.
struct ReplyCase {
    const char* what;
    int status;
    QByteArray body;
    int mode;
    QStringList keys;
    int result;
    QStringList keysAfter;
    TOVArr rowsAfter;
};

} // namespace

TEST_F(CloudFixture, FormBodiesAreEncodedByteByByte)
{
    // Letters and digits stay, a space becomes "+", and other characters are escaped, even "-",
    // "_", "." and "~", which many encoders leave alone. Chinese text goes out as GBK: 中 is D6 D0.
    // One empty pair still gives "=", whereas no pairs give an empty body.
    const FormCase cases[] = {
        { { "name" }, { "a b&c" }, "name=a+b%26c" },
        { { "" }, { "" }, "=" },
        { {}, {}, "" },
        { { "n", "m" }, { "", "1" }, "n=&m=1" },
        { { "x" }, { QStringLiteral("中") }, "x=%D6%D0" },
        { { "k" }, { "A-z_9.~/" }, "k=A%2Dz%5F9%2E%7E%2F" },
    };
    for (const FormCase& c : cases) {
        QStringList keys;
        web->PostGetValues(web->BaseURL() + QStringLiteral("user/get/search"), c.names, c.values, keys);
        ASSERT_FALSE(standIn.requests().isEmpty());
        EXPECT_EQ(standIn.requests().last().body, c.body) << c.names.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(standIn.requests().last().contentType, QByteArray("application/x-www-form-urlencoded"));
    }
}

TEST_F(CloudFixture, RepliesGiveTheResultCodesOfTheirStatus)
{
    const QString path = QStringLiteral("measure/status/1/get");
    // An upgrade puts msg and url into as many keys as there are: two keys get both, one key gets
    // msg only. A refusal overwrites just the first key, so "name" stays, or becomes a single row
    // in mode 1. With -1 the keys keep their names. The value of status may be in capitals, but a
    // blank before it makes the reply unknown.
    const ReplyCase cases[] = {
        { "a 404 is not read", 404, R"({"status":"true","id":"1"})", 0, { "id" }, -1, { "id" }, {} },
        { "a 500 is not read", 500, R"({"status":"true","id":"1"})", 0, { "id" }, -1, { "id" }, {} },
        { "upgrade", 200, R"({"status":"upgrade","msg":"m","url":"u"})", 0, { "a", "b" }, 2, { "m", "u" }, {} },
        { "upgrade, one key", 200, R"({"status":"upgrade","msg":"m","url":"u"})", 0, { "a" }, 2, { "m" }, {} },
        { "upgrade, rows only", 200, R"({"status":"upgrade","msg":"m","url":"u"})", 1, {}, 2, {}, {} },
        { "refused, rows", 200, R"({"status":"false","msg":"x"})", 1, {}, 0, {}, { { "x" } } },
        { "refused, keys", 200, R"({"status":"false","msg":"no"})", 0, { "id", "name" }, 0, { "no", "name" }, {} },
        { "rows", 200, R"({"status":"true","info":[{"a":"1","b":"2"},{"a":"3","b":"4"}]})", 1, {}, 1, {},
            { { "1", "2" }, { "3", "4" } } },
        { "keys, status in capitals", 200, R"({"status":"TRUE","id":"7","name":"n"})", 0, { "id", "name" }, 1,
            { "7", "n" }, {} },
        { "info and audit", 200, R"({"status":"true","info":{"p":"1","q":"2"},"auditinfo":[{"u":"9"}]})", 3, { "", "" },
            1, { "1", "2" }, { { "9" } } },
        { "a blank before the value", 200, R"({"status": "true"})", 0, {}, -1, {}, {} },
        { "another status", 200, R"({"status":"maybe"})", 0, {}, -1, {}, {} },
    };
    for (const ReplyCase& c : cases) {
        standIn.queueReply(path, c.status, c.body);
        // A copy, because the call overwrites the names with values while the case is constant.
        QStringList keys = c.keys;
        TOVArr rows;
        EXPECT_EQ(web->PostRequest(web->BaseURL() + path, { QString() }, { QString() }, c.mode, keys, rows), c.result)
            << c.what;
        EXPECT_EQ(keys, c.keysAfter) << c.what;
        EXPECT_EQ(rows, c.rowsAfter) << c.what;
    }
}

TEST_F(CloudFixture, AServiceThatCannotBeReachedGivesMinusOne)
{
    const QString url = web->BaseURL() + QStringLiteral("tender/1/x/update");
    standIn.stop();
    QStringList keys { QStringLiteral("msg") };
    // The two calls report the same failure differently: this one returns -1, while
    // PostGetInfoJson throws, so its callers need a handler.
    EXPECT_EQ(web->PostGetValues(url, {}, {}, keys), -1);
    QString text;
    EXPECT_THROW(web->PostGetInfoJson(url, std::nullopt, text), EWebError);
}

TEST_F(CloudFixture, InfoComesBackAsJsonTextOrMessage)
{
    const QString path = QStringLiteral("sign/switch");
    const struct {
        int status;
        QByteArray body;
        int result;
        QString text;
    } cases[] = {
        { 200, R"({"status":"true","info":{"a": 1, "b":"x"}})", 1, R"({"a":1,"b":"x"})" },
        { 200, R"({"status":"true","info":[1,2]})", 1, "[1,2]" },
        { 200, R"({"status":"true","info":"on"})", 1, "on" },
        { 200, R"({"status":"true","msg":"only msg"})", 1, "only msg" },
        { 200, R"({"status":"false","msg":"refused"})", 0, "refused" },
        { 200, R"({"state":"true"})", 0, QStringLiteral("查询数据出错, 请重试") },
        { 404, R"({"status":"true","info":"on"})", -1, "" },
    };
    for (const auto& c : cases) {
        standIn.queueReply(path, c.status, c.body);
        // Starts filled, so the 404 case shows that old text is cleared and not left for the
        // caller to take as an answer.
        QString text = QStringLiteral("old");
        EXPECT_EQ(web->PostGetInfoJson(web->BaseURL() + path, std::nullopt, text), c.result) << c.body.constData();
        EXPECT_EQ(text, c.text) << c.body.constData();
        // std::nullopt as the parameters means a request without a body.
        EXPECT_TRUE(standIn.requests().last().body.isEmpty());
    }
}

TEST_F(CloudFixture, InfoStringsListTheObjectsOfTheReply)
{
    // Only the first entry is of period 2, so the phaseno sent below picks one of the two.
    standIn.signs() = { { 2, QStringLiteral("报表A"), 7 }, { 3, QStringLiteral("B"), 8 } };
    // The old entry must vanish: the call replaces the list and doesn't append to it.
    QStringList list { QStringLiteral("stale") };
    EXPECT_EQ(
        web->PostGetInfoStrings(web->BaseURL() + QStringLiteral("sign/list"), { "tender=5", "phaseno=2" }, list), 1);
    // Each object is one string of compact JSON. Its fields aren't in alphabetical order, so
    // passing it through QJsonObject, which sorts its keys, would change the text.
    EXPECT_EQ(list, QStringList { QStringLiteral(R"({"phaseno":"2","name":"报表A","ownuid":"7"})") });
    EXPECT_EQ(standIn.requests().last().body, QByteArray("tender=5&phaseno=2"));

    standIn.queueReply(QStringLiteral("sign/list"), 200, R"({"status":"odd"})");
    list.clear();
    // An unknown status gives 0 here, not the -1 that PostRequest returns for it, and the fixed
    // text becomes the only entry.
    EXPECT_EQ(web->PostGetInfoStrings(web->BaseURL() + QStringLiteral("sign/list"), {}, list), 0);
    EXPECT_EQ(list, QStringList { QStringLiteral("查询数据出错, 请重试") });
}

TEST_F(CloudFixture, SecretsStayOutOfTheLog)
{
    QStringList keys { QStringLiteral("msg") };
    // The token in the address and the password value both contain s3cret, so one search of the
    // log covers the two.
    web->PostGetValues(web->BaseURL() + QStringLiteral("user/get/search?token=s3cret#frag"),
        { QStringLiteral("password") }, { QStringLiteral("pw-s3cret") }, keys);
    const QString log = logText();
    // The path must still be logged; otherwise an empty log would pass the checks below.
    EXPECT_TRUE(log.contains(QStringLiteral("/measure/user/get/search"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("s3cret"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("password"))) << log.toStdString();
}

TEST_F(CloudFixture, WithoutAServerEveryCommandSaysSoAndSendsNothing)
{
    QFile::remove(programFolder() + QStringLiteral("Cloud.ini"));
    // Built after the file is removed, so it finds no address; the fixture's own web object was
    // set up earlier and isn't used here.
    TPHPWeb bare;
    EXPECT_FALSE(bare.HasServer());
    EXPECT_TRUE(bare.BaseURL().isEmpty());
    const QString file = makeFile(QStringLiteral("a.jpg"), "x");

    // CheckServer only returns false, while the four commands after it throw EAbort. Each of the
    // five gives its own warning, which makes the count below.
    EXPECT_FALSE(bare.CheckServer());
    QString msg;
    EXPECT_THROW(bare.PostMultipartFile(QStringLiteral("sign/create"), {}, {}, { "upfile" }, { file }, msg), EAbort);
    EXPECT_THROW(bare.DeleteAttachment(3), EAbort);
    QStringList keys;
    EXPECT_THROW(bare.PostGetValues(bare.BaseURL() + QStringLiteral("sign/list"), {}, {}, keys), EAbort);
    QString reply;
    EXPECT_THROW(bare.PostGetInfoJson(QStringLiteral("change/delete"), QStringList(), reply), EAbort);

    EXPECT_TRUE(standIn.requests().isEmpty());
    const QStringList warnings = ui.texts(IUserInteraction::Kind::Warning);
    ASSERT_EQ(warnings.size(), 5);
    for (const QString& text : warnings)
        EXPECT_TRUE(text.contains(QStringLiteral("未设置云端服务地址")) && text.contains(QStringLiteral("Cloud.ini")));
    EXPECT_EQ(ui.messages().size(), 5) << "nothing but the one message per command";
}

TEST(TPHPWebTexts, NamesAreEscapedToFullWidthCharacters)
{
    // Outer blanks are trimmed, and both kinds of straight quote become the same closing mark ”.
    // The dot stays, so the file extension survives.
    EXPECT_EQ(TPHPWeb::EscapeText(QStringLiteral("  a(b)[c]{d}:\"e',f;g.txt ")),
        QStringLiteral("a（b）【c】『d』：”e”，f；g.txt"));
    EXPECT_EQ(TPHPWeb::EscapeText(QStringLiteral("plain.doc")), QStringLiteral("plain.doc"));
    EXPECT_EQ(TPHPWeb::FormatNetworkError(QStringLiteral("X")),
        QStringLiteral("当前网络状态较差(-1)，X，请重新尝试或重新登录后再尝试！"));
    EXPECT_EQ(TPHPWeb::FormatWebError(QStringLiteral("Y")),
        QStringLiteral("Web页返回错误(000J)，Y，请重新尝试或联系岱澜客服。"));
    const QString random = TPHPWeb::RandomString(12);
    EXPECT_EQ(random.size(), 12);
    // Only the length and the character set can be checked, as the text differs from call to call.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-Z]{12}$")).match(random).hasMatch()) << random.toStdString();
}
