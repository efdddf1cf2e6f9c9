// A figure the tender's digits cannot hold, typed or pasted into the change
// orders, the payment items, the other measurement items, the materials or
// the signed-contract bills, is refused with the ledger's message and never stored.

#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "platform/SqlDatabase.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "tests/ui/panes/FigureListPanes.h"

#include <QApplication>
#include <QClipboard>

namespace
{

using Kind = IUserInteraction::Kind;

// An account number pasted by accident.
const QString kAccountNumber = QStringLiteral("6222021234567890123");

class FiguresBeyondDigits : public FigureListPanes
{
public:
    // The quantity of the second bill of the first change order.
    void changeOrders() { changeOrderBill(QStringLiteral("Quantity")); }
    // The signed-contract bill's price, quantity and amount.
    void dealPrice() { dealBills(QStringLiteral("Price")); }
    void dealQuantity() { dealBills(QStringLiteral("Quantity")); }
    void dealAmount() { dealBills(QStringLiteral("TotalPrice")); }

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
        { "签约清单单价", &FiguresBeyondDigits::dealPrice, "typed", typed, "单价超出允许范围" },
        { "签约清单数量", &FiguresBeyondDigits::dealQuantity, "typed", typed, "数量超出允许范围" },
        { "签约清单金额", &FiguresBeyondDigits::dealAmount, "typed", typed, "金额超出允许范围" },
        { "签约清单金额", &FiguresBeyondDigits::dealAmount, "pasted", pasted, "金额超出允许范围" },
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
