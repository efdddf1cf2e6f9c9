#include "gather/partition/TtpBaseGatherData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/TPegFilter.h"
#include "tests/support/ListedTender.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempProgramFolder.h"
#include "tools/TenderGenerator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Two tender files with the same generated ledger; three of its items are
// named with chainages.
class GatherFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareTenderFolders();
        InstallTenderModules();
        spec.bills = 120;
        spec.seed = 7;
        writeTender(QStringLiteral("一标段.mtf"));
        writeTender(QStringLiteral("二标段.mtf"));
    }
    void TearDown() override { UninstallTenderModules(); }

    // The first items whose children are all bills, renamed with chainages.
    void writeTender(const QString& fileName)
    {
        QTemporaryDir folder;
        generated = writeTenderFolder(folder.path(), spec);
        pegItems.clear();
        for (const GeneratedBill& item : generated.bills) {
            if (item.isLeaf || !item.bCode.isEmpty() || pegItems.size() == kPegNames.size())
                continue;
            bool onlyBills = true;
            int children = 0;
            for (const GeneratedBill& child : generated.bills) {
                if (child.parentId == item.id) {
                    ++children;
                    onlyBills = onlyBills && child.isLeaf && !child.bCode.isEmpty();
                }
            }
            if (onlyBills && children > 0)
                pegItems.append(item);
        }
        ASSERT_EQ(pegItems.size(), kPegNames.size());
        SqlDatabase db = SqlDatabase::open(folder.filePath(QStringLiteral("Main.dat")));
        // The generator's own station names give way to plain ones.
        TPegFilter filter;
        for (const GeneratedBill& node : generated.bills) {
            if (filter.ParsePegRange(node.name))
                db.execute(QStringLiteral("UPDATE Bills SET Name = ? WHERE ID = ?"),
                    { QStringLiteral("分项%1").arg(node.id), node.id });
        }
        for (int i = 0; i < pegItems.size(); ++i)
            db.execute(QStringLiteral("UPDATE Bills SET Name = ? WHERE ID = ?"), { kPegNames[i], pegItems[i].id });
        db = SqlDatabase();
        zipFolder(folder.path(), GetProjectsPath() + fileName);
    }

    void pick(int id, const QString& name)
    {
        auto node = std::make_unique<TtpSelectTenderNode>();
        node->ID = id;
        node->Name = name;
        node->FileName = name + QStringLiteral(".mtf");
        tenders.push_back(std::move(node));
    }

    const QStringList kPegNames
        = { QStringLiteral("K1+000~K2+000路基"), QStringLiteral("K0+800~K1+200路基"), QStringLiteral("K2+500涵洞") };
    TempProgramFolder home;
    ScriptedInteraction ui;
    TenderSpec spec;
    GeneratedTender generated;
    QList<GeneratedBill> pegItems;
    TtpSelectTenderList tenders;
};

TEST_F(GatherFixture, TwoTendersMergeIntoOneTreeWithTheirPegsAlongTheRoad)
{
    pick(1, QStringLiteral("一标段"));
    pick(2, QStringLiteral("二标段"));
    TtpBaseGatherData gather;
    gather.Gather(tenders);

    // The same ledger twice merges row by row.
    EXPECT_EQ(gather.GatherTree().Nodes().GetCount(), generated.bills.size());
    EXPECT_EQ(tenders[0]->NodeCount, generated.bills.size());
    EXPECT_EQ(tenders[1]->NodeCount, generated.bills.size());

    const TtpPegList& pegs = gather.Pegs();
    ASSERT_EQ(pegs.GetCount(), 3);
    EXPECT_EQ(pegs.GetItem(0)->BeginPeg(), QStringLiteral("K0+800"));
    EXPECT_EQ(pegs.GetItem(1)->BeginPeg(), QStringLiteral("K1+000"));
    EXPECT_EQ(pegs.GetItem(2)->EndValue(), 2500);
    EXPECT_EQ(pegs.MinPeg(), 800);
    EXPECT_EQ(pegs.MaxPeg(), 2500);
    double expected = 0;
    for (const GeneratedBill& item : pegItems)
        expected += 2 * item.totalPrice;
    EXPECT_NEAR(pegs.Total(), expected, 1e-6);
    EXPECT_EQ(pegs.GetItem(1)->Node()->Name, kPegNames[0]);

    // The rows in chainages are not in the no-chainage table, the others are.
    TndDataSet& noPeg = gather.NoPegData().nddNoPegBills();
    EXPECT_EQ(noPeg.RecordCount(), gather.NoPegTree().Nodes().GetCount());
    EXPECT_EQ(gather.NoPegData().Tree().GetCount(), noPeg.RecordCount());
    int pegBills = 0;
    for (int i = 0; i < pegs.GetCount(); ++i)
        pegBills += pegs.GetItem(i)->Bills().size() + 1;
    EXPECT_LE(noPeg.RecordCount(), generated.bills.size() - pegBills);
    for (int i = 0; i < noPeg.RecordCount(); ++i)
        EXPECT_FALSE(kPegNames.contains(noPeg.Records(i)->ValueByName(QStringLiteral("Name"))->AsString()));

    // One progress window: opened, two steps per tender, closed.
    ASSERT_FALSE(ui.progress().isEmpty());
    EXPECT_EQ(ui.progress().first().what, QStringLiteral("show"));
    EXPECT_EQ(ui.progress().first().value, 4);
    EXPECT_EQ(ui.progress().last().what, QStringLiteral("close"));
}

TEST_F(GatherFixture, ATenderOpenInTheProgramIsReadAsItStandsAndStaysOpen)
{
    TOpenProjectManager open;
    TTenderListRecord record;
    record.ID = 2;
    record.Name = QStringLiteral("二标段");
    record.FileName = QStringLiteral("二标段.mtf");
    TProjectData& tender = open.OpenProject(record);
    // An unsaved rename of the open tender reaches the gather.
    TBillsRecord* item = TLedgerModules::Of(tender)->BillsData().FindRecord(pegItems[2].id);
    ASSERT_NE(item, nullptr);
    item->Name()->SetAsString(QStringLiteral("K3+000涵洞"));

    pick(1, QStringLiteral("一标段"));
    pick(2, QStringLiteral("二标段"));
    TtpBaseGatherData gather(&open);
    gather.Gather(tenders);

    EXPECT_EQ(gather.Pegs().GetCount(), 4);
    EXPECT_EQ(gather.Pegs().MaxPeg(), 3000);
    ASSERT_EQ(open.GetCount(), 1);
    EXPECT_EQ(open.FindProject(2), &tender);
    EXPECT_EQ(TLedgerModules::Of(tender)->BillsData().FindRecord(pegItems[2].id)->Name()->AsString(),
        QStringLiteral("K3+000涵洞"));
}

TEST_F(GatherFixture, AMissingTenderFileRaisesAfterTheProgressWindowClosed)
{
    pick(1, QStringLiteral("一标段"));
    pick(3, QStringLiteral("三标段"));
    TtpBaseGatherData gather;
    EXPECT_THROW(gather.Gather(tenders), std::exception);
    ASSERT_FALSE(ui.progress().isEmpty());
    EXPECT_EQ(ui.progress().last().what, QStringLiteral("close"));
    EXPECT_EQ(tenders[0]->NodeCount, generated.bills.size());
}

} // namespace
