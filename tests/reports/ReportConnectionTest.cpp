// The report connection: the tender's database or a gather database by the
// template's "数据库" key, and a clear word when no gather is available.
#include "platform/SeamContext.h"
#include "platform/SqlDatabase.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportConnection.h"
#include "reports/TTemplateNode.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{

// Hands out whatever connection the test has set, null included, and notes the name of each
// template it was asked for.
struct FakeGatherControl final : IReportGatherControl {
    SqlDatabase* GetConnection(const TTemplateNode& node) override
    {
        asked.append(node.Name);
        return answer;
    }
    SqlDatabase* answer = nullptr;
    QStringList asked;
};

class ReportConnection : public testing::Test
{
protected:
    // Writes a real template file and reads it back. The number fills every %1, so kind 1 gives
    // the file t1.srt with the name 报表1 and the database key 1.
    TTemplateNode node(int databaseKind)
    {
        // The templates folder has to exist before the file is written into it.
        QDir().mkpath(GetReportTemplatesPath());
        const QString file = GetReportTemplatesPath() + QStringLiteral("t%1.srt").arg(databaseKind);
        SrtFile::WriteTemplateFile(
            file, QStringLiteral("名称=报表%1\r\n数据库=%1\r\n").arg(databaseKind), QStringLiteral("t.xml"), "<报表/>");
        return TTemplateNode(file);
    }

    TProjectData tender;
    // Three separate databases in memory, told apart in the tests by their addresses alone.
    SqlDatabase main = SqlDatabase::openMemory();
    SqlDatabase projectDb = SqlDatabase::openMemory();
    SqlDatabase zoneDb = SqlDatabase::openMemory();
};

TEST_F(ReportConnection, TheTemplatesDatabaseKindPicksTheConnection)
{
    std::vector<std::pair<TReportDatabaseKind, TProjectData*>> made;
    // Plain pointers to controls that the connection owns; they may be used only while the
    // connection lives.
    FakeGatherControl* project = nullptr;
    FakeGatherControl* zone = nullptr;
    // Has to be in place before the connection is constructed, as the controls are requested
    // there. The test below leaves it out on purpose.
    const SeamScope<TReportGatherControlFactory> factory(
        [&](TReportDatabaseKind kind, TProjectData& forTender) -> std::unique_ptr<IReportGatherControl> {
            made.emplace_back(kind, &forTender);
            auto control = std::make_unique<FakeGatherControl>();
            control->answer = kind == TReportDatabaseKind::ProjectGather ? &projectDb : &zoneDb;
            (kind == TReportDatabaseKind::ProjectGather ? project : zone) = control.get();
            // The pointer was noted just before, because after the return the control belongs to
            // the caller.
            return control;
        });
    TReportConnection connection(tender, main);
    // Both controls are made by the constructor, before a template has been selected, and until
    // then the tender's own database serves.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].second, &tender);
    EXPECT_EQ(connection.Connection(), &main);

    connection.SelectConnection(node(1));
    EXPECT_EQ(connection.Connection(), &projectDb);
    // Selected while the project database is current, so keeping the connection can be told from
    // falling back to the tender's database.
    connection.SelectConnection(node(3));
    EXPECT_EQ(connection.Connection(), &projectDb) << "an unknown kind keeps the connection of the last template";
    connection.SelectConnection(node(2));
    EXPECT_EQ(connection.Connection(), &zoneDb);
    connection.SelectConnection(node(0));
    EXPECT_EQ(connection.Connection(), &main);
    // Each control was asked once, for its own template only; kinds 0 and 3 ask neither.
    EXPECT_EQ(project->asked, QStringList { QStringLiteral("报表1") });
    EXPECT_EQ(zone->asked, QStringList { QStringLiteral("报表2") });

    // A gather the user cancelled before anything was gathered hands out
    // nothing: the connection stays.
    zone->answer = nullptr;
    connection.SelectConnection(node(2));
    EXPECT_EQ(connection.Connection(), &main);
}

TEST_F(ReportConnection, WithoutGatherControlsTheUserIsToldAndTheTendersDatabaseServes)
{
    // Created before the connection is used, so that the warning is collected here for the checks
    // below.
    ScriptedInteraction user;
    TReportConnection connection(tender, main);
    // Kind 1 needs a gather control and none was made: the selection warns and stays with the
    // tender's database instead of failing.
    connection.SelectConnection(node(1));
    EXPECT_EQ(connection.Connection(), &main);
    const QStringList warnings = user.texts(IUserInteraction::Kind::Warning);
    // Exactly one warning, and an ASSERT because the checks below read the first entry.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("汇总数据库"))) << warnings[0].toStdString();
    // The message names the template as well, so the user can tell which report lacks its gathered
    // data.
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("报表1")));
}

} // namespace
