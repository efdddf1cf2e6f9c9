// Escape in the tender pickers of the report window's forms of several
// tenders, as the program installs them: with the picker's grid (or tree)
// focused, the key closes the picker as its 取消 does; the report window
// stays as it was, the report shown before still shown, nothing gathered,
// asked or said. Built twice: offscreen, and on an X display, where the key
// comes to the window the X server gives the keyboard.

#include "controls/grid/TKXGrid.h"
#include "controls/kit/tree/TExTreeNode.h"
#include "controls/kit/tree/TExTreeView.h"
#include "gather/project/TrpgGatherControl.h"
#include "platform/SeamContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/IReportGatherControl.h"
#include "reports/ReportGatherControls.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateManager.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/support/Shots.h"
#include "tests/support/WhenModal.h"
#include "tests/ui/UiFixture.h"
#include "tests/ui/reports/ReportShownStays.h"
#include "tools/TenderGenerator.h"
#include "ui/gather/GatherSelectDialogs.h"
#include "ui/reports/TProjectSelectForm.h"
#include "ui/reports/TReportsForm.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <memory>

namespace
{

// The report window over the shipped templates on the first of two
// generated tenders of a road in the tender list, with the program's tender
// pickers and gathers.
class ReportPickerKeys : public UiTest
{
protected:
    ReportPickerKeys()
    {
        TndIDTreeNode* road = addFolder(QStringLiteral("某高速公路"));
        TTenderListRecord first;
        for (const auto& [name, seed] :
            { std::pair { QStringLiteral("一标段"), 3u }, { QStringLiteral("二标段"), 4u } }) {
            const TTenderListRecord record = recordOf(addTender(name, road));
            TenderSpec spec;
            spec.bills = 160;
            spec.seed = seed;
            spec.periods = 1;
            writeTenderFile(GetProjectsPath() + record.FileName, spec);
            if (first.FileName.isEmpty())
                first = record;
        }
        tender = std::make_unique<TProjectData>();
        tender->Open(first);
        tender->PrepareReportData(false);
        templates = std::make_unique<TTemplateManager>(QStringLiteral(QM_SHIPPED_DIR "/ReportTemplates/"));
        config = std::make_unique<TReportConfig>(dir.filePath(QStringLiteral("Report.ini")));
        RegisterProgramReportModules(manager);
        InstallReportGatherControls();
        InstallGatherSelectDialogs();
        InstallProjectSelectDialogs();
        manager.SelectTendersDialog = GetMemoryReportManager().SelectTendersDialog;
        manager.PickTenderDialog = GetMemoryReportManager().PickTenderDialog;
        const TReportWindowServices services { templates.get(), config.get(), &manager, &tender->GetConnection(),
            true };
        form = std::make_unique<TReportsForm>(*tender, services);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    ~ReportPickerKeys() override
    {
        form.reset();
        TGatherControlHooks::SelectProjects = nullptr;
        TGatherControlHooks::SelectZoneProjects = nullptr;
        TGatherControlHooks::Rules = nullptr;
        SeamContext::Install<TReportGatherControlFactory>(nullptr);
        GetMemoryReportManager().SelectTendersDialog = nullptr;
        GetMemoryReportManager().PickTenderDialog = nullptr;
        tender->DropReportTables();
        tender.reset();
    }

    QTemporaryDir dir;
    std::unique_ptr<TProjectData> tender;
    std::unique_ptr<TTemplateManager> templates;
    std::unique_ptr<TReportConfig> config;
    TMemoryReportManager manager;
    std::unique_ptr<TReportsForm> form;
};

TEST_F(ReportPickerKeys, EscapeWithTheGridFocusedClosesThePickerAsCancelDoes)
{
    const QString shown = QStringLiteral("0号台账工程量清单");
    ASSERT_TRUE(form->SelectTemplate(shown));
    const int pages = form->PageCount();
    ASSERT_GT(pages, 0);
    const struct {
        const char* form;
        const char* picker;
    } cases[] = {
        { "多标段计量支付统计表", "选择汇总项目" },
        { "区间计量汇总表（按标段）", "选择区间汇总项目" },
        { "项目工程量清单汇总表", "选择汇总项目" },
        { "各标段工程量清单对比表", "请选择汇总项目" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        ui.clear();
        QString title;
        bool closed = false;
        whenModal<QDialog>([&](QDialog& picker) {
            title = picker.windowTitle();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&picker));
            // The list of tenders the user ticks in: the kit's grid, or the
            // tree of the selection of forms read from several tenders.
            QWidget* list = nullptr;
            for (QAbstractScrollArea* area : picker.findChildren<QAbstractScrollArea*>()) {
                if (!list && (dynamic_cast<TKXGrid*>(area) || qobject_cast<QTreeWidget*>(area)))
                    list = area;
            }
            ASSERT_NE(list, nullptr);
            list->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(waitFor([list] { return QApplication::focusWidget() == list; }));
            saveShot(picker,
                QStringLiteral("report-picker-before-escape-%1-%2")
                    .arg(QString::fromUtf8(c.form), QGuiApplication::platformName()));
            typeToFocusWindow(Qt::Key_Escape);
            closed = waitFor([&picker] { return !picker.isVisible(); });
            EXPECT_EQ(picker.result(), QDialog::Rejected);
        });
        ASSERT_TRUE(form->SelectTemplate(QString::fromUtf8(c.form)));
        EXPECT_TRUE(title.startsWith(QString::fromUtf8(c.picker))) << title.toStdString();
        EXPECT_TRUE(closed) << "Escape closed the picker";
        ExpectReportShownStays(ui, *form, pages, shown, "Escape");
        EXPECT_TRUE(form->isVisible()) << "the report window stays open";
    }
}

} // namespace
