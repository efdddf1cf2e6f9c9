// The ledger and measurement frames of the work area on generated tenders,
// each against the data or adapter work alone, measured in the same run:
//   ui.expand_all     the expand button of a ledger node with about 10,000
//                     descendants (every branch below it open), expanded and
//                     collapsed again in the ledger frame with the repaint,
//                     against grid.bind_tree's expand all: a plain tree
//                     adapter over a ledger of as many bills expanding and
//                     collapsing all of it. Goal: ratio at most 1.5.
//   ui.type_quantity  a quantity typed into the measurement frame on a bill
//                     at depth 8 of a 50,000-bill tender with 50 payment
//                     items, until the rows it changed are repainted,
//                     against measure.edit_with_payment: the same text
//                     stored through the measurement view without a frame.
//                     Goal: ratio at most 3.
#include "bench/BenchReport.h"
#include "controls/FontSetup.h"
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndViewColumn.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/measure/TBillsMeasureFrame.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

// The least size of the subtree to toggle. The node found usually has more descendants, and its
// real count, not this number, sizes the baseline.
constexpr int kWantedDescendants = 10'000;

// Generates the tender file and opens it through a record filled in by hand, without adding it to
// a tender list. The projects folder must exist already, which main sees to.
std::unique_ptr<TProjectData> openTender(const QString& file, const TenderSpec& spec)
{
    writeTenderFile(GetProjectsPath() + file, spec);
    auto tender = std::make_unique<TProjectData>();
    TTenderListRecord record;
    record.ID = 1;
    record.Name = file;
    record.FileName = file;
    tender->Open(record);
    return tender;
}

// The node whose descendant count is nearest above the wanted one.
TndIDTreeNode* nodeNear(TndIDTree& tree, int wanted)
{
    TndIDTreeNode* best = nullptr;
    for (int i = 0; i < tree.GetCount(); ++i) {
        TndIDTreeNode* node = tree.GetItem(i);
        const int count = node->GetDescendantCount();
        // Smaller subtrees are passed over, and of equal counts the first in tree order stays.
        // With 10,000 wanted and counts of 80,000, 12,000 and 9,900, the node with 12,000 is
        // returned; if no count is large enough, the result is null.
        if (count >= wanted && (!best || count < best->GetDescendantCount()))
            best = node;
    }
    return best;
}

// Gives each window the same fixed size, so that the area to paint does not vary with its default
// size, and lets the pending show and paint events run before any timing starts.
void showSized(QWidget& widget)
{
    widget.resize(1280, 760);
    widget.show();
    QApplication::processEvents();
}

// grid.bind_tree's expand all on a ledger of `bills` records: a plain tree
// adapter bound to a shown grid, everything expanded and collapsed again.
class PlainTreeExpand
{
public:
    // Builds the chain from the bottom up: generated database, provider, data set, view, tree,
    // adapter, grid. Each link is handed the address of the one before it.
    explicit PlainTreeExpand(int bills)
    {
        TenderSpec spec;
        spec.bills = bills;
        spec.seed = 11;
        writeTenderFolder(m_folder.path(), spec);
        m_db = SqlDatabase::open(QDir(m_folder.path()).filePath(QStringLiteral("Main.dat")));
        m_provider.SetTableName(QStringLiteral("Bills"));
        m_provider.SetConnection(&m_db);
        m_data.SetProvider(&m_provider);
        m_data.Open();
        m_view.SetDataSet(&m_data);
        m_view.Open();
        m_tree.SetKeyFieldName(QStringLiteral("ID"));
        m_tree.SetParentFieldName(QStringLiteral("ParentID"));
        m_tree.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
        m_tree.SetDataView(&m_view);
        m_tree.SetActive(true);
        // Starts collapsed, the state in which expandAndCollapseAll leaves the tree, so the first
        // timed run begins like the later ones.
        m_tree.SetExpandLevel(0);
        for (const char* field : { "Code", "B_Code", "Name", "Units", "Price", "Quantity", "TotalPrice" })
            m_dba.Columns().Add()->SetFieldName(QLatin1String(field));
        m_dba.SetGrid(&m_grid);
        m_dba.SetIDTree(&m_tree);
        showSized(m_grid);
    }
    // The adapter lets go of tree and grid here, while both still exist: members are destroyed
    // only after this body has run.
    ~PlainTreeExpand()
    {
        m_dba.SetIDTree(nullptr);
        m_dba.SetGrid(nullptr);
    }

    // Events are processed once, after the collapse, whereas the toggle in benchExpandAll
    // processes them after the expanding and again after the collapsing.
    void expandAndCollapseAll()
    {
        m_tree.SetExpandLevel(100);
        m_tree.SetExpandLevel(0);
        QApplication::processEvents();
    }

private:
    // The order of the members matters. They are destroyed in reverse, so the adapter goes before
    // the grid, tree, view and data set it works on, and the database object goes before the
    // folder that holds its file.
    QTemporaryDir m_folder;
    SqlDatabase m_db;
    TndADOProvider m_provider;
    TndDataSet m_data { QStringLiteral("nddBills") };
    TndDataView m_view { QStringLiteral("ndvBills") };
    TndIDTree m_tree;
    TKXGrid m_grid;
    TndGridTreeDBA m_dba;
};

void benchExpandAll()
{
    TenderSpec spec;
    spec.bills = 80'000;
    spec.seed = 11;
    std::unique_ptr<TProjectData> tender = openTender(QStringLiteral("expand.tnd"), spec);
    TBillsCompileData& compile = TLedgerModules::Of(*tender)->CompileData();
    TndIDTreeNode* node = nodeNear(compile.Tree(), kWantedDescendants);
    // A ledger without a large enough node gives a note and no times; the program still goes on to
    // the next bench.
    if (!node) {
        noteBench("ui.expand_all", "no node of the generated ledger has enough descendants");
        return;
    }
    const int descendants = node->GetDescendantCount();

    // Both start far above any real time, so the first turn replaces them.
    double ours = 1e9;
    double base = 1e9;
    int shownOpen = 0;
    {
        TBillsCompileFrame frame(*tender, compile);
        showSized(frame);
        // Opens every branch first and then closes only the chosen node. The branches below it
        // stay open, so one toggle brings all its descendants into view instead of just its
        // children.
        frame.ExpandToLevel(100);
        node->SetExpanded(false);
        QApplication::processEvents();
        // Holds as many bills as the node has descendants, so both sides expand a similar number
        // of rows.
        PlainTreeExpand plain(descendants);
        const auto toggle = [&] {
            frame.ToggleNodeExpanded(node);
            QApplication::processEvents();
            // The rows are counted in the first turn only. The counting falls inside the timed
            // call, but the minimum over ten turns keeps its cost out of the result.
            if (shownOpen == 0) {
                // Descendants follow their node directly in flat order. With the offset of 3, a
                // node at flat index 10 sits in grid row 13 and its descendants start at row 14.
                for (int i = 1; i <= descendants; ++i)
                    shownOpen += frame.Grid()->IsRowVisible(node->FlatIndex() + 3 + i) ? 1 : 0;
            }
            // The second toggle closes the node again, so each turn starts from the same state.
            frame.ToggleNodeExpanded(node);
            QApplication::processEvents();
        };
        // In turns, so that both meet the same state of the machine.
        for (int turn = 0; turn < 10; ++turn) {
            ours = std::min(ours, bestSeconds(toggle, 1));
            base = std::min(base, bestSeconds([&] { plain.expandAndCollapseAll(); }, 1));
        }
    }
    reportBench("ui.expand_all", ours, base);
    noteBench("ui.expand_all",
        "node " + std::to_string(node->ID()) + " with " + std::to_string(descendants) + " descendants, "
            + std::to_string(shownOpen) + " rows shown when open; base: expand and collapse all of "
            + std::to_string(descendants) + " bills through a plain tree adapter; goal ratio <= 1.5");
}

// The deepest priced bill without children.
TMeasureBillsIDTreeNode* deepLeaf(TMeasureBillsIDTree& tree)
{
    TMeasureBillsIDTreeNode* best = nullptr;
    for (int i = 0; i < tree.GetCount(); ++i) {
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        const TBillsRecord* record = node->GetBillsRecord();
        // Leaves out parents and bills with no record, no bill code, a price of zero or a CalcType
        // other than 0.
        if (node->GetHasChildren() || !record || record->B_Code()->AsString().isEmpty()
            || record->Price()->AsFloat() == 0 || record->CalcType()->AsInteger() != 0)
            continue;
        // Only a deeper level replaces the choice, so among leaves at levels 3, 7 and 7 the first
        // at level 7 is kept.
        if (!best || node->GetLevel() > best->GetLevel())
            best = node;
    }
    return best;
}

void benchTypeQuantity()
{
    TenderSpec spec;
    spec.bills = 50'000;
    spec.seed = 5;
    spec.periods = 1;
    spec.measuredShare = 0.3;
    spec.paymentItems = 50;
    spec.chapterFormulas = 10;
    spec.contractPrice = 5e8;
    std::unique_ptr<TProjectData> tender = openTender(QStringLiteral("type.tnd"), spec);
    TBillsMeasureData& measure = *TMeasureModule::Of(*tender)->MeasureData();
    TPhasePayData& pay = *tender->PhaseData().FindModule<TPhasePayModule>()->Data();
    TMeasureBillsIDTreeNode* leaf = deepLeaf(measure.Tree());
    if (!leaf) {
        noteBench("ui.type_quantity", "no priced bill in the generated ledger");
        return;
    }
    TndDataView& view = measure.ndvBillsMeasure();
    // The row within the data view, found by record. It is not the grid row used further down,
    // which counts tree positions and fixed rows.
    const int row = view.IndexOfRecord(leaf->GetRecord());
    const int column = view.FindColumn(QStringLiteral("CurDealQuantity"))->Index();
    // Calculates the payment once in full beforehand, so this work is not charged to the first
    // timed edit.
    pay.CalculateAll();
    int typed = 0;
    // Gives 7.5, 14.5, 21.5 and so on. As 7 and 9973 share no factor, a text repeats only after
    // 9973 calls, so each edit really changes the value. The counter is shared by both sides and
    // also tells how many edits were made.
    const auto nextText = [&typed] { return QString::number(++typed * 7 % 9973 + 0.5); };

    // The data alone, as measure.edit_with_payment measures it.
    const double base = bestSeconds([&] { view.SetCellText(row, column, nextText()); }, 200);

    TBillsMeasureFrame frame(*tender, measure);
    frame.RefreshLockState();
    showSized(frame);
    // Opens all ancestors, since the bill's row is shown only when every branch above it is
    // expanded.
    for (TndIDTreeNode* p = leaf->Parent(); p; p = p->Parent())
        p->SetExpanded(true);
    TKXGrid& grid = *frame.Grid();
    const int gridCol = frame.GridColOf(QStringLiteral("CurDealQuantity"));
    // The flat index counts tree nodes from 0 while the grid counts its fixed rows too: with 3
    // fixed rows, index 120 is grid row 123.
    const int gridRow = leaf->FlatIndex() + grid.FixedRowCount();
    grid.Selection().SetCurrent({ gridCol, gridRow });
    QApplication::processEvents();
    // Taken after the baseline's edits, so the comparison in the note reflects only what was typed
    // into the frame.
    const double resultBefore = pay.GetPayTotal(1);
    const TStageModule* stageModule = tender->PhaseData().FindModule<TStageModule>();
    const int chosenBefore = stageModule->ChapterMembersChosen();
    const int typedBefore = typed;
    const double ours = bestSeconds(
        [&] {
            // Processing the events inside the timed call makes the repaint part of the measured
            // time.
            grid.GetCell(gridCol, gridRow)->SetText(nextText());
            QApplication::processEvents();
        },
        200);
    const int chosen = stageModule->ChapterMembersChosen() - chosenBefore;
    const int edits = typed - typedBefore;
    // Apart: the repaint of the bill's row alone, for scale.
    const double rowPaint = bestSeconds(
        [&] {
            grid.InvalidateRows(gridRow, 1);
            QApplication::processEvents();
        },
        50);
    // Compares the stored quantity with the text the cell shows after the last edit. A bill that
    // still has no stage record counts as not stored.
    const bool stored = leaf->StageRecord()
        && leaf->StageRecord()->DealQuantity()->AsFloat() == grid.GetCell(gridCol, gridRow)->GetText().toDouble();
    reportBench("ui.type_quantity", ours, base);
    noteBench("ui.type_quantity",
        "bill " + std::to_string(leaf->ID()) + " at depth " + std::to_string(leaf->GetLevel() + 1)
            + " (chapters at depth 1); the stage " + (stored ? "holds" : "DOES NOT HOLD")
            + " the typed quantity; the payment result "
            + (pay.GetPayTotal(1) != resultBefore ? "followed" : "DID NOT follow")
            + " the edits; base is measure.edit_with_payment; goal ratio <= 3");
    // Levels count from 0, so a bill at level 4 is at depth 5, and an edit repaints 5 rows: its
    // own and those of four ancestors.
    noteBench("ui.type_quantity",
        "the repaint of one row of the frame alone takes " + std::to_string(rowPaint) + " s; an edit repaints the "
            + std::to_string(leaf->GetLevel() + 1)
            + " rows of the bill and its ancestors; the payment's chapter-100 bills were chosen again "
            + std::to_string(chosen) + " times over " + std::to_string(edits) + " edits");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installCjkFontSubstitutions();
    QTemporaryDir home;
    // Must be set before the first use of the projects path, so that the tenders are written under
    // the temporary folder, which is removed at the end.
    qputenv("QUMETRA_HOME", home.path().toLocal8Bit());
    QDir().mkpath(GetProjectsPath());
    // Comes before any tender is opened, because the benches look up the ledger, measurement and
    // payment modules on the opened tender.
    InstallTenderModules();
    int status = 0;
    try {
        benchExpandAll();
        benchTypeQuantity();
    } catch (const EQmError& error) {
        // An error in the first bench also skips the second; the exit status is then 1.
        std::fprintf(stderr, "%s %s\n", qPrintable(error.userMessage()), qPrintable(error.detail()));
        status = 1;
    }
    // Both benches have destroyed their tenders by now, whether they returned or threw, so no open
    // tender outlives the installed modules.
    UninstallTenderModules();
    return status;
}
