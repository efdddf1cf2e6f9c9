// The measurement of a generated tender in the tree adapter: a quantity typed
// into a cell deep in the ledger goes through the adapter and the view into
// the stage record, up through every ancestor, and the grid shows the new
// amounts on the ancestors' rows.

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/TndViewColumn.h"
#include "project/util/UtilityLib.h"
#include "tests/controls/adapters/AdapterTestSupport.h"
#include "tests/measure/MeasureLedgers.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"

#include <QPaintEvent>
#include <QRegion>

namespace
{

// Types one quantity at the deepest leaf of a generated ledger, then checks stage records, cell
// texts and repainting against values worked out in the test. The order matters: totals are
// calculated and the old amounts read before the edit, since each ancestor is expected to hold its
// old amount plus the leaf's change. The rounding digits are shared by the tender and the expected
// values, so both sides round alike and can be compared exactly.
const RoundingDigits kDigits { 3, 2, 2 };

// The regions a widget was painted in.
class PaintRecorder : public QObject
{
public:
    // Grows with each paint event and is never cleared, so it covers everything since the filter
    // was installed.
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // False lets the event go on to the widget, which still paints itself.
        return false;
    }
};

TEST(LedgerTreeGrid, AQuantityTypedInACellReachesTheRecordItsAncestorsAndTheirRows)
{
    ScriptedInteraction ui;
    MeasureTender tender(kDigits);
    tender.writeGenerated({ .bills = 3000, .seed = 11, .periods = 1, .auditRounds = 1, .measuredShare = 0.3 });
    tender.open(1);
    tender.stage->CalculateXmjTotals();
    tender.measure->CalculateAddValues();

    ShownGrid shown(8, 5, QSize(1000, 560));
    TKXGrid& grid = *shown.grid;
    TndGridTreeDBA dba;
    for (const char* field :
        { "Code", "B_Code", "Name", "Units", "Price", "CurDealQuantity", "CurDealTotalPrice", "EndDealTotalPrice" })
        dba.Columns().Add()->SetFieldName(QLatin1String(field));
    dba.Columns().GetItem(0)->SetWidth(200);
    dba.Columns().GetItem(2)->SetWidth(180);
    dba.SetGrid(&grid);
    TMeasureBillsIDTree& tree = tender.measure->Tree();
    dba.SetIDTree(&tree);
    // Only the tree was handed over; the adapter takes its data view from it.
    ASSERT_EQ(dba.DataView(), &tender.measure->ndvBillsMeasure());
    // Each node has a grid row even while its branch is collapsed, so a flat index converts to a
    // row by adding the fixed rows.
    EXPECT_EQ(grid.RowCount(), grid.FixedRowCount() + tree.GetCount() + dba.ExtendRowCount());

    TMeasureBillsIDTreeNode* leaf = deepestLeaf(tree);
    ASSERT_EQ(leaf->GetLevel(), 7);
    leaf->Parent()->SetExpanded(true);
    const int fixed = grid.FixedRowCount();
    const int leafRow = leaf->FlatIndex() + fixed;
    const TndIDTreeNode* parent = leaf->Parent();
    const int parentRow = parent->FlatIndex() + fixed;
    ASSERT_TRUE(grid.IsRowVisible(leafRow));
    ASSERT_TRUE(grid.IsRowVisible(parentRow));
    // Grid column 0 is the fixed one, so the sixth field, at visible index 5, sits in column 6.
    const int quantityCol = dba.VisibleIndexOfField(QStringLiteral("CurDealQuantity")) + 1;
    // Parents show their accumulated amounts (their current ones stay blank).
    const int amountCol = dba.VisibleIndexOfField(QStringLiteral("EndDealTotalPrice")) + 1;
    // Scrolled before the cell's rectangle is taken, because that rectangle is later compared with
    // the painted region.
    grid.SetTopRow(parentRow);
    const QRect parentAmount = shown.cellRect(amountCol, parentRow);
    const QString parentTextBefore = grid.Cells(amountCol, parentRow)->GetDisplayText();
    PaintRecorder recorder;
    // Paints still pending from the scrolling are handled before the recorder listens, or they
    // would count as the edit's.
    QApplication::processEvents();
    grid.viewport()->installEventFilter(&recorder);
    // Nearest ancestor first, top one last; the check after the edit walks the same way and pairs
    // them by index.
    std::vector<double> ancestorsBefore;
    for (const TndIDTreeNode* p = parent; p; p = p->Parent())
        ancestorsBefore.push_back(stageValue(tender, p->ID(), "EndDealTotalPrice"));
    const double oldQuantity = stageValue(tender, leaf->ID(), "DealQuantity");
    const double oldAmount = stageValue(tender, leaf->ID(), "DealTotalPrice");

    grid.Selection().SetCurrent({ quantityCol, leafRow });
    shown.type(QStringLiteral("12.3456"));
    shown.key(Qt::Key_Return);

    const double quantity = RoundQuantity(kDigits, 12.3456);
    // The amount comes from the rounded quantity, not from the typed number.
    const double amount = RoundTotalPrice(kDigits, billsValue(tender, leaf->ID(), "Price") * quantity);
    // An edit that changed nothing would let the checks below pass without proving anything.
    ASSERT_NE(quantity, oldQuantity);
    EXPECT_EQ(stageValue(tender, leaf->ID(), "DealQuantity"), quantity);
    EXPECT_EQ(stageValue(tender, leaf->ID(), "DealTotalPrice"), amount);
    int i = 0;
    for (const TndIDTreeNode* p = parent; p; p = p->Parent(), ++i) {
        SCOPED_TRACE(p->ID());
        // With 1000 before and a leaf going from 40 to 100, the ancestor must hold 1060.
        EXPECT_EQ(stageValue(tender, p->ID(), "EndDealTotalPrice"),
            RoundTotalPrice(kDigits, ancestorsBefore[size_t(i)] + amount - oldAmount));
        // The row shows what the record holds.
        const int position = dba.DataView()->IndexOfRecord(p->GetRecord());
        const int column = dba.DataView()->FindColumn(QStringLiteral("EndDealTotalPrice"))->Index();
        EXPECT_EQ(grid.Cells(amountCol, p->FlatIndex() + fixed)->GetDisplayText(),
            dba.DataView()->GetDisplayText(position, column));
    }
    const int leafPosition = dba.DataView()->IndexOfRecord(leaf->GetRecord());
    const int quantityColumn = dba.DataView()->FindColumn(QStringLiteral("CurDealQuantity"))->Index();
    EXPECT_EQ(grid.Cells(quantityCol, leafRow)->GetDisplayText(),
        dba.DataView()->GetDisplayText(leafPosition, quantityColumn));
    // The parent's row was painted again with its new amount.
    QApplication::processEvents();
    // A repaint alone could show the old text, so the text must differ as well.
    EXPECT_NE(grid.Cells(amountCol, parentRow)->GetDisplayText(), parentTextBefore);
    EXPECT_TRUE(recorder.painted.intersects(parentAmount));
    grid.viewport()->removeEventFilter(&recorder);
    EXPECT_TRUE(ui.messages().isEmpty());
    saveShot(*shown.window(), QStringLiteral("adapters_ledger_tree"));
}

} // namespace
