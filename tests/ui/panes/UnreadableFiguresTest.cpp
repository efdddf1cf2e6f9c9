// A text that is no number, typed into a figure cell of any list that takes
// figures (the ledger, the measurement, the change orders, the materials,
// the other measurement items, the payment items), is refused with a message
// and the cell keeps its value; a number typed there is taken.

#include "controls/adapters/TKxGridDBA.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/TndConvert.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "tests/ui/panes/FigureListPanes.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/measure/TBillsMeasureFrame.h"

#include <QApplication>
#include <QTest>
#include <QToolTip>

namespace
{

using Kind = IUserInteraction::Kind;

class UnreadableFigures : public FigureListPanes
{
public:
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
        pane.grid = frame->Grid();
        pane.col = colOf(*frame->Adapter(), "OrgQuantity");
        pane.row = treeRow(*pane.grid, leaf);
        pane.stored = [leaf] { return QStringList { field(leaf->GetRecord(), "OrgQuantity") }; };
        pane.frame = std::move(frame);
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
        pane.grid = frame->Grid();
        pane.col = frame->GridColOf(QStringLiteral("CurDealQuantity"));
        pane.row = treeRow(*pane.grid, leaf);
        pane.stored = [leaf] { return QStringList { field(leaf->StageRecord(), "DealQuantity") }; };
        pane.frame = std::move(frame);
    }

    // The price of the second bill of the first change order.
    void changeOrders() { changeOrderBill(QStringLiteral("Price")); }
    // The quantity of the signed-contract bill.
    void dealBillQuantity() { dealBills(QStringLiteral("Quantity")); }

    // The figure of the cell, as the tender holds it.
    QString figure() const { return pane.stored().value(0); }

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
        { "签约清单数量", &UnreadableFigures::dealBillQuantity, false, "18.518.5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.bad);
        pane.frame.reset();
        (this->*c.open)();
        showPane(*pane.frame, 1180, 560);
        ASSERT_TRUE(canEdit(*pane.grid, pane.col, pane.row));
        const QString before = figure();
        ui.clear();
        if (c.appended)
            appendInto(*pane.grid, pane.col, pane.row, QString::fromLatin1(c.bad));
        else
            typeInto(*pane.grid, pane.col, pane.row, QString::fromLatin1(c.bad));
        // One message in every list.
        EXPECT_EQ(ui.texts(Kind::Error), QStringList { ndNotANumberText() }) << toldTexts().join(u'\n').toStdString();
        EXPECT_EQ(figure(), before);

        // A number is taken.
        ui.clear();
        typeInto(*pane.grid, pane.col, pane.row, QStringLiteral("12"));
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << toldTexts().join(u'\n').toStdString();
        EXPECT_EQ(figure(), QStringLiteral("12"));
    }
}

// A letter typed into a figure cell of any list is refused with one wording
// under the cell, and the digits typed around it are taken.
TEST_F(UnreadableFigures, ALetterInAFigureCellIsRefusedWithTheSameReasonInEveryList)
{
    using Open = void (UnreadableFigures::*)();
    const struct {
        const char* list;
        Open open;
    } cases[] = {
        { "0号台账数量", &UnreadableFigures::ledger },
        { "计量本期数量", &UnreadableFigures::measurement },
        { "变更清单单价", &UnreadableFigures::changeOrders },
        { "材料信息价", &UnreadableFigures::materials },
        { "其他计量本期金额", &UnreadableFigures::otherItems },
        { "支付项目本期金额", &UnreadableFigures::paymentItems },
        { "签约清单数量", &UnreadableFigures::dealBillQuantity },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        pane.frame.reset();
        (this->*c.open)();
        showPane(*pane.frame, 1180, 560);
        ASSERT_TRUE(canEdit(*pane.grid, pane.col, pane.row));
        QToolTip::hideText();
        pane.grid->setFocus();
        pane.grid->SetCurCol(pane.col);
        pane.grid->SetCurRow(pane.row);
        for (const QChar ch : QStringLiteral("1x2")) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : pane.grid;
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
            if (ch == QLatin1Char('x'))
                EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("不能输入“x”：此列只能输入数字")))
                    << QToolTip::text().toStdString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(figure(), QStringLiteral("12")) << toldTexts().join(u'\n').toStdString();
    }
}
