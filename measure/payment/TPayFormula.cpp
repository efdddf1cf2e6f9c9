/*
 * Calculates payment formulas in which five variables stand for totals of the tender and its
 * viewed period. A formula is cut once into a shape, the fixed pieces around its variables, and
 * Calculate fills in the amounts and evaluates it. When the shape cannot be used compiled, the
 * amounts are written into the text and that text is evaluated. Between BeginBatch and the
 * matching EndBatch each total is kept after its first reading, so totals that change inside a
 * batch are not seen until it ends.
 */
#include "measure/payment/TPayFormula.h"

#include "measure/payment/IPaymentOwner.h"
#include "project/properties/TCalcDecimal.h"
#include "project/util/Formula.h"
#include "project/util/RoundUtils.h"

#include <cmath>

namespace
{

const QString kHtj = QStringLiteral("htj");
const QString kKgyfk = QStringLiteral("kgyfk");
const QString kClyfk = QStringLiteral("clyfk");
const QString kYbbqwc = QStringLiteral("ybbqwc");
const QString kBqwc = QStringLiteral("bqwc");

// This is a plain search without word boundaries, so the letters also match inside a longer word.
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
    // The brackets keep a sign from meeting an operator: "5-htj" with -3 becomes "5-(-3)".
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

bool PayVariables::UsesCommencementAdvance(const QString& formula)
{
    return holds(formula, kKgyfk);
}

bool PayVariables::UsesAdvance(const QString& formula)
{
    return holds(formula, kKgyfk) || holds(formula, kClyfk);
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
    // The reference points into m_shapes. It stays good because Substitute below asks for this
    // same formula, which is already there, so nothing is inserted or cleared meanwhile.
    const Shape& shape = shapeFor(formula);
    FormulaResult result;
    QString text;
    if (!shape.direct && shape.formula.IsCompiled()) {
        // The amounts go straight into the formula read once.
        m_slots.clear();
        for (const int variable : shape.variables)
            m_slots.push_back(variableSlot(variable, startedPrice));
        result = shape.formula.Evaluate(m_slots);
        // The text with its amounts is built only on failure, for the exception.
        if (!result.value)
            text = shape.formula.Text(m_slots);
    } else {
        text = Substitute(formula, startedPrice);
        // A text always has the same value: each is evaluated once.
        if (const auto cached = m_results.constFind(text); cached != m_results.constEnd()) {
            result = *cached;
        } else {
            result = EvaluateFormula(text);
            // Changed totals need no clearing here, because the amounts are part of the key; only
            // the size does.
            if (m_results.size() >= kMaxResults)
                m_results.clear();
            m_results.insert(text, result);
        }
    }
    if (!result.value) // the user knows the formula as typed, not with the amounts in it
        throw EFormulaError(QStringLiteral("公式“%1”有误：%2").arg(formula.simplified(), result.error), text);
    return roundAmount(*result.value);
}

const TPayFormula::Shape& TPayFormula::shapeFor(const QString& formula)
{
    auto found = m_shapes.constFind(formula);
    if (found == m_shapes.constEnd()) {
        // Clearing ends every reference handed out before, so a shape must not be held across a
        // call with another formula.
        if (m_shapes.size() >= kMaxShapes)
            m_shapes.clear();
        found = m_shapes.insert(formula, shapeOf(formula));
    }
    return *found;
}

// The five variables replaced in their order, each occurrence by a mark of
// its number that holds no letter (as the amounts hold none), so that the
// shape keeps the meaning of replacing them one after the other.
TPayFormula::Shape TPayFormula::shapeOf(const QString& formula)
{
    const QChar open(1);
    const QChar close(2);
    Shape shape;
    // A formula that already holds a mark character could not be told from a marked one, so it is
    // left to direct replacement.
    if (formula.contains(open) || formula.contains(close)) {
        shape.direct = true;
        return shape;
    }
    QString marked = formula;
    // The order matters: with bqwc ahead of ybbqwc, the longer name would be broken into "yb" and
    // a mark.
    const QString* variables[] = { &kHtj, &kKgyfk, &kClyfk, &kYbbqwc, &kBqwc };
    for (int i = 0; i < 5; ++i) {
        if (holds(marked, *variables[i]))
            marked.replace(*variables[i], QString(open) + QChar(u'0' + i) + close, Qt::CaseInsensitive);
    }
    // "htj*0.1+ybbqwc" gives the variables 0 and 3 and the pieces "", "*0.1+" and "". There is
    // always one piece more than there are variables, which Substitute relies on.
    qsizetype from = 0;
    for (qsizetype at = marked.indexOf(open); at >= 0; at = marked.indexOf(open, from)) {
        shape.pieces << marked.mid(from, at - from);
        shape.variables.push_back(marked.at(at + 1).unicode() - u'0');
        // A mark is three characters long: open, digit, close.
        from = at + 3;
    }
    shape.pieces << marked.mid(from);
    shape.formula = TFormulaTemplate(shape.pieces);
    return shape;
}

unsigned TPayFormula::VariablesOf(const QString& formula)
{
    const Shape& shape = shapeFor(formula);
    // A formula holding the marks themselves is replaced as it is: any
    // variable may come out of it.
    if (shape.direct)
        return 0x1f;
    unsigned variables = 0;
    for (const int variable : shape.variables)
        variables |= 1u << variable;
    return variables;
}

QString TPayFormula::variableText(int variable, double startedPrice)
{
    return variableSlot(variable, startedPrice).text;
}

// The amount of a variable as it stands in a formula, read back as a number
// once; kept while a batch is open.
TFormulaTemplate::Slot TPayFormula::variableSlot(int variable, double startedPrice)
{
    // The completion depends on the start price, so its slots are kept by price, while the other
    // four variables have one slot each.
    if (variable == kCompletion) {
        if (m_batchLevel > 0) {
            for (const auto& [price, slot] : m_completionSlots)
                if (price == startedPrice)
                    return slot;
        }
        TFormulaTemplate::Slot slot(amountText(completion(startedPrice)));
        if (m_batchLevel > 0)
            m_completionSlots.emplace_back(startedPrice, slot);
        return slot;
    }
    std::optional<TFormulaTemplate::Slot>& cached = m_variableSlots[size_t(variable)];
    if (cached)
        return *cached;
    double amount = 0;
    switch (variable) {
    case 0:
        amount = m_tender.ContractPrice();
        break;
    case 1:
        amount = m_tender.StartedSubsist();
        break;
    case 2:
        amount = m_tender.MaterialSubsist();
        break;
    default:
        amount = chapterTotal();
        break;
    }
    TFormulaTemplate::Slot slot(amountText(amount));
    // Outside a batch nothing is stored, so each call reads the total afresh.
    if (m_batchLevel > 0)
        cached = slot;
    return slot;
}

bool TPayFormula::FailsForMissingContractPrice(const QString& formula, double startedPrice)
{
    // The formula is not tested with the price of 0 itself, so "htj+1" gives true as well; the
    // answer has a meaning only for a formula known to have failed.
    if (m_tender.ContractPrice() != 0 || !(VariablesOf(formula) & 1u))
        return false;
    const Shape& shape = shapeFor(formula);
    if (shape.direct)
        return false;
    // The same formula with a contract price of 1 in place of the missing one.
    std::vector<TFormulaTemplate::Slot> slots;
    for (const int variable : shape.variables)
        slots.push_back(
            variable == 0 ? TFormulaTemplate::Slot(QStringLiteral("1")) : variableSlot(variable, startedPrice));
    // For "1000/htj" the probe evaluates 1000/1. A value here shows that the missing price was the
    // only obstacle.
    const FormulaResult probe
        = shape.formula.IsCompiled() ? shape.formula.Evaluate(slots) : EvaluateFormula(shape.formula.Text(slots));
    return probe.value.has_value();
}

QString TPayFormula::Substitute(const QString& formula, double startedPrice)
{
    const Shape& shape = shapeFor(formula);
    if (shape.direct)
        return substituteDirectly(formula, startedPrice);
    // Pieces and amounts alternate: with a contract price of 5000, "htj*0.1" is put together from
    // "", "5000" and "*0.1".
    QString text = shape.pieces.first();
    for (size_t i = 0; i < shape.variables.size(); ++i)
        text += variableText(shape.variables[i], startedPrice) + shape.pieces[qsizetype(i) + 1];
    return text;
}

QString TPayFormula::substituteDirectly(const QString& formula, double startedPrice)
{
    QString text = formula;
    const QString* variables[] = { &kHtj, &kKgyfk, &kClyfk, &kYbbqwc, &kBqwc };
    // Each pass works on the text left by the one before, in the same order as in shapeOf.
    for (int i = 0; i < 5; ++i) {
        if (holds(text, *variables[i]))
            text.replace(*variables[i], variableText(i, startedPrice), Qt::CaseInsensitive);
    }
    return text;
}

void TPayFormula::BeginBatch()
{
    // Batches may be nested; only the outermost end drops the kept totals.
    ++m_batchLevel;
}

void TPayFormula::EndBatch()
{
    // An end without a begin is ignored, so the level cannot go below zero.
    if (m_batchLevel > 0 && --m_batchLevel == 0) {
        m_chapterTotal.reset();
        m_periodTotal.reset();
        m_endTotal.reset();
        m_variableSlots = {};
        m_completionSlots.clear();
    }
}

double TPayFormula::chapterTotal()
{
    IPaymentPeriod* period = m_tender.ViewedPeriod();
    // The connection is tested before the kept total, so a disconnected period gives 0 even inside
    // a batch.
    if (!period || !period->IsConnected())
        return 0;
    if (m_chapterTotal)
        return *m_chapterTotal;
    const double total = period->ChapterGatherTotal(1);
    if (m_batchLevel > 0)
        m_chapterTotal = total;
    return total;
}

double TPayFormula::stageTotal(StagePeriod which)
{
    IPaymentPeriod* period = m_tender.ViewedPeriod();
    if (!period || !period->IsConnected())
        return 0;
    // The reference picks which of the two totals is read and filled, so the current and the end
    // total never mix.
    std::optional<double>& cached = which == StagePeriod::Current ? m_periodTotal : m_endTotal;
    if (cached)
        return *cached;
    const double total = period->StageBillsTotal(which, MeasureKind::Gather);
    if (m_batchLevel > 0)
        cached = total;
    return total;
}

double TPayFormula::completion(double startedPrice)
{
    IPaymentPeriod* period = m_tender.ViewedPeriod();
    if (!period || !period->IsConnected())
        return 0;
    if (startedPrice == 0)
        return stageTotal(StagePeriod::Current);
    // An end total of 1500 with a start of 1000 gives 500. Below the start the result is negative
    // and enters the formula in brackets.
    return stageTotal(StagePeriod::End) - startedPrice;
}

double TPayFormula::roundAmount(double value) const
{
    // Without decimal settings the general rounding of total prices applies.
    return m_decimal ? m_decimal->TotalPrice().RoundValue(value) : RoundTotalPrice(value);
}
