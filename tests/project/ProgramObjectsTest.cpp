// The program-wide tender list and options as the rest of the program
// reaches them, and the summary a saved tender leaves in its row.
#include "dataset/TndIDTree.h"
#include "platform/SqlDatabase.h"
#include "project/manager/TProjectManagerData.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TSupportManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/project/ManagerFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

using Kind = IUserInteraction::Kind;

TEST(ProgramObjects, TheAccessorsNeedAContextAndMakeEachObjectOnce)
{
    EXPECT_THROW(GetProjectManagerData(), EQmError);
    EXPECT_THROW(GetSupportManager(), EQmError);
    // Declared outside the block so that it outlives the context and also collects messages raised
    // while the context is torn down.
    ScriptedInteraction ui;
    {
        TProgramContext context;
        TProjectManagerData& list = GetProjectManagerData();
        EXPECT_EQ(&GetProjectManagerData(), &list);
        EXPECT_TRUE(list.IsOpen()) << "made open";
        TSupportManager& support = GetSupportManager();
        EXPECT_EQ(&GetSupportManager(), &support);
        // No options file exists while the context lives; leaving the block destroys the context,
        // and only then is the file expected.
        EXPECT_FALSE(QFileInfo::exists(TConfigInfo::DefaultFileName()));
    }
    EXPECT_TRUE(QFileInfo::exists(TConfigInfo::DefaultFileName())) << "the options are written at exit";
    EXPECT_TRUE(ui.messages().isEmpty()) << "no library is configured: nothing to warn about";
}

// Follows the amounts along their path: from the tender's MainDataList row into its row of the
// list, up into the folder's sum, then to the list file on disk and the backup folder.
TEST(ProgramObjects, ASavedTenderWritesItsRowAndItsFolders)
{
    ScriptedInteraction ui;
    TestTrash trash;
    installBaseDat();
    TProgramContext context;
    int exports = 0;
    // The exporter is static but refers to the local counter, so it is cleared at the end of the
    // test, before the counter goes out of scope.
    TProjectManagerData::SetTenderExporter([&exports](const TTenderListRow& row, const QString& target) {
        ++exports;
        QFile::remove(target);
        QFile::copy(GetProjectsPath() + row.FileName, target);
    });
    TProjectManagerData& list = GetProjectManagerData();
    TndIDTreeNode* folder = list.AddFolder(QStringLiteral("一期"), nullptr);
    // This tender is never opened or saved. It adds nothing to the folder, so the folder's sum
    // below equals the other tender's amount.
    list.AddTender(QStringLiteral("二标段"), folder);
    const int id = list.AddTender(QStringLiteral("一标段"), folder)->ID();

    TProjectData& tender = GetOpenProjectManager().OpenProject(TProjectManagerData::OpenRecord(*list.GetRow(id)));
    // Two digits make the rounding visible: 10.125 + 0.3 = 10.425 has to arrive in the row as
    // 10.43.
    tender.Properties().DecimalManager().ProjectDecimal().TotalPrice().SetDigits(2);
    // Column names differ between the two sides: GatherTotalPrice ends up as PhaseTotalPrice, and
    // the Qc and Pc amounts are added into EndChangeTotalPrice. The row is for phase 0, which
    // matches the PhaseCount of 0 expected below.
    tender.ExecuteSQL(QStringLiteral("INSERT INTO MainDataList (PhaseID, GatherTotalPrice, EndDealTotalPrice, "
                                     "EndQcTotalPrice, EndPcTotalPrice, EndGatherTotalPrice, PreGatherTotalPrice, "
                                     "PhasePay) VALUES (0, 100.25, 900.5, 10.125, 0.3, 1200.75, 1100.5, 88)"));
    tender.SaveProject();

    // Read again after the save, as a copy, so the checks see the updated figures.
    const TTenderListRow row = *list.GetRow(id);
    EXPECT_DOUBLE_EQ(row.PhaseTotalPrice, 100.25);
    EXPECT_DOUBLE_EQ(row.EndDealTotalPrice, 900.5);
    EXPECT_DOUBLE_EQ(row.EndChangeTotalPrice, 10.43) << "10.125 + 0.3, to the tender's two decimals";
    EXPECT_DOUBLE_EQ(row.EndTotalPrice, 1200.75);
    EXPECT_DOUBLE_EQ(row.PreTotalPrice, 1100.5);
    EXPECT_DOUBLE_EQ(row.PhasePay, 88);
    EXPECT_EQ(row.PhaseCount, 0);
    EXPECT_EQ(row.CommonDigit, 2);
    const TTenderListRow sum = *list.GetRow(folder->ID());
    EXPECT_DOUBLE_EQ(sum.EndTotalPrice, 1200.75) << "the folder sums its tenders";
    EXPECT_EQ(sum.CommonDigit, 2);

    // The row was saved, and the save left its copy in the "s" ring.
    TProjectManagerData reopened;
    // A second list reads the file afresh, which shows that the figures were stored and not merely
    // held in memory by the first.
    reopened.Open();
    EXPECT_DOUBLE_EQ(reopened.GetRow(id)->EndTotalPrice, 1200.75);
    // One save makes one export; adding the tenders and opening one made none.
    EXPECT_EQ(exports, 1);
    EXPECT_TRUE(QFileInfo(list.GetBackupFolder(id) + QStringLiteral("s1.mtf")).isFile());
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    EXPECT_TRUE(ui.texts(Kind::Warning).isEmpty());
    TProjectManagerData::SetTenderExporter({});
}

TEST(ProgramObjects, AFailedBackupAfterASaveIsAWarningAndTheSaveStands)
{
    ScriptedInteraction ui;
    installBaseDat();
    TProgramContext context;
    // With no exporter set the backup cannot be written, which provokes the failure this test is
    // about.
    TProjectManagerData::SetTenderExporter({});
    TProjectManagerData& list = GetProjectManagerData();
    const int id = list.AddTender(QStringLiteral("一标段"), nullptr)->ID();
    TProjectData& tender = GetOpenProjectManager().OpenProject(TProjectManagerData::OpenRecord(*list.GetRow(id)));
    // The failed backup must not surface as an exception, or the caller would take the save itself
    // as failed.
    EXPECT_NO_THROW(tender.SaveProject());
    const QStringList warnings = ui.texts(Kind::Warning);
    // Exactly one warning, and an ASSERT because the next line reads the first entry.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("标段已保存，但未能写入备份"))) << warnings[0].toStdString();
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

} // namespace
