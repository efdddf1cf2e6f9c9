/*
 * Decides whether commands on a payment item may run and carries them out on the item and on the
 * viewed period's payment data. The class keeps only a reference to the owner and asks it for the
 * period data on each call, since there may be no period or its data may be closed. Commands that
 * change what a period pays end in CalculateAll, so the flag or type is written before the
 * recalculation. For a deadline, PlanLimit turns typed text into an amount, PlanLimitRefusal
 * compares it with the ledger, and SavePlan stores the result without checking it again.
 */
#include "measure/payment/TDealPaymentCommands.h"

#include "measure/payment/IPaymentOwner.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPayFormula.h"
#include "measure/payment/TPhasePayData.h"
#include "project/util/Formula.h"
#include "project/util/RoundUtils.h"
#include "project/util/UtilityLib.h"

using namespace PaymentValues;
using namespace DealPaymentColumns;

namespace
{

const QString kCompletionItem = QStringLiteral("本期完成计量");
const QString kPDFormula = QStringLiteral("PDFormula");

} // namespace

TDealPaymentCommands::TDealPaymentCommands(IPaymentOwner& tender)
    : m_tender(tender)
{
}

TDealPaymentData& TDealPaymentCommands::items() const
{
    return m_tender.DealPaymentData();
}

// The first rule that applies gives the text, so the order matters: the kind of item comes first,
// then the missing limit, and the lock last. A locked item without a limit is therefore told about
// the limit, not about the lock.
std::optional<TDealPaymentCommands::Refusal> TDealPaymentCommands::PlanRefusal(const TndDataRecord& item) const
{
    const int calcType = intOf(item, kCalcType);
    if (calcType == TDealPaymentData::kCalcOutside)
        return Refusal { false, QStringLiteral("\"不参与本期应付计算项\"不可设置计提期限。") };
    if (calcType == TDealPaymentData::kCalcResult || calcType == TDealPaymentData::kCalcManual)
        return Refusal { false, QStringLiteral("本期应付，本期实付不可设置计提期限。") };
    if (floatOf(item, kRangePrice) == 0)
        return Refusal { false,
            QStringLiteral("计提期限用于达到条件时，即刻计量至付(扣)款限额，应先设置付(扣)款限额。") };
    if (!boolOf(item, kLocked))
        return std::nullopt;
    // Only a locked item that already has a plan gets the informational refusal, because there is
    // a plan to show.
    if (intOf(item, kPlanType) != TDealPaymentData::kPlanNone)
        return Refusal { true,
            QStringLiteral("该支付(扣款)项已设置计提期限为：%1\n且该项已被锁定，不可修改！")
                .arg(items().GetPlanText(item)) };
    return Refusal { false, QStringLiteral("该支付(扣款)项被锁定，不可修改！") };
}

bool TDealPaymentCommands::IsUserItem(const TndDataRecord& item)
{
    return !boolOf(item, kPreDefined) && intOf(item, kCalcType) == TDealPaymentData::kCalcOrdinary
        && textOf(item, kName) != kCompletionItem;
}

// Reads the flag from the period's row, not from the item. Without an open period or a row the
// item counts as running.
bool TDealPaymentCommands::IsStopped(const TndDataRecord& item) const
{
    TPhasePayData* pay = m_tender.PhasePayData();
    const TndDataRecord* row = pay && pay->IsOpen() ? pay->FindRecord(intOf(item, kID)) : nullptr;
    return row && boolOf(*row, PhasePayColumns::kStopCalc);
}

void TDealPaymentCommands::ToggleStop(TndDataRecord& item)
{
    TPhasePayData* pay = m_tender.PhasePayData();
    if (!pay || !pay->IsOpen())
        return;
    const int id = intOf(item, kID);
    TndDataRecord* row = pay->FindRecord(id);
    if (!row)
        row = pay->AddRecord(id);
    if (!row)
        return;
    const bool stopped = !boolOf(*row, PhasePayColumns::kStopCalc);
    // The flag goes into both the period's row, which IsStopped reads, and the item itself; both
    // must be set before the recalculation.
    valueOf(*row, PhasePayColumns::kStopCalc).SetAsBoolean(stopped);
    valueOf(item, kStopCalc).SetAsBoolean(stopped);
    pay->CalculateAll();
}

void TDealPaymentCommands::TakeOutOfPayable(TndDataRecord& item)
{
    // The new type is stored even when no period is open; only the recalculation depends on one.
    valueOf(item, kCalcType).SetAsInteger(TDealPaymentData::kCalcOutside);
    if (TPhasePayData* pay = m_tender.PhasePayData(); pay && pay->IsOpen())
        pay->CalculateAll();
}

bool TDealPaymentCommands::CalculatePhasePay()
{
    TPhasePayData* pay = m_tender.PhasePayData();
    if (m_tender.IsMeasureReadOnly() || !pay || !pay->IsOpen())
        return false;
    pay->CalculateAll();
    return true;
}

TDealPaymentCommands::Limit TDealPaymentCommands::PlanLimit(const QString& typed) const
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // Plain numbers are settled before the formula checks, so "5000" never reaches the formula
    // evaluator.
    if (CheckNumeric(text))
        return { ParseNumberText(text).value_or(0), {} };
    // The variables are read ignoring case, so is this one.
    if (PayVariables::UsesCompletion(text))
        return { 0, QStringLiteral("不可使用“本期完成计量”计算基数！") };
    // A formula that fails comes back as a limit of 0 with the message in error, so callers must
    // look at error before using the value.
    try {
        return { items().PayFormula().Calculate(text, 0), {} };
    } catch (const EFormulaError& error) {
        return { 0, error.userMessage() };
    }
}

double TDealPaymentCommands::PlanMeasureTotal(int planSubType) const
{
    return items().PlanMeasureTotal(planSubType);
}

std::optional<QString> TDealPaymentCommands::PlanLimitRefusal(int planSubType, double limit) const
{
    const double reached = PlanMeasureTotal(planSubType);
    // A limit equal to the amount reached is fine, also when the ledger's
    // sums carry binary noise; a cent below it is not.
    const auto noiseless = [](double x) { return SafeRoundTo(-6, RoundMode::HalfAwayFromZero, x); };
    // Both sides are rounded to six decimals before comparing. With 1000.00 reached, a limit of
    // 1000 passes even if the sum is 1000.0000000001, while 999.99 is refused.
    if (noiseless(reached) <= noiseless(limit))
        return std::nullopt;
    return QStringLiteral("当前“%1”已计量至%2，限制金额应大于该值！")
        .arg(PlanMeasureName(planSubType), QString::number(reached, 'f', 2));
}

// The default branch also serves kPlanCompleted, so an unknown measure is shown under the
// completed amount's name.
QString TDealPaymentCommands::PlanMeasureName(int planSubType)
{
    switch (planSubType) {
    case TDealPaymentData::kPlanContract:
        return QStringLiteral("累计合同计量金额");
    case TDealPaymentData::kPlanChange:
        return QStringLiteral("累计变更计量金额");
    default:
        return QStringLiteral("累计完成计量金额");
    }
}

void TDealPaymentCommands::SavePlan(
    TndDataRecord& item, int planType, int planSubType, int periods, double limit, const QString& formula)
{
    // Every plan type other than none and by periods is treated as a plan by amount.
    const bool byAmount = planType != TDealPaymentData::kPlanNone && planType != TDealPaymentData::kPlanByPeriods;
    valueOf(item, kPlanType).SetAsInteger(planType);
    valueOf(item, kPlanSubType).SetAsInteger(byAmount ? planSubType : 0);
    // One column holds either a number of periods or an amount, and the plan type tells which. A
    // plan of 3 periods stores 3 with measure 0 and no formula; a plan by amount of 50000 stores
    // 50000 with its measure and formula; no plan clears all of them.
    if (planType == TDealPaymentData::kPlanByPeriods)
        valueOf(item, kPlanDeadline).SetAsFloat(periods);
    else
        valueOf(item, kPlanDeadline).SetAsFloat(byAmount ? limit : 0);
    valueOf(item, kPDFormula).SetAsString(byAmount ? formula : QString());
}
