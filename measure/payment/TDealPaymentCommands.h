#pragma once

#include <QString>
#include <optional>

class IPaymentOwner;
class TDealPaymentData;
class TndDataRecord;

// The rules behind the commands of the payment pane, one item at a time:
// whether an accrual deadline (计提期限) may be set and why not, the limit
// and its check in the deadline dialog, stopping an item for the viewed
// period, taking it out of the period's payable, and recalculating the
// period. The pane asks and shows; every change goes through here.
class TDealPaymentCommands
{
public:
    explicit TDealPaymentCommands(IPaymentOwner& tender);

    // Why a deadline cannot be set on the item; info marks the one refusal
    // shown as information rather than as an error.
    struct Refusal {
        bool info = false;
        QString text;
    };
    std::optional<Refusal> PlanRefusal(const TndDataRecord& item) const;

    // An ordinary item the user made (not from the default list, not the
    // built-in "本期完成计量"): only these can be stopped or taken out.
    static bool IsUserItem(const TndDataRecord& item);
    // The item's row of the viewed period says it is stopped.
    bool IsStopped(const TndDataRecord& item) const;
    // Stops or resumes the item in the viewed period (its row is made when
    // missing) and recalculates the period. Nothing without a period.
    void ToggleStop(TndDataRecord& item);
    // The item no longer counts in the period's payable; the period is
    // recalculated when one is connected.
    void TakeOutOfPayable(TndDataRecord& item);
    // "计算本期合同支付": false (and nothing done) when the viewed period
    // cannot be recalculated.
    bool CalculatePhasePay();

    // The limit of a deadline by amount, from what was typed: empty is 0, a
    // number is itself, a formula is evaluated (never on the period's
    // completion, which a deadline cannot wait for). error holds the reason
    // when the text gave 0 for being refused.
    struct Limit {
        double value = 0;
        QString error;
    };
    Limit PlanLimit(const QString& text) const;
    // The refusal of a limit below what the measure has already reached.
    std::optional<QString> PlanLimitRefusal(int planSubType, double limit) const;
    // The ledger amount the measure has reached so far.
    double PlanMeasureTotal(int planSubType) const;
    static QString PlanMeasureName(int planSubType);

    // Writes the chosen deadline into the item.
    static void SavePlan(
        TndDataRecord& item, int planType, int planSubType, int periods, double limit, const QString& formula);

private:
    TDealPaymentData& items() const;

    IPaymentOwner& m_tender;
};
