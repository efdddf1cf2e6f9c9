#pragma once

// The column names of the payment tables, each table's in one place: the
// tender's payment items (DealPayment), the period's payment rows (PhasePay)
// and the final amounts per period (DealPayFinal). Names compare ignoring
// letter case.

#include <QString>

namespace DealPaymentColumns
{
inline const QString kTable = QStringLiteral("DealPayment");
inline const QString kID = QStringLiteral("ID");
inline const QString kSerialNo = QStringLiteral("SerialNo");
inline const QString kName = QStringLiteral("Name");
inline const QString kCalcType = QStringLiteral("CalcType");
inline const QString kIsMinus = QStringLiteral("IsMinus");
inline const QString kFormula = QStringLiteral("Formula");
inline const QString kTotalPrice = QStringLiteral("TotalPrice");
inline const QString kStartedPrice = QStringLiteral("StartedPrice");
inline const QString kSFormula = QStringLiteral("SFormula");
inline const QString kRangePrice = QStringLiteral("RangePrice");
inline const QString kRFormula = QStringLiteral("RFormula");
inline const QString kPlanType = QStringLiteral("PlanType");
inline const QString kPlanSubType = QStringLiteral("PlanSubType");
inline const QString kPlanDeadline = QStringLiteral("PlanDeadline");
inline const QString kLocked = QStringLiteral("Locked");
inline const QString kLockedFormula = QStringLiteral("LockedFormula");
inline const QString kCreatePhaseID = QStringLiteral("CreatePhaseID");
inline const QString kPreDefined = QStringLiteral("PreDefined");
inline const QString kLinkSerialNo = QStringLiteral("LinkSerialNo");
inline const QString kStopCalc = QStringLiteral("StopCalc");
// The lookup columns of the payment view: the viewed period's amount and
// the amount to its end.
inline const QString kCurTotalPrice = QStringLiteral("CurTotalPrice");
inline const QString kEndTotalPrice = QStringLiteral("EndTotalPrice");
} // namespace DealPaymentColumns

// The period's rows: per item and audit stage s (0 .. 14) the columns
// TotalPrice<s>, Formula<s>, PreTotalPrice<s> and EndTotalPrice<s>.
namespace PhasePayColumns
{
inline const QString kTable = QStringLiteral("PhasePay");
inline const QString kID = QStringLiteral("ID");
inline const QString kStopCalc = QStringLiteral("StopCalc");
// The stems of the stage columns.
inline const QString kTotalPrice = QStringLiteral("TotalPrice");
inline const QString kFormula = QStringLiteral("Formula");
inline const QString kPreTotalPrice = QStringLiteral("PreTotalPrice");
inline const QString kEndTotalPrice = QStringLiteral("EndTotalPrice");
inline QString stageColumn(const QString& stem, int stage)
{
    return stem + QString::number(stage);
}
} // namespace PhasePayColumns

namespace DealPayFinalColumns
{
inline const QString kTable = QStringLiteral("DealPayFinal");
inline const QString kPhaseID = QStringLiteral("PhaseID");
inline const QString kDealID = QStringLiteral("DealID");
inline const QString kTotalPrice = QStringLiteral("TotalPrice");
inline const QString kEndTotalPrice = QStringLiteral("EndTotalPrice");
inline const QString kPreTotalPrice = QStringLiteral("PreTotalPrice");
} // namespace DealPayFinalColumns
