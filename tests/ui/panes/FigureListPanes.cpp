/*
 * Opens editable grids over one generated tender and points at the cell a test is to fill. The
 * constructor builds the tender once; a test then calls an opening method, which makes a frame,
 * notes grid, column and row in the shared pane, and leaves a callback that reads the records
 * afresh whenever it is called. Comparing its answers from before and after an entry shows whether
 * the entry was stored. A new opening replaces the former frame, so a grid pointer from an earlier
 * one must not be kept.
 */
#include "tests/ui/panes/FigureListPanes.h"

#include "controls/adapters/TKxGridDBA.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/TBGLData.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/othermeasure/TOtherMeasureModules.h"
#include "measure/othermeasure/TOtherMeasurePhaseData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "project/tender/TProjectData.h"
#include "tests/ui/panes/ChangeOrderFixture.h"
#include "ui/pages/TOtherMeasureFrame.h"
#include "ui/pages/materials/TPriceMarginFrame.h"
#include "ui/pages/materials/TProjectGLFrame.h"
#include "ui/panes/TBGLFrame.h"
#include "ui/panes/TDealBillsFrame.h"
#include "ui/panes/TDealPaymentFrame.h"

FigureListPanes::FigureListPanes()
{
    spec.materials = 4;
    spec.materialRows = 40;
    // The material counts have to be in spec by now, because open() writes the tender file from
    // it. The arguments ask for two periods without audit rounds.
    open(2, 0);
    AddChangeOrders(ChangeOrdersOf(*tender));
    TndDataView& others = TOtherMeasurePhaseModule::Of(*tender)->Data().ndvPhase();
    setField(others.AddRecord(), "Name", QStringLiteral("临时用地补偿"));
}

FigureListPanes::~FigureListPanes()
{
    // The tender is released in this body, while pane as a member would be destroyed after it. The
    // frame was built over the tender, so it is let go by hand first.
    pane.frame.reset();
    tender.reset();
}

void FigureListPanes::changeOrderBill(const QString& column)
{
    auto frame = std::make_unique<TBGLFrame>(*tender, ChangeOrdersOf(*tender));
    frame->BGLGrid().SetCurRow(1);
    pane.grid = &frame->BillsGrid();
    pane.col = frame->BillsAdapter().GridColOfField(column);
    pane.row = 2;
    // The column is captured by value because the callback runs after this method has returned.
    // Bill 2 and change order 1 are looked up by ID, not through the grid.
    pane.stored = [this, column] {
        TBGLData& data = ChangeOrdersOf(*tender);
        const auto value = [](TRecordSet& rows, int id, const QString& name) {
            return rows.Lookup(QStringLiteral("ID"), id, name).toString();
        };
        return QStringList { value(data.cdsBGBills(), 2, column),
            value(data.cdsBGBills(), 2, QStringLiteral("TotalPrice")),
            value(data.cdsBGL(), 1, QStringLiteral("TotalPrice")) };
    };
    // Moving the pointer leaves the frame where it is in memory, so the grid address taken above
    // stays valid. A frame from an earlier opening is destroyed here.
    pane.frame = std::move(frame);
}

void FigureListPanes::paymentItems()
{
    TDealPaymentModule& module = *tender->FindModule<TDealPaymentModule>();
    auto frame = std::make_unique<TDealPaymentFrame>(*tender, module.Data());
    constexpr int kPayment = 3;
    TndDataView& view = module.Data().ndvDealPayment();
    // The place of the payment in the view is searched for, not assumed. Its index counts records
    // alone, so the heading rows are added: index 2 under one fixed row is grid row 3. Without a
    // match pane.row keeps its former value.
    for (int i = 0; i < view.RecordCount(); ++i)
        if (view.Records(i) == module.Data().FindRecord(kPayment))
            pane.row = i + frame->Grid().FixedRowCount();
    pane.grid = &frame->Grid();
    pane.col = colOf(frame->Adapter(), "CurTotalPrice");
    // The field names depend on the stage, so the current stage is asked for at each call. The
    // module is held by reference and the callback must not be used once the tender is gone.
    pane.stored = [this, &module] {
        const TndDataRecord* item = module.Data().FindRecord(kPayment);
        const TndDataRecord* row = module.PhasePayData()->FindRecord(kPayment);
        const int stage = tender->GetCurrentStage();
        return QStringList { field(row, TPhasePayData::TotalPriceField(stage).toLatin1().constData()),
            field(row, TPhasePayData::FormulaField(stage).toLatin1().constData()), field(item, "TotalPrice"),
            field(item, "Formula") };
    };
    pane.frame = std::move(frame);
}

void FigureListPanes::otherItems()
{
    auto frame = std::make_unique<TOtherMeasureFrame>(*tender);
    pane.grid = &frame->PhaseGrid();
    pane.col = colOf(frame->PhaseAdapter(), "CurTotalPrice");
    pane.row = 1;
    pane.stored = [this] {
        const TndDataRecord* item = TOtherMeasurePhaseModule::Of(*tender)->Data().ndvPhase().Records(0);
        return QStringList { field(item, "CurTotalPrice"), field(item, "EndTotalPrice") };
    };
    pane.frame = std::move(frame);
}

void FigureListPanes::materials()
{
    TMaterialModule& module = *TMaterialModule::Of(*tender);
    auto frame = std::make_unique<TPriceMarginFrame>(*tender, module);
    frame->Refresh();
    TProjectGLFrame& gl = frame->ProjectGLFrame();
    pane.grid = &gl.zgProjectGL();
    pane.col = colOf(gl.ProjectGLAdapter(), "InfoPrice");
    // The first row below the headings is taken to show record 0, the one the callback reads.
    pane.row = pane.grid->FixedRowCount();
    pane.stored = [&module] {
        const TndDataRecord* material = module.ProjectGL().ndvProjectGL().Records(0);
        return QStringList { field(material, "InfoPrice"), field(material, "DeltaPrice"),
            field(material, "PM_TotalPrice"), field(material, "UsedTotalPrice") };
    };
    pane.frame = std::move(frame);
}

void FigureListPanes::dealBills(const QString& column)
{
    TndDataView& view = TDealBillsModule::Of(*tender)->Data().ndvDealBills();
    // A test may open this list several times over the same tender. The bill is added the first
    // time and reused later, so record 0 remains the one under the cell.
    if (view.RecordCount() == 0) {
        TndDataRecord* bill = view.AddRecord();
        setField(bill, "B_Code", QStringLiteral("203-1-a"));
        setField(bill, "Name", QStringLiteral("挖土方"));
        bill->ValueByName(QStringLiteral("Price"))->SetAsFloat(12.5);
        bill->ValueByName(QStringLiteral("Quantity"))->SetAsFloat(1000);
        bill->ValueByName(QStringLiteral("TotalPrice"))->SetAsFloat(12500);
    }
    auto frame = std::make_unique<TDealBillsFrame>(*tender);
    frame->actnChangeDealBillsModeExecute();
    pane.grid = &frame->Grid();
    pane.col = colOf(frame->Adapter(), column.toLatin1().constData());
    pane.row = pane.grid->FixedRowCount();
    pane.stored = [&view, column] {
        const TndDataRecord* bill = view.Records(0);
        // The edited column comes first and is then left out of the rest. For Quantity the list is
        // Quantity, Price, TotalPrice: 1000, 12.5, 12500 as the bill is created.
        QStringList figures { field(bill, column.toLatin1().constData()) };
        for (const char* name : { "Price", "Quantity", "TotalPrice" })
            if (column != QLatin1String(name))
                figures << field(bill, name);
        return figures;
    };
    pane.frame = std::move(frame);
}
