// Every pane and page that lists figures shows a quantity of 1,234,567.890
// and an amount of 12,345,678,901.23 whole, never as "#" marks, and its row
// numbers too: in view, and for the signed contract scrolled to the end of
// 20,000 rows.

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/changes/TBGLData.h"
#include "measure/compare/TCompareModules.h"
#include "measure/compare/TPhaseCompareData.h"
#include "measure/compare/TStageCompareData.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/gathers/TBillsGatherData.h"
#include "measure/gathers/TGatherModules.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/othermeasure/TOtherMeasureModules.h"
#include "measure/othermeasure/TOtherMeasurePhaseData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/search/TSearchModule.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "tests/support/Shots.h"
#include "tests/ui/RealSizeFigures.h"
#include "tests/ui/panes/ChangeOrderFixture.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/pages/TBillsGatherFrame.h"
#include "ui/pages/TOtherMeasureFrame.h"
#include "ui/pages/TPhaseCompareFrame.h"
#include "ui/pages/materials/TPriceMarginFrame.h"
#include "ui/pages/materials/TProjectGLFrame.h"
#include "ui/panes/TBGLFrame.h"
#include "ui/panes/TDealBillsFrame.h"
#include "ui/panes/TDealPaymentFrame.h"
#include "ui/panes/TSearchFrame.h"
#include "ui/panes/TZJJLFrame.h"

#include <QApplication>
#include <functional>

namespace
{

// The check at the end of the long list expects the row number text "20000", so the two have to
// change together.
constexpr int kLongList = 20'000;
constexpr double kQuantity = 1'234'567.89;
constexpr double kAmount = 12'345'678'901.23;

// Gives every number field of a record that is no integer (keys, kinds) a
// real-size figure: a quantity to the quantities, an amount to the rest.
void putBigFigures(TndDataRecord& record)
{
    // Fields and values are matched by position: value i of the record is taken to belong to field
    // i of its data set.
    const TndFieldList& fields = record.DataSet()->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        const TndFieldType type = fields.Items(i)->DataType();
        if (type != TndFieldType::Float && !ndIsCurrencyType(type) && type != TndFieldType::FMTBcd)
            continue;
        // The match is case-sensitive and by part of the name, so numbered fields such as
        // Quantity0 count as quantities. A unit price or a TotalPrice gets the amount.
        const bool quantity = fields.Items(i)->FieldName().contains(QLatin1String("Quantity"));
        if (TndValue* value = record.Values(i))
            value->SetAsFloat(quantity ? kQuantity : kAmount);
    }
}

// Reaches the records the set holds at the time of the call. Records added later keep their own
// figures, so callers fill after adding.
void putBigFigures(TndDataSet& set)
{
    for (int i = 0; i < set.RecordCount(); ++i)
        putBigFigures(*set.Records(i));
}

void putBigFigures(TRecordSet& set)
{
    for (int i = 0; i < set.RecordCount(); ++i)
        putBigFigures(*set.RecordAt(i));
}

// A view grown to a long list: the records added carry small figures but
// for the last ones, which carry big ones as the first do.
void growToLongList(TndDataView& view)
{
    // The count is tested after the record is added, so records 19,998, 19,999 and 20,000 get big
    // figures: three, as many as dealBills() puts at the start. A view that already has kLongList
    // records is left as it is.
    while (view.RecordCount() < kLongList) {
        TndDataRecord* record = view.AddRecord();
        if (view.RecordCount() > kLongList - 3)
            putBigFigures(*record);
    }
}

// A few results, every one with big figures (a record inserted goes where
// the cursor is).
void addBigResults(TRecordSet& set)
{
    for (int i = 0; i < 3; ++i)
        set.InsertRecord();
    // Filling in one pass after the inserts makes it unimportant where the cursor put the new
    // records. Records that were in the set before are overwritten too.
    putBigFigures(set);
    set.First();
}

// Counts from column 0, so the fixed columns are included and the row numbers are checked along
// with the figures.
QList<int> everyColumn(const TKXGrid& grid)
{
    QList<int> cols;
    for (int col = 0; col < grid.ColCount(); ++col)
        cols << col;
    return cols;
}

// A pane made over the open tender with big figures in its list; its grid
// and whether the list was grown to a long one.
struct ShownList {
    // Owns the pane; grid points into it and is valid just as long as this frame lives.
    std::unique_ptr<QWidget> frame;
    TKXGrid* grid = nullptr;
    bool longList = false;
};

class FiguresShownWhole : public PaneTest
{
public:
    FiguresShownWhole()
    {
        // These go into spec ahead of open(), which generates the file from it. The change orders
        // are added afterwards, since they need the opened tender.
        spec.materials = 4;
        spec.materialRows = 40;
        open(2, 2);
        AddChangeOrders(ChangeOrdersOf(*tender));
    }
    ~FiguresShownWhole() override
    {
        // The tender is released in this body, before the members of this class are destroyed, so
        // the frame built over it has to go first.
        shown.frame.reset();
        tender.reset();
    }

    void dealBills()
    {
        TndDataView& view = TDealBillsModule::Of(*tender)->Data().ndvDealBills();
        // On an empty view the result is three big records, 19,994 small ones and three big ones.
        // Both ends of the list then have wide figures to draw, and just a few records need
        // filling.
        for (int i = 0; i < 3; ++i)
            putBigFigures(*view.AddRecord());
        growToLongList(view);
        auto frame = std::make_unique<TDealBillsFrame>(*tender);
        // The grid is asked for while the local pointer still holds the concrete frame type; after
        // the move below that pointer is empty. The assignment also destroys a frame left in
        // shown.
        shown = { nullptr, &frame->Grid(), true };
        shown.frame = std::move(frame);
    }

    void contractPayment()
    {
        TDealPaymentModule& module = *tender->FindModule<TDealPaymentModule>();
        putBigFigures(module.Data().nddDealPayment());
        auto frame = std::make_unique<TDealPaymentFrame>(*tender, module.Data());
        shown = { nullptr, &frame->Grid(), false };
        shown.frame = std::move(frame);
    }

    void changeOrders(bool bills)
    {
        TBGLData& data = ChangeOrdersOf(*tender);
        putBigFigures(data.cdsBGL());
        putBigFigures(data.cdsBGBills());
        auto frame = std::make_unique<TBGLFrame>(*tender, data);
        // Makes the first change order current, so that the bills grid has an order whose bills it
        // can show.
        frame->BGLGrid().SetCurRow(1);
        shown = { nullptr, bills ? &frame->BillsGrid() : &frame->BGLGrid(), false };
        shown.frame = std::move(frame);
    }

    void materials()
    {
        TMaterialModule& module = *TMaterialModule::Of(*tender);
        auto frame = std::make_unique<TPriceMarginFrame>(*tender, module);
        frame->Refresh();
        // Comes after Refresh(), so nothing the refresh writes can replace the big figures. The
        // grid is repainted later by the test.
        putBigFigures(*module.ProjectGL().ndvProjectGL().DataSet());
        shown = { nullptr, &frame->ProjectGLFrame().zgProjectGL(), false };
        shown.frame = std::move(frame);
    }

    void otherItems()
    {
        TndDataView& view = TOtherMeasurePhaseModule::Of(*tender)->Data().ndvPhase();
        for (int i = 0; i < 3; ++i)
            putBigFigures(*view.AddRecord());
        auto frame = std::make_unique<TOtherMeasureFrame>(*tender);
        shown = { nullptr, &frame->PhaseGrid(), false };
        shown.frame = std::move(frame);
    }

    void billsGather()
    {
        TBillsGatherData& data = TBillsGatherModule::Of(*tender)->Data();
        auto frame = std::make_unique<TBillsGatherFrame>(*tender, data);
        frame->Refresh();
        // Filled after Refresh() for the same reason as the materials: the gathered rows must
        // exist first and must not be rewritten afterwards.
        putBigFigures(*data.ndvGclBills().DataSet());
        shown = { nullptr, &frame->Grid(), false };
        shown.frame = std::move(frame);
    }

    void auditComparison()
    {
        // The order matters: figures are calculated and saved, the stage comparison is opened,
        // then the period comparison. The big figures go in once both are open, so that opening
        // cannot load other values over them.
        tender->RecalculateAll();
        tender->PhaseData().Save();
        TStageCompareData& stages = tender->PhaseData().FindModule<TStageCompareModule>()->Data();
        stages.Open();
        TPhaseCompareData& data = TPhaseCompareModule::Of(*tender)->Data();
        data.Open();
        putBigFigures(stages.nddStageCompare());
        putBigFigures(*data.ndvPhaseCompare().DataSet());
        auto frame = std::make_unique<TPhaseCompareFrame>(*tender, data);
        shown = { nullptr, &frame->Grid(), false };
        shown.frame = std::move(frame);
    }

    void certificates()
    {
        TZJJLData& data = TZJJLModule::Of(tender->PhaseData())->Data();
        for (int i = 0; i < 3; ++i)
            putBigFigures(*data.ndvZJJL().AddRecord());
        auto frame = std::make_unique<TZJJLFrame>(*tender, &data);
        shown = { nullptr, &frame->Grid(), false };
        shown.frame = std::move(frame);
    }

    void searchResults()
    {
        TRecordSet& results = TSearchModule::Of(*tender)->Data().cdsSearch();
        // No search is run; the records are put straight into the result set that the frame is
        // then made over.
        addBigResults(results);
        auto frame = std::make_unique<TSearchFrame>(TSearchModule::Of(*tender)->Data());
        shown = { nullptr, &frame->Grid(), false };
        shown.frame = std::move(frame);
    }

    ShownList shown;
};

} // namespace

TEST_F(FiguresShownWhole, EveryListOfFiguresShowsThemWholeInViewAndAtTheEndOfALongList)
{
    struct Case {
        const char* list;
        // Takes the fixture as an argument because the table is made of plain lambdas without
        // captures, and changeOrders() needs its flag bound.
        std::function<void(FiguresShownWhole&)> make;
    };
    const Case cases[] = {
        // The lists made from the tender's data first, before the long
        // lists a user fills are grown.
        { "合同支付", [](FiguresShownWhole& t) { t.contractPayment(); } },
        { "变更令", [](FiguresShownWhole& t) { t.changeOrders(false); } },
        { "变更令清单", [](FiguresShownWhole& t) { t.changeOrders(true); } },
        { "材料", [](FiguresShownWhole& t) { t.materials(); } },
        { "清单汇总", [](FiguresShownWhole& t) { t.billsGather(); } },
        { "审核比较", [](FiguresShownWhole& t) { t.auditComparison(); } },
        { "签约清单", [](FiguresShownWhole& t) { t.dealBills(); } },
        { "其他计量", [](FiguresShownWhole& t) { t.otherItems(); } },
        { "中间计量", [](FiguresShownWhole& t) { t.certificates(); } },
        { "搜索结果", [](FiguresShownWhole& t) { t.searchResults(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        c.make(*this);
        showPane(*shown.frame, 900, 420);
        TKXGrid& grid = *shown.grid;
        // The figures were written straight into the records, for some lists after the frame was
        // made. The grid is told to redraw and the events are processed so that the check and the
        // picture see the current values.
        grid.InvalidateGrid();
        QApplication::processEvents();
        const QString shot = QStringLiteral("figures-whole-%1").arg(QString::fromUtf8(c.list));
        EXPECT_EQ(FiguresShownAsMarks(grid, everyColumn(grid)), "");
        saveShot(*shown.frame, shot);
        if (shown.longList) {
            // Rows count from 0 with the headings included: under one fixed row the last record is
            // in row 1 + 20,000 - 1 = 20,000.
            const int last = grid.FixedRowCount() + kLongList - 1;
            grid.MakeCellVisible(QPoint(grid.FixedColCount(), last));
            QApplication::processEvents();
            // Without this stop a grid that failed to scroll would have its top rows checked a
            // second time, and the end of the list would pass unseen.
            ASSERT_LE(last, TKxGridGeometry(grid).GetLastVisibleCoord(false, false).y()) << "the end is in view";
            EXPECT_EQ(grid.RowNumberText(last), QStringLiteral("20000"));
            EXPECT_EQ(FiguresShownAsMarks(grid, everyColumn(grid)), "");
            saveShot(*shown.frame, shot + QStringLiteral("-end"));
        }
        // Closes the pane before the next case changes the tender's data, so that no earlier grid
        // is still open over the records being filled.
        shown.frame.reset();
    }
}
