// A key a number cell of the ledger or the measurement cannot take is refused
// with a word under the cell, not dropped in silence.
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/measure/TBillsMeasureFrame.h"

#include <QApplication>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// The first bill (a node with a bill code) without children.
TndIDTreeNode* firstLeafBill(TndIDTree& tree)
{
    // Takes the nodes in the tree's index order. A node may have no record, so that is tested
    // before its code is read; null means no such bill.
    for (int i = 0; i < tree.GetCount(); ++i) {
        TndIDTreeNode* node = tree.GetItem(i);
        const auto* record = static_cast<const TBillsRecord*>(node->GetRecord());
        if (!node->GetHasChildren() && record && !record->B_Code()->AsString().isEmpty())
            return node;
    }
    return nullptr;
}

// One key typed into the current cell of a grid, as the keyboard sends it.
void typeKey(TKXGrid& grid, QChar ch)
{
    // When an editor inside the grid has the focus, the key goes there, otherwise to the grid
    // itself. Qt's codes for letter keys are those of the capitals, so 'x' is sent as Key_X with
    // the text "x".
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && (focus == &grid || grid.isAncestorOf(focus)) ? focus : &grid;
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

// Holds one tender and one frame at a time. open() fills all four members, and select() uses
// column and tree, so it must come after open().
class RefusedKeys : public UiTest
{
protected:
    ~RefusedKeys() override
    {
        // The frame was built over the tender and its data, so it goes first.
        frame.reset();
        tender.reset();
    }

    // The ledger before measuring (its quantities and prices editable), or
    // the measurement of a first period at the contractor's report.
    TKXGrid& open(bool measurement, const QString& file)
    {
        TenderSpec spec;
        spec.bills = 120;
        spec.periods = measurement ? 1 : 0;
        writeTenderFile(GetProjectsPath() + file, spec);
        tender = OpenListedTender(file, file);
        TKXGrid* grid = nullptr;
        if (measurement) {
            auto* measure = new TBillsMeasureFrame(*tender, *TMeasureModule::Of(*tender)->MeasureData());
            frame.reset(measure);
            grid = measure->Grid();
            column = [measure](const QString& field) { return measure->GridColOf(field); };
            tree = &TMeasureModule::Of(*tender)->MeasureData()->Tree();
        } else {
            auto* ledger = new TBillsCompileFrame(*tender, TLedgerModules::Of(*tender)->CompileData());
            frame.reset(ledger);
            grid = ledger->Grid();
            // The adapter's index is one less than the grid column: index 4 is column 5. The
            // lambda keeps a bare pointer to the frame, so it may be called just while that frame
            // lives.
            column = [ledger](const QString& field) { return ledger->Adapter()->VisibleIndexOfField(field) + 1; };
            tree = &TLedgerModules::Of(*tender)->CompileData().Tree();
        }
        frame->resize(1100, 560);
        frame->show();
        frame->activateWindow();
        // Typed keys follow the keyboard focus, which a window has when it is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        return *grid;
    }
    // Opens every ancestor before reading FlatIndex(), so that the node is not hidden in a closed
    // branch. The fixed rows come on top: with one of them, flat index 5 is grid row 6. The last
    // check proves that the tree followed the grid's cursor.
    void select(TKXGrid& grid, const TndIDTreeNode* node, const QString& field)
    {
        for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        grid.setFocus();
        grid.Selection().SetCurrent({ column(field), node->FlatIndex() + grid.FixedRowCount() });
        ASSERT_EQ(tree->GetSelected(), node);
    }

    std::unique_ptr<TProjectData> tender;
    std::unique_ptr<QWidget> frame;
    std::function<int(const QString& field)> column;
    // Belongs to the tender's module, so it is valid until the tender is reset.
    TndIDTree* tree = nullptr;
};

} // namespace

TEST_F(RefusedKeys, ALetterInANumberCellIsRefusedWithTheReason)
{
    // A reason ending in "。" is the whole sentence; the others accept formulas and get an example
    // added in the expected text.
    const struct {
        const char* note;
        bool measurement;
        const char* field;
        const char* reason;
    } cases[] = {
        { "ledger quantity", false, "OrgQuantity", "此列只能输入数字或计算式" },
        { "ledger price", false, "Price", "此列只能输入数字。" },
        { "measured quantity", true, "CurDealQuantity", "此列只能输入数字或计算式" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // Keeps the tip of the round before from being taken for this one's.
        QToolTip::hideText();
        TKXGrid& grid = open(c.measurement, QString::fromUtf8(c.note));
        TndIDTreeNode* bill = firstLeafBill(*tree);
        ASSERT_NE(bill, nullptr);
        select(grid, bill, QLatin1String(c.field));
        const int col = grid.GetCurCol();
        const int row = grid.GetCurRow();
        const QString before = grid.GetDisplayTextAt(col, row);

        typeKey(grid, QLatin1Char('x'));
        // For the price the full text is "不能输入“x”：此列只能输入数字。", while the quantities end in "计算式（如
        // 12.5*3+2）。".
        EXPECT_EQ(QToolTip::text(),
            QStringLiteral("不能输入“x”：") + QString::fromUtf8(c.reason)
                + (QByteArray(c.reason).endsWith("。") ? QString() : QStringLiteral("（如 12.5*3+2）。")));
        // A key the cell takes goes on as before; the refused one is not in it.
        typeKey(grid, QLatin1Char('7'));
        // Return goes to whatever has the focus now, which may be an editor in the cell and not
        // the grid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const QString after = grid.GetDisplayTextAt(col, row);
        EXPECT_EQ(QString(after).remove(u',').toDouble(), 7.0) << qPrintable(before) << " -> " << qPrintable(after);
        // The refusal is a tip and must not also raise an error message.
        EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Error).isEmpty());
        // open() replaces the tender before the frame, so the old frame must be gone by then or it
        // would outlive the tender it shows.
        frame.reset();
        tender.reset();
    }
}
