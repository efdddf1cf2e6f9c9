// The tender pickers of the forms of several tenders as the program shows
// them, over a tender list of two generated tenders (一标段 of two periods,
// open, and 二标段 of three): 确定 with nothing ticked says what to tick and
// leaves the picker open, never the database's text, and 取消 then leaves
// the report window as it was; the range of 区间计量汇总表（按标段） starts at
// real periods of the tenders ticked and a range that holds no period of one
// of them is refused with the reason before anything is gathered.
#include "controls/kit/tree/TExTreeView.h"
#include "dataset/TndIDTree.h"
#include "gather/project/TrpgGatherControl.h"
#include "measure/TenderModules.h"
#include "platform/SeamContext.h"
#include "printcom/template/TPrintComXML.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "reports/IReportGatherControl.h"
#include "reports/ReportGatherControls.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateManager.h"
#include "reports/TTemplateNode.h"
#include "reports/memory/MemoryReportProgram.h"
#include "tests/support/ListedTender.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/ui/reports/ReportShownStays.h"
#include "tools/TenderGenerator.h"
#include "ui/gather/GatherSelectDialogs.h"
#include "ui/gather/TProjGatherSelectFrame.h"
#include "ui/gather/TrpgZoneProjGatherSelectForm.h"
#include "ui/reports/TProjectSelectForm.h"
#include "ui/reports/TReportsForm.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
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

// The button of a dialog by its caption, the spaces of "确 定" left out.
QPushButton* buttonOf(QDialog& dialog, const QString& caption)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char(' ')) == caption)
            return button;
    return nullptr;
}

void click(QDialog& dialog, const QString& caption)
{
    QPushButton* button = buttonOf(dialog, caption);
    ASSERT_NE(button, nullptr) << caption.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// A number typed over what an edit holds, as a user selects it and types.
void typeOver(QLineEdit& edit, const QString& text)
{
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
}

// The user's steps on the next window that shows modally (a form's tender
// picker), run once it is the active modal window; for the scope.
class OnModal
{
public:
    explicit OnModal(std::function<void(QDialog&)> steps)
        : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            ++shown;
            m_steps(*dialog);
        });
        m_timer.start();
    }

    int shown = 0;

private:
    std::function<void(QDialog&)> m_steps;
    QTimer m_timer;
};

struct PlannedTender {
    const char* name;
    int periods;
    unsigned seed;
};
const PlannedTender kTenders[] = { { "一标段", 2, 31 }, { "二标段", 3, 32 } };

class TenderPickers : public testing::Test
{
protected:
    TenderPickers()
    {
        PrepareTenderFolders();
        InstallTenderModules();
        context = std::make_unique<TProgramContext>();
        TProjectManagerData& list = GetProjectManagerData();
        for (const PlannedTender& planned : kTenders) {
            const int id = list.AddTender(QString::fromUtf8(planned.name), nullptr)->ID();
            const QString file = GetProjectsPath() + list.GetRow(id)->FileName;
            TenderSpec spec;
            spec.bills = 120;
            spec.seed = planned.seed;
            spec.periods = planned.periods;
            spec.auditRounds = 1;
            spec.paymentItems = 4;
            spec.contractPrice = 5e6;
            QFile::remove(file);
            writeTenderFile(file, spec);
            // Opened and summed up into the list, as a user's save leaves it.
            TProjectData& opened
                = GetOpenProjectManager().OpenProject(TProjectManagerData::OpenRecord(*list.GetRow(id)));
            opened.WriteListSummary();
            EXPECT_EQ(list.GetRow(id)->PhaseCount, planned.periods);
            ids << id;
        }
        tender = GetOpenProjectManager().FindProject(ids.first());
        tender->PrepareReportData(false);
        templates = std::make_unique<TTemplateManager>(QStringLiteral(QM_SHIPPED_DIR "/ReportTemplates/"));
        config = std::make_unique<TReportConfig>(dir.filePath(QStringLiteral("Report.ini")));
        RegisterProgramReportModules(manager);
        // The pickers the program installs at start.
        InstallReportGatherControls();
        InstallGatherSelectDialogs();
        InstallProjectSelectDialogs(manager);
        const TReportWindowServices services { templates.get(), config.get(), &manager, &tender->GetConnection(),
            true };
        form = std::make_unique<TReportsForm>(*tender, services);
        form->show();
    }
    ~TenderPickers() override
    {
        form.reset();
        tender->DropReportTables();
        TGatherControlHooks::SelectProjects = nullptr;
        TGatherControlHooks::SelectZoneProjects = nullptr;
        TGatherControlHooks::Rules = nullptr;
        SeamContext::Install<TReportGatherControlFactory>(nullptr);
        context.reset();
        UninstallTenderModules();
    }

    // The grid row of a tender in a gather picker's tree.
    static int gridRowOf(const TProjGatherSelectFrame& frame, const QString& name)
    {
        const auto& rows = frame.Model().Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].row.Name == name)
                return int(i) + 1;
        return -1;
    }

    // The values of a field of the shown report, as numbers.
    QList<double> values(const QString& name) const
    {
        QList<double> numbers;
        const TFieldRec* field = form->PreviewComXML().FindFieldByName(name);
        EXPECT_NE(field, nullptr) << name.toStdString();
        for (int row = 0; field && row < field->ValueCount; ++row)
            numbers << field->Values.at(row).toDouble();
        return numbers;
    }

    QTemporaryDir dir;
    ScriptedInteraction user;
    std::unique_ptr<TProgramContext> context;
    QList<int> ids;
    TProjectData* tender = nullptr;
    std::unique_ptr<TTemplateManager> templates;
    std::unique_ptr<TReportConfig> config;
    TMemoryReportManager manager;
    std::unique_ptr<TReportsForm> form;
};

} // namespace

// Every form of several tenders: its picker's 确定 with nothing ticked says
// what to tick (what the user is to pick, never the database's text) and the
// picker stays open; 取消 then gathers nothing, says nothing more and leaves
// the report shown before in the window.
TEST_F(TenderPickers, OkWithNothingTickedSaysWhatToTickInEveryPicker)
{
    const QString shown = QStringLiteral("0号台账工程量清单");
    ASSERT_TRUE(form->SelectTemplate(shown));
    const int pages = form->PageCount();
    ASSERT_GT(pages, 0);

    QStringList forms;
    for (int i = 0; i < templates->GetCount(); ++i) {
        const TTemplateNode& node = *templates->GetTemplate(i);
        if (node.Category != QStringLiteral("07"))
            continue;
        SCOPED_TRACE(node.Name.toStdString());
        forms << node.Name;
        user.clear();
        QStringList saidAtOk;
        bool openAfterOk = false;
        OnModal picker([&](QDialog& dialog) {
            click(dialog, QStringLiteral("确定"));
            for (const ScriptedInteraction::Message& message : user.messages())
                saidAtOk << message.text;
            openAfterOk = dialog.isVisible() && dialog.result() != QDialog::Accepted;
            user.clear();
            click(dialog, QStringLiteral("取消"));
        });
        ASSERT_TRUE(form->SelectTemplate(node.Name));
        ASSERT_EQ(picker.shown, 1) << "the tender picker shows";
        ASSERT_EQ(saidAtOk.size(), 1) << saidAtOk.join(u'\n').toStdString();
        EXPECT_FALSE(looksLikeDatabaseText(saidAtOk[0])) << saidAtOk[0].toStdString();
        EXPECT_TRUE(saidAtOk[0].startsWith(QStringLiteral("请"))
            && (saidAtOk[0].contains(QStringLiteral("勾选")) || saidAtOk[0].contains(QStringLiteral("选择"))))
            << saidAtOk[0].toStdString();
        EXPECT_TRUE(openAfterOk) << "the picker stays for the tick";
        ExpectReportShownStays(user, *form, pages, shown, "取消");
    }
    EXPECT_EQ(forms.size(), 25);
    for (const char* name : { "项目工程量清单汇总表", "区间计量汇总表（按标段）", "各标段工程量清单对比表",
             "多标段分项工程量汇总表", "合同信息汇总表" })
        EXPECT_TRUE(forms.contains(QString::fromUtf8(name))) << name;
}

// 区间计量汇总表（按标段）: the range starts at period 1 and its end follows
// the latest period of the tenders ticked; a begin beyond a tender's last
// period is refused, naming the tender, before anything is gathered; the
// range 1 to 2 then gathers what each tender measured in it.
TEST_F(TenderPickers, TheZoneRangeStartsAtRealPeriodsAndARangeWithoutAPeriodIsRefused)
{
    const QString first = QString::fromUtf8(kTenders[0].name);
    const QString second = QString::fromUtf8(kTenders[1].name);
    QStringList refused;
    OnModal picker([&](QDialog& dialog) {
        auto* zone = dynamic_cast<TrpgZoneProjGatherSelectForm*>(&dialog);
        ASSERT_NE(zone, nullptr) << dialog.windowTitle().toStdString();
        EXPECT_EQ(zone->leBeginPhaseIndex().text(), QStringLiteral("1"));
        EXPECT_EQ(zone->leEndPhaseIndex().text(), QString());
        click(dialog, QStringLiteral("确定"));
        EXPECT_EQ(user.texts(Kind::Warning), QStringList { QStringLiteral("请勾选汇总项目。") });

        TProjGatherSelectFrame& frame = zone->Frame();
        frame.SetRowTicked(gridRowOf(frame, first), true);
        EXPECT_EQ(zone->leEndPhaseIndex().text(), QStringLiteral("2"));
        frame.SetRowTicked(gridRowOf(frame, second), true);
        EXPECT_EQ(zone->leEndPhaseIndex().text(), QStringLiteral("3"));
        EXPECT_EQ(zone->PhaseState(), TrpgZoneProjGatherSelectForm::TendersShort);

        // From period 3 一标段 has nothing to gather.
        typeOver(zone->leBeginPhaseIndex(), QStringLiteral("3"));
        EXPECT_EQ(zone->PhaseState(), TrpgZoneProjGatherSelectForm::NoPeriod);
        EXPECT_FALSE(zone->lblPhaseHint().isHidden());
        EXPECT_EQ(zone->lblPhaseHint().text(), QStringLiteral("标段“一标段”只有2期，汇总区间中没有它的计量期。"));
        user.clear();
        click(dialog, QStringLiteral("确定"));
        refused = user.texts(Kind::Warning);
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_TRUE(user.progress().isEmpty()) << "nothing is gathered";

        typeOver(zone->leBeginPhaseIndex(), QStringLiteral("1"));
        typeOver(zone->leEndPhaseIndex(), QStringLiteral("2"));
        EXPECT_EQ(zone->PhaseState(), TrpgZoneProjGatherSelectForm::Valid);
        user.clear();
        click(dialog, QStringLiteral("确定"));
    });
    ASSERT_TRUE(form->SelectTemplate(QStringLiteral("区间计量汇总表（按标段）")));
    ASSERT_EQ(picker.shown, 1);
    EXPECT_EQ(refused,
        QStringList {
            QStringLiteral("标段“一标段”只有2期，汇总区间中没有它的计量期。请调整汇总区间或取消勾选该标段。") });
    for (const ScriptedInteraction::Message& message : user.messages())
        ADD_FAILURE() << message.text.toStdString();
    ASSERT_GT(form->PageCount(), 0);
    EXPECT_EQ(values(QStringLiteral("BeginPhaseIndex")), (QList<double> { 1, 1 }));
    EXPECT_EQ(values(QStringLiteral("EndPhaseIndex")), (QList<double> { 2, 2 }));
    const QList<double> zone = values(QStringLiteral("ZoneGatherTotalPrice"));
    ASSERT_EQ(zone.size(), 2);
    for (const double figure : zone)
        EXPECT_GT(figure, 0) << "what each tender measured in periods 1 and 2";
}
