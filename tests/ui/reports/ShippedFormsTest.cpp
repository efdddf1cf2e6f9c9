// Every shipped form on a tender that has no period yet: no message shows the
// database's own text, and a form that reads a period's data says that the
// tender has no period yet and offers no output. The forms of several
// tenders, their tender picker cancelled.
#include "controls/kit/tree/TExTreeView.h"
#include "measure/TenderModules.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateManager.h"
#include "reports/TTemplateNode.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/reports/CancelledTenderPickers.h"
#include "tests/support/ListedTender.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/ui/reports/ReportShownStays.h"
#include "tests/ui/reports/ReportWindowFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/reports/TReportsForm.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

using Kind = IUserInteraction::Kind;

// What the database engine says, which no user is to read.
bool looksLikeDatabaseText(const QString& text)
{
    static const QRegularExpression engine(
        QStringLiteral("no such|sqlite|syntax error|\\bSQL\\b|\\bselect\\b|\\bcolumn\\b|查询有误"),
        QRegularExpression::CaseInsensitiveOption);
    return engine.match(text).hasMatch();
}

class ShippedForms : public testing::Test
{
protected:
    ShippedForms()
    {
        PrepareTenderFolders();
        TenderSpec spec;
        spec.bills = 160;
        spec.seed = 17;
        spec.periods = 0;
        spec.paymentItems = 4;
        spec.contractPrice = 5e6;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{NOPERIOD}"), spec);
        InstallTenderModules();
        tender = OpenListedTender(QStringLiteral("{NOPERIOD}"), QStringLiteral("一标段"));
        tender->PrepareReportData(false);
        templates = std::make_unique<TTemplateManager>(QStringLiteral(QM_SHIPPED_DIR "/ReportTemplates/"));
        config = std::make_unique<TReportConfig>(dir.filePath(QStringLiteral("Report.ini")));
        RegisterProgramReportModules(manager);
        const TReportWindowServices services { templates.get(), config.get(), &manager, &tender->GetConnection(),
            true };
        form = std::make_unique<TReportsForm>(*tender, services);
    }
    ~ShippedForms() override
    {
        form.reset();
        tender->DropReportTables();
        tender.reset();
        UninstallTenderModules();
    }

    QTemporaryDir dir;
    ScriptedInteraction user;
    std::unique_ptr<TProjectData> tender;
    std::unique_ptr<TTemplateManager> templates;
    std::unique_ptr<TReportConfig> config;
    TMemoryReportManager manager;
    std::unique_ptr<TReportsForm> form;
};

} // namespace

TEST_F(ShippedForms, WithoutAPeriodNoMessageShowsDatabaseTextAndPeriodFormsSaySo)
{
    ASSERT_EQ(tender->PhaseCount(), 0);
    ASSERT_GT(templates->GetCount(), 40);
    const QString noPeriod = QStringLiteral("本标段还没有计量期");
    QStringList periodForms;
    for (int i = 0; i < templates->GetCount(); ++i) {
        const TTemplateNode& node = *templates->GetTemplate(i);
        // The forms of several tenders read a gather the user builds.
        if (node.DatabaseKind != 0)
            continue;
        SCOPED_TRACE(node.Name.toStdString());
        user.clear();
        ASSERT_TRUE(form->SelectTemplate(node.Name));
        bool saysNoPeriod = false;
        for (const ScriptedInteraction::Message& message : user.messages()) {
            EXPECT_FALSE(looksLikeDatabaseText(message.text)) << message.text.toStdString();
            saysNoPeriod = saysNoPeriod || message.text.contains(noPeriod);
        }
        if (!saysNoPeriod)
            continue;
        periodForms << node.Name;
        EXPECT_EQ(form->PageCount(), 0);
        EXPECT_EQ(user.messages().size(), 1);
        // Output is refused with the same reason, before any file dialog.
        for (const char* command : { "导出PDF", "导出Excel", "打印" }) {
            SCOPED_TRACE(command);
            user.clear();
            commandButton(*form, QString::fromUtf8(command))->click();
            const QStringList warnings = user.texts(Kind::Warning);
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings[0].contains(noPeriod)) << warnings[0].toStdString();
            EXPECT_TRUE(warnings[0].contains(QString::fromUtf8(command))) << warnings[0].toStdString();
            EXPECT_TRUE(user.pickerCalls().isEmpty());
        }
    }
    // Forms on the period's tables or on rows kept per period (the material
    // prices of 材料价格调整计算表), and forms whose data sets are a period's
    // rows (its measured bills, changes executed, certificates, payments by
    // period).
    for (const char* name : { "中期支付证书", "清单支付报表", "中间计量表", "中间计量汇总表", "预付款扣回一览表",
             "审核意见及签字页", "计量支付汇总表", "逐期支付汇总表", "本期完成计量清单", "工程变更一览表",
             "中间计量汇总表（按部位）", "材料价格调整计算表" })
        EXPECT_TRUE(periodForms.contains(QString::fromUtf8(name))) << name;
    for (const char* name : { "0号台账工程量清单", "各期完成计量清单" })
        EXPECT_FALSE(periodForms.contains(QString::fromUtf8(name))) << name << ": the ledger needs no period";
}

// 取消 in the tender picker of a form of several tenders (a gather's picker
// or the tender selection of a form read from several tenders) gathers
// nothing, says nothing and leaves the window as it was: the report shown
// before stays and prints at once, and so does the next form picked.
TEST_F(ShippedForms, CancellingTheTenderPickerOfAFormOfSeveralTendersLeavesTheWindowAsItWas)
{
    const CancelledTenderPickers pickers(manager);
    // A window of its own, made with the gather controls.
    const TReportWindowServices services { templates.get(), config.get(), &manager, &tender->GetConnection(), true };
    form = std::make_unique<TReportsForm>(*tender, services);
    form->show();
    const QString shown = QStringLiteral("0号台账工程量清单");
    ASSERT_TRUE(form->SelectTemplate(shown));
    const int pages = form->PageCount();
    ASSERT_GT(pages, 0);
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const PrinterToFile printer(printed);
    const PrintDialogAnswer dialog(true);

    QStringList forms;
    for (int i = 0; i < templates->GetCount(); ++i) {
        const TTemplateNode& node = *templates->GetTemplate(i);
        if (node.Category != QStringLiteral("07"))
            continue;
        SCOPED_TRACE(node.Name.toStdString());
        forms << node.Name;
        user.clear();
        const int asked = pickers.calls;
        ASSERT_TRUE(form->SelectTemplate(node.Name));
        EXPECT_GT(pickers.calls, asked) << "the tender picker shows";
        ExpectReportShownStays(user, *form, pages, shown, "取消");
        QFile::remove(printed);
        commandButton(*form, QStringLiteral("当前页"))->click();
        EXPECT_TRUE(user.messages().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(printed)) << "the report shown prints at once";
    }
    for (const char* name : { "项目工程量清单汇总表", "项目计量支付汇总表（按标段）", "区间计量汇总表（按标段）",
             "各标段工程量清单对比表", "多标段分项工程量汇总表" })
        EXPECT_TRUE(forms.contains(QString::fromUtf8(name))) << name;

    // Another form is shown and printed right after.
    user.clear();
    QFile::remove(printed);
    ASSERT_TRUE(form->SelectTemplate(QStringLiteral("0号台账清单明细表")));
    EXPECT_TRUE(user.messages().isEmpty());
    ASSERT_GT(form->PageCount(), 0);
    commandButton(*form, QStringLiteral("打印"))->click();
    EXPECT_TRUE(user.messages().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(printed));

    // A batch leaves out, without a word, the forms whose picker was
    // cancelled and prints the others.
    for (const char* name : { "项目工程量清单汇总表", "各标段工程量清单对比表", "0号台账工程量清单" }) {
        TExTreeNode* leaf = templateLeaf(form->extvReport(), QString::fromUtf8(name));
        ASSERT_NE(leaf, nullptr) << name;
        leaf->SetCheckState(3);
    }
    user.clear();
    QFile::remove(printed);
    const int asked = pickers.calls;
    commandButton(*form, QStringLiteral("打印"))->click();
    EXPECT_EQ(pickers.calls, asked + 2);
    for (const ScriptedInteraction::Message& message : user.messages())
        ADD_FAILURE() << "said in a batch: " << message.text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(printed));
}
