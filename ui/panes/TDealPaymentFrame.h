#pragma once

#include "controls/grid/model/TColor.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLineEdit;
class QToolButton;
class TDealPayPlanForm;
class TDealPaymentCommands;
class TDealPaymentData;
class TKXGrid;
class TPanePopup;
class TProjectData;
class TndDataRecord;
class TndGridDBA;

// The assistant pane " 合同支付": the tender's payment items with the amounts
// of the viewed period and audit round, an expression box for the amount,
// start and limit formulas, the table of the variables formulas may use,
// and the commands to recalculate the period, set an item's accrual
// deadline, stop or resume an item and take it out of the period's payable.
// Every rule of the amounts belongs to the payment modules.
class TDealPaymentFrame : public QWidget
{
public:
    TDealPaymentFrame(TProjectData& tender, TDealPaymentData& data, QWidget* parent = nullptr);
    ~TDealPaymentFrame() override;

    // After the viewed period or audit round changed: which columns and the
    // expression box may be edited, whether rows may be added and moved,
    // then a repaint.
    void RefreshPhaseState();

    // The item on the grid's current row; nullptr beyond the records.
    TndDataRecord* CurrentItem() const;
    // Tells why no deadline may be set on the item; false then.
    bool CanSetPlan(const TndDataRecord& item);
    // Re-runs the commands' update rules (also before the pop-up shows).
    void UpdateActions();
    // "插入" (tool bar, menu, Ctrl+Insert): the name cell of the row a new
    // item takes becomes current and opens for typing; where no item may be
    // added the user is told why. False when nothing opened.
    bool InsertItem();
    // Before "上移" or "下移" (tool bar, menu, Ctrl+Up, Ctrl+Down): items are
    // reordered only in the period in progress; elsewhere, as for "插入",
    // the user is told why. False keeps them in place.
    bool CheckMoveItems();
    // Before a delete: the user confirms the selected items; an item the
    // data would refuse to delete shows its reason instead, with no
    // question. False keeps them all.
    bool AskDeleteItems();

    // The commands.
    void actnCalculatePhasePayExecute();
    void actnSetDealPayPlanExecute();
    void actnCanCalcExecute();
    void actnWithoutCalcCurPayExecute();

    // Shows the deadline dialog modally; true for OK. Tests answer it.
    std::function<bool(TDealPayPlanForm& form)> RunPlanForm;

    // The row colour of a record cell (the grid's own colour when no rule
    // applies).
    void CellGetColor(const QPoint& coord, TColor& color) const;
    // The deadline hint of a current-amount cell; nothing where the grid's
    // own hint applies.
    std::optional<QString> CellHint(const QPoint& coord);
    // Whether the expression box takes a typed character while the current
    // column shows that field.
    static bool ExprsAccepts(const QString& field, QChar ch);

    // ---- parts shown to tests
    TKXGrid& Grid() const { return *m_grid; }
    TndGridDBA& Adapter() const { return *m_adapter; }
    QLineEdit& ExprsEdit() const { return *m_exprs; }
    TKXGrid& ParameterGrid() const { return *m_parameters; }
    QToolButton& HelpButton() const { return *m_help; }
    TPanePopup& Popup() const { return *m_popup; }
    QAction* actnDelete() const { return m_actnDelete; }
    QAction* actnCalculatePhasePay() const { return m_actnCalculatePhasePay; }
    QAction* actnSetDealPayPlan() const { return m_actnSetDealPayPlan; }
    QAction* actnCanCalc() const { return m_actnCanCalc; }
    QAction* actnWithoutCalcCurPay() const { return m_actnWithoutCalcCurPay; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createColumns();
    void fitAmountColumns();
    void fillParameters();
    void createActions();
    void createPopup();
    void bindGridEvents();
    QAction* addAction(const char* name, const QString& caption, void (TDealPaymentFrame::*run)());
    TndDataRecord* itemAtRow(int row) const;
    // The field of the grid column; empty outside the bound columns.
    QString fieldAt(int col) const;
    bool isExprsColumn(int col) const;
    void showExpression();
    void storeExpression();
    bool filterExprsKey(class QKeyEvent* event);
    void gridAcceptKey(QChar& key, bool& accept);

    TProjectData& m_tender;
    TDealPaymentData& m_data;
    std::unique_ptr<TDealPaymentCommands> m_commands;
    QLineEdit* m_exprs = nullptr;
    QToolButton* m_help = nullptr;
    TKXGrid* m_grid = nullptr;
    TndGridDBA* m_adapter = nullptr;
    TKXGrid* m_parameters = nullptr;
    TPanePopup* m_popup = nullptr;
    QAction* m_actnDelete = nullptr;
    QAction* m_actnCalculatePhasePay = nullptr;
    QAction* m_actnSetDealPayPlan = nullptr;
    QAction* m_actnCanCalc = nullptr;
    QAction* m_actnWithoutCalcCurPay = nullptr;
    bool m_storingExpression = false;
};

// Makes the pane over the tender's payment items and docks it to fill the
// page; nullptr (nothing docked) when the tender has no payment items open.
TDealPaymentFrame* DockDealPaymentFrame(TProjectData& tender, QWidget* page);
