#include "tests/exchange/cloud/CloudFixture.h"

#include "project/tender/IWebSession.h"
#include "project/tender/TProgramContext.h"
#include "tests/support/QtPrinters.h"

namespace
{

using WebSession = CloudFixture;

// The program installs its client as the context's session: what the data
// side asks of the service (the signed-in user, requests to a path) goes
// through it.
TEST_F(WebSession, TheClientServesTheProgramsRequestsToTheService)
{
    TProgramContext context;
    QString reply;
    EXPECT_EQ(PostWebInfoJson(QStringLiteral("sign/switch"), {}, reply), -1) << "no session yet";
    EXPECT_EQ(CurrentWebUserID(), 0);

    context.SetWebSession(web.get());
    web->SetUser(0, QString());
    EXPECT_EQ(CurrentWebUserID(), 0) << "nobody signed in";
    web->SetUser(9, QStringLiteral("李工"));
    EXPECT_EQ(CurrentWebUserID(), 9);
    EXPECT_EQ(PostWebInfoJson(QStringLiteral("sign/switch"), {}, reply), 1);
    EXPECT_EQ(reply, QStringLiteral("1"));
    standIn.queueReply(QStringLiteral("change/delete"), 200, R"({"status":"false","msg":"已审批"})");
    EXPECT_EQ(PostWebInfoJson(QStringLiteral("change/delete"), { QStringLiteral("cid=3") }, reply), 0);
    EXPECT_EQ(reply, QStringLiteral("已审批"));
    EXPECT_EQ(standIn.requests().last().field(QStringLiteral("cid")), QStringLiteral("3"));
    context.SetWebSession(nullptr);
}

} // namespace
