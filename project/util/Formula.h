#pragma once

#include "platform/QmError.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Arithmetic formulas as users type them into quantity and amount cells:
// decimal numbers, + - * / (also × ÷ and full-width forms), ^ (power, to the
// right), a trailing % (hundredths), brackets ( ) [ ] { }, blanks, and one
// leading "=". Nothing else is evaluated: no names, no functions, no script.
// An invalid formula, a division by zero or a result out of range is an
// error with a Chinese message, never a silent 0.

QM_DECLARE_ERROR(EFormulaError, EQmError);

inline constexpr int kMaxFormulaLength = 10000; // characters
inline constexpr int kMaxFormulaDepth = 100; // nested brackets, signs and powers

struct FormulaResult {
    std::optional<double> value;
    QString error; // the reason when there is no value
};

FormulaResult EvaluateFormula(const QString& text);

// A figure typed where a formula may stand: an empty text is 0, a number its
// value, a formula its result. A text with no operator that is no number
// is refused with the one message of every list (ndNotANumberText); a
// formula that does not read, with the formula's reason.
FormulaResult EvaluateTypedFigure(const QString& text);
// A text made of digits and decimal points alone (a sign before them) that
// is no number, such as "1.2.3": where formulas may name variables, this is
// still a number typed wrong, not a formula.
bool IsMalformedNumber(const QString& text);

// The value of the formula; raises EFormulaError with the reason otherwise.
double EvaluateExprs(const QString& text);

// A formula whose text is made of fixed pieces with numbers put between them
// at each evaluation (the slots), read once: Evaluate(texts) gives exactly
// what EvaluateFormula gives for pieces[0] + texts[0] + pieces[1] + ...
// Where a slot's text is a plain decimal, or one with a minus in brackets
// "(-12.5)", the numbers go straight into the arithmetic read before;
// otherwise, and for pieces that do not read as a formula around their
// slots, the joined text is evaluated as it stands.
class TFormulaTemplate
{
public:
    // A slot's text, read once as a number when it is one the arithmetic can
    // take in place of the text.
    struct Slot {
        Slot(const QString& text = {});
        QString text;
        bool readable = false;
        bool bracketed = false; // "(-12.5)"
        double value = 0;
    };

    // pieces: one more than there are slots.
    explicit TFormulaTemplate(const QStringList& pieces = { QString() });

    FormulaResult Evaluate(const std::vector<Slot>& slots) const;
    FormulaResult Evaluate(const std::vector<QString>& slotTexts) const;
    // The joined text.
    QString Text(const std::vector<Slot>& slots) const;
    QString Text(const std::vector<QString>& slotTexts) const;
    // The pieces read as a formula around their slots.
    bool IsCompiled() const { return m_compiled; }

    enum class Op { Number, Slot, Add, Subtract, Multiply, Divide, Negate, Power, Percent };
    // One step of the arithmetic, in the order the parser takes them.
    struct Step {
        Op op;
        double value;
        int slot;
    };

private:
    double run(const std::vector<Slot>& slots) const;
    static double binary(Op op, double a, double b);

    QStringList m_pieces;
    qsizetype m_fixedLength = 0;
    bool m_compiled = false;
    std::vector<Step> m_program;
    // How deep in brackets, signs and powers each slot stands.
    std::vector<int> m_slotDepths;
};
