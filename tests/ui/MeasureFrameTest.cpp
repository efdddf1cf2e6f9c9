// The measurement frame (计量台账) on generated tenders: its columns and the
// display switches, a quantity typed into the grid reaching the stage, the
// ancestors and the payment, the change-order picker opened from the change
// quantity cells, the guard of clearing them, over-range rows and the
// contract-property strip, and deletes that a measured bill keeps.

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/actions/TKxGridAction.h"
#include "dataset/TndDataSet.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "project/properties/TPhaseProperties.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/RoundUtils.h"
#include "tests/support/DrawnCellTexts.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/ui/RealSizeFigures.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/changes/TBGLSelectForm.h"
#include "ui/ledger/BillsRowColors.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/measure/TBM_ColVisibleManager.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

using Kind = IUserInteraction::Kind;

namespace
{

constexpr int kFixedRows = 2;

class MeasureFrame : public UiTest
{
public:
    // One period; payment items ask for the first audit round (whose payment
    // rows carry the formulas) and a contract price.
    void open(int paymentItems = 0, int periods = 1)
    {
        TenderSpec spec;
        spec.bills = 400;
        spec.seed = 3;
        spec.periods = periods;
        spec.auditRounds = paymentItems > 0 ? 0 : 1;
        spec.paymentItems = paymentItems;
        spec.contractPrice = paymentItems > 0 ? 5e7 : 0;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{MEASURE}"), spec);
        openWritten();
    }
    // Opens the tender file "{MEASURE}" written before, its frame shown.
    void openWritten()
    {
        tender = std::make_unique<TProjectData>();
        TTenderListRecord record;
        record.ID = 1;
        record.Name = QStringLiteral("计量标段");
        record.FileName = QStringLiteral("{MEASURE}");
        tender->Open(record);
        frame = std::make_unique<TBillsMeasureFrame>(*tender, data());
        frame->resize(1200, 560);
        frame->show();
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        frame->RefreshLockState();
        ui.clear();
    }
    ~MeasureFrame() override
    {
        frame.reset();
        tender.reset();
    }

    TBillsMeasureData& data() { return *TMeasureModule::Of(*tender)->MeasureData(); }
    TKXGrid& grid() { return *frame->Grid(); }
    int colOf(const char* field) { return frame->GridColOf(QLatin1String(field)); }
    int rowOf(const TndIDTreeNode* node) { return node->FlatIndex() + kFixedRows; }
    TStageRecord* stageOf(const TndIDTreeNode* node)
    {
        return static_cast<const TMeasureBillsIDTreeNode*>(node)->StageRecord();
    }
    double stageValue(const TndIDTreeNode* node, TndValue* (TStageRecord::*field)() const)
    {
        TStageRecord* record = stageOf(node);
        return record ? (record->*field)()->AsFloat() : 0.0;
    }
    // Makes the node's row current (its branch opened above it).
    void select(const TndIDTreeNode* node, const char* field = "Name")
    {
        for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        grid().setFocus();
        grid().Selection().SetCurrent({ colOf(field), rowOf(node) });
        ASSERT_EQ(data().Tree().GetSelected(), node);
    }
    // The deepest priced bill without children that no stage measured yet.
    TMeasureBillsIDTreeNode* deepestLeaf(const std::function<bool(const TMeasureBillsIDTreeNode*)>& also = {})
    {
        TMeasureBillsIDTree& tree = data().Tree();
        TMeasureBillsIDTreeNode* best = nullptr;
        for (int i = 0; i < tree.GetCount(); ++i) {
            auto* node = static_cast<TMeasureBillsIDTreeNode*>(tree.GetItem(i));
            const TBillsRecord* record = node->GetBillsRecord();
            if (node->GetHasChildren() || node->StageRecord() || record->B_Code()->AsString().isEmpty()
                || record->Price()->AsFloat() <= 0 || record->CalcType()->AsInteger() != 0)
                continue;
            if (also && !also(node))
                continue;
            if (!best || node->GetLevel() > best->GetLevel())
                best = node;
        }
        return best;
    }
    // A change order BG-1 offering 100 of the bill's code.
    void addChangeOrder(const TBillsRecord& bill)
    {
        TBGLData& changes = TBGLModule::Of(*tender)->Data();
        changes.AddBGL(QStringLiteral("BG-1"));
        TRecordSet& orderBills = changes.cdsBGBillsView();
        orderBills.Append();
        orderBills.FieldByName(QStringLiteral("B_Code")).SetAsString(bill.B_Code()->AsString());
        orderBills.FieldByName(QStringLiteral("Name")).SetAsString(bill.Name()->AsString());
        orderBills.FieldByName(QStringLiteral("Units")).SetAsString(bill.Units()->AsString());
        orderBills.FieldByName(QStringLiteral("Price")).SetAsFloat(bill.Price()->AsFloat());
        orderBills.FieldByName(QStringLiteral("Quantity")).SetText(QStringLiteral("100"));
        orderBills.Post();
    }
    double usedQuantity()
    {
        TRecordSet& bills = TBGLModule::Of(*tender)->Data().cdsBGBills();
        bills.First();
        return bills.FieldByName(QStringLiteral("UsedQuantity")).AsFloat();
    }
    // Answers the next modal picker: ticks its first order and takes
    // quantity of it, or cancels.
    void answerPicker(const QString& quantity, bool* seen)
    {
        // The fixture's timer: an answer never outlives the test.
        m_answer.disconnect();
        m_answer.setSingleShot(true);
        QObject::connect(&m_answer, &QTimer::timeout, [this, quantity, seen] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* form = dynamic_cast<TBGLSelectForm*>(modal);
            *seen = form != nullptr;
            if (!form || quantity.isEmpty()) {
                if (modal)
                    modal->close();
                return;
            }
            // The tick and the quantity as the user's edits of the cells
            // (the keys of the picker have their own tests).
            TKXGrid& picker = form->zgBGL();
            picker.GetCell(1, 1)->SetText(QStringLiteral("True"));
            picker.GetCell(5, 1)->SetText(quantity);
            if (!shot)
                saveShot(*form, QStringLiteral("measure-frame-picker"));
            shot = true;
            if (!form->btnOkClick()) {
                ADD_FAILURE() << "the picker refused " << quantity.toStdString() << ": "
                              << ui.texts(Kind::Error).join('\n').toStdString();
                form->reject();
            }
        });
        m_answer.start(0);
    }

    std::unique_ptr<TProjectData> tender;
    std::unique_ptr<TBillsMeasureFrame> frame;
    bool shot = false;
    QTimer m_answer;
};

} // namespace

TEST_F(MeasureFrame, ItsFiftyColumnsFollowTheDisplaySwitches)
{
    open();
    const TndGridColumnList& columns = frame->Adapter()->Columns();
    ASSERT_EQ(columns.Count(), 50);
    EXPECT_EQ(columns.GetItem(0)->FieldName(), QStringLiteral("IsGatherZJJL"));
    EXPECT_EQ(columns.GetItem(12)->FieldName(), QStringLiteral("CurQcQuantity"));
    EXPECT_EQ(columns.GetItem(49)->FieldName(), QStringLiteral("PM_AddTotalPrice"));
    EXPECT_EQ(grid().FixedRowCount(), 2);
    EXPECT_EQ(frame->Adapter()->TreeCellCol(), 2);
    EXPECT_EQ(colOf("Code"), 2);
    EXPECT_EQ(colOf("Alias"), -1) << "the alias is hidden as designed";

    // The change headings span their change-order column only while it shows.
    const auto heading = [&](const char* field) {
        const TGridRect rect = grid().GetUnionRect(colOf(field), 0);
        return std::make_pair(grid().GetDisplayTextAt(colOf(field), 0), rect.Width());
    };
    EXPECT_EQ(heading("CurQcQuantity"), std::make_pair(QStringLiteral("本期数量变更计量"), 3));
    EXPECT_EQ(grid().GetDisplayTextAt(colOf("CurQcBGLCode"), 1), QStringLiteral("变更令"));
    frame->SetShowBGLCode(false);
    EXPECT_EQ(colOf("CurQcBGLCode"), -1);
    EXPECT_EQ(heading("CurQcQuantity"), std::make_pair(QStringLiteral("本期数量变更计量"), 2));
    EXPECT_EQ(heading("CurPcQuantity"), std::make_pair(QStringLiteral("本期单价变更计量"), 2));
    frame->SetShowBGLCode(true);
    EXPECT_EQ(heading("CurQcQuantity").second, 3);

    // Each switch hides its own columns, and only those.
    struct Case {
        const char* what;
        void (TBillsMeasureFrame::*set)(bool);
        std::vector<const char*> hidden;
    };
    const Case cases[] = {
        { "price change", &TBillsMeasureFrame::SetShowPriceChange,
            { "NewPrice", "CurPcQuantity", "CurPcTotalPrice", "CurPcBGLCode", "EndPcQuantity", "EndPcTotalPrice" } },
        { "design quantities", &TBillsMeasureFrame::SetShowDesignQuantity,
            { "DealDgnQuantity1", "DealDgnQuantity2", "CDgnQuantity1", "CDgnQuantity2", "AddDgnPrice" } },
        { "approval code", &TBillsMeasureFrame::SetShowApprovalCode, { "ApprovalCode" } },
        { "gather certificate", &TBillsMeasureFrame::SetShowGatherZJJL, { "IsGatherZJJL" } },
    };
    const auto visibleFields = [&] {
        QStringList shown;
        for (int i = 0; i < columns.Count(); ++i) {
            if (columns.GetItem(i)->Visible())
                shown << columns.GetItem(i)->FieldName();
        }
        return shown;
    };
    const QStringList all = visibleFields();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (frame.get()->*c.set)(false);
        QStringList expected = all;
        for (const char* field : c.hidden)
            expected.removeOne(QLatin1String(field));
        EXPECT_EQ(visibleFields(), expected);
        (frame.get()->*c.set)(true);
        EXPECT_EQ(visibleFields(), all);
    }
    // A user flag and a switch must both allow a column.
    frame->SetShowAlias(true);
    EXPECT_EQ(colOf("Alias"), -1);
}

TEST_F(MeasureFrame, CtrlShiftAltBMovesTheTreeLinesWithTheGatherColumn)
{
    open();
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    grid().setFocus();
    QTest::keyClick(&grid(), Qt::Key_B, all);
    EXPECT_FALSE(frame->ShowGatherZJJL());
    EXPECT_EQ(colOf("IsGatherZJJL"), -1);
    EXPECT_EQ(frame->Adapter()->TreeCellCol(), 1);
    EXPECT_EQ(colOf("Code"), 1);
    // The tree cells went with it: a collapsed chapter still hides its rows.
    TndIDTreeNode* chapter = data().Tree().GetItem(0);
    ASSERT_TRUE(chapter->GetHasChildren());
    chapter->SetExpanded(false);
    EXPECT_FALSE(grid().IsRowVisible(rowOf(chapter) + 1));
    chapter->SetExpanded(true);
    EXPECT_TRUE(grid().IsRowVisible(rowOf(chapter) + 1));

    QTest::keyClick(&grid(), Qt::Key_B, all);
    EXPECT_TRUE(frame->ShowGatherZJJL());
    EXPECT_EQ(frame->Adapter()->TreeCellCol(), 2);
    EXPECT_EQ(colOf("IsGatherZJJL"), 1);
    // Without all three modifiers B is an ordinary key.
    QTest::keyClick(&grid(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(frame->ShowGatherZJJL());
}

TEST_F(MeasureFrame, AQuantityTypedIntoTheGridReachesTheStageTheAncestorsAndThePayment)
{
    open(6);
    // The completion reads the fixed nodes (IDs below 100) besides chapter
    // node 1; the generator numbers items from 2 on, so the bill is taken
    // from a branch that holds none of them.
    TMeasureBillsIDTreeNode* leaf = deepestLeaf([](const TMeasureBillsIDTreeNode* n) {
        for (const TndIDTreeNode* p = n->Parent(); p; p = p->Parent()) {
            if (p->ID() > 1 && p->ID() < 100)
                return false;
        }
        return true;
    });
    ASSERT_NE(leaf, nullptr);
    ASSERT_GE(leaf->GetLevel(), 4);
    const TBillsRecord& bill = *leaf->GetBillsRecord();
    const RoundingDigits digits = TMeasureModule::Of(*tender)->MeasureDigits();
    const double expected = RoundTotalPrice(digits, 12.5 * bill.Price()->AsFloat());

    std::vector<TndIDTreeNode*> ancestors;
    std::vector<double> before;
    for (TndIDTreeNode* p = leaf->Parent(); p; p = p->Parent()) {
        ancestors.push_back(p);
        before.push_back(stageValue(p, &TStageRecord::GatherTotalPrice));
    }
    TPhasePayData& pay = *tender->PhaseData().FindModule<TPhasePayModule>()->Data();
    const int stage = tender->PhaseData().StageIndex();
    // The first payment item is the period's completion (bqwc).
    const auto completion = [&] {
        return PaymentValues::floatOf(
            *pay.nddPhasePay().GetRecordList().front(), TPhasePayData::TotalPriceField(stage));
    };
    pay.CalculateAll();
    const double completionBefore = completion();

    select(leaf, "CurDealQuantity");
    typeInto(grid(), colOf("CurDealQuantity"), rowOf(leaf), QStringLiteral("12.5"));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join('\n').toStdString();

    ASSERT_NE(stageOf(leaf), nullptr) << "the first input makes the bill's stage record";
    EXPECT_DOUBLE_EQ(stageOf(leaf)->DealQuantity()->AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(stageOf(leaf)->DealTotalPrice()->AsFloat(), expected);
    EXPECT_DOUBLE_EQ(stageOf(leaf)->GatherTotalPrice()->AsFloat(), expected);
    for (size_t i = 0; i < ancestors.size(); ++i) {
        SCOPED_TRACE(ancestors[i]->ID());
        EXPECT_NEAR(stageValue(ancestors[i], &TStageRecord::GatherTotalPrice), before[i] + expected, 1e-6);
    }
    EXPECT_NEAR(completion(), completionBefore + expected, 1e-6);
    // The grid shows what the stage holds.
    EXPECT_EQ(grid().GetDisplayTextAt(colOf("CurDealQuantity"), rowOf(leaf)), QStringLiteral("12.5"));
    EXPECT_EQ(grid().GetDisplayTextAt(colOf("CurGatherTotalPrice"), rowOf(leaf)).remove(','),
        QString::number(expected, 'f', digits.totalPrice));

    // A formula goes through the expression box and is kept as typed.
    select(leaf, "CurDealQuantity");
    grid().OnMouseDown(&grid(), Qt::LeftButton, {}, 0, 0);
    QLineEdit* box = frame->ExprsEdit();
    EXPECT_EQ(box->text(), QStringLiteral("12.5"));
    box->setText(QStringLiteral("2*3"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(stageOf(leaf)->DealQuantity()->AsFloat(), 6);
    EXPECT_NEAR(stageValue(ancestors.back(), &TStageRecord::GatherTotalPrice),
        before.back() + RoundTotalPrice(digits, 6 * bill.Price()->AsFloat()), 1e-6);
    select(leaf, "CurDealQuantity");
    grid().OnMouseDown(&grid(), Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(box->text(), QStringLiteral("2*3"));

    // The change quantity never takes typed text.
    bool allow = true;
    grid().OnCellCanEdit(nullptr, { colOf("CurQcQuantity"), rowOf(leaf) }, allow);
    EXPECT_FALSE(allow);
}

TEST_F(MeasureFrame, TheExpressionBoxFollowsTheCurrentCellThroughKeysClicksAndEdits)
{
    open(6);
    TMeasureBillsIDTreeNode* leaf = deepestLeaf();
    ASSERT_NE(leaf, nullptr);
    QLineEdit* box = frame->ExprsEdit();
    const int quantity = colOf("CurDealQuantity");
    const int row = rowOf(leaf);
    select(leaf, "CurDealQuantity");
    const auto cellText = [this](int col, int r) { return grid().GetCell(col, r)->GetText(); };
    const auto click = [this](int col, int r) {
        const QRect cell = TKxGridGeometry(grid()).CellRectToClient(CellBlock(col, r));
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(grid().GetCurCol(), col);
        ASSERT_EQ(grid().GetCurRow(), r);
    };
    const auto press = [this](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &grid(), key);
    };
    // The first key opens the cell's editor, which then has the focus.
    const auto typeKeys = [](QWidget* target, const QString& text) {
        for (const QChar ch : text) {
            QWidget* focus = QApplication::focusWidget();
            QTest::sendKeyEvent(
                QTest::Click, focus ? focus : target, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
        }
    };

    click(quantity, row);
    EXPECT_EQ(box->text(), QString());
    // 8000 typed and Enter: the cell below is current, the box shows it.
    typeKeys(&grid(), QStringLiteral("8000"));
    press(Qt::Key_Return);
    ASSERT_EQ(cellText(quantity, row), QStringLiteral("8000"));
    ASSERT_EQ(grid().GetCurRow(), row + 1);
    EXPECT_EQ(box->text(), cellText(quantity, row + 1));
    EXPECT_NE(box->text(), QStringLiteral("8000"));
    press(Qt::Key_Up);
    EXPECT_EQ(box->text(), QStringLiteral("8000"));
    // The cell cleared with Delete: the box follows it.
    press(Qt::Key_Delete);
    ASSERT_NE(cellText(quantity, row), QStringLiteral("8000"));
    EXPECT_EQ(box->text(), cellText(quantity, row));
    typeKeys(&grid(), QStringLiteral("99999999"));
    press(Qt::Key_Return);
    press(Qt::Key_Up);
    EXPECT_EQ(box->text(), cellText(quantity, row));
    press(Qt::Key_Delete);
    EXPECT_EQ(box->text(), cellText(quantity, row));
    EXPECT_FALSE(box->text().contains(QStringLiteral("99999999")));
    EXPECT_DOUBLE_EQ(stageValue(leaf, &TStageRecord::DealQuantity), 0);
    // Sideways: the amount beside it is an expression column too, the change
    // quantity after it is not.
    typeKeys(&grid(), QStringLiteral("12.5"));
    press(Qt::Key_Return);
    press(Qt::Key_Up);
    press(Qt::Key_Right);
    ASSERT_EQ(grid().GetCurCol(), colOf("CurDealTotalPrice"));
    EXPECT_FALSE(box->text().isEmpty());
    EXPECT_EQ(box->text(), cellText(colOf("CurDealTotalPrice"), row));
    press(Qt::Key_Right);
    EXPECT_EQ(box->text(), QString());
    click(colOf("Name"), row);
    EXPECT_EQ(box->text(), QString());
    // A formula typed into the box and Enter: kept as typed after moving
    // away and back.
    click(quantity, row);
    EXPECT_EQ(box->text(), QStringLiteral("12.5"));
    box->setFocus();
    box->selectAll();
    typeKeys(box, QStringLiteral("2*3"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(stageValue(leaf, &TStageRecord::DealQuantity), 6);
    EXPECT_EQ(box->text(), QStringLiteral("2*3"));
    press(Qt::Key_Down);
    EXPECT_EQ(box->text(), cellText(quantity, row + 1));
    press(Qt::Key_Up);
    EXPECT_EQ(box->text(), QStringLiteral("2*3"));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join('\n').toStdString();
}

TEST_F(MeasureFrame, ADigitOnTheChangeQuantityOpensThePickerAndItsChoiceIsMeasured)
{
    open();
    TMeasureBillsIDTreeNode* leaf = deepestLeaf();
    ASSERT_NE(leaf, nullptr);
    TBillsRecord& bill = *leaf->GetBillsRecord();
    addChangeOrder(bill);
    TndIDTreeNode* parent = leaf->Parent();
    const double parentBefore = stageValue(parent, &TStageRecord::QcTotalPrice);

    // Without price changes shown the column sits elsewhere and keeps its keys.
    frame->SetShowPriceChange(false);
    select(leaf, "CurQcQuantity");
    bool seen = false;
    answerPicker(QStringLiteral("30"), &seen);
    QTest::keyClick(&grid(), Qt::Key_3);
    EXPECT_TRUE(seen);
    ASSERT_NE(stageOf(leaf), nullptr);
    EXPECT_DOUBLE_EQ(stageOf(leaf)->QcQuantity()->AsFloat(), 30);
    EXPECT_EQ(stageOf(leaf)->QcBGLCode()->AsString(), QStringLiteral("BG-1"));
    EXPECT_EQ(stageOf(leaf)->QcBGLNum()->AsString(), QStringLiteral("30"));
    EXPECT_EQ(bill.AddQcBGLCode()->AsString(), QStringLiteral("BG-1"));
    EXPECT_DOUBLE_EQ(usedQuantity(), 30);
    const double amount = RoundTotalPrice(TMeasureModule::Of(*tender)->MeasureDigits(), 30 * bill.Price()->AsFloat());
    EXPECT_NEAR(stageValue(parent, &TStageRecord::QcTotalPrice), parentBefore + amount, 1e-6);

    // A cancelled picker changes nothing.
    seen = false;
    answerPicker(QString(), &seen);
    frame->CellButtonClick(colOf("CurQcQuantity"));
    EXPECT_TRUE(seen);
    EXPECT_DOUBLE_EQ(stageOf(leaf)->QcQuantity()->AsFloat(), 30);
    EXPECT_DOUBLE_EQ(usedQuantity(), 30);

    // Refusals: a parent, an ordinary column, a bill measured by amount.
    select(parent, "CurQcQuantity");
    QTest::keyClick(&grid(), Qt::Key_5);
    frame->CellButtonClick(colOf("Name"));
    select(leaf, "CurQcQuantity");
    bill.CalcType()->SetAsInteger(1);
    QTest::keyClick(&grid(), Qt::Key_5);
    EXPECT_EQ(ui.texts(Kind::Warning),
        QStringList { QStringLiteral("该清单不可输入数量单价，如需使用数量×单价计算，请先清空所有直接输入的金额！") });
    EXPECT_DOUBLE_EQ(stageOf(leaf)->QcQuantity()->AsFloat(), 30);
    EXPECT_TRUE(shot);
}

TEST_F(MeasureFrame, ClearingTheChangeQuantityTakesThePickersGuard)
{
    struct Case {
        const char* what;
        int key;
        std::function<void(MeasureFrame&, TndIDTreeNode* leaf)> before;
        bool cleared;
    };
    const Case cases[] = {
        { "Backspace on the leaf", Qt::Key_Backspace, {}, true },
        { "Delete on the leaf", Qt::Key_Delete, {}, true },
        { "on its parent", Qt::Key_Delete,
            [](MeasureFrame& t, TndIDTreeNode* leaf) { t.select(leaf->Parent(), "CurQcQuantity"); }, false },
        { "on another column", Qt::Key_Delete,
            [](MeasureFrame& t, TndIDTreeNode* leaf) { t.select(leaf, "CurQcTotalPrice"); }, false },
        { "the round finally approved", Qt::Key_Delete,
            [](MeasureFrame& t, TndIDTreeNode*) { t.tender->PhaseData().Properties().SetFinalAudit(true); }, false },
        { "the column read-only", Qt::Key_Backspace,
            [](MeasureFrame& t, TndIDTreeNode*) {
                t.frame->Adapter()->Columns().FindColumn(QStringLiteral("CurQcQuantity"))->SetReadOnly(true);
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.reset();
        open();
        TMeasureBillsIDTreeNode* leaf = deepestLeaf();
        ASSERT_NE(leaf, nullptr);
        addChangeOrder(*leaf->GetBillsRecord());
        select(leaf, "CurQcQuantity");
        bool seen = false;
        answerPicker(QStringLiteral("20"), &seen);
        QTest::keyClick(&grid(), Qt::Key_2);
        ASSERT_TRUE(seen);
        ASSERT_DOUBLE_EQ(stageOf(leaf)->QcQuantity()->AsFloat(), 20);
        if (c.before)
            c.before(*this, leaf);
        QTest::keyClick(&grid(), Qt::Key(c.key));
        EXPECT_DOUBLE_EQ(stageOf(leaf)->QcQuantity()->AsFloat(), c.cleared ? 0 : 20);
        EXPECT_DOUBLE_EQ(usedQuantity(), c.cleared ? 0 : 20);
        EXPECT_EQ(stageOf(leaf)->QcBGLCode()->AsString().isEmpty(), c.cleared);
    }
}

// A bill measured in this period by typing its quantity keeps every row of a
// delete that would take it: selected with an unmeasured sibling, or with its
// item (the bill would go along), Ctrl+Delete names it once and deletes
// nothing. The sibling alone goes after the question naming it.
TEST_F(MeasureFrame, ABillMeasuredHereKeepsEveryRowOfTheDelete)
{
    open();
    const auto untouched = [](const TndIDTreeNode* node) {
        const auto* bills = static_cast<const TMeasureBillsIDTreeNode*>(node);
        return !bills->StageRecord() && !bills->HasMeasured();
    };
    TMeasureBillsIDTreeNode* leaf = deepestLeaf([&untouched](const TMeasureBillsIDTreeNode* n) {
        const TndIDTreeNode* parent = n->Parent();
        if (!parent || !parent->Parent() || parent->GetChild(0) != n || parent->GetChildCount() < 2
            || !untouched(parent))
            return false;
        for (const TndIDTreeNode* child : parent->Children()) {
            if (!untouched(child) || child->GetHasChildren())
                return false;
        }
        return true;
    });
    ASSERT_NE(leaf, nullptr);
    TndIDTreeNode* item = leaf->Parent();
    TndIDTreeNode* sibling = leaf->GetNextSibling();
    typeInto(grid(), colOf("CurDealQuantity"), rowOf(leaf), QStringLiteral("3"));
    ASSERT_TRUE(leaf->HasMeasured());
    const auto labelOf = [](const TndIDTreeNode* node) {
        const TBillsRecord* record = static_cast<const TBillsIDTreeNode*>(node)->GetBillsRecord();
        const QString code
            = record->Code()->AsString().isEmpty() ? record->B_Code()->AsString() : record->Code()->AsString();
        return code + QLatin1Char(' ') + record->Name()->AsString();
    };
    const QString measured = QStringLiteral("“%1”已计量，不允许删除").arg(labelOf(leaf));
    const int count = data().Tree().GetCount();

    struct {
        const char* name;
        TndIDTreeNode* current;
        TndIDTreeNode* corner;
        QString refusal;
    } const cases[] = {
        { "the bill below an unmeasured sibling", sibling, leaf,
            measured + QStringLiteral("\n所选的 2 项中有 1 项不可删除，未删除任何一项。") },
        { "its item", item, item, QStringLiteral("“%1”下的%2").arg(labelOf(item), measured) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        select(c.current);
        grid().Selection().Extend({ colOf("Name"), rowOf(c.corner) });
        QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(ui.texts(Kind::Error), QStringList { c.refusal });
        EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
        EXPECT_EQ(data().Tree().GetCount(), count);
    }

    ui.clear();
    const int id = sibling->ID();
    const QString question = QStringLiteral("将删除“%1”。\n请确认是否执行删除操作").arg(labelOf(sibling));
    select(sibling);
    ui.answerQuestions({ true });
    QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(Kind::Question), QStringList { question });
    EXPECT_EQ(data().Tree().GetCount(), count - 1);
    EXPECT_EQ(data().Tree().FindNode(id), nullptr);
    EXPECT_NE(data().Tree().FindNode(leaf->ID()), nullptr);
}

TEST_F(MeasureFrame, MeasuringBeyondTheLedgerMarksTheRowOverRange)
{
    struct Case {
        const char* what;
        double ledger; // the ledger quantity; < 0: as generated
        const char* typed;
        bool showOverRange;
        bool red;
    };
    const Case cases[] = {
        { "below the ledger", -1, "1", true, false },
        { "beyond the ledger", -1, "99999", true, true },
        { "beyond the ledger, marks off", -1, "99999", false, false },
        { "nothing in the ledger", 0, "0.5", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame.reset();
        open();
        TMeasureBillsIDTreeNode* leaf = deepestLeaf(
            [](const TMeasureBillsIDTreeNode* n) { return n->GetBillsRecord()->Quantity()->AsFloat() > 2; });
        ASSERT_NE(leaf, nullptr);
        if (c.ledger >= 0)
            leaf->GetBillsRecord()->Quantity()->SetAsFloat(c.ledger);
        tender->Properties().SetShowOverRange(c.showOverRange);
        select(leaf, "CurDealQuantity");
        typeInto(grid(), colOf("CurDealQuantity"), rowOf(leaf), QString::fromLatin1(c.typed));
        ASSERT_NE(stageOf(leaf), nullptr);
        // Another row current, so the highlight does not cover the mark.
        select(leaf->Parent());
        quint32 color = 0;
        frame->CellGetColor({ colOf("Name"), rowOf(leaf) }, color);
        EXPECT_EQ(color == billscolors::kOverRange, c.red) << std::hex << color;
        // The selected row is highlighted whatever it holds.
        frame->CellGetColor({ colOf("Name"), rowOf(leaf->Parent()) }, color);
        EXPECT_EQ(color, billscolors::kSelectedRow);
    }
}

TEST_F(MeasureFrame, TheContractPropertyStripShowsAndKeepsPaymentFigures)
{
    open();
    TMeasureBillsIDTreeNode* dealt = deepestLeaf();
    ASSERT_NE(dealt, nullptr);
    TBillsRecord& bill = *dealt->GetBillsRecord();
    bill.DealCode()->SetAsString(QStringLiteral("HT-01"));
    bill.DealType()->SetAsString(QStringLiteral("劳务分包"));
    // The tender keeps amounts in whole yuan: the derived figures are rounded.
    bill.AddGatherTotalPrice()->SetAsFloat(1000.6);
    bill.AddCutTotalPrice()->SetAsFloat(100);
    bill.AddPayTotalPrice()->SetAsFloat(500);
    TMeasureBillsIDTreeNode* plain = deepestLeaf([&](const TMeasureBillsIDTreeNode* n) { return n != dealt; });
    ASSERT_NE(plain, nullptr);

    select(dealt);
    TKXGrid& strip = *frame->DealPropertyGrid();
    EXPECT_TRUE(frame->NodeDetailPanel()->isVisible());
    const auto values = [&] {
        QStringList texts;
        for (int c = 0; c < 5; ++c)
            texts << strip.GetDisplayTextAt(c, 1);
        return texts;
    };
    EXPECT_EQ(values(), (QStringList { "劳务分包", "100", "901", "500", "401" }));

    // Typed amounts are stored and the derived figures follow; a text that is
    // not a number is refused and the stored value comes back.
    typeInto(strip, 1, 1, QStringLiteral("200"));
    EXPECT_DOUBLE_EQ(bill.AddCutTotalPrice()->AsFloat(), 200);
    EXPECT_EQ(values(), (QStringList { "劳务分包", "200", "801", "500", "301" }));
    typeInto(strip, 1, 1, QStringLiteral("12a"));
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("只允许输入数字！！") });
    EXPECT_DOUBLE_EQ(bill.AddCutTotalPrice()->AsFloat(), 200);
    EXPECT_EQ(strip.GetDisplayTextAt(1, 1), QStringLiteral("200"));
    // The derived cells take no input.
    bool allow = true;
    strip.OnCellCanEdit(nullptr, { 2, 1 }, allow);
    EXPECT_FALSE(allow);

    select(plain);
    EXPECT_FALSE(frame->NodeDetailPanel()->isVisible());
}

// While a read-only period is viewed the contract figures stay as stored: a
// kind or an amount typed into the strip is refused with the read-only
// message and the stored value shows again.
TEST_F(MeasureFrame, AReadOnlyPeriodKeepsTheContractFigures)
{
    open(0, 2);
    tender->SwitchPhase(1);
    frame->RefreshLockState();
    ASSERT_TRUE(tender->IsMeasureReadOnly());
    TMeasureBillsIDTreeNode* dealt = deepestLeaf();
    ASSERT_NE(dealt, nullptr);
    TBillsRecord& bill = *dealt->GetBillsRecord();
    bill.DealCode()->SetAsString(QStringLiteral("HT-01"));
    bill.DealType()->SetAsString(QStringLiteral("劳务分包"));
    bill.AddCutTotalPrice()->SetAsFloat(100);
    bill.AddPayTotalPrice()->SetAsFloat(500);
    select(dealt);
    TKXGrid& strip = *frame->DealPropertyGrid();
    ASSERT_TRUE(frame->NodeDetailPanel()->isVisible());

    const struct {
        const char* name;
        int col;
        const char* typed;
        TndValue* stored;
        const char* shown;
    } cases[] = {
        { "合同类别", 0, "专业分包", bill.DealType(), "劳务分包" },
        { "累计应扣款", 1, "200", bill.AddCutTotalPrice(), "100" },
        { "累计已支付", 3, "700", bill.AddPayTotalPrice(), "500" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        typeInto(strip, c.col, 1, QString::fromUtf8(c.typed));
        EXPECT_EQ(ui.texts(Kind::Error), QStringList { TStageData::ReadOnlyMessage() });
        EXPECT_EQ(c.stored->AsString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(strip.GetDisplayTextAt(c.col, 1), QString::fromUtf8(c.shown));
    }
}

TEST_F(MeasureFrame, TheWorkAreaShowsTheMeasurement)
{
    TenderSpec spec;
    spec.bills = 500;
    spec.periods = 2;
    spec.auditRounds = 1;
    writeTenderFile(GetProjectsPath() + QStringLiteral("{SHOT}"), spec);
    tender = std::make_unique<TProjectData>();
    TTenderListRecord record;
    record.ID = 1;
    record.Name = QStringLiteral("计量标段");
    record.FileName = QStringLiteral("{SHOT}");
    tender->Open(record);
    TProjectFrame area(*tender);
    area.resize(1280, 680);
    area.show();
    TBillsMeasureFrame* measure = area.BillsMeasureFrame();
    ASSERT_NE(measure, nullptr);
    area.ShowView(TProjectFrame::vBillsMeasure);
    EXPECT_EQ(area.ShownView(), TProjectFrame::vBillsMeasure);
    area.ExpandToLevel(3);
    EXPECT_FALSE(measure->Adapter()->Columns().FindColumn(QStringLiteral("CurDealQuantity"))->ReadOnly());

    // Locating a bill from elsewhere selects its row in the measurement.
    TndIDTreeNode* deep = nullptr;
    for (int i = 0; i < data().Tree().GetCount(); ++i) {
        TndIDTreeNode* node = data().Tree().GetItem(i);
        if (!node->GetHasChildren() && node->GetLevel() >= 3) {
            deep = node;
            break;
        }
    }
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(area.LocateMeasureBills(deep->ID()));
    EXPECT_EQ(data().Tree().GetSelected(), deep);
    // No certificate counts it: locating its certificate says so.
    ui.clear();
    measure->UpdateActions();
    measure->Action(QStringLiteral("actnLocateZJJL"))->trigger();
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList { QStringLiteral("该节点及相关节点，均无中间计量数据") });

    // An approved period locks the measured columns.
    tender->SwitchPhase(1);
    area.RefreshFrames();
    EXPECT_TRUE(measure->Adapter()->Columns().FindColumn(QStringLiteral("CurDealQuantity"))->ReadOnly());
    EXPECT_TRUE(measure->Adapter()->Columns().FindColumn(QStringLiteral("Name"))->ReadOnly());
    tender->SwitchPhase(2);
    area.RefreshFrames();

    // The pop-up's new period is the work area's: off while the last
    // period is under way; once it was replied, declining its question keeps
    // the periods.
    measure->UpdateActions();
    QAction* addPhase = measure->Action(QStringLiteral("actnAddPhase"));
    EXPECT_FALSE(addPhase->isEnabled());
    tender->Properties().SetAuditStatus(-1);
    measure->UpdateActions();
    ASSERT_TRUE(addPhase->isEnabled());
    ui.clear();
    ui.answerQuestions({ false });
    addPhase->trigger();
    EXPECT_EQ(ui.texts(Kind::Question).size(), 1);
    EXPECT_EQ(tender->PhaseCount(), 2);
    QApplication::processEvents();
    saveShot(area, QStringLiteral("measure-frame"));
}

// The measurement of a tender of 410,383,152,129.00: every amount, price
// and quantity in view is shown whole, also once this period's measured
// figures grow.
TEST_F(MeasureFrame, RealSizeFiguresAreShownWholeNotAsMarks)
{
    TenderSpec spec;
    spec.bills = 400;
    spec.seed = 3;
    spec.periods = 1;
    spec.auditRounds = 1;
    const RealSizeTender made
        = writeRealSizeTender(GetProjectsPath() + QStringLiteral("{MEASURE}"), spec, 410'383'152'129);
    openWritten();
    frame->resize(1900, 600);
    frame->ExpandToLevel(1);
    TMeasureBillsIDTree& tree = data().Tree();
    TndIDTreeNode* lumpSum = tree.FindNode(made.lumpSumId);
    TndIDTreeNode* large = tree.FindNode(made.largeQuantityId);
    ASSERT_TRUE(lumpSum && large);
    for (TndIDTreeNode* p = lumpSum->Parent(); p; p = p->Parent())
        p->SetExpanded(true);
    QApplication::processEvents();
    ASSERT_LE(rowOf(large), TKxGridGeometry(grid()).GetLastVisibleCoord(true, true).y()) << "the bill is in view";

    QList<int> figures;
    for (const char* field : { "Price", "NewPrice", "Quantity", "TotalPrice", "CurDealQuantity", "CurDealTotalPrice",
             "CurQcQuantity", "CurQcTotalPrice", "CurPcQuantity", "CurPcTotalPrice", "CurGatherQuantity",
             "CurGatherTotalPrice", "EndDealQuantity", "EndDealTotalPrice", "EndQcQuantity", "EndQcTotalPrice",
             "EndPcQuantity", "EndPcTotalPrice", "EndGatherQuantity", "EndGatherTotalPrice", "DealDgnQuantity1",
             "DealDgnQuantity2", "CDgnQuantity1", "CDgnQuantity2", "AddDgnPrice", "AddCompleteRate" })
        if (colOf(field) > 0)
            figures << colOf(field);
    ASSERT_GT(figures.size(), 20);
    // The figure a cell shows, thousands separators or not.
    const auto shown = [&](const TndIDTreeNode* node, const char* field) {
        return grid().GetDisplayTextAt(colOf(field), rowOf(node)).remove(QLatin1Char(','));
    };
    const TndIDTreeNode* chapter = lumpSum;
    while (chapter->GetLevel() > 0)
        chapter = chapter->Parent();
    EXPECT_GT(shown(chapter, "TotalPrice").toDouble(), 4e11) << qPrintable(shown(chapter, "TotalPrice"));
    EXPECT_EQ(FiguresShownAsMarks(grid(), figures), "");

    // This period measures the whole lump sum and the large quantity: the
    // period's amounts reach the ledger's.
    const int amountWidth = grid().GetColWidths(colOf("CurDealTotalPrice"));
    select(lumpSum, "CurDealQuantity");
    typeInto(grid(), colOf("CurDealQuantity"), rowOf(lumpSum), QStringLiteral("1"));
    select(large, "CurDealQuantity");
    typeInto(grid(), colOf("CurDealQuantity"), rowOf(large), QStringLiteral("1234567.89"));
    ASSERT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join('\n').toStdString();
    QApplication::processEvents();
    EXPECT_EQ(shown(large, "CurDealQuantity"), QStringLiteral("1234567.89"));
    EXPECT_EQ(shown(lumpSum, "CurDealTotalPrice"), shown(lumpSum, "TotalPrice"));
    EXPECT_GT(grid().GetColWidths(colOf("CurDealTotalPrice")), amountWidth);
    EXPECT_EQ(FiguresShownAsMarks(grid(), figures), "");
    for (int col : figures)
        EXPECT_GE(grid().GetColWidths(col), 60) << "the configured width is the least";
    saveShot(*frame, QStringLiteral("measure-frame-real-size-figures"));
}

// The 清单编号 column shows a bill code of twelve digits whole, not as "#"
// marks, in a column as wide as it was set.
TEST_F(MeasureFrame, ATwelveDigitBillCodeIsShownWhole)
{
    open();
    TMeasureBillsIDTreeNode* bill = deepestLeaf();
    ASSERT_NE(bill, nullptr);
    const QString code = QStringLiteral("010101001001");
    bill->GetBillsRecord()->B_Code()->SetAsString(code);
    select(bill, "B_Code");
    grid().InvalidateGrid();
    QApplication::processEvents();
    ASSERT_EQ(grid().GetDisplayTextAt(colOf("B_Code"), rowOf(bill)), code);
    EXPECT_EQ(grid().GetColWidths(colOf("B_Code")), 60);
    const QList<TDrawnCellText> drawn = DrawnCellTexts(grid(), colOf("B_Code"), rowOf(bill));
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_EQ(drawn[0].Text, code);
    EXPECT_LE(drawn[0].Width, CellTextAreaWidth(grid(), colOf("B_Code"), rowOf(bill)));
    saveShot(*frame, QStringLiteral("measure-frame-twelve-digit-code"));
}

// A bill whose record in the viewed round would have to go with it stays
// once that round is read-only (here finally approved), though nothing was
// measured on it (a bookmark made the record): on the ledger page and on the
// measurement page Ctrl+Delete says that the round is read-only before any
// question, and the bill keeps its row, its record and its place in both
// trees.
TEST_F(MeasureFrame, ABillWithARecordInAReadOnlyRoundStays)
{
    open();
    TMeasureBillsIDTreeNode* leaf = deepestLeaf();
    ASSERT_NE(leaf, nullptr);
    select(leaf);
    frame->SetStageBookmark();
    ASSERT_NE(leaf->StageRecord(), nullptr);
    ASSERT_FALSE(leaf->HasMeasured());
    tender->PhaseData().Properties().SetFinalAudit(true);
    frame->RefreshLockState();
    const int id = leaf->ID();
    const int count = data().Tree().GetCount();
    TBillsCompileData& compile = TLedgerModules::Of(*tender)->CompileData();
    TBillsCompileFrame ledger(*tender, compile);
    ledger.resize(1000, 500);
    ledger.show();

    for (TKXGrid* page : { &grid(), ledger.Grid() }) {
        SCOPED_TRACE(page->objectName().toStdString());
        ui.clear();
        ui.answerQuestions({ true });
        TndIDTreeNode* node = page == &grid() ? data().Tree().FindNode(id) : compile.Tree().FindNode(id);
        ASSERT_NE(node, nullptr);
        for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        const int row = node->FlatIndex() + page->FixedRowCount();
        page->Selection().SetCurrent({ 3, row });
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Delete, Qt::ControlModifier);
        // Neither read-only page takes a delete at all.
        EXPECT_EQ(ui.texts(Kind::Error), QStringList { TStageData::ReadOnlyMessage() });
        EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
        EXPECT_EQ(data().Tree().GetCount(), count);
        EXPECT_NE(data().Tree().FindNode(id), nullptr);
        EXPECT_NE(compile.Tree().FindNode(id), nullptr);
        EXPECT_NE(data().GetStageData()->FindRecord(id), nullptr);
    }
}

namespace
{

// How a command of the measurement page reaches the grid: by its keys, by
// the page's pop-up menu, or by the main window's tool bar and 编辑 menu
// (their grid actions).
enum class MeasureRoute { Keys, PopupMenu, ToolBar };

} // namespace

// "新增一期计量" locks every bill: on the measurement page a delete of a
// locked bill is refused before any question by every route (Ctrl+Delete
// names the bill and says it must be unlocked first; the pop-up's and the
// tool bar's "删除" are greyed), and nothing goes. Once the tender is
// unlocked it asks and goes.
TEST_F(MeasureFrame, ALockedBillStaysOnEveryRouteUntilTheTenderIsUnlocked)
{
    open();
    TMeasureBillsIDTreeNode* leaf = deepestLeaf();
    ASSERT_NE(leaf, nullptr);
    TLedgerModules::Of(*tender)->BillsData().LockForNewPhase();
    ASSERT_FALSE(tender->IsTenderUnlocked());
    const TBillsRecord* bill = leaf->GetBillsRecord();
    const QString label = bill->B_Code()->AsString() + QLatin1Char(' ') + bill->Name()->AsString();
    const int id = leaf->ID();
    const int count = data().Tree().GetCount();

    for (const MeasureRoute route : { MeasureRoute::Keys, MeasureRoute::PopupMenu, MeasureRoute::ToolBar }) {
        SCOPED_TRACE(static_cast<int>(route));
        ui.clear();
        ui.answerQuestions({ true });
        // Found again: a route that deleted it would have freed it.
        TndIDTreeNode* node = data().Tree().FindNode(id);
        ASSERT_NE(node, nullptr);
        select(node);
        if (route == MeasureRoute::Keys) {
            QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ControlModifier);
            EXPECT_EQ(
                ui.texts(Kind::Error), QStringList { QStringLiteral("“%1”已被锁定，须先解锁方可删除").arg(label) });
        } else if (route == MeasureRoute::PopupMenu) {
            frame->UpdateActions();
            EXPECT_FALSE(frame->Action(QStringLiteral("actnDelete"))->isEnabled());
        } else {
            TKxDbaDelete remove;
            remove.UpdateTarget(grid());
            EXPECT_FALSE(remove.isEnabled());
        }
        EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
        EXPECT_EQ(data().Tree().GetCount(), count);
    }

    TProjectFrame area(*tender);
    area.UnlockInfo();
    ASSERT_TRUE(tender->IsTenderUnlocked());
    ui.clear();
    ui.answerQuestions({ true });
    select(data().Tree().FindNode(id));
    frame->UpdateActions();
    ASSERT_TRUE(frame->Action(QStringLiteral("actnDelete"))->isEnabled());
    frame->Action(QStringLiteral("actnDelete"))->trigger();
    EXPECT_EQ(
        ui.texts(Kind::Question), QStringList { QStringLiteral("将删除“%1”。\n请确认是否执行删除操作").arg(label) });
    EXPECT_EQ(data().Tree().FindNode(id), nullptr);
    EXPECT_EQ(data().Tree().GetCount(), count - 1);
}

// A read-only period (an earlier one while a later one is open, or the last
// one approved) changes nothing from the measurement page: delete, insert,
// paste and cut are greyed in the pop-up and on the tool bar; Ctrl+Delete,
// Ctrl+V and Ctrl+Insert say that the viewed data is read-only before any
// question; no row comes or goes and the round gets no record of the bill.
// The open period takes the delete again.
TEST_F(MeasureFrame, AReadOnlyPeriodChangesNothingFromThePage)
{
    open(0, 2);
    TMeasureBillsIDTreeNode* leaf = deepestLeaf();
    ASSERT_NE(leaf, nullptr);
    const int id = leaf->ID();
    const QString name = leaf->GetBillsRecord()->Name()->AsString();
    QApplication::clipboard()->setText(QStringLiteral("粘贴的名称"));

    const struct {
        const char* name;
        std::function<void()> makeReadOnly;
    } cases[] = {
        { "an earlier period", [this] { tender->SwitchPhase(1); } },
        { "the last period approved", [this] { tender->PhaseData().Properties().SetFinalAudit(true); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.makeReadOnly();
        frame->RefreshLockState();
        ASSERT_TRUE(tender->IsMeasureReadOnly());
        TMeasureBillsIDTreeNode* node = static_cast<TMeasureBillsIDTreeNode*>(data().Tree().FindNode(id));
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(data().GetStageData()->FindRecord(id), nullptr);
        const int count = data().Tree().GetCount();
        ui.clear();
        ui.answerQuestions({ true, true });
        select(node);

        frame->UpdateActions();
        for (const char* action : { "actnDelete", "actnInsert", "actnPaste", "actnCut", "actnRemapPaste" })
            EXPECT_FALSE(frame->Action(QLatin1String(action))->isEnabled()) << action;
        TKxDbaDelete remove;
        TKxDbaInsert insert;
        TKxGridPaste paste;
        TKxGridCut cut;
        for (GridTargetAction* action : std::initializer_list<GridTargetAction*> { &remove, &insert, &paste, &cut }) {
            action->UpdateTarget(grid());
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }

        QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(&grid(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&grid(), Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(ui.texts(Kind::Error), QStringList(3, TStageData::ReadOnlyMessage()));
        EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
        EXPECT_EQ(data().Tree().GetCount(), count);
        ASSERT_NE(data().Tree().FindNode(id), nullptr);
        EXPECT_EQ(node->GetBillsRecord()->Name()->AsString(), name);
        EXPECT_EQ(data().GetStageData()->FindRecord(id), nullptr);
        if (tender->PhaseIndex() < tender->PhaseCount()) {
            tender->SwitchPhase(tender->PhaseCount());
            frame->RefreshLockState();
        }
    }
    tender->PhaseData().Properties().SetFinalAudit(false);
    frame->RefreshLockState();
    ASSERT_FALSE(tender->IsMeasureReadOnly());
    ui.clear();
    ui.answerQuestions({ true });
    select(data().Tree().FindNode(id));
    frame->UpdateActions();
    EXPECT_TRUE(frame->Action(QStringLiteral("actnPaste"))->isEnabled());
    QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(Kind::Question).size(), 1);
    EXPECT_EQ(data().Tree().FindNode(id), nullptr);
}
