#include "dataset/TndDataSet.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/reports/memory_multi/MultiTenderFixture.h"

namespace
{

QStringList partiesOf(const char* contractor, int periods)
{
    return { QStringLiteral("INSERT INTO ProjProperties (ID, Name, PropValue) VALUES (90, 'CNAME', '%1'), "
                            "(91, 'SNAME', '江城监理')")
                 .arg(QString::fromUtf8(contractor)),
        QStringLiteral("UPDATE ProjProperties SET PropValue = '%1' WHERE Name = 'PHASECOUNT'").arg(periods) };
}

// The heading of a form (data type 1) asked right after the rows of a
// multi-tender form: the tenders read, their periods and parties.
class GatheredHead : public MultiTender
{
protected:
    GatheredHead()
    {
        const QList<LedgerRow> ledger { { 1, -1, "1", nullptr, "第一部分", nullptr },
            { 201, 1, nullptr, "203-1", "挖土方", "m3", 10, 100, 10 } };
        addTender(1, QStringLiteral("一标段"), ledger, partiesOf("华路桥梁", 4));
        addTender(2, QStringLiteral("一标段（上期）"), ledger, partiesOf("华路桥梁", 3));
        addTender(3, QStringLiteral("二标段"), ledger, partiesOf("江南路桥", 2));
        RegisterProgramReportModules(manager);
        window.OpenCompileData(GetProjectsPath() + QStringLiteral("1.qmt"));
        openTenders.insert(1, &window);
        manager.SelectTendersDialog = [this](QList<TSelectProject>& selection, int, int) {
            selection.clear();
            for (int id : { 1, 2, 3 }) {
                TSelectProject entry;
                entry.ProjectID = id;
                entry.IsTender = true;
                selection << entry;
            }
            return answer;
        };
    }

    QString head(const char* field) { return textAt(*manager.GetDataSet(1, window), 0, field); }

    TProjectData window;
    bool answer = true;
};

TEST_F(GatheredHead, NamesTheTendersReadTheirPeriodsAndParties)
{
    ASSERT_NE(manager.GetDataSet(11, window), nullptr);
    const std::pair<const char*, QString> expected[]
        = { { "TenderName", QStringLiteral("一标段、一标段（上期）、二标段") },
              { "PhaseHead", QStringLiteral("期数：2～4") }, { "PhaseNo", QStringLiteral("2～4") },
              { "CName", QStringLiteral("华路桥梁、江南路桥") }, { "SName", QStringLiteral("江城监理") },
              { "RoundHead", QString() } };
    const TndDataSet* table = manager.GetDataSet(1, window);
    for (const auto& [field, text] : expected)
        EXPECT_EQ(textAt(*table, 0, field), text) << field;
}

TEST_F(GatheredHead, AnyOtherRequestOrACancelLeavesTheTendersOwnHead)
{
    const QString own = head("CName");
    ASSERT_EQ(own, QStringLiteral("华路桥梁"));
    // Taken once: the next heading is the window tender's again.
    manager.GetDataSet(11, window);
    EXPECT_EQ(head("CName"), QStringLiteral("华路桥梁、江南路桥"));
    EXPECT_EQ(head("CName"), own);
    // A tender's own request in between (this one fails: the window tender
    // has no period file) ends what the gather read.
    manager.GetDataSet(11, window);
    EXPECT_ANY_THROW(manager.GetDataSet(7, window));
    EXPECT_EQ(head("CName"), own);
    // A cancelled selection gathered nothing.
    manager.GetDataSet(11, window);
    answer = false;
    EXPECT_EQ(manager.GetDataSet(11, window), nullptr);
    EXPECT_EQ(head("CName"), own);
}

// All tenders at one period name that period alone.
TEST_F(GatheredHead, TendersAtOnePeriodNameIt)
{
    addTender(2, QStringLiteral("一标段（上期）"), { { 1, -1, "1", nullptr, "第一部分", nullptr } },
        partiesOf("华路桥梁", 4));
    addTender(3, QStringLiteral("二标段"), { { 1, -1, "1", nullptr, "第一部分", nullptr } }, partiesOf("华路桥梁", 4));
    manager.GetDataSet(11, window);
    EXPECT_EQ(head("PhaseHead"), QStringLiteral("期数：4"));
}

// The round a head names over several tenders: the one every tender with a
// period was read at, else none (never one tender's round for all).
TEST(GatheredRounds, OnlyTheRoundEveryTenderWasReadAt)
{
    const struct {
        const char* trace;
        QList<int> periods;
        QStringList rounds;
        QString named;
    } cases[] = {
        { "one round for all", { 2, 3 }, { "第1审", "第1审" }, QStringLiteral("第1审") },
        { "two rounds", { 2, 3 }, { "第1审", "原报" }, QString() },
        { "a round not known", { 2, 3 }, { "第1审", "" }, QString() },
        { "a tender without a period", { 2, 0 }, { "原报", "" }, QStringLiteral("原报") },
        { "no period at all", { 0 }, { "" }, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        TGatheredTenders read;
        read.Periods = c.periods;
        read.Rounds = c.rounds;
        EXPECT_EQ(read.RoundsText(), c.named);
    }
}

} // namespace
