// The program's manager hands the data types of one tender to the modules
// that build them, with the arguments of its dispatch table.
#include "tests/reports/memory/ReportTenderFixture.h"

#include "dataset/TndDataSet.h"
#include "project/tender/TProjectData.h"
#include "reports/TMemoryReportManager.h"
#include "reports/memory/MemoryReportProgram.h"
#include "reports/memory/TrmGclBillsBGData.h"
#include "reports/memory/TrmGridHeaderData.h"

class ManagerDispatch : public ReportTender
{
};

TEST_F(ManagerDispatch, OneTenderTypesReachTheirModulesWithTheTablesArguments)
{
    auto tender = openTender();
    TMemoryReportManager manager;
    RegisterProgramReportModules(manager);

    // Type 2 is the grouped bills measurement (variant 3, flag 0): the same
    // rows as the module called directly.
    TrmGclBillsBGData direct;
    const int directRows = direct.GetDataSet(*tender, 3, 0)->RecordCount();
    TndDataSet* viaManager = manager.GetDataSet(2, *tender);
    ASSERT_NE(viaManager, nullptr);
    EXPECT_GT(directRows, 0);
    EXPECT_EQ(viaManager->RecordCount(), directRows);

    // Type 1 is the header row of the tender.
    TndDataSet* header = manager.GetDataSet(1, *tender);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->RecordCount(), 1);

    // A multi-tender type whose module the program does not have yet, and a
    // type without a module, give no data.
    EXPECT_EQ(manager.GetDataSet(9, *tender), nullptr);
    EXPECT_EQ(manager.GetDataSet(63, *tender), nullptr);
}

TEST_F(ManagerDispatch, TheProgramsManagerIsMadeOnceWithItsModules)
{
    TMemoryReportManager& first = GetMemoryReportManager();
    EXPECT_EQ(&first, &GetMemoryReportManager());
    // Every data module of the program, one-tender, multi-tender and the
    // customised sets.
    for (const char* name : { "TrmGridHeaderData", "TrmGclBillsBGData", "TrmGclBillsCompareData",
             "TrmFxBillsCompareData", "TrmBGLExecutionData", "TrmGclBillsAddData", "TrmFxBillsAddData",
             "TrmBillsGatherData", "TrmGclBillsAuditCompareData", "TrmDealInfosData", "TrmXmjBGLDetailData",
             "TrmOtherReport1Data", "TrmGcl_XmjBillsData", "TrmGclBillsPlaneData", "TrmZivuveCustomized1Data",
             "TrmCustomized2Data", "TrmFenwyCustomizedData", "TrmParvoZjjlGatherData", "TrmLormacData",
             "TrmDelgoZqzfGatherData", "TrmBGBillsGatherData", "TrmBillsPhaseGatherData" })
        EXPECT_NE(first.FindModule(QLatin1String(name)), nullptr) << name;
}
