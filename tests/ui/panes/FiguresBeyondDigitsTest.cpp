// A figure the tender's digits cannot hold, typed or pasted into the change
// orders, the payment items, the other measurement items or the materials,
// is refused with the ledger's message and never stored.

#include "controls/adapters/TKxGridDBA.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/TBGLData.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/othermeasure/TOtherMeasureModules.h"
#include "measure/othermeasure/TOtherMeasurePhaseData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/SqlDatabase.h"
#include "project/records/TProjectGLRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "tests/ui/panes/ChangeOrderFixture.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/pages/TOtherMeasureFrame.h"
#include "ui/pages/materials/TPriceMarginFrame.h"
#include "ui/pages/materials/TProjectGLFrame.h"
#include "ui/panes/TBGLFrame.h"
#include "ui/panes/TDealPaymentFrame.h"

#include <QApplication>
#include <QClipboard>
#include <functional>

namespace
{

using Kind = IUserInteraction::Kind;

// An account number pasted by accident.
const QString kAccountNumber = QStringLiteral("6222021234567890123");

// The pane of one list over the open tender, the cell a figure goes into and
// what the tender holds of that figure and of what follows from it.
struct ListPane {
    std::unique_ptr<QWidget> frame;
    TKXGrid* grid = nullptr;
    int col = 0;
    int row = 0;
    std::function<QStringList()> stored;
};

class FiguresBeyondDigits : public PaneTest
{
public:
    FiguresBeyondDigits()
    {
        spec.materials = 4;
        spec.materialRows = 40;
        open(2, 0);
        AddChangeOrders(ChangeOrdersOf(*tender));
        TndDataView& others = TOtherMeasurePhaseModule::Of(*tender)->Data().ndvPhase();
        setField(others.AddRecord(), "Name", QStringLiteral("临时用地补偿"));
    }
    ~FiguresBeyondDigits() override
    {
        pane.frame.reset();
        tender.reset();
    }

    // The second bill (8.25 x 800) of the first change order.
    void changeOrders()
    {
        auto frame = std::make_unique<TBGLFrame>(*tender, ChangeOrdersOf(*tender));
        frame->BGLGrid().SetCurRow(1);
        pane.grid = &frame->BillsGrid();
        pane.col = frame->BillsAdapter().GridColOfField(QStringLiteral("Quantity"));
        pane.row = 2;
        pane.stored = [this] {
            TBGLData& data = ChangeOrdersOf(*tender);
            const auto value = [](TRecordSet& rows, int id, const char* column) {
                return rows.Lookup(QStringLiteral("ID"), id, QLatin1String(column)).toString();
            };
            return QStringList { value(data.cdsBGBills(), 2, "Quantity"), value(data.cdsBGBills(), 2, "TotalPrice"),
                value(data.cdsBGL(), 1, "TotalPrice") };
        };
        pane.frame = std::move(frame);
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
                pane.row = i + frame->Grid().FixedRowCount();
        pane.grid = &frame->Grid();
        pane.col = colOf(frame->Adapter(), "CurTotalPrice");
        pane.stored = [this, &module] {
            const TndDataRecord* item = module.Data().FindRecord(kPayment);
            const TndDataRecord* row = module.PhasePayData()->FindRecord(kPayment);
            const int stage = tender->GetCurrentStage();
            return QStringList { field(item, "TotalPrice"), field(item, "Formula"),
                field(row, TPhasePayData::TotalPriceField(stage).toLatin1().constData()),
                field(row, TPhasePayData::FormulaField(stage).toLatin1().constData()) };
        };
        pane.frame = std::move(frame);
    }

    // The amount of the period of the first other measurement item.
    void otherItems()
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

    // The information price of the first material.
    void materials()
    {
        TMaterialModule& module = *TMaterialModule::Of(*tender);
        auto frame = std::make_unique<TPriceMarginFrame>(*tender, module);
        frame->Refresh();
        TProjectGLFrame& gl = frame->ProjectGLFrame();
        pane.grid = &gl.zgProjectGL();
        pane.col = colOf(gl.ProjectGLAdapter(), "InfoPrice");
        pane.row = pane.grid->FixedRowCount();
        pane.stored = [&module] {
            const TndDataRecord* material = module.ProjectGL().ndvProjectGL().Records(0);
            return QStringList { field(material, "InfoPrice"), field(material, "DeltaPrice"),
                field(material, "PM_TotalPrice"), field(material, "UsedTotalPrice") };
        };
        pane.frame = std::move(frame);
    }

    // Text put on the clipboard and pasted over the cell, as the pane's
    // paste command does.
    void pasteInto(TKXGrid& grid, int col, int row, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        grid.setFocus();
        grid.SetCurCol(col);
        grid.SetCurRow(row);
        runGuarded([&grid] { grid.PasteAtSelection(); });
    }

    // The number cells of every table of the tender's databases at or
    // beyond 1e15, as "table.column".
    QStringList hugeNumbers()
    {
        QStringList found;
        for (SqlDatabase* db : { &tender->GetConnection(), &tender->PhaseData().GetConnection() }) {
            for (const QString& table : db->tableNames()) {
                for (const SqlColumnInfo& column : db->columns(table)) {
                    const std::optional<QVariant> count = db->scalar(
                        QStringLiteral("SELECT count(*) FROM \"%1\" WHERE typeof(\"%2\") IN ('real', 'integer') "
                                       "AND abs(\"%2\") >= 1e15")
                            .arg(table, column.name));
                    if (count && count->toInt() > 0)
                        found << table + QLatin1Char('.') + column.name;
                }
            }
        }
        return found;
    }

    ListPane pane;
};

} // namespace

TEST_F(FiguresBeyondDigits, AnAccountNumberTypedOrPastedIsRefusedInEveryListAndNeverStored)
{
    using Open = void (FiguresBeyondDigits::*)();
    using Enter = void (*)(FiguresBeyondDigits&, TKXGrid&, int, int, const QString&);
    const Enter typed = [](FiguresBeyondDigits&, TKXGrid& grid, int col, int row, const QString& text) {
        typeInto(grid, col, row, text);
    };
    const Enter pasted = [](FiguresBeyondDigits& t, TKXGrid& grid, int col, int row, const QString& text) {
        t.pasteInto(grid, col, row, text);
    };
    struct Case {
        const char* list;
        Open open;
        const char* path;
        Enter enter;
        const char* message;
    };
    const Case cases[] = {
        { "变更令数量", &FiguresBeyondDigits::changeOrders, "typed", typed, "数量超出允许范围" },
        { "变更令数量", &FiguresBeyondDigits::changeOrders, "pasted", pasted, "数量超出允许范围" },
        { "支付项目本期金额", &FiguresBeyondDigits::paymentItems, "typed", typed, "金额超出允许范围" },
        { "支付项目本期金额", &FiguresBeyondDigits::paymentItems, "pasted", pasted, "金额超出允许范围" },
        { "其他计量本期金额", &FiguresBeyondDigits::otherItems, "typed", typed, "金额超出允许范围" },
        { "其他计量本期金额", &FiguresBeyondDigits::otherItems, "pasted", pasted, "金额超出允许范围" },
        { "材料信息价", &FiguresBeyondDigits::materials, "typed", typed, "单价超出允许范围" },
        { "材料信息价", &FiguresBeyondDigits::materials, "pasted", pasted, "单价超出允许范围" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.path);
        pane.frame.reset();
        (this->*c.open)();
        showPane(*pane.frame, 1180, 560);
        ASSERT_TRUE(canEdit(*pane.grid, pane.col, pane.row));
        const QStringList before = pane.stored();
        ui.clear();
        c.enter(*this, *pane.grid, pane.col, pane.row, kAccountNumber);
        const QStringList errors = ui.texts(Kind::Error);
        QStringList told;
        for (const ScriptedInteraction::Message& message : ui.messages())
            told << message.text;
        EXPECT_EQ(errors.size(), 1) << told.join(u'\n').toStdString();
        EXPECT_TRUE(errors.value(0).startsWith(QString::fromUtf8(c.message))) << errors.value(0).toStdString();
        EXPECT_EQ(pane.stored(), before);
    }
    pane.frame.reset();
    tender->SaveProject();
    const QStringList huge = hugeNumbers();
    EXPECT_TRUE(huge.isEmpty()) << huge.join(QStringLiteral(", ")).toStdString();
}
