// A text that is no number, typed into a figure cell of any list that takes
// figures (the ledger, the measurement, the change orders, the materials,
// the other measurement items, the payment items), is refused with a message
// and the cell keeps its value; a number typed there is taken.

#include "controls/adapters/TKxGridDBA.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/TBGLData.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/othermeasure/TOtherMeasureModules.h"
#include "measure/othermeasure/TOtherMeasurePhaseData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "tests/ui/panes/ChangeOrderFixture.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/pages/TOtherMeasureFrame.h"
#include "ui/pages/materials/TPriceMarginFrame.h"
#include "ui/pages/materials/TProjectGLFrame.h"
#include "ui/panes/TBGLFrame.h"
#include "ui/panes/TDealPaymentFrame.h"

#include <QApplication>
#include <QTest>
#include <functional>

namespace
{

using Kind = IUserInteraction::Kind;

// The list over the open tender, its figure cell and the stored figure.
struct FigureCell {
    std::unique_ptr<QWidget> frame;
    TKXGrid* grid = nullptr;
    int col = 0;
    int row = 0;
    std::function<QString()> stored;
};

class UnreadableFigures : public PaneTest
{
public:
    UnreadableFigures()
    {
        spec.materials = 4;
        spec.materialRows = 40;
        open(2, 0);
        AddChangeOrders(ChangeOrdersOf(*tender));
        TndDataView& others = TOtherMeasurePhaseModule::Of(*tender)->Data().ndvPhase();
        setField(others.AddRecord(), "Name", QStringLiteral("临时用地补偿"));
    }
    ~UnreadableFigures() override
    {
        cell.frame.reset();
        tender.reset();
    }

    // The rows of a bill tree shown in a grid: the node's branch opened.
    static int treeRow(TKXGrid& grid, const TndIDTreeNode* node)
    {
        for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        return node->FlatIndex() + grid.FixedRowCount();
    }

    // The ledger quantity of the first leaf bill.
    void ledger()
    {
        TBillsCompileData& data = TLedgerModules::Of(*tender)->CompileData();
        auto frame = std::make_unique<TBillsCompileFrame>(*tender, data);
        TndIDTreeNode* leaf = firstLeafBill();
        ASSERT_NE(leaf, nullptr);
        cell.grid = frame->Grid();
        cell.col = colOf(*frame->Adapter(), "OrgQuantity");
        cell.row = treeRow(*cell.grid, leaf);
        cell.stored = [leaf] { return field(leaf->GetRecord(), "OrgQuantity"); };
        cell.frame = std::move(frame);
    }

    // The quantity of the period of a priced leaf bill.
    void measurement()
    {
        TBillsMeasureData& data = *TMeasureModule::Of(*tender)->MeasureData();
        auto frame = std::make_unique<TBillsMeasureFrame>(*tender, data);
        frame->RefreshLockState();
        TMeasureBillsIDTreeNode* leaf = nullptr;
        for (int i = 0; i < data.Tree().GetCount() && !leaf; ++i) {
            auto* node = static_cast<TMeasureBillsIDTreeNode*>(data.Tree().GetItem(i));
            const TBillsRecord* bill = node->GetBillsRecord();
            if (!node->GetHasChildren() && !bill->B_Code()->AsString().isEmpty() && bill->Price()->AsFloat() > 0
                && bill->CalcType()->AsInteger() == 0)
                leaf = node;
        }
        ASSERT_NE(leaf, nullptr);
        cell.grid = frame->Grid();
        cell.col = frame->GridColOf(QStringLiteral("CurDealQuantity"));
        cell.row = treeRow(*cell.grid, leaf);
        cell.stored = [leaf] { return field(leaf->StageRecord(), "DealQuantity"); };
        cell.frame = std::move(frame);
    }

    // The price of the second bill (8.25 x 800) of the first change order.
    void changeOrders()
    {
        auto frame = std::make_unique<TBGLFrame>(*tender, ChangeOrdersOf(*tender));
        frame->BGLGrid().SetCurRow(1);
        cell.grid = &frame->BillsGrid();
        cell.col = frame->BillsAdapter().GridColOfField(QStringLiteral("Price"));
        cell.row = 2;
        cell.stored = [this] {
            return ChangeOrdersOf(*tender)
                .cdsBGBills()
                .Lookup(QStringLiteral("ID"), 2, QStringLiteral("Price"))
                .toString();
        };
        cell.frame = std::move(frame);
    }

    // The information price of the first material.
    void materials()
    {
        TMaterialModule& module = *TMaterialModule::Of(*tender);
        auto frame = std::make_unique<TPriceMarginFrame>(*tender, module);
        frame->Refresh();
        TProjectGLFrame& gl = frame->ProjectGLFrame();
        cell.grid = &gl.zgProjectGL();
        cell.col = colOf(gl.ProjectGLAdapter(), "InfoPrice");
        cell.row = cell.grid->FixedRowCount();
        cell.stored = [&module] { return field(module.ProjectGL().ndvProjectGL().Records(0), "InfoPrice"); };
        cell.frame = std::move(frame);
    }

    // The amount of the period of the first other measurement item.
    void otherItems()
    {
        auto frame = std::make_unique<TOtherMeasureFrame>(*tender);
        cell.grid = &frame->PhaseGrid();
        cell.col = colOf(frame->PhaseAdapter(), "CurTotalPrice");
        cell.row = 1;
        cell.stored = [this] {
            return field(TOtherMeasurePhaseModule::Of(*tender)->Data().ndvPhase().Records(0), "CurTotalPrice");
        };
        cell.frame = std::move(frame);
    }

    // The amount of the period of the first ordinary payment.
    void paymentItems()
    {
        TDealPaymentModule& module = *tender->FindModule<TDealPaymentModule>();
        auto frame = std::make_unique<TDealPaymentFrame>(*tender, module.Data());
        constexpr int kPayment = 3;
        TndDataView& view = module.Data().ndvDealPayment();
        for (int i = 0; i < view.RecordCount(); ++i)
            if (view.Records(i) == module.Data().FindRecord(kPayment))
                cell.row = i + frame->Grid().FixedRowCount();
        cell.grid = &frame->Grid();
        cell.col = colOf(frame->Adapter(), "CurTotalPrice");
        cell.stored = [this, &module] {
            const TndDataRecord* row = module.PhasePayData()->FindRecord(kPayment);
            return field(row, TPhasePayData::TotalPriceField(tender->GetCurrentStage()).toLatin1().constData());
        };
        cell.frame = std::move(frame);
    }

    // Opens the cell's editor with a double click, which leaves the caret
    // behind the cell's text, and types on, then Enter: "8.25" becomes
    // "8.258.25".
    static void appendInto(TKXGrid& grid, int col, int row, const QString& text)
    {
        grid.setFocus();
        grid.SetCurCol(col);
        grid.SetCurRow(row);
        doubleClick(grid, col, row);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, &grid) << "the double click opens the editor";
        ASSERT_TRUE(editor && grid.isAncestorOf(editor));
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(ch.unicode()), QString(ch), Qt::NoModifier);
        ASSERT_TRUE(grid.Editing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    QStringList toldTexts() const
    {
        QStringList told;
        for (const ScriptedInteraction::Message& message : ui.messages())
            told << message.text;
        return told;
    }

    FigureCell cell;
};

} // namespace

TEST_F(UnreadableFigures, ATextThatIsNoNumberIsRefusedWithAMessageInEveryListAndTheFigureKept)
{
    using Open = void (UnreadableFigures::*)();
    struct Case {
        const char* list;
        Open open;
        bool appended; // typed behind the cell's text after a double click
        const char* bad;
    };
    const Case cases[] = {
        { "0号台账数量", &UnreadableFigures::ledger, false, "18.518.5" },
        { "计量本期数量", &UnreadableFigures::measurement, false, "18.518.5" },
        { "变更清单单价", &UnreadableFigures::changeOrders, true, "8.25" },
        { "材料信息价", &UnreadableFigures::materials, false, "18.518.5" },
        { "其他计量本期金额", &UnreadableFigures::otherItems, false, "18.518.5" },
        { "支付项目本期金额", &UnreadableFigures::paymentItems, false, "18.518.5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.bad);
        cell.frame.reset();
        (this->*c.open)();
        showPane(*cell.frame, 1180, 560);
        ASSERT_TRUE(canEdit(*cell.grid, cell.col, cell.row));
        const QString before = cell.stored();
        ui.clear();
        if (c.appended)
            appendInto(*cell.grid, cell.col, cell.row, QString::fromLatin1(c.bad));
        else
            typeInto(*cell.grid, cell.col, cell.row, QString::fromLatin1(c.bad));
        EXPECT_EQ(ui.texts(Kind::Error).size(), 1) << toldTexts().join(u'\n').toStdString();
        EXPECT_EQ(cell.stored(), before);

        // A number is taken.
        ui.clear();
        typeInto(*cell.grid, cell.col, cell.row, QStringLiteral("12"));
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << toldTexts().join(u'\n').toStdString();
        EXPECT_EQ(cell.stored(), QStringLiteral("12"));
    }
}
