/*
 * Calculates payment formulas in which named variables stand for amounts of the tender and its
 * viewed period. Calculate replaces the variables by numbers, has the resulting text evaluated and
 * rounds the value as a total price. Totals of the period are read on demand and kept only between
 * BeginBatch and EndBatch, so measurement data must not change inside a batch if the formulas are
 * to see it.
 */
#include "measure/TPayFormula.h"

#include "measure/IPaymentOwner.h"
#include "project/Formula.h"
#include "project/RoundUtils.h"
#include "project/TCalcDecimal.h"

#include <cmath>

namespace
{

const QString kHtj = QStringLiteral("htj");
const QString kKgyfk = QStringLiteral("kgyfk");
const QString kClyfk = QStringLiteral("clyfk");
const QString kYbbqwc = QStringLiteral("ybbqwc");
const QString kBqwc = QStringLiteral("bqwc");

bool holds(const QString& text, const QString& variable)
{
    return text.contains(variable, Qt::CaseInsensitive);
}

// The amount as it stands in a formula: plain decimals also where the
// general format would switch to an exponent, which formulas cannot read.
QString amountText(double value)
{
    const QString text
        = std::isfinite(value) && std::fabs(value) >= 1e15 ? QString::number(value, 'f', 0) : FloatToText(value, 15);
    // The brackets keep a sign from meeting an operator: 5-htj with -3 becomes 5-(-3), not 5--3.
    return value < 0 ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

} // namespace

bool PayVariables::UsesAny(const QString& formula)
{
    for (const QString* variable : { &kHtj, &kKgyfk, &kClyfk, &kBqwc }) // ybbqwc holds bqwc
        if (holds(formula, *variable))
            return true;
    return false;
}

bool PayVariables::UsesCompletion(const QString& formula)
{
    return holds(formula, kBqwc);
}

TPayFormula::TPayFormula(IPaymentOwner& tender, const TCalcDecimal* decimal)
    : m_tender(tender)
    , m_decimal(decimal)
{
}

double TPayFormula::Calculate(const QString& formula, double startedPrice)
{
    m_formula = formula;
    m_startedPrice = startedPrice;
    const QString text = Substitute(formula, startedPrice);
    const FormulaResult result = EvaluateFormula(text);
    if (!result.value) // the user knows the formula as typed, not with the amounts in it
        throw EFormulaError(QStringLiteral("公式“%1”有误：%2").arg(formula.simplified(), result.error), text);
    return roundAmount(*result.value);
}

QString TPayFormula::Substitute(const QString& formula, double startedPrice)
{
    QString text = formula;
    const auto replace = [&text](const QString& variable, auto amount) {
        // The amount is passed as a function and asked for only when the variable occurs, so a
        // formula without it costs no query.
        if (holds(text, variable))
            text.replace(variable, amountText(amount()), Qt::CaseInsensitive);
    };
    replace(kHtj, [this] { return m_tender.ContractPrice(); });
    replace(kKgyfk, [this] { return m_tender.StartedSubsist(); });
    replace(kClyfk, [this] { return m_tender.MaterialSubsist(); });
    // Must come before bqwc, which is part of this name: with a bqwc of 500 the reverse order
    // would turn ybbqwc into yb500.
    replace(kYbbqwc, [this] { return chapterTotal(); });
    replace(kBqwc, [this, startedPrice] { return completion(startedPrice); });
    return text;
}

void TPayFormula::BeginBatch()
{
    ++m_batchLevel;
}

void TPayFormula::EndBatch()
{
    // Batches nest, and the totals are dropped when the outermost one closes. A surplus call
    // changes nothing because the level never falls below zero.
    if (m_batchLevel > 0 && --m_batchLevel == 0) {
        m_chapterTotal.reset();
        m_periodTotal.reset();
        m_endTotal.reset();
    }
}

double TPayFormula::chapterTotal()
{
    IPaymentPeriod* period = m_tender.ViewedPeriod();
    // Tested before the cache, so a period that disconnects during a batch yields 0 rather than a
    // kept total.
    if (!period || !period->IsConnected())
        return 0;
    if (m_chapterTotal)
        return *m_chapterTotal;
    const double total = period->ChapterGatherTotal(1);
    if (m_batchLevel > 0)
        m_chapterTotal = total;
    return total;
}

double TPayFormula::stageTotal(int which)
{
    IPaymentPeriod* period = m_tender.ViewedPeriod();
    if (!period || !period->IsConnected())
        return 0;
    std::optional<double>& cached = which == 1 ? m_periodTotal : m_endTotal;
    if (cached)
        return *cached;
    const double total = period->StageBillsTotal(which, 4);
    if (m_batchLevel > 0)
        cached = total;
    return total;
}

double TPayFormula::completion(double startedPrice)
{
    IPaymentPeriod* period = m_tender.ViewedPeriod();
    if (!period || !period->IsConnected())
        return 0;
    // A started price switches from the period's own total to the running total less that price:
    // 1200 to date with 1000 started gives 200.
    if (startedPrice == 0)
        return stageTotal(1);
    return stageTotal(2) - startedPrice;
}

double TPayFormula::roundAmount(double value) const
{
    return m_decimal ? m_decimal->TotalPrice().RoundValue(value) : RoundTotalPrice(value);
}
