// The intermediate measurement pane over a generated tender: generating the
// certificates in an audit round and in the original submission, the detail
// rows, locating a certificate's bill, deleting certificates and the lock of
// an approved period.

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "project/properties/TPhaseProperties.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "tests/reports/templates/LedgerTyping.h"
#include "tests/support/ListedTender.h"
#include "tests/support/Shots.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/panes/PaneSupport.h"
#include "ui/panes/TZJJLFrame.h"

#include <QAction>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTest>

using Kind = IUserInteraction::Kind;

namespace
{

class ZJJLPane : public PaneTest
{
protected:
    ZJJLPane()
    {
        open();
        frame = std::make_unique<TZJJLFrame>(*tender, &data());
        frame->SetReadOnly(tender->PhaseData().IsReadOnly());
        showPane(*frame, 395, 560);
    }
    ~ZJJLPane() override
    {
        // The format menu may still be open.
        frame->FormatMenu().hide();
    }

    TZJJLData& data() const { return TZJJLModule::Of(tender->PhaseData())->Data(); }
    TndDataView& view() const { return data().ndvZJJL(); }
    TBillsMeasureData& measure() const { return *TMeasureModule::Of(*tender)->MeasureData(); }
    int certificateType(int index) const
    {
        return view().Records(index)->ValueByName(QStringLiteral("Type"))->AsInteger();
    }
    // Switches the tender to a period and gives the pane its certificates
    // and lock, as the work area does.
    void switchPhase(int period)
    {
        tender->SwitchPhase(period);
        frame->SetReadOnly(tender->PhaseData().IsReadOnly());
        frame->SetZJJLData(&data());
    }

    std::unique_ptr<TZJJLFrame> frame;
};

} // namespace

TEST_F(ZJJLPane, WithoutCertificatesEveryDetailRowShowsItsCaptionAlone)
{
    ASSERT_EQ(view().RecordCount(), 0);
    EXPECT_EQ(frame->Title().text(), QStringLiteral("中间计量(0号台账)"));
    EXPECT_EQ(text(frame->Grid(), colOf(frame->Adapter(), "BillsCode"), 0), QStringLiteral("编号"));
    EXPECT_EQ(text(frame->Grid(), colOf(frame->Adapter(), "Code"), 0), QStringLiteral("中间计量表号"));
    EXPECT_EQ(text(frame->Grid(), colOf(frame->Adapter(), "CertificateCode"), 0), QStringLiteral("交工证书/凭证号"));
    const char* const captions[TZJJLFrame::kDetailRows] = { "本期计量：", "变更令号：", "部位：", "起始桩号：",
        "终止桩号：", "分部分项工程：", "计量单元：", "图号：", "计算式说明：", "", "计算草图几何尺寸：", "" };
    for (int row = 0; row < TZJJLFrame::kDetailRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(text(frame->DetailGrid(), 0, row), QString::fromUtf8(captions[row]));
        EXPECT_FALSE(canEdit(frame->DetailGrid(), 0, row));
    }
    frame->Popup().Prepare();
    EXPECT_FALSE(frame->LocateAction()->isEnabled());
    EXPECT_FALSE(frame->DeleteAction()->isEnabled());
    saveShot(*frame, QStringLiteral("pane_zjjl_empty"));
}

TEST_F(ZJJLPane, AnAuditRoundGeneratesAtOnceWithThePrefix)
{
    ASSERT_NE(tender->Properties().GetAuditStatus(), 0);
    frame->PreTextEdit().setText(QStringLiteral("A3"));
    frame->edtPreTextExit();
    EXPECT_EQ(tender->Properties().ZJJLPreText(), QStringLiteral("A3"));
    EXPECT_EQ(tender->PhaseData().Properties().GetZJJLPreText(), QStringLiteral("A3"));

    // The work-breakdown items carry the sums of their bills once the tender
    // is calculated.
    tender->RecalculateAll();
    frame->GenerateAction()->trigger();
    EXPECT_FALSE(frame->FormatMenu().isVisible());
    ASSERT_GT(view().RecordCount(), 1);
    EXPECT_EQ(view().CurrentIndex(), 0);
    EXPECT_EQ(certificateType(0), 0);
    TKXGrid& grid = frame->Grid();
    EXPECT_TRUE(text(grid, colOf(frame->Adapter(), "Code"), 1).startsWith(QStringLiteral("A3-2-")));
    EXPECT_EQ(text(grid, colOf(frame->Adapter(), "BillsCode"), 1), field(view().Records(0), "BillsCode"));

    // Row 0 of a work-breakdown certificate: the amount, as its shortest text.
    const double sum = data().SumStageField(view().Current(), QStringLiteral("GatherTotalPrice"));
    ASSERT_NE(sum, 0);
    const QString row0 = text(frame->DetailGrid(), 0, 0);
    ASSERT_TRUE(row0.startsWith(QStringLiteral("本期计量金额："))) << row0.toStdString();
    EXPECT_DOUBLE_EQ(row0.mid(7).toDouble(), sum);
    EXPECT_FALSE(row0.endsWith(QLatin1Char('0')) && row0.contains(QLatin1Char('.')));

    // A field row shows caption and value when drawn, the value alone when
    // edited; typing stores into the current certificate.
    setField(view().Current(), "PegName", QStringLiteral("K1+200左侧"));
    EXPECT_EQ(text(frame->DetailGrid(), 0, 2), QStringLiteral("部位：K1+200左侧"));
    EXPECT_EQ(frame->DetailText(2, false), QStringLiteral("K1+200左侧"));
    struct Case {
        int row;
        const char* field; // nullptr: the row cannot be edited
    };
    const Case cases[] = { { 0, nullptr }, { 1, "BGLCode" }, { 2, "PegName" }, { 7, "DrawingCode" }, { 8, nullptr },
        { 9, "FormulaMemo" }, { 10, nullptr }, { 11, "RelaFile" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(canEdit(frame->DetailGrid(), 0, c.row), c.field != nullptr);
        if (!c.field)
            continue;
        typeInto(frame->DetailGrid(), 0, c.row, QStringLiteral("x%1").arg(c.row));
        EXPECT_EQ(field(view().Current(), c.field), QStringLiteral("x%1").arg(c.row));
    }
    frame->DetailGrid().SetCurRow(0);
    saveShot(*frame, QStringLiteral("pane_zjjl_xmj"));
}

TEST_F(ZJJLPane, TheOriginalSubmissionAsksForTheFormat)
{
    tender->Properties().SetAuditStatus(0);
    frame->GenerateAction()->trigger();
    EXPECT_TRUE(frame->FormatMenu().isVisible());
    EXPECT_EQ(view().RecordCount(), 0);
    frame->FormatMenu().hide();

    struct Case {
        int format;
        const char* caption;
        const char* title;
        int type; // of the first certificate, -1 not checked
        const char* row0;
    };
    const Case cases[] = {
        { 1, "总量控制格式", "中间计量(总量控制)", 1, "本期计量数量：" },
        { 0, "0号台账格式", "中间计量(0号台账)", 0, "本期计量金额：" },
        { 2, "计量汇总模式", "中间计量(计量汇总)", -1, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(frame->FormatAction(c.format)->text(), QString::fromUtf8(c.caption));
        frame->FormatAction(c.format)->trigger();
        EXPECT_EQ(tender->PhaseData().Properties().GetZJJLType(), c.format);
        EXPECT_EQ(frame->Title().text(), QString::fromUtf8(c.title));
        if (c.type < 0)
            continue;
        ASSERT_GT(view().RecordCount(), 0);
        EXPECT_EQ(certificateType(0), c.type);
        EXPECT_TRUE(text(frame->DetailGrid(), 0, 0).startsWith(QString::fromUtf8(c.row0)));
        if (c.format == 1)
            saveShot(*frame, QStringLiteral("pane_zjjl_gcl"));
    }
}

TEST_F(ZJJLPane, ABillCertificateWithoutQuantityShowsNothingAfterTheColon)
{
    frame->GenerateAs(1);
    ASSERT_GT(view().RecordCount(), 0);
    TndDataRecord* certificate = view().Current();
    ASSERT_EQ(certificateType(0), 1);
    const int billsID = certificate->ValueByName(QStringLiteral("BillsID"))->AsInteger();
    TStageRecord* stage = measure().GetStageData()->FindRecord(billsID);
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->ValueByName(QStringLiteral("GatherQuantity"))->AsFloat(), 0);
    stage->ValueByName(QStringLiteral("GatherQuantity"))->SetAsFloat(0);
    EXPECT_EQ(text(frame->DetailGrid(), 0, 0), QStringLiteral("本期计量数量："));
}

TEST_F(ZJJLPane, DoubleClickOnTheNumberLocatesTheBill)
{
    frame->GenerateAs(1);
    ASSERT_GT(view().RecordCount(), 2);
    TKXGrid& grid = frame->Grid();
    const auto billOf = [this](int index) {
        const int id = view().Records(index)->ValueByName(QStringLiteral("BillsID"))->AsInteger();
        return measure().Tree().FindNode(id)->GetRecord();
    };
    // Elsewhere than the number column nothing moves.
    grid.SetCurRow(3);
    ASSERT_EQ(view().CurrentIndex(), 2);
    measure().ndvBillsMeasure().SetCurrentIndex(0);
    TndDataRecord* before = measure().ndvBillsMeasure().Current();
    doubleClick(grid, colOf(frame->Adapter(), "Code"), 3);
    EXPECT_EQ(measure().ndvBillsMeasure().Current(), before);
    doubleClick(grid, colOf(frame->Adapter(), "BillsCode"), 3);
    EXPECT_EQ(measure().ndvBillsMeasure().Current(), billOf(2));
    // "定位至台账" does the same for the current certificate.
    grid.SetCurRow(2);
    frame->Popup().Prepare();
    ASSERT_TRUE(frame->LocateAction()->isEnabled());
    frame->LocateAction()->trigger();
    EXPECT_EQ(measure().ndvBillsMeasure().Current(), billOf(1));
}

namespace
{

// The ways a user deletes the selected certificates: "删除" of the pane's
// pop-up menu, Ctrl+Delete in the grid, and "删除" of the main window's tool
// bar and 编辑 menu (the grid edit action).
enum class ZJJLDeleteRoute { PopupMenu, CtrlDelete, ToolBar };

class ZJJLDeletes : public ZJJLPane, public testing::WithParamInterface<ZJJLDeleteRoute>
{
protected:
    // Deletes the selection by the route; false when the route's command is
    // greyed, so nothing could be run.
    bool runDelete()
    {
        TKXGrid& grid = frame->Grid();
        switch (GetParam()) {
        case ZJJLDeleteRoute::PopupMenu:
            frame->Popup().Prepare();
            if (!frame->DeleteAction()->isEnabled())
                return false;
            frame->DeleteAction()->trigger();
            return true;
        case ZJJLDeleteRoute::CtrlDelete:
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
            return true;
        case ZJJLDeleteRoute::ToolBar: {
            TKxDbaDelete remove;
            remove.UpdateTarget(grid);
            if (!remove.isEnabled())
                return false;
            remove.ExecuteTarget(grid);
            return true;
        }
        }
        return false;
    }
    // Selects the rows of two certificates, the first current.
    void selectTwo(int index)
    {
        TKXGrid& grid = frame->Grid();
        const int col = colOf(frame->Adapter(), "Code");
        grid.Selection().SetCurrent({ col, index + 1 });
        grid.Selection().Extend({ col, index + 2 });
    }
    QString labelOf(int index) const
    {
        return field(view().Records(index), "BillsCode") + QLatin1Char(' ') + field(view().Records(index), "Code");
    }
};

} // namespace

// A delete of certificates asks first, naming them, whatever the route, and
// takes exactly the selected ones once confirmed; a cancel keeps them. In a
// locked period no route deletes: the menus' "删除" is greyed and Ctrl+Delete
// says why, asking nothing.
TEST_P(ZJJLDeletes, ItAsksNamingTheCertificatesAndALockedPeriodKeepsThem)
{
    frame->GenerateAs(1);
    ASSERT_GT(view().RecordCount(), 3);
    const int count = view().RecordCount();
    TndDataRecord* second = view().Records(1);
    TndDataRecord* third = view().Records(2);
    selectTwo(1);
    const QString question
        = QStringLiteral("将删除中间计量表“%1”、“%2”。\n请确认是否执行删除操作").arg(labelOf(1), labelOf(2));
    ui.answerQuestions({ false });
    ASSERT_TRUE(runDelete());
    EXPECT_EQ(ui.texts(Kind::Question), QStringList { question });
    EXPECT_EQ(view().RecordCount(), count);

    ui.clear();
    ui.answerQuestions({ true });
    ASSERT_TRUE(runDelete());
    EXPECT_EQ(ui.texts(Kind::Question), QStringList { question });
    EXPECT_EQ(view().RecordCount(), count - 2);
    EXPECT_LT(view().IndexOfRecord(second), 0);
    EXPECT_LT(view().IndexOfRecord(third), 0);

    switchPhase(1);
    if (view().RecordCount() == 0)
        data().BuildByXmj();
    frame->SetZJJLData(&data());
    ASSERT_TRUE(frame->IsLocked());
    ASSERT_GT(view().RecordCount(), 2);
    const int locked = view().RecordCount();
    selectTwo(0);
    ui.clear();
    const bool ran = runDelete();
    EXPECT_EQ(ran, GetParam() == ZJJLDeleteRoute::CtrlDelete);
    EXPECT_EQ(ui.texts(Kind::Info), ran ? QStringList { TStageData::ReadOnlyMessage() } : QStringList());
    EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
    EXPECT_EQ(view().RecordCount(), locked);
}

INSTANTIATE_TEST_SUITE_P(Routes, ZJJLDeletes,
    testing::Values(ZJJLDeleteRoute::PopupMenu, ZJJLDeleteRoute::CtrlDelete, ZJJLDeleteRoute::ToolBar),
    [](const testing::TestParamInfo<ZJJLDeleteRoute>& param) {
        return param.param == ZJJLDeleteRoute::PopupMenu ? std::string("PopupMenu")
            : param.param == ZJJLDeleteRoute::CtrlDelete ? std::string("CtrlDelete")
                                                         : std::string("ToolBar");
    });

TEST_F(ZJJLPane, AnApprovedPeriodLocksThePane)
{
    struct Case {
        int period;
        bool locked;
    };
    const Case cases[] = { { 1, true }, { 2, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        switchPhase(c.period);
        if (view().RecordCount() == 0)
            data().BuildByXmj();
        frame->SetZJJLData(&data());
        ASSERT_GT(view().RecordCount(), 0);
        EXPECT_EQ(frame->IsLocked(), c.locked);
        EXPECT_EQ(frame->GenerateAction()->isEnabled(), !c.locked);
        EXPECT_EQ(frame->PreTextEdit().isEnabled(), !c.locked);
        for (const char* column : { "Code", "CertificateCode" })
            EXPECT_EQ(canEdit(frame->Grid(), colOf(frame->Adapter(), column), 1), !c.locked) << column;
        EXPECT_FALSE(canEdit(frame->Grid(), colOf(frame->Adapter(), "BillsCode"), 1));
        EXPECT_EQ(canEdit(frame->DetailGrid(), 0, 2), !c.locked);
        // The command's own rule agrees: a history period's measurement is
        // read-only.
        frame->UpdateActions();
        EXPECT_EQ(frame->GenerateAction()->isEnabled(), !c.locked);
        EXPECT_EQ(frame->DeleteAction()->isEnabled(), !c.locked);
        if (c.locked)
            saveShot(*frame, QStringLiteral("pane_zjjl_locked"));
    }
}

namespace
{

// A tender made from the shipped ledger template whose period measured a
// bill of the chapters and a sub-item of 发包人索赔（扣减） with a bill code.
class ZJJLPaneOfTemplateTender : public PaneTest
{
protected:
    ZJJLPaneOfTemplateTender()
    {
        tender = OpenNewListedTender(QStringLiteral("{TEMPLATE}"), QStringLiteral("模板标段"));
        bill = TypeLedgerBill(*tender, { "203-1-a", "挖土方", "m3", 12, 8000, 2, 2 });
        claim = TypeLedgerSubItem(*tender, 16, "KK-1", "违约扣款", "项", 2000, 5);
        OpenNewPeriod(*tender);
        TypeMeasured(*tender, bill, "CurDealQuantity", 10);
        TypeMeasured(*tender, claim, "CurDealQuantity", 1);
        frame = std::make_unique<TZJJLFrame>(*tender, &data());
        frame->SetReadOnly(tender->PhaseData().IsReadOnly());
        showPane(*frame, 395, 560);
    }
    ~ZJJLPaneOfTemplateTender() override { frame->FormatMenu().hide(); }

    TZJJLData& data() const { return TZJJLModule::Of(tender->PhaseData())->Data(); }
    TndDataView& view() const { return data().ndvZJJL(); }
    // Row 0 of the detail grid for each certificate, by the code it shows.
    QMap<QString, QString> rowZeroByCertificate()
    {
        QMap<QString, QString> texts;
        for (int i = 0; i < view().RecordCount(); ++i) {
            view().SetCurrentIndex(i);
            texts.insert(field(view().Current(), "BillsCode"), text(frame->DetailGrid(), 0, 0));
        }
        return texts;
    }

    int bill = 0;
    int claim = 0;
    std::unique_ptr<TZJJLFrame> frame;
};

} // namespace

// Only the bill gets a certificate, by every format, and 本期计量 shows its
// figures as typed; the measured sub-item of the employer's claims gets
// none. A certificate of the claim that a tender saved earlier shows its
// quantity as typed, 1, until 自动生成 makes the certificates anew without it.
TEST_F(ZJJLPaneOfTemplateTender, OnlyTheBillGetsACertificateAndShowsItsFiguresAsTyped)
{
    ASSERT_EQ(tender->Properties().GetAuditStatus(), 0);
    const QMap<QString, QString> byBill { { QStringLiteral("203-1-a"), QStringLiteral("本期计量数量：10") } };
    frame->GenerateAs(1); // 总量控制格式: one certificate per bill, its quantity
    EXPECT_EQ(rowZeroByCertificate(), byBill);
    frame->GenerateAs(2); // 计量汇总模式
    EXPECT_EQ(rowZeroByCertificate(), byBill);

    frame->GenerateAs(0); // 0号台账格式: one per work item, its amount
    const QMap<QString, QString> texts = rowZeroByCertificate();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first(), QStringLiteral("本期计量金额：120"));
    EXPECT_EQ(data().FindByBills(claim), nullptr);
    saveShot(*frame, QStringLiteral("pane_zjjl_bills_only"));

    frame->GenerateAs(1);
    {
        TndDataSet::UpdateGuard certificates(data().nddZJJL());
        TndDataRecord* old = data().nddZJJL().AddRecord();
        old->ValueByName(QStringLiteral("ID"))->SetAsInteger(2);
        old->ValueByName(QStringLiteral("BillsID"))->SetAsInteger(claim);
        old->ValueByName(QStringLiteral("Type"))->SetAsInteger(1);
        old->ValueByName(QStringLiteral("BillsCode"))->SetAsString(QStringLiteral("KK-1"));
    }
    {
        TndDataSet::UpdateGuard details(data().nddZJJLDetail());
        TndDataRecord* line = data().nddZJJLDetail().AddRecord(true);
        line->ValueByName(QStringLiteral("ID"))->SetAsInteger(2);
        line->ValueByName(QStringLiteral("BillsID"))->SetAsInteger(claim);
        line->EndUpdate();
    }
    EXPECT_EQ(rowZeroByCertificate().value(QStringLiteral("KK-1")), QStringLiteral("本期计量数量：1"));
    frame->GenerateAs(1);
    EXPECT_EQ(rowZeroByCertificate(), byBill);
}
