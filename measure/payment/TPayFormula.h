#pragma once

#include "measure/measurement/MeasureKind.h"
#include "project/util/Formula.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

class IPaymentOwner;
class TCalcDecimal;

// The variables of payment formulas, each recognised ignoring letter case:
//   htj     合同价, the contract price
//   kgyfk   开工预付款, the commencement advance
//   clyfk   材料预付款, the material advance
//   ybbqwc  本期完成 of chapter 100 in the viewed stage
//   bqwc    本期完成, the completion of the viewed stage
// ybbqwc is replaced before bqwc, which it contains.
namespace PayVariables
{
// Whether the formula holds any of the five variables.
bool UsesAny(const QString& formula);
// Whether the formula holds the completion (bqwc, also inside ybbqwc).
bool UsesCompletion(const QString& formula);
// Whether the formula holds the commencement advance (kgyfk).
bool UsesCommencementAdvance(const QString& formula);
// Whether the formula holds either advance (kgyfk, clyfk).
bool UsesAdvance(const QString& formula);
} // namespace PayVariables

// Evaluates a payment formula of the open tender: the variables become the
// tender's and the viewed stage's amounts, the arithmetic goes through
// EvaluateExprs and the result is rounded to the payment digits.
class TPayFormula
{
public:
    // Rounds with decimal's amount setting; without one with RoundTotalPrice.
    explicit TPayFormula(IPaymentOwner& tender, const TCalcDecimal* decimal = nullptr);
    TPayFormula(const TPayFormula&) = delete;
    TPayFormula& operator=(const TPayFormula&) = delete;

    void SetDecimal(const TCalcDecimal* decimal) { m_decimal = decimal; }

    // Stores both and returns the rounded value of the formula. With a start
    // threshold the completion counts only above it (see Substitute). Raises
    // EFormulaError when the formula cannot be evaluated.
    double Calculate(const QString& formula, double startedPrice);
    // The formula with each variable replaced by its amount: plain decimals
    // of at most 15 significant digits, a negative amount in brackets so that
    // a power or a sign in front of it keeps its meaning. bqwc is 0 without a
    // period; with startedPrice 0 the completion of this period, else the
    // completion to the end of this period less startedPrice.
    QString Substitute(const QString& formula, double startedPrice);
    // Whether a formula that cannot be evaluated fails only because the
    // contract price (htj) is still 0, as in a new tender whose properties
    // are not filled in: it reads htj and evaluates once htj is not 0.
    bool FailsForMissingContractPrice(const QString& formula, double startedPrice);

    // The variables the formula reads, one bit each in the order they are
    // replaced: 1 htj, 2 kgyfk, 4 clyfk, 8 ybbqwc, 16 bqwc (ybbqwc alone
    // does not read bqwc).
    unsigned VariablesOf(const QString& formula);

    const QString& Formula() const { return m_formula; }
    double StartedPrice() const { return m_startedPrice; }

    // While a batch is open the stage totals are read once and reused, so a
    // calculation whose formulas share a total computes it once. Nested
    // batches join the outer one.
    void BeginBatch();
    void EndBatch();
    class Batch
    {
    public:
        explicit Batch(TPayFormula& formula)
            : m_formula(formula)
        {
            m_formula.BeginBatch();
        }
        ~Batch() { m_formula.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TPayFormula& m_formula;
    };

private:
    // A formula cut at its variables: pieces[0], variable 0, pieces[1] ...
    // (variables numbered in the order they are replaced, 4 the completion).
    // direct: the formula holds the marks themselves and is replaced as it is.
    struct Shape {
        QStringList pieces;
        std::vector<int> variables;
        bool direct = false;
        // The pieces read once as a formula around the variables.
        TFormulaTemplate formula;
    };
    static constexpr int kCompletion = 4;
    static constexpr qsizetype kMaxShapes = 512;
    static constexpr qsizetype kMaxResults = 2048;
    static Shape shapeOf(const QString& formula);
    const Shape& shapeFor(const QString& formula);
    QString variableText(int variable, double startedPrice);
    TFormulaTemplate::Slot variableSlot(int variable, double startedPrice);
    QString substituteDirectly(const QString& formula, double startedPrice);
    double chapterTotal();
    double stageTotal(StagePeriod period);
    double completion(double startedPrice);
    double roundAmount(double value) const;

    IPaymentOwner& m_tender;
    const TCalcDecimal* m_decimal;
    QString m_formula;
    double m_startedPrice = 0;
    int m_batchLevel = 0;
    std::optional<double> m_chapterTotal;
    std::optional<double> m_periodTotal;
    std::optional<double> m_endTotal;
    // Kept for the batch: the amounts as they stand in a formula.
    std::array<std::optional<TFormulaTemplate::Slot>, 4> m_variableSlots;
    std::vector<std::pair<double, TFormulaTemplate::Slot>> m_completionSlots;
    // The amounts of the formula being calculated.
    std::vector<TFormulaTemplate::Slot> m_slots;
    // The values of the texts evaluated lately.
    QHash<QString, FormulaResult> m_results;
    // The shapes of the formulas met so far.
    QHash<QString, Shape> m_shapes;
};
