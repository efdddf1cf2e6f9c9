/*
 * Checks how the tenders selected for a multi-tender report are opened, visited and released, and
 * that the program's report manager reaches such a report by its data type. The tests share two
 * tenders, 1 and 2; the fixture's open-tender lookup and its list of light folders tell a tender
 * opened just for the reading from one that was already open.
 */
#include "dataset/TndDataSet.h"
#include "platform/QmError.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/MemoryReportProgram.h"
#include "reports/memory/ReportTenderAccess.h"
#include "tests/reports/memory_multi/MultiTenderFixture.h"

#include <QDir>

namespace
{

class TenderAccess : public MultiTender
{
protected:
    TenderAccess()
    {
        for (int id : { 1, 2 })
            addTender(id, QStringLiteral("标段%1").arg(id), { { 1, -1, "1", nullptr, "第一部分", nullptr } });
    }
};

TEST_F(TenderAccess, LightTenderIsReleasedWhenTheReadingThrows)
{
    const auto visit = [](TProjectData&, const QString& name, int slot) {
        // Slots count from 0: tender 1 is read to its end and tender 2 throws with its folder
        // already made, so both a finished and an interrupted reading are covered.
        if (slot == 1)
            throw EQmError(QStringLiteral("读取失败：%1").arg(name));
    };
    EXPECT_THROW(ForEachSelectedTender(manager, select({ 1, 2 }), visit), EQmError);
    // Asserted first, since with an empty list the loop below would check nothing and pass.
    ASSERT_EQ(lightFolders.size(), 2);
    for (const QString& folder : std::as_const(lightFolders))
        EXPECT_FALSE(QDir(folder).exists()) << qPrintable(folder);
}

TEST_F(TenderAccess, OpenTenderIsReadAsItStandsAndNeverClosed)
{
    TProjectData open;
    open.Open(records.value(2));
    openTenders.insert(2, &open);
    QList<TProjectData*> seen;
    ForEachSelectedTender(
        manager, select({ 2, 1, 2 }), [&](TProjectData& tender, const QString&, int) { seen << &tender; });
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], &open);
    EXPECT_EQ(seen[2], &open);
    // Of the three visits only tender 1's needs a folder; both visits to 2 get the open object.
    EXPECT_EQ(lightFolders.size(), 1);
    EXPECT_TRUE(QFile::exists(open.GetMainDatPath()));
}

TEST_F(TenderAccess, ProgramRegistersTheMultiTenderTypesInCreationOrder)
{
    TMemoryReportManager program;
    RegisterProgramReportModules(program);
    for (const char* name : { "TrmGclBillsCompareData", "TrmFxBillsCompareData", "TrmBillsGatherData",
             "TrmDealInfosData", "TrmOtherReport1Data", "TrmBGBillsGatherData", "TrmBillsPhaseGatherData" })
        EXPECT_TRUE(program.FindModule(QLatin1String(name))) << name;
    // Through the dispatch table: data type 60 with the selection dialog.
    program.FindTenderRecord = manager.FindTenderRecord;
    program.FindOpenTender = manager.FindOpenTender;
    program.SelectTendersDialog = [](QList<TSelectProject>& selection, int, int mode) {
        EXPECT_EQ(mode, 0);
        selection.clear();
        for (int id : { 1, 2 }) {
            TSelectProject entry;
            entry.ProjectID = id;
            entry.IsTender = true;
            selection.append(entry);
        }
        return true;
    };
    TProjectData window;
    window.Open(records.value(1));
    const TndDataSet* table = program.GetDataSet(60, window);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->RecordCount(), 2 + 2 + 1);
    // Row 4 is the last of the five, and its TenderID is neither selected tender's.
    EXPECT_EQ(intAt(*table, 4, "TenderID"), 3);
}

} // namespace
