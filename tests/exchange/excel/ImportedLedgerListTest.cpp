// A ledger imported from a workbook into a new tender of the tender list:
// the list row's figures are those of the saved ledger.

#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "exchange/excel/Tdei_CustomBills.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/manager/TProjectManagerData.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/ListedTender.h"
#include "tests/support/ScriptedInteraction.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

// Runs the tender list and the open tenders inside one program context, so that a save can be
// followed from the ledger to the list row. The context is created after the modules are installed
// and released before they are removed.
class ImportedLedgerList : public testing::Test
{
protected:
    ImportedLedgerList()
    {
        PrepareTenderFolders();
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
        InstallTenderModules();
        context = std::make_unique<TProgramContext>();
        // An empty exporter is set, so no exporter from elsewhere takes part in these tests.
        TProjectManagerData::SetTenderExporter({});
    }
    ~ImportedLedgerList() override
    {
        // Released by hand, since the member itself would be destroyed only after the modules were
        // uninstalled.
        context.reset();
        UninstallTenderModules();
    }

    ScriptedInteraction ui;
    std::unique_ptr<TProgramContext> context;
};

TEST_F(ImportedLedgerList, TheListRowCarriesTheImportedLedgersTotalAfterTheSave)
{
    TProjectManagerData& list = GetProjectManagerData();
    TndIDTreeNode* folder = list.AddFolder(QStringLiteral("一期"), nullptr);
    const int id = list.AddTender(QStringLiteral("一标段"), folder)->ID();
    TProjectData& tender = GetOpenProjectManager().OpenProject(TProjectManagerData::OpenRecord(*list.GetRow(id)));
    Tdei_CustomBills(tender).ImportFileWithOptions(QStringLiteral(QM_EXCEL_FIXTURES "/ledger.xls"), true, false);
    TBillsData& bills = TLedgerModules::Of(tender)->BillsData();
    const double total = bills.GetBillsTotal(BillsAmount::TotalPrice);
    // With a total of zero the comparisons below would also pass for a row that was never updated.
    ASSERT_NE(total, 0) << "the workbook's bills carry amounts";
    tender.SaveProject();

    EXPECT_DOUBLE_EQ(list.GetRow(id)->DealTotalPrice, total);
    // The folder holds this one tender, so its sum equals the tender's total.
    EXPECT_DOUBLE_EQ(list.GetRow(folder->ID())->DealTotalPrice, total) << "the folder sums its tenders";
    // A second list object that reads the stored list shows that the figure was saved and not just
    // changed in memory.
    TProjectManagerData reopened;
    reopened.Open();
    EXPECT_DOUBLE_EQ(reopened.GetRow(id)->DealTotalPrice, total);
}

// The total must not depend on finding the template's items: here the two chapter rows are the top
// items, and the bills below them make up the sum.
TEST_F(ImportedLedgerList, ALedgerWithoutTheTemplatesItemsCountsItsTopItems)
{
    TProjectManagerData& list = GetProjectManagerData();
    const int id = list.AddTender(QStringLiteral("二标段"), nullptr)->ID();
    TProjectData& tender = GetOpenProjectManager().OpenProject(TProjectManagerData::OpenRecord(*list.GetRow(id)));
    // The user's own layout: none of its items is one of the template's.
    const QString path = GetExePath() + QStringLiteral("own.xlsx");
    // The literals are UTF-8, so they are converted explicitly; a default QVariant stands for an
    // empty cell.
    const auto t = [](const char* text) { return QVariant(QString::fromUtf8(text)); };
    writeXlsx(path,
        {
            { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("清单数量"), t("单价") },
            { t("1"), QVariant(), QVariant(), t("第100章 总则") },
            { t("1.1"), QVariant(), t("101-1"), t("保险费"), t("总额"), 1.0, 1200.0 },
            { t("2"), QVariant(), QVariant(), t("第200章 路基") },
            { t("2.1"), QVariant(), t("203-1-a"), t("挖土方"), t("m3"), 400.0, 100.0 },
            { t("2.2"), QVariant(), t("203-1-b"), t("挖石方"), t("m3"), 250.0, 140.0 },
        });
    Tdei_CustomBills(tender).ImportFileWithOptions(path, true, false);
    // 1200 + 40000 + 35000 = 76200, worked out from the sheet's own figures and not read back from
    // the ledger.
    const double total = 1 * 1200.0 + 400 * 100.0 + 250 * 140.0;
    EXPECT_DOUBLE_EQ(TLedgerModules::Of(tender)->BillsData().GetBillsTotal(BillsAmount::TotalPrice), total);
    tender.SaveProject();
    // The tender lies outside a folder, so its own row is the one to check.
    EXPECT_DOUBLE_EQ(list.GetRow(id)->DealTotalPrice, total);
    TProjectManagerData reopened;
    reopened.Open();
    EXPECT_DOUBLE_EQ(reopened.GetRow(id)->DealTotalPrice, total);
}

} // namespace
