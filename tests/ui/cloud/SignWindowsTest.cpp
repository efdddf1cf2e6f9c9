#include "ui/cloud/ReportPageJpeg.h"
#include "ui/cloud/TRenameSignReportForm.h"
#include "ui/cloud/TSelectOnlineSignPhaseForm.h"
#include "ui/cloud/TSignOnlineReportsForm.h"

#include "exchange/cloud/TPHPWeb.h"
#include "platform/ProgramFolder.h"
#include "platform/QmError.h"
#include "project/manager/TTenderListRow.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "tests/ui/cloud/SignCommandScene.h"
#include "tools/webstandin/WebStandIn.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

// A laid-out report as the engine would hand it over: numbered pages with
// a frame and a few lines of text.
class FakeReport : public IReportRenderer
{
public:
    FakeReport(int pages, QSize size)
        : m_pages(pages)
        , m_size(size)
    {
    }
    int PageCount() const override { return m_pages; }
    QSize PageSizePixels() const override { return m_size; }
    void DrawPage(int page, QPainter& painter) override
    {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(QRect(QPoint(0, 0), m_size).adjusted(40, 40, -40, -40));
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(22);
        painter.setFont(font);
        painter.drawText(QRect(0, 60, m_size.width(), 40), Qt::AlignCenter, QStringLiteral("中间计量支付证书"));
        const QString zero = fillZero ? QStringLiteral("1,200.00") : QStringLiteral("1,200");
        // %2 sits inside the item number: on page 1, row 3 reads 清单 203-1 and stands at y = 160 +
        // 3 * 36 = 268.
        for (int row = 0; row < 8; ++row)
            painter.drawText(
                80, 160 + row * 36, QStringLiteral("第 %1 页  清单 20%2-1  金额 %3").arg(page).arg(row).arg(zero));
        drawn << page;
    }
    void WritePdf(const QString& fileName) override
    {
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly))
            file.write("%PDF-1.4 stand-in");
    }
    void SetFillZero(bool on) override { fillZero = on; }

    QList<int> drawn;
    bool fillZero = false;

private:
    int m_pages;
    QSize m_size;
};

// The rows are out of order, category 02 before 01 and 中间计量支付证书 before A 期末汇总表, so the tree test
// can tell sorting from plain insertion. Two empty fields put a template directly under its
// category; filled, as for 合同台账, they add the level 1.清单 in between.
QList<TSignTemplate> sampleTemplates()
{
    return {
        { "02", QStringLiteral("计量支付"), "", "", QStringLiteral("中间计量支付证书") },
        { "01", QStringLiteral("合同台账"), "1", QStringLiteral("清单"), QStringLiteral("工程量清单") },
        { "02", QStringLiteral("计量支付"), "", "", QStringLiteral("A 期末汇总表") },
    };
}

class SignWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A web object left by an earlier test could still hold that test's settings, so it is
        // dropped before Cloud.ini is rewritten and PHPWeb() is called again.
        FreePHPWeb();
        ASSERT_TRUE(standIn.start());
        standIn.writeCloudIni(programFolder() + QStringLiteral("Cloud.ini"));
        PHPWeb().SetUser(7, QStringLiteral("张工"));
    }
    void TearDown() override
    {
        standIn.stop();
        FreePHPWeb();
    }

    // The window over the given report for period 2 of cloud tender 22.
    std::unique_ptr<TSignOnlineReportsForm> makeForm(int pages, bool sketches = false)
    {
        auto form = std::make_unique<TSignOnlineReportsForm>(PHPWeb());
        // The opener plays the report engine: it returns a laid-out report, throws for the
        // template named in failing, or returns null when pages is 0, which stands for a report
        // without data. The name in failing is read at the time of the call, while pages is copied
        // when the form is made.
        form->Init({ 11, 22, 2 }, sampleTemplates(), [this, pages](const TSignTemplate& entry, bool) {
            opened << entry.Name;
            if (entry.Name == failing)
                throw EQmError(QStringLiteral("报表数据读取失败。"));
            return pages > 0 ? std::make_unique<FakeReport>(pages, QSize(794, 1123)) : nullptr;
        });
        // Takes the place of the rename dialog, which would wait for a user; the proposed name is
        // recorded and accepted.
        form->AskRename = [this](const QString& name) {
            asked << name;
            return true;
        };
        if (sketches)
            form->SetSketchMode();
        else
            form->SetSignMode();
        // isVisible() of a child is false while its window is hidden, so the visibility checks in
        // the tests need the window shown.
        form->show();
        return form;
    }
    static void click(TSignOnlineReportsForm& form, const QString& node) { ClickSignTemplate(form, node); }

    // Catches the message boxes while it exists; it is not handed to the form.
    ScriptedInteraction ui;
    WebStandIn standIn;
    QStringList opened;
    QStringList asked;
    // The template whose layout fails with an error.
    QString failing;
};

} // namespace

// Half a percent of 1000 x 1400 is 5 px and 7 px, taken from both sides: 1000 - 10 = 990 and 1400
// - 14 = 1386.
TEST(ReportPageJpeg, APageLosesAHalfPercentMarginOnEverySide)
{
    // The page is looked at in a window; the window is shown before the page
    // is painted, as in the program (LeakSanitizer's tracer fails at exit when
    // the fonts are first loaded by painting on an image before any window).
    QLabel view;
    view.show();
    FakeReport report(1, QSize(1000, 1400));
    const QString file = programFolder() + QStringLiteral("1.jpg");
    TRenderedReportPages pages(report);
    pages.RenderPageToJpeg(1, file);
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(990, 1386));
    const QImage image = reader.read();
    // The frame's left line moves from x = 40 to 35 and its top from y = 40 to 33, so this pixel
    // lies on the left line. The limit of 100 leaves room for what JPEG does to pure black.
    EXPECT_LT(qGray(image.pixel(35, 35)), 100) << "the frame at 40 px moved 5 px left and 7 px up";

    // Margins are rounded to whole pixels: 3.97 becomes 4 and 5.6 becomes 6, giving 794 - 8 = 786
    // and 1123 - 12 = 1111.
    EXPECT_EQ(CropPageMargins(QImage(794, 1123, QImage::Format_RGB32)).size(), QSize(786, 1111));
    EXPECT_EQ(TSignOnlineUpload::WidthHeight(PageSizeMillimetres(QSize(794, 1123))), QStringLiteral("210_297"));
    view.setPixmap(QPixmap::fromImage(image));
    saveShot(view, QStringLiteral("sign_page_jpeg"));
}

TEST(SelectOnlineSignPhase, OnlyPeriodsWithACompleteAuditAreOffered)
{
    // With audit status -1 all periods are offered; with 0 or 2 the last one is left out, so 3
    // periods with status 2 give 2 entries, and a single period with status 0 gives none.
    const struct {
        int phaseCount;
        int auditStatus;
        int entries;
    } cases[] = { { 3, 2, 2 }, { 3, -1, 3 }, { 1, 0, 0 }, { 0, -1, 0 } };
    for (const auto& c : cases) {
        TSelectOnlineSignPhaseForm form;
        form.FillPhases(c.phaseCount, c.auditStatus);
        EXPECT_EQ(form.jcbPhase->count(), c.entries);
        // Periods count from 1, so the last choice equals the number of entries; an empty list
        // gives 0, which OK does not accept.
        EXPECT_EQ(form.Phase(), c.entries) << "the last period is chosen";
        form.pbOkClick();
        EXPECT_EQ(form.result(), c.entries > 0 ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
    TSelectOnlineSignPhaseForm form;
    form.FillPhases(3, -1);
    form.SetHint(QStringLiteral("只能对已审批完成的标段进行签署报表生成"));
    EXPECT_EQ(form.jcbPhase->itemText(0), QStringLiteral(" 第 1 期数据"));
    saveShot(form, QStringLiteral("sign_phase_picker"));

    TTenderListRow tender;
    tender.PhaseCount = 4;
    tender.AuditStatus = 1;
    int phase = 0;
    // SelectSketchPhase() blocks in the dialog's own event loop, so the press on OK is queued
    // beforehand and runs inside that loop. Status 1 drops the last of the 4 periods, which leaves
    // 3 as the preselected one.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            static_cast<TSelectOnlineSignPhaseForm*>(dialog)->pbOkClick();
    });
    EXPECT_TRUE(SelectSketchPhase(phase, tender));
    EXPECT_EQ(phase, 3);
}

TEST(RenameSignReport, TheProposedNameIsShownAndConfirmed)
{
    TRenameSignReportForm form(QStringLiteral("中间计量支付证书(2)"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("重命名"));
    EXPECT_EQ(form.edtName->text(), QStringLiteral("中间计量支付证书(2)"));
    EXPECT_TRUE(form.edtName->isReadOnly());
    saveShot(form, QStringLiteral("sign_rename"));

    for (const bool confirm : { true, false }) {
        QTimer::singleShot(0, [confirm] {
            if (auto* dialog = static_cast<TRenameSignReportForm*>(QApplication::activeModalWidget()))
                (confirm ? dialog->btnOk : dialog->btnCancel)->click();
        });
        EXPECT_EQ(ExecuteRenameSignReport(QStringLiteral("A(1)")), confirm);
    }
}

TEST_F(SignWindow, TheTreeListsTemplatesUnderTheirCategories)
{
    auto form = makeForm(3);
    QTreeWidget& tree = *form->tvReports;
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("01.合同台账"));
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("1.清单"));
    EXPECT_EQ(tree.topLevelItem(1)->child(0)->text(0), QStringLiteral("A 期末汇总表")) << "sorted by text";
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0));
    EXPECT_TRUE(opened.isEmpty()) << "no report opens before a click";

    click(*form, QStringLiteral("02.计量支付"));
    EXPECT_FALSE(form->pbGenerate->isVisible());
    EXPECT_FALSE(form->cbFillZero->isVisible());
    EXPECT_FALSE(form->pnlPageControl->isVisible());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SignWindow, PagesAreBrowsedByButtonsAndByTheEdgesOfThePage)
{
    auto form = makeForm(3);
    click(*form, QStringLiteral("中间计量支付证书"));
    EXPECT_EQ(opened, QStringList { QStringLiteral("中间计量支付证书") });
    EXPECT_TRUE(form->pbGenerate->isVisible());
    EXPECT_EQ(form->lblPages->text(), QStringLiteral("1/3"));
    EXPECT_EQ(form->previewImage->size(), QSize(794, 1123));

    // Edges and buttons both turn pages but differ at the ends: there an edge click is silent,
    // while a button warns. After each step in turn the page is 1, 2, 3, 3, 3, 3, 2, 1, 1, and
    // only the second btnNextClick() and the second btnPreClick() add a warning.
    form->pageClicked(10);
    EXPECT_EQ(form->CurrentPage(), 1) << "the left edge of the first page does nothing";
    form->pageClicked(790);
    form->btnNextClick();
    EXPECT_EQ(form->lblPages->text(), QStringLiteral("3/3"));
    form->pageClicked(790);
    form->btnNextClick();
    EXPECT_EQ(form->CurrentPage(), 3);
    form->pageClicked(400);
    EXPECT_EQ(form->CurrentPage(), 3) << "the middle of the page does nothing";
    form->pageClicked(10);
    form->btnPreClick();
    form->btnPreClick();
    EXPECT_EQ(form->CurrentPage(), 1);
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning),
        (QStringList { QStringLiteral("已经是最后了"), QStringLiteral("已经是最前了") }));
    form->cbFillZero->click();
    saveShot(*form, QStringLiteral("sign_window_report"));
}

TEST_F(SignWindow, SigningSendsTheReportAndMarksItSent)
{
    // The server already holds a report of this name for period 2. That turns on the sent mark
    // when the template is clicked, and makes the later upload propose the name with (1) added.
    standIn.signs() = { { 2, QStringLiteral("中间计量支付证书"), 5 } };
    auto form = makeForm(2);
    click(*form, QStringLiteral("中间计量支付证书"));
    EXPECT_TRUE(form->lblAlreadyUpload->isVisible()) << "sent before";
    click(*form, QStringLiteral("A 期末汇总表"));
    EXPECT_FALSE(form->lblAlreadyUpload->isVisible());

    click(*form, QStringLiteral("中间计量支付证书"));
    form->pbGenerateClick();
    EXPECT_EQ(asked, QStringList { QStringLiteral("中间计量支付证书(1)") });
    const WebStandIn::Request& sent = standIn.requests().last();
    EXPECT_EQ(sent.path, QStringLiteral("sign/create"));
    EXPECT_EQ(sent.field(QStringLiteral("name")), QStringLiteral("中间计量支付证书(1)"));
    EXPECT_EQ(sent.field(QStringLiteral("widhei")), QStringLiteral("210_297"));
    EXPECT_TRUE(form->lblAlreadyUpload->isVisible());
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { QStringLiteral("上传完成。") });
    saveShot(*form, QStringLiteral("sign_window_sent"));
}

TEST_F(SignWindow, SketchModeSendsThePagesOneByOne)
{
    auto form = makeForm(2, true);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("插入计量草图"));
    EXPECT_TRUE(form->lblEpureHint->isVisible());
    click(*form, QStringLiteral("A 期末汇总表"));
    form->pbGenerateClick();
    QStringList paths;
    for (const WebStandIn::Request& request : standIn.requests())
        paths << request.path;
    EXPECT_EQ(paths.mid(paths.indexOf(QStringLiteral("intermediate/create"))),
        (QStringList { "intermediate/create", "intermediate/upload", "intermediate/upload" }));
    QImage page;
    // The last part of the last upload is one page as a JPEG, cropped from 794 x 1123 by 4 px and
    // 6 px on each side.
    ASSERT_TRUE(page.loadFromData(standIn.requests().last().parts.last().data, "JPG"));
    EXPECT_EQ(page.size(), QSize(786, 1111));
    EXPECT_TRUE(form->lblAlreadyUpload->isVisible());
    saveShot(*form, QStringLiteral("sketch_window"));
}

TEST_F(SignWindow, AReportWithoutDataIsNotShown)
{
    auto form = makeForm(0);
    click(*form, QStringLiteral("工程量清单"));
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Info), QStringList { QStringLiteral("报表无数据,请选择其他报表。") });
    EXPECT_FALSE(form->pnlPageControl->isVisible());
    // The form holds no report, so the handler sends nothing and the request for the list is still
    // the last one recorded.
    form->pbGenerateClick();
    EXPECT_EQ(standIn.requests().last().path, QStringLiteral("sign/list")) << "nothing to send";
}

// The report shown before is not left under another template, whose 生成
// would send it under that template's name.
TEST_F(SignWindow, AReportThatFailsShowsItsErrorAndNoReport)
{
    failing = QStringLiteral("A 期末汇总表");
    auto form = makeForm(2);
    click(*form, QStringLiteral("中间计量支付证书"));
    ASSERT_EQ(form->PageCount(), 2);
    click(*form, failing);
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Error), QStringList { QStringLiteral("报表数据读取失败。") });
    EXPECT_EQ(form->PageCount(), 0);
    EXPECT_FALSE(form->pnlPageControl->isVisible());
    form->pbGenerateClick();
    EXPECT_EQ(standIn.requests().last().path, QStringLiteral("sign/list")) << "nothing to send";
}

// The arrow keys move the selection to another template; 生成 sends the
// report shown under the name of the template it was laid out for, never
// under another form's name.
TEST_F(SignWindow, GenerateAfterTheArrowKeysSendsTheShownReportUnderItsOwnName)
{
    for (const bool sketches : { false, true }) {
        SCOPED_TRACE(sketches ? "sketches" : "signing");
        // The fixture spans both passes, so its records are emptied: the names compared below must
        // come from this pass, and a name still listed as sent could be proposed with (1) added.
        opened.clear();
        standIn.clearRequests();
        standIn.signs().clear(); // what the first pass sent
        auto form = makeForm(2, sketches);
        click(*form, QStringLiteral("A 期末汇总表"));
        QTest::keyClick(form->tvReports, Qt::Key_Down);
        ASSERT_EQ(form->tvReports->currentItem()->text(0), QStringLiteral("中间计量支付证书"));
        form->pbGenerate->click();
        const QString created = sketches ? QStringLiteral("intermediate/create") : QStringLiteral("sign/create");
        QStringList sentNames;
        for (const WebStandIn::Request& request : standIn.requests()) {
            if (request.path == created)
                sentNames << request.field(QStringLiteral("name"));
        }
        // last() needs a list that is not empty. Comparing with the last report opened holds
        // whether or not the arrow key itself opens the next template, so the test fixes the name
        // sent and not that choice.
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(sentNames, QStringList { opened.last() });
    }
}

TEST_F(SignWindow, WithoutAServerTheWindowDoesNotOpen)
{
    // Both steps are needed: SetUp() has already used the web object with this file in place, so
    // removing the file alone could leave a configured object in use.
    QFile::remove(programFolder() + QStringLiteral("Cloud.ini"));
    FreePHPWeb();
    ShowSignOnlineReports({ 1, 2, 1 }, sampleTemplates(), nullptr);
    ShowSketchReports({ 1, 2, 1 }, sampleTemplates(), nullptr);
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Warning).size(), 2);
    EXPECT_EQ(ui.messages().size(), 2);
    EXPECT_TRUE(standIn.requests().isEmpty());
}
