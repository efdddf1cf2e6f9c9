#pragma once

#include "printcom/formula/TPrintComFormula.h"

#include <QVariant>
#include <QVector>

// The value model of report formulas: a value is empty, a number, a Boolean,
// a date-time or a text. Arithmetic turns texts into numbers (a text that is
// no number raises EPrintComError), an empty value counts as 0.
namespace FormulaValue
{
bool isEmpty(const QVariant& v);
bool isText(const QVariant& v);
double toNumber(const QVariant& v);
// The text form of a value (a real in up to 15 significant digits).
QString toText(const QVariant& v);
QVariant add(const QVariant& a, const QVariant& b);
// Texts compare as texts, everything else as numbers; empty is below all.
int compare(const QVariant& a, const QVariant& b);
// Equal as variants (the key comparisons of grouping functions).
bool same(const QVariant& a, const QVariant& b);
// The empty value of a field's data type.
QVariant emptyOf(int dataType);
} // namespace FormulaValue

// The values an operand stands for during one evaluation: a field's or a
// result's list, or one value (parameter, constant) repeated for every row.
class TOperandValues
{
public:
    TOperandValues() = default;
    TOperandValues(const TOprValRec& operand, const QVector<QVariant>* result);

    // Rows it contributes to an element-by-element operation (1 for a
    // single value).
    int length() const;
    // Value i; a list shorter than i repeats its last value, an empty list
    // gives an empty value.
    QVariant at(int i) const;
    bool isField() const { return m_field != nullptr; }
    bool isParam() const { return m_param != nullptr; }
    bool isNumberConstant() const { return m_kind == OperandKind::Number; }
    bool isResult() const { return m_kind == OperandKind::Result; }
    TFieldRec* field() const { return m_field; }
    // The list behind a field or result operand (its first length() values
    // count); nullptr for a single value.
    const QVector<QVariant>* list() const { return m_field ? &m_field->Values : m_list; }
    TParamRec* param() const { return m_param; }
    // The single value of a parameter or constant, the first of a list.
    QVariant first() const { return at(0); }

private:
    int m_kind = OperandKind::NoValue;
    QVariant m_single;
    TFieldRec* m_field = nullptr;
    TParamRec* m_param = nullptr;
    const QVector<QVariant>* m_list = nullptr;
};

// The first value of an argument as an integer (0 for no finite number).
int ArgInt(const TOperandValues& a);

// Runs a binary operator element by element (assignment and index included).
void RunBinaryOperator(int code, const TOperandValues& left, const TOperandValues& right, QVector<QVariant>& out);
// Runs the function of an operation code over its arguments into result.
void RunFormulaFunction(int code, std::vector<TOperandValues>& args, QVector<QVariant>& result, IFormulaOwner* owner);

// Writes a value list into a field: the field's count becomes values' size.
void StoreFieldValues(TFieldRec& field, const QVector<QVariant>& values);
// The field's values in use.
QVector<QVariant> FieldValues(const TFieldRec& field);
