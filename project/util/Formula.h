#pragma once

#include "platform/QmError.h"

#include <QString>
#include <optional>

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

// The value of the formula; raises EFormulaError with the reason otherwise.
double EvaluateExprs(const QString& text);
