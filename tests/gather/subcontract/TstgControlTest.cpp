/*
 * Drives TstgGatherControl through whole gathers, from a base file and a list of tender IDs to the
 * cache tree, the error details and the progress steps. The fixture lists a base tender and a
 * measured sub tender and sets the exported base file, so a test only has to call SetIDs() and
 * Execute(). Progress is read from the scripted ui, and gathered quantities from the tree nodes by
 * base bill ID.
 */
#include "dataset/TndDataSet.h"
#include "gather/subcontract/TstgGatherCacheData.h"
#include "gather/subcontract/TstgGatherControl.h"
#include "gather/subcontract/TstgGatherData.h"
#include "platform/QmError.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/gather/subcontract/StgLedgers.h"

#include <QDir>
#include <QFile>

namespace
{

class TstgControl : public StgFixture
{
protected:
    TstgControl()
    {
        baseID = AddTender(QStringLiteral("总包"), BaseLedger());
        subID = AddTender(QStringLiteral("分包一"), SubLedger(), SubMeasures());
        control.SetBaseFile(ExportBase(baseID));
    }

    // Searches the tree of the last gather and returns null for an unknown ID. The node belongs to
    // the control's cache.
    const TstgGatherTreeNode* node(int id) const
    {
        for (TCacheNode* item : control.Cache().Tree().Nodes()) {
            if (item->ID() == id)
                return static_cast<const TstgGatherTreeNode*>(item);
        }
        return nullptr;
    }

    // Each step becomes what:text:value, so a step without text shows two colons in a row, as in
    // "close::0".
    QStringList progressTexts() const
    {
        QStringList texts;
        for (const auto& step : ui.progress())
            texts << step.what + u':' + step.text + u':' + QString::number(step.value);
        return texts;
    }

    TstgGatherControl control;
    int baseID = 0;
    int subID = 0;
};

TEST_F(TstgControl, AGatherSkipsFoldersAndTellsEachTender)
{
    const int folder = AddFolder(QStringLiteral("分包单位"));
    const int empty = AddTender(QStringLiteral("未计量"), SubLedger(), {}, 0);
    // Neither the folder nor the unknown ID 999 gets a progress step or a sub tender; the order of
    // the other two decides their place in SubTenders().
    control.SetIDs({ folder, subID, 999, empty });
    control.Execute();
    EXPECT_EQ(progressTexts(),
        QStringList({ "show:正在导入总包基准文件数据...:6", "update:正在汇总分包标段\"分包一\"...:1",
            "update:正在汇总分包标段\"未计量\"...:2", "update:正在检查汇总结果...:5", "update::6", "close::0" }));
    ASSERT_EQ(control.Cache().SubTenders().size(), 2u);
    // The tender without periods contributes rows of zeros.
    const TstgGatherTreeNode* earth = node(102);
    // Asserted, not expected, because the lines below index the second item.
    ASSERT_EQ(earth->SubTenderStages.Items().size(), 2u);
    EXPECT_EQ(earth->SubTenderStages.Items()[1]->Details.size(), 1u);
    EXPECT_DOUBLE_EQ(earth->SubTenderStages.Items()[1]->StageData.DealQuantity, 0);
    // Bill 203 merges into 102 from both tenders: 10 from the measured one plus 0.
    EXPECT_DOUBLE_EQ(earth->StageData.DealQuantity, 10);
    // Both tenders use SubLedger(), whose declaration lists eight departures from the base, so two
    // tenders give 16 records.
    EXPECT_EQ(control.Data().nddErrorDetail().RecordCount(), 16);
}

TEST_F(TstgControl, ATenderOpenInTheProgramIsReadAsItStands)
{
    TProjectData& open
        = GetOpenProjectManager().OpenProject(TProjectManagerData::OpenRecord(*GetProjectManagerData().GetRow(subID)));
    // Count and pointer are compared after the gather to show that it neither closed the user's
    // tender nor left another one open.
    const int countBefore = GetOpenProjectManager().GetCount();
    // An unsaved change of the open tender is what the gather sees.
    open.DataHooks()->ReplaceStageDealQuantities({ { 203, 42 } });
    control.SetIDs({ subID });
    control.Execute();
    EXPECT_EQ(GetOpenProjectManager().GetCount(), countBefore);
    EXPECT_EQ(GetOpenProjectManager().FindProject(subID), &open);
    EXPECT_DOUBLE_EQ(node(102)->StageData.DealQuantity, 42);
    // The replacement holds bill 203 only, so the 7 stored for bill 206, which merges into 105, is
    // gone as well.
    EXPECT_DOUBLE_EQ(node(105)->StageData.DealQuantity, 0);
}

TEST_F(TstgControl, ABaseFileThatIsNoExchangeFileStopsTheGatherAndClosesTheProgress)
{
    const QString broken = GetExePath() + QStringLiteral("坏.sbf");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists, so the failure comes from reading its content and not from a missing path.
    file.write("not a zip archive");
    file.close();
    control.SetBaseFile(broken);
    control.SetIDs({ subID });
    EXPECT_THROW(control.Execute(), EQmError);
    // last() must not be called on an empty list, hence the assertion first.
    ASSERT_FALSE(ui.progress().isEmpty());
    EXPECT_EQ(ui.progress().last().what, QStringLiteral("close"));
}

TEST_F(TstgControl, TheSelectionNeedsAnExistingBaseFileAndATender)
{
    const QString folder = GetExePath() + QStringLiteral("基准.sbf");
    // A directory with the right name must be refused just like a missing file.
    QDir().mkpath(folder);
    const struct {
        QString baseFile;
        int tenders;
        std::optional<QString> message;
    } cases[] = {
        { QString(), 1, QStringLiteral("请选择总包基准文件。") },
        { folder, 1, QStringLiteral("当前选择的总包基准文件不存在，请重新选择。") },
        { GetExePath() + QStringLiteral("无.sbf"), 1, QStringLiteral("当前选择的总包基准文件不存在，请重新选择。") },
        { control.BaseFile(), 0, QStringLiteral("请选择需要汇总的分包标段。") },
        { control.BaseFile(), 1, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseFile.toStdString());
        EXPECT_EQ(TstgGatherControl::CheckSelection(c.baseFile, c.tenders), c.message);
    }
}

} // namespace
