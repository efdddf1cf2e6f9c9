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
    // A text always has the same value: each is evaluated once.
    FormulaResult result;
    if (const auto cached = m_results.constFind(text); cached != m_results.constEnd()) {
        result = *cached;
    } else {
        result = EvaluateFormula(text);
        if (m_results.size() >= kMaxResults)
            m_results.clear();
        m_results.insert(text, result);
    }
    if (!result.value) // the user knows the formula as typed, not with the amounts in it
        throw EFormulaError(QStringLiteral("公式“%1”有误：%2").arg(formula.simplified(), result.error), text);
    return roundAmount(*result.value);
}

// The five variables replaced in their order, each occurrence by a mark of
// its number that holds no letter (as the amounts hold none), so that the
// shape keeps the meaning of replacing them one after the other.
TPayFormula::Shape TPayFormula::shapeOf(const QString& formula)
{
    const QChar open(1);
    const QChar close(2);
    Shape shape;
    if (formula.contains(open) || formula.contains(close)) {
        shape.direct = true;
        return shape;
    }
    QString marked = formula;
    const QString* variables[] = { &kHtj, &kKgyfk, &kClyfk, &kYbbqwc, &kBqwc };
    for (int i = 0; i < 5; ++i) {
        if (holds(marked, *variables[i]))
            marked.replace(*variables[i], QString(open) + QChar(u'0' + i) + close, Qt::CaseInsensitive);
    }
    qsizetype from = 0;
    for (qsizetype at = marked.indexOf(open); at >= 0; at = marked.indexOf(open, from)) {
        shape.pieces << marked.mid(from, at - from);
        shape.variables.push_back(marked.at(at + 1).unicode() - u'0');
        from = at + 3;
    }
    shape.pieces << marked.mid(from);
    return shape;
}

QString TPayFormula::variableText(int variable, double startedPrice)
{
    if (variable == kCompletion) {
        if (m_batchLevel > 0) {
            for (const auto& [price, text] : m_completionTexts)
                if (price == startedPrice)
                    return text;
        }
        const QString text = amountText(completion(startedPrice));
        if (m_batchLevel > 0)
            m_completionTexts.emplace_back(startedPrice, text);
        return text;
    }
    std::optional<QString>& cached = m_variableTexts[size_t(variable)];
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
    const QString text = amountText(amount);
    if (m_batchLevel > 0)
        cached = text;
    return text;
}

QString TPayFormula::Substitute(const QString& formula, double startedPrice)
{
    auto found = m_shapes.constFind(formula);
    if (found == m_shapes.constEnd()) {
        if (m_shapes.size() >= kMaxShapes)
            m_shapes.clear();
        found = m_shapes.insert(formula, shapeOf(formula));
    }
    const Shape& shape = *found;
    if (shape.direct)
        return substituteDirectly(formula, startedPrice);
    QString text = shape.pieces.first();
    for (size_t i = 0; i < shape.variables.size(); ++i)
        text += variableText(shape.variables[i], startedPrice) + shape.pieces[qsizetype(i) + 1];
    return text;
}

QString TPayFormula::substituteDirectly(const QString& formula, double startedPrice)
{
    QString text = formula;
    const QString* variables[] = { &kHtj, &kKgyfk, &kClyfk, &kYbbqwc, &kBqwc };
    for (int i = 0; i < 5; ++i) {
        if (holds(text, *variables[i]))
            text.replace(*variables[i], variableText(i, startedPrice), Qt::CaseInsensitive);
    }
    return text;
}

void TPayFormula::BeginBatch()
{
    ++m_batchLevel;
}

void TPayFormula::EndBatch()
{
    if (m_batchLevel > 0 && --m_batchLevel == 0) {
        m_chapterTotal.reset();
        m_periodTotal.reset();
        m_endTotal.reset();
        m_variableTexts = {};
        m_completionTexts.clear();
    }
}

double TPayFormula::chapterTotal()
{
    IPaymentPeriod* period = m_tender.ViewedPeriod();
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
    if (startedPrice == 0)
        return stageTotal(1);
    return stageTotal(2) - startedPrice;
}

double TPayFormula::roundAmount(double value) const
{
    return m_decimal ? m_decimal->TotalPrice().RoundValue(value) : RoundTotalPrice(value);
}
