// The grid adapters on large data, each against a baseline of the grid alone
// or of the data alone, measured in the same run:
//   grid.bind_view  binding a grid to an open view of 50,000 records (its
//                   RefreshGrid) and the first paint of what it shows,
//                   against grid.paint: a repaint of the same viewport by a
//                   grid whose texts come from a plain hook.
//   grid.bind_tree  binding a 50,000-node bills tree of a generated tender
//                   to a grid, then expanding and collapsing all, against
//                   setting the same rows' visibility directly on a grid of
//                   as many rows.
//   grid.edit_tree  one quantity typed at depth 8 into the measurement's
//                   tree grid, with its propagation and the repaint requests
//                   of the rows it changed, against measure.edit (the same
//                   text stored through the view alone). The paint those
//                   requests cause is noted apart.
#include "bench/BenchMeasure.h"
#include "bench/BenchReport.h"

#include "controls/FontSetup.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndMemoryProvider.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "platform/SqlDatabase.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"
#include "tools/TenderGenerator.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kRecords = 50'000;
constexpr int kCols = 12;
constexpr int kShownRows = 45;

// Times a single run; the callers that want a best time repeat it themselves.
double secondsOf(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A grid shown with a client of kShownRows x kCols cells.
std::unique_ptr<TKXGrid> makeGrid()
{
    auto grid = std::make_unique<TKXGrid>();
    grid->setFont(QFont(QStringLiteral("宋体"), 9));
    // Comes to 1240 x 874 pixels: 12 columns of 100 and 45 rows of 19, with 40 and 19 more for the
    // fixed column and row.
    const QSize client(40 + kCols * 100, 19 + kShownRows * 19);
    grid->resize(client + QSize(2, 2));
    grid->show();
    // The grid's frame may take more than the 2 pixels allowed above, so the difference between
    // the wanted and the real viewport is added to the size. This is tried up to four times, with
    // the events run in between so that the layout settles.
    for (int i = 0; i < 4 && grid->viewport()->size() != client; ++i) {
        grid->resize(grid->size() + (client - grid->viewport()->size()));
        QApplication::processEvents();
    }
    return grid;
}

// Items of a ledger: codes, names, units, quantities and amounts.
void fillItems(TndDataSet& dataSet)
{
    const char* names[] = { "ID", "Code", "B_Code", "Name", "Units", "Price", "Quantity", "TotalPrice", "Qty1", "Qty2",
        "Memo", "Flag" };
    const TndFieldType types[] = { TndFieldType::Integer, TndFieldType::String, TndFieldType::String,
        TndFieldType::String, TndFieldType::String, TndFieldType::Float, TndFieldType::Float, TndFieldType::Float,
        TndFieldType::Float, TndFieldType::Float, TndFieldType::String, TndFieldType::Integer };
    for (int i = 0; i < kCols; ++i) {
        // The order of the fields made here is the index that Values(0) to Values(11) use below.
        TndField* field = dataSet.Fields().Add();
        field->SetFieldName(QLatin1String(names[i]));
        field->SetDataType(types[i]);
        if (types[i] == TndFieldType::String)
            field->SetDataSize(60);
    }
    dataSet.Open();
    dataSet.BeginUpdate();
    for (int r = 0; r < kRecords; ++r) {
        TndDataRecord* record = dataSet.AddRecord(true);
        record->Values(0)->SetAsInteger(r + 1);
        // The texts follow from the row number, so every run has the same data: r = 250 gives
        // "3-51" here, "450-8-a" in the next field and "K0+250" as the memo.
        record->Values(1)->SetAsString(QStringLiteral("%1-%2").arg(r / 100 + 1).arg(r % 100 + 1));
        record->Values(2)->SetAsString(QStringLiteral("%1-%2-a").arg(200 + r % 300).arg(r % 9 + 1));
        record->Values(3)->SetAsString(QStringLiteral("水泥稳定碎石底基层%1").arg(r % 17));
        record->Values(4)->SetAsString(QStringLiteral("m3"));
        record->Values(5)->SetAsFloat(12.5 + r % 100);
        record->Values(6)->SetAsFloat(r * 0.25);
        record->Values(7)->SetAsFloat(r * 3.125);
        record->Values(8)->SetAsFloat(r % 1000);
        record->Values(9)->SetAsFloat(r % 77);
        record->Values(10)->SetAsString(QStringLiteral("K%1+%2").arg(r / 1000).arg(r % 1000));
        record->Values(11)->SetAsInteger(r % 2);
        record->EndUpdate();
    }
    dataSet.EndUpdate();
}

// The view is filled and opened once, outside the timing, and shared by all seven rounds. Each
// round makes a new grid and adapter, so that every binding starts from an unbound grid.
void benchBindView()
{
    TndMemoryProvider provider;
    TndDataSet dataSet(QStringLiteral("nddItems"));
    dataSet.SetProvider(&provider);
    fillItems(dataSet);
    TndDataView view(QStringLiteral("ndvItems"));
    view.SetDataSet(&dataSet);
    view.Open();

    // Starts above any real time, in seconds, so that the first round replaces it.
    double ours = 1e9;
    double base = 1e9;
    for (int i = 0; i < 7; ++i) {
        std::unique_ptr<TKXGrid> grid = makeGrid();
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        TndGridDBA dba;
        dba.SetGrid(grid.get());
        // Binding and first paint are timed together, because work that the binding puts off until
        // the paint would otherwise go unseen. The image is made beforehand and costs nothing
        // here.
        ours = std::min(ours, secondsOf([&] {
            dba.SetDataView(&view);
            grid->viewport()->render(&image);
        }));
        // One header row, the records and the adapter's extra rows. A mismatch only prints a
        // remark, and the measuring goes on.
        if (grid->RowCount() != 1 + kRecords + dba.ExtendRowCount())
            noteBench("grid.bind_view", "the grid did not take every record");
        // The view outlives this adapter, so the adapter lets go of it here, before the baseline
        // is timed.
        dba.SetDataView(nullptr);
        dba.SetGrid(nullptr);

        // The same grid with its texts from a plain hook, painted again.
        std::unique_ptr<TKXGrid> plain = makeGrid();
        // One column more than the data for the fixed column, and below 21 rows more: the header
        // and 20 spare ones.
        plain->SetColCount(kCols + 1);
        plain->SetRowCount(kRecords + 21);
        plain->SetOptions(plain->Options() | TGridOption::goCellNotMaintainData);
        // Row 0 and column 0 are the headers and stay empty; the cell in column 3 of row 5 shows
        // column 2 of record 4.
        plain->SetAdapterGetCellText([&view](TKxGridModel*, const QPoint& c, QString& value, bool) {
            value = c.y() >= 1 && c.x() >= 1 ? view.GetDisplayText(c.y() - 1, c.x() - 1) : QString();
        });
        // This first paint is left untimed, so that the baseline is a true repaint.
        plain->viewport()->render(&image);
        base = std::min(base, secondsOf([&] { plain->viewport()->render(&image); }));
    }
    reportBench("grid.bind_view", ours, base);
    noteBench("grid.bind_view",
        std::to_string(kRecords) + " records, " + std::to_string(kCols) + " columns, " + std::to_string(kShownRows)
            + " rows shown; goal ratio <= 2");
}

// Reads the bills straight from the database file into one tree that all five rounds share. Only
// the grids and the adapter are made anew each time.
void benchBindTree(const QString& mainFile)
{
    SqlDatabase mainDb = SqlDatabase::open(mainFile);
    TndADOProvider provider;
    provider.SetTableName(QStringLiteral("Bills"));
    provider.SetConnection(&mainDb);
    TndDataSet bills(QStringLiteral("nddBills"));
    bills.SetProvider(&provider);
    bills.Open();
    TndDataView view(QStringLiteral("ndvBills"));
    view.SetDataSet(&bills);
    view.Open();
    TndIDTree tree;
    // The three link fields are named before the tree gets its view and is activated, since it is
    // built from them.
    tree.SetKeyFieldName(QStringLiteral("ID"));
    tree.SetParentFieldName(QStringLiteral("ParentID"));
    tree.SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    tree.SetDataView(&view);
    tree.SetActive(true);
    const int count = tree.GetCount();

    // The visibility of every row with all expanded, and with all collapsed.
    std::vector<bool> expanded(static_cast<size_t>(count), true);
    // Starts with every row hidden; the loop then shows the nodes without a parent, which are the
    // rows left when all is collapsed.
    std::vector<bool> collapsed(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i)
        collapsed[size_t(i)] = tree.GetItem(i)->Parent() == nullptr;

    double ours = 1e9;
    double base = 1e9;
    int hiddenAfter = -1;
    for (int i = 0; i < 5; ++i) {
        // The shared tree is brought to the same collapsed state before each round.
        tree.SetExpandLevel(0);
        std::unique_ptr<TKXGrid> grid = makeGrid();
        TndGridTreeDBA dba;
        for (const char* field : { "Code", "B_Code", "Name", "Units", "Price", "Quantity", "TotalPrice" })
            dba.Columns().Add()->SetFieldName(QLatin1String(field));
        dba.SetGrid(grid.get());
        // The events are run inside the timing, so that work the adapter or the grid posts for
        // later is counted too. The baseline does the same.
        ours = std::min(ours, secondsOf([&] {
            dba.SetIDTree(&tree);
            tree.SetExpandLevel(100);
            tree.SetExpandLevel(0);
            QApplication::processEvents();
        }));
        // Read while the tree is still bound; the value of the last round is the one reported.
        hiddenAfter = grid->HiddenRowCount();
        dba.SetIDTree(nullptr);

        std::unique_ptr<TKXGrid> plain = makeGrid();
        // Seven fields and the fixed column, to match the adapter's grid.
        plain->SetColCount(8);
        plain->SetRowCount(1 + count + 20);
        // Collapsed beforehand, so that the first timed call really has rows to show and the
        // second has the same rows to hide.
        plain->SetRowsVisible(1, collapsed);
        base = std::min(base, secondsOf([&] {
            plain->SetRowsVisible(1, expanded);
            plain->SetRowsVisible(1, collapsed);
            QApplication::processEvents();
        }));
    }
    int topLevel = 0;
    for (bool v : collapsed)
        topLevel += v ? 1 : 0;
    reportBench("grid.bind_tree", ours, base);
    noteBench("grid.bind_tree",
        std::to_string(count) + " nodes, " + std::to_string(topLevel) + " at the top; " + std::to_string(hiddenAfter)
            + " rows hidden after collapsing all; goal ratio <= 2");
}

// ---- the measurement, as bench_measure sets it up

// The tree adapter, counting the view's notices of "any row may have changed".
class CountingTreeDBA final : public TndGridTreeDBA
{
public:
    int wholeGrid = 0;
    int rows = 0;
    void RecordChanged(int index) override
    {
        // A negative index names no particular row: -1 raises wholeGrid, 7 raises rows. The notice
        // is then passed on, so the grid behaves as usual.
        ++(index < 0 ? wholeGrid : rows);
        TndGridTreeDBA::RecordChanged(index);
    }
};

// Stores quantities in one deep leaf, first by typing into its grid cell and then by setting the
// same cell of the view. The ledger and the owner are declared before the measurement, which
// refers to both and is therefore destroyed first.
void benchEditTree(const QString& folder, int auditRounds)
{
    BenchLedger ledger(folder);

    BenchMeasureOwner owner;
    BenchMeasurement opened(ledger, owner, auditRounds);
    TBillsMeasureData& measure = opened.measure;
    TStageData& stage = opened.stage;
    // Both calculations run before any timing, so their cost stays out of the figures.
    stage.CalculateXmjTotals();
    measure.CalculateAddValues();

    TMeasureBillsIDTree& tree = measure.Tree();
    TMeasureBillsIDTreeNode* leaf = nullptr;
    for (int i = 0; i < tree.GetCount() && !leaf; ++i) {
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        // Levels count from 0, so level 7 is depth 8. The loop stops at the first such leaf.
        if (!node->GetHasChildren() && node->GetLevel() == 7)
            leaf = node;
    }
    // Without such a leaf only a remark is printed, no BENCH line, and the program still ends
    // normally.
    if (!leaf) {
        noteBench("grid.edit_tree", "no leaf at depth 8 in the generated tender");
        return;
    }
    std::unique_ptr<TKXGrid> grid = makeGrid();
    CountingTreeDBA dba;
    for (const char* field :
        { "Code", "B_Code", "Name", "Units", "Price", "CurDealQuantity", "CurDealTotalPrice", "EndDealTotalPrice" })
        dba.Columns().Add()->SetFieldName(QLatin1String(field));
    dba.SetGrid(grid.get());
    dba.SetIDTree(&tree);
    // A row under a collapsed parent is hidden, and a hidden row would cause no paint to measure.
    leaf->Parent()->SetExpanded(true);
    // The flat index leaves out the fixed rows: with one of them, index 30 is row 31. The column
    // below gets 1 added for the fixed column.
    const int row = leaf->FlatIndex() + grid->FixedRowCount();
    const int col = dba.VisibleIndexOfField(QStringLiteral("CurDealQuantity")) + 1;
    // Scrolls so that the row lies inside the viewport with rows above it: row 100 puts row 80 on
    // top, while row 5 is held at 1.
    grid->SetTopRow(std::max(1, row - 20));
    // Runs the paints of the setup now, so that they do not fall into the timed edits.
    QApplication::processEvents();

    // Ours: the text typed into the cell, through the adapter into the view,
    // with the propagation and the repaint requests of the rows it changed.
    int edits = 0;
    // The typed text alternates between "11.0005" and "10.0005", so no edit repeats the value
    // already in the cell, which could be stored without any propagation.
    const double ours = bestSeconds(
        [&] { grid->Cells(col, row)->SetText(QString::number(10 + (++edits % 2), 'f', 3) + QStringLiteral("5")); },
        200);
    // Then, apart: the paint those requests cause, as the event loop runs it.
    QRegion painted;
    struct PaintRecorder : QObject {
        QRegion* region;
        explicit PaintRecorder(QRegion* r)
            : region(r)
        {
        }
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Joins the regions of all paint events, as one edit may cause several.
            if (event->type() == QEvent::Paint)
                *region += static_cast<QPaintEvent*>(event)->region();
            // False lets the event go on to the viewport; true would swallow the paint that is to
            // be timed.
            return false;
        }
    } recorder(&painted);
    // Clears the paints still pending from the timed edits, so that the recorder sees only those
    // of the next one.
    QApplication::processEvents();
    dba.wholeGrid = dba.rows = 0;
    grid->viewport()->installEventFilter(&recorder);
    // Differs from both texts used above, so this is a real change as well.
    grid->Cells(col, row)->SetText(QStringLiteral("7.125"));
    // Only the event loop is timed here; the edit itself is already done.
    const double paint = secondsOf([] { QApplication::processEvents(); });
    grid->viewport()->removeEventFilter(&recorder);
    TndDataView& view = measure.ndvBillsMeasure();
    // The record's position in the view need not be its row in the tree, so it is looked up. Doing
    // this once keeps the search out of the timing.
    const int position = view.IndexOfRecord(leaf->GetRecord());
    const int column = view.FindColumn(QStringLiteral("CurDealQuantity"))->Index();
    // Goes on with the same counter, so the first text is "11.0005" and again differs from the
    // 7.125 in the cell.
    const double base = bestSeconds(
        [&] { view.SetCellText(position, column, QString::number(10 + (++edits % 2), 'f', 3) + QStringLiteral("5")); },
        200);
    reportBench("grid.edit_tree", ours, base);
    noteBench("grid.edit_tree",
        "leaf " + std::to_string(leaf->ID()) + " at level " + std::to_string(leaf->GetLevel() + 1) + " of "
            + std::to_string(tree.GetCount()) + " bills; goal ratio <= 3");
    // The size is that of the rectangle around everything painted, so two rows far apart also
    // count the gap between them.
    noteBench("grid.edit_tree",
        "the paint it causes, run by the event loop: " + std::to_string(paint) + " s for "
            + std::to_string(painted.boundingRect().width()) + "x" + std::to_string(painted.boundingRect().height())
            + " pixels of a " + std::to_string(grid->viewport()->width()) + "x"
            + std::to_string(grid->viewport()->height()) + " viewport; the view reported " + std::to_string(dba.rows)
            + " rows and " + std::to_string(dba.wholeGrid) + " times any row");
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform as QApplication is made, so the variable has to be set first. A value
    // given from outside is kept, for instance to watch the grids on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Comes before the first grid, whose font is one of the Chinese ones.
    installCjkFontSubstitutions();
    benchBindView();

    // Holds the tender for both benchmarks below and is removed when main returns, so neither may
    // keep a database open beyond its own call.
    QTemporaryDir folder;
    TenderSpec spec;
    spec.bills = 50'000;
    // A fixed seed gives the same tender on each run, which keeps the figures comparable.
    spec.seed = 5;
    spec.periods = 1;
    spec.auditRounds = 2;
    writeTenderFolder(folder.path(), spec);
    benchBindTree(QDir(folder.path()).filePath(QStringLiteral("Main.dat")));
    // The rounds must be those the folder was written with, because the name of the stage table is
    // made from them.
    benchEditTree(folder.path(), spec.auditRounds);
    return 0;
}
