/*
 * Decides what the payment grid's amount cells show and what a typed text turns into. Text is both
 * input and output: a handler receives what was typed and leaves in it what the cell is to store.
 * An edit first passes the refusals that depend on the item, then takes either the start and limit
 * path or the current amount path. Both paths calculate and check the range before they write a
 * formula field, so a refused edit leaves the record as it was. An item without a row in the
 * viewed period goes through NeedLookupRecord, which makes the same checks before it adds that
 * row.
 */
#include "measure/payment/TDealPaymentEditing.h"

#include "dataset/TndConvert.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/payment/IPaymentOwner.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPayFormula.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/UserInteraction.h"
#include "project/properties/TCalcDecimal.h"
#include "project/schema/FieldName.h"
#include "project/util/Formula.h"
#include "project/util/RoundUtils.h"
#include "project/util/UtilityLib.h"

#include <vector>

using namespace PaymentValues;

using namespace DealPaymentColumns;

namespace
{

const QString kPrice = QStringLiteral("Price");

// A null text counts as a number too: the callers take it as 0, so emptying a cell also drops its
// formula.
bool isNumberText(const QString& text)
{
    return CheckStringNull(text) || CheckNumeric(text);
}

// The formula column of an amount column; empty when it has none.
QString formulaFieldOf(const QString& amountField)
{
    if (amountField == kStartedPrice)
        return kSFormula;
    if (amountField == kRangePrice)
        return kRFormula;
    if (amountField == kCurTotalPrice)
        return kFormula;
    // The suffix is carried over: kTotalPrice followed by "2" gives kFormula followed by "2", and
    // kTotalPrice alone gives kFormula.
    if (amountField.startsWith(kTotalPrice))
        return kFormula + amountField.mid(kTotalPrice.size());
    return QString();
}

QString amountText(double value)
{
    return FloatToText(value, 15);
}

} // namespace

TDealPaymentEditing::TDealPaymentEditing(TDealPaymentData& items)
    : m_items(items)
    , m_tender(items.Tender())
{
}

void TDealPaymentEditing::BeforeAddRecord(TndDataRecord* record, bool& allow)
{
    // A missing name field leaves an invalid QVariant, which fails the type test below just as an
    // empty name fails the second one.
    const TndValue* name = record->ValueByName(kName);
    const QVariant proposed = name ? name->NewValue() : QVariant();
    if (proposed.typeId() != QMetaType::QString || proposed.toString().isEmpty())
        allow = false;
}

void TDealPaymentEditing::GetText(
    QString& text, TndDataRecord* item, TndValue* value, TndViewColumn* column, bool display)
{
    if (!column || !column->FieldName().contains(kPrice))
        return;
    if (display) {
        // Zero amounts show as blank. The value's own field is tested because in a lookup cell it
        // can differ from the column's field.
        if (!value || (value->FieldName().contains(kPrice) && value->AsFloat() == 0))
            text.clear();
        return;
    }
    if (!value) {
        text.clear();
        return;
    }
    // With a period viewed, a lookup cell's formula is in the period row.
    const bool fromValue = m_tender.PhaseIndex() >= 1;
    const QString formulaField = formulaFieldOf(fromValue ? value->FieldName() : column->FieldName());
    const TndDataRecord* source = fromValue ? value->DataRecord() : item;
    if (formulaField.isEmpty() || !source)
        return;
    // Without a formula the text stays the number it came in as.
    if (const TndValue* formula = source->ValueByName(formulaField); formula && !formula->AsString().isEmpty())
        text = formula->AsString();
}

void TDealPaymentEditing::SetText(
    QString& text, TndDataRecord* item, TndValue* value, TndViewColumn* column, bool& allow)
{
    if (!value || !item)
        return;
    // Trimming comes before all checks, so a name of blanks only is refused as empty.
    text = text.trimmed();
    const QString field = value->FieldName();
    const int calcType = intOf(*item, kCalcType);

    if (isField(field, kName) && text.isEmpty())
        return RejectWithError(allow, QStringLiteral("合同支付项名称不允许为空，如需删除，请点击右键进行删除"));
    if (calcType == TDealPaymentData::kCalcResult
        && (isField(field, kName) || isField(field, kIsMinus) || isField(field, kStartedPrice)
            || isField(field, kRangePrice) || field.contains(kTotalPrice)))
        return RejectWithError(allow, QStringLiteral("固定项不可修改！"));
    // All conditions must hold for a refusal: a locked "bqwc*0.1" cannot be overwritten, while a
    // locked "1000+500" can, because it reads no variable.
    const QString formula = textOf(*item, kFormula);
    if (boolOf(*item, kLockedFormula) && field.startsWith(kTotalPrice) && !formula.isEmpty()
        && calcType != TDealPaymentData::kCalcManual && PayVariables::UsesAny(formula))
        return RejectWithError(allow, QStringLiteral("该支付(扣款)项已设置基数计算公式且被锁定，不可修改！"));
    if (refuseLocked(item, field, allow))
        return;

    // The start and the limit are known by the value's field. The current amount is known by its
    // column, since its value sits in a period row under a field named for the stage.
    if (isField(field, kStartedPrice))
        setLimitText(text, item, true, allow);
    else if (isField(field, kRangePrice))
        setLimitText(text, item, false, allow);
    else if (column && isField(column->FieldName(), kCurTotalPrice))
        setCurrentAmountText(text, item, value, allow);
}

// The result is read back from allow, which RejectWithError has to clear; for a locked item, an
// allow that is already false on entry also ends the edit.
bool TDealPaymentEditing::refuseLocked(TndDataRecord* item, const QString& field, bool& allow)
{
    if (!boolOf(*item, kLocked))
        return false;
    if (isField(field, kStartedPrice))
        RejectWithError(allow, QStringLiteral("该支付(扣款)项的起扣金额被锁定，不可修改！"));
    else if (isField(field, kRangePrice))
        RejectWithError(allow, QStringLiteral("该支付(扣款)项的付(扣)款限额被锁定，不可修改！"));
    else if (isField(field, kName) || isField(field, kIsMinus))
        RejectWithError(allow, QStringLiteral("该项已被锁定，不可修改！"));
    return !allow; // a locked item's amount stays editable
}

void TDealPaymentEditing::setLimitText(QString& text, TndDataRecord* item, bool started, bool& allow)
{
    // A nonzero accumulated amount means that the item has been measured, and from then on its
    // start and limit stay fixed.
    if (floatOf(*item, kTotalPrice) != 0) {
        return RejectWithError(allow,
            started ? QStringLiteral("该付(扣)款金额已经计量，不可修改起扣金额！")
                    : QStringLiteral("该付(扣)款金额已经计量，不可修改付(扣)款限额！"));
    }
    TndValue& formula = valueOf(*item, started ? kSFormula : kRFormula);
    if (isNumberText(text)) {
        const double number = CheckStringNull(text) ? 0 : ParseNumberText(text).value_or(0);
        if (refuseAmountBeyondDigits(number, allow))
            return;
        // With the old formula left in place, GetText would offer it for editing instead of the
        // new number.
        formula.Clear();
        return; // the number is stored as typed
    }
    // With a start threshold, bqwc is the end completion less that threshold, so a threshold built
    // on it would depend on itself. The test also catches ybbqwc, which contains bqwc.
    if (PayVariables::UsesCompletion(text)) {
        return RejectWithError(allow,
            started ? QStringLiteral("起扣金额不可引用“本期计算价”进行计算！")
                    : QStringLiteral("付(扣)款限额不可引用“本期计算价”进行计算！"));
    }
    // The start price passed is 0 because only bqwc reads it, and formulas with bqwc have just
    // been refused.
    double amount = 0;
    try {
        amount = m_items.PayFormula().Calculate(text, 0);
    } catch (const EFormulaError& error) {
        return RejectWithError(allow, error.userMessage());
    }
    if (refuseAmountBeyondDigits(amount, allow))
        return;
    // The formula goes to its own field and the cell gets the result: "htj*0.1" with a contract
    // price of 5000 leaves "500" in text.
    formula.SetAsString(text);
    text = amountText(amount);
}

bool TDealPaymentEditing::refuseAmountBeyondDigits(double amount, bool& allow)
{
    const QString error = FigureRangeError(TenderFigure::Amount, m_tender.DealPayDecimal().GetRoundingDigits(), amount);
    if (!error.isEmpty())
        RejectWithError(allow, error);
    return !allow;
}

QString TDealPaymentEditing::periodFiguresError(const TndDataRecord& item, TndDataRecord* row, int stage, double amount)
{
    const double previous = row ? floatOf(*row, TPhasePayData::PreTotalPriceField(stage)) : 0;
    const double replaced = row ? floatOf(*row, TPhasePayData::TotalPriceField(stage)) : 0;
    // The new amount replaces the one in the row. With 100 before, 30 in the row and 130
    // accumulated, typing 50 is a change of 20: the end amount and the accumulated amount both
    // become 150.
    const double change = amount - replaced;
    std::vector<TenderFigureValue> figures { { TenderFigure::Amount, amount },
        { TenderFigure::Amount, previous + amount }, { TenderFigure::Amount, floatOf(item, kTotalPrice) + change } };
    // The result item: the ordinary payments less the ordinary deductions.
    TPhasePayData* pay = m_tender.PhasePayData();
    if (pay && intOf(item, kCalcType) == TDealPaymentData::kCalcOrdinary) {
        // A deduction works the other way on the result: raising it by 20 lowers both totals by
        // 20.
        const double signedChange = boolOf(item, kIsMinus) ? -change : change;
        figures.push_back({ TenderFigure::Amount, pay->GetPayTotal(1) + signedChange });
        figures.push_back({ TenderFigure::Amount, pay->GetPayTotal(2) + signedChange });
    }
    return FigureRangeError(m_tender.DealPayDecimal().GetRoundingDigits(), figures);
}

std::optional<double> TDealPaymentEditing::typedAmount(
    const QString& text, double previous, TndDataRecord* item, bool& allow)
{
    if (isNumberText(text)) {
        const double number = CheckStringNull(text) ? 0 : ParseNumberText(text).value_or(0);
        return m_tender.DealPayDecimal().TotalPrice().RoundValue(number);
    }
    // Tested before the formula parser sees the text, so that a mistyped number gets the message
    // about numbers and not one about formulas.
    if (IsMalformedNumber(text)) {
        RejectWithError(allow, ndNotANumberText());
        return std::nullopt;
    }
    // The previous amount is tested as the period calculation tests it.
    const double rounded = m_tender.DealPayDecimal().TotalPrice().RoundValue(previous);
    try {
        // The start price counts only while nothing was paid before. With a start of 1000 and an
        // end completion of 1500, bqwc is 500 for the first payment; after an earlier payment, 0
        // is passed and bqwc is the current period's completion.
        return m_items.PayFormula().Calculate(text, rounded != 0 ? 0 : floatOf(*item, kStartedPrice));
    } catch (const EFormulaError& error) {
        RejectWithError(allow, error.userMessage());
        return std::nullopt;
    }
}

std::optional<double> TDealPaymentEditing::limitTypedAmount(TndDataRecord* item, double amount, double previous)
{
    const int id = intOf(*item, kID);
    const QString name = textOf(*item, kName);
    // Returning nothing, rather than 0, lets the callers leave the amount empty for an item that
    // has not started.
    if (!m_items.IsStartReached(id)) {
        ShowInfo(QStringLiteral("“%1”未达到起扣金额，本期金额计零。").arg(name));
        return std::nullopt;
    }
    const double limited = m_items.LimitAmount(id, amount, previous);
    // LimitAmount can move the amount either way, and the direction picks the message; an
    // unchanged amount is stored silently. Both arguments go into one arg call, so a "%2" inside
    // the name is not replaced.
    if (limited < amount)
        ShowInfo(QStringLiteral("“%1”已达扣款限额，本期金额计%2。").arg(name, amountText(limited)));
    else if (limited > amount)
        ShowInfo(QStringLiteral("“%1”已达计提期限，本期金额计%2。").arg(name, amountText(limited)));
    return limited;
}

void TDealPaymentEditing::setCurrentAmountText(QString& text, TndDataRecord* item, TndValue* value, bool& allow)
{
    TndValue& itemFormula = valueOf(*item, kFormula);
    if (m_tender.PhaseCount() <= 0) {
        // No amount is kept before a period exists; only the formula.
        if (isNumberText(text))
            itemFormula.Clear();
        else
            itemFormula.SetAsString(text);
        text.clear();
        return;
    }
    TPhasePayData* pay = m_tender.PhasePayData();
    TndDataRecord* row = value->DataRecord();
    const int stage = TPhasePayData::StageOfTotalPriceField(value->FieldName());
    // The pay data must be tested first, as the next test uses it to make sure that the row
    // belongs to the period and not to the item.
    if (!pay || row->DataSet() != &pay->nddPhasePay() || stage < 0) {
        allow = false; // the column is not bound to the period yet
        return;
    }
    const double previous = floatOf(*row, TPhasePayData::PreTotalPriceField(stage));
    const std::optional<double> amount = typedAmount(text, previous, item, allow);
    if (!amount || refuseAmountBeyondDigits(*amount, allow))
        return;
    // A stopped row skips the limits and their messages. Its amount counts as 0 in the range check
    // and is stored empty, but the typed formula is still kept.
    const bool stopped = boolOf(*row, kStopCalc);
    const std::optional<double> limited = stopped ? std::nullopt : limitTypedAmount(item, *amount, previous);
    if (const QString error = periodFiguresError(*item, row, stage, limited.value_or(0)); !error.isEmpty())
        return RejectWithError(allow, error);
    if (isNumberText(text))
        itemFormula.Clear();
    else
        itemFormula.SetAsString(text);
    // The row keeps whatever was typed, numbers included, while the item above keeps formulas
    // only.
    valueOf(*row, TPhasePayData::FormulaField(stage)).SetAsString(text);
    text = limited ? amountText(*limited) : QString();
}

void TDealPaymentEditing::NeedLookupRecord(TndDataRecord* item, TndViewColumn* column, const QString& typed)
{
    if (!item || !column || !isField(column->FieldName(), kCurTotalPrice))
        return;
    TPhasePayData* pay = m_tender.PhasePayData();
    IPaymentPeriod* period = m_tender.ViewedPeriod();
    const QString text = typed.trimmed();
    if (!pay || !period || !pay->IsOpen() || text.isEmpty())
        return;
    // This handler has no allow to hand back, so a local one serves the helpers, which show their
    // messages themselves.
    bool allow = true;
    const std::optional<double> amount = typedAmount(text, 0, item, allow);
    if (!amount || refuseAmountBeyondDigits(*amount, allow))
        return; // refused with the reason; no row was made

    const int stage = period->StageIndex();
    // With no row there is no previous amount, hence the 0 here and above; the formula therefore
    // sees the start price.
    const std::optional<double> limited = limitTypedAmount(item, *amount, 0);
    if (const QString error = periodFiguresError(*item, nullptr, stage, limited.value_or(0)); !error.isEmpty()) {
        ShowError(error);
        return;
    }
    // The row is added only after every refusal has had its chance, so a rejected text leaves no
    // empty row behind.
    TndDataRecord* row = pay->AddRecord(intOf(*item, kID));
    if (!row)
        return;
    valueOf(*row, TPhasePayData::FormulaField(stage)).SetAsString(text);
    if (!CheckNumeric(text))
        valueOf(*item, kFormula).SetAsString(text);
    // An item that has not started still gets its row and formula, but no amount is written.
    if (limited)
        valueOf(*row, TPhasePayData::TotalPriceField(stage)).SetAsFloat(*limited);
}
