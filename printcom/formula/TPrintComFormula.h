#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

// What a formula needs of the report it belongs to: its fields and
// parameters, and the query of the "sql" function.
class IFormulaOwner
{
public:
    virtual ~IFormulaOwner() = default;
    virtual TFieldRec* FindFieldByID(int id) const = 0;
    virtual TFieldRec* FindFieldByName(const QString& name) const = 0;
    virtual TParamRec* FindParamByID(int id) const = 0;
    virtual TParamRec* FindParamByName(const QString& name) const = 0;
    // Runs a read-only query of the report's data source with its parameters
    // bound; one list of values per result column. The default has no source.
    virtual QList<QVariantList> RunFormulaQuery(const QString& sql, const QVariantList& params);
};

// Kinds of the operands of a compiled formula.
namespace OperandKind
{
inline constexpr int Param = 0;
inline constexpr int Field = 1;
inline constexpr int Result = -1;
inline constexpr int Number = -2;
inline constexpr int NoValue = -3;
inline constexpr int Text = 11;
} // namespace OperandKind

// An operand of the postfix program.
struct TOprValRec {
    int Kind = OperandKind::NoValue;
    QVariant Value;
    TFieldRec* Field = nullptr;
    TParamRec* Param = nullptr;
};

// An operator of the postfix program: binary operators and brackets have
// arity kind 1, functions 0 with their argument count.
struct TOprIcoRec {
    QString Name;
    int Code = 0;
    int Arity = 1;
    int ArgCount = 0;
};

// A named formula of a template ("计算式信息"). The expression is compiled
// once into a postfix program over the report's fields and parameters and
// run on demand; assignments and writing functions change fields and
// parameters. A formula that does not compile is inert.
class TPrintComFormula
{
public:
    explicit TPrintComFormula(IFormulaOwner* owner = nullptr);

    QString Name;
    int ID = -1;
    QString Expression;
    IFormulaOwner* Owner = nullptr;
    bool Compiled = false;
    bool SyntaxOK = false;
    std::vector<TOprValRec> Operands;
    std::vector<TOprIcoRec> Operators;
    // Why the last compilation failed (empty when it succeeded); the report
    // shows it once.
    QString ErrorText;

    // Stores the text and compiles it against the owner.
    void SetExpression(const QString& text);
    // Compiles Expression again (after the owner's fields were read).
    void Compile();
    // Runs the program when compiled; evaluation errors raise EPrintComError.
    void Calculate();

    // Nesting deeper than this fails to compile.
    static constexpr int kMaxDepth = 256;

private:
    // Result lists of earlier runs, kept for their memory: a report runs its
    // formulas over long columns, and fresh lists cost more than the work.
    std::vector<QVector<QVariant>> m_spareResults;
};

// The operation code of a name (case-insensitive), 0 for none.
int FormulaOperationCode(const QString& name);
// The syntax check of a formula text as written.
bool CheckFormulaSyntax(const QString& text);

// An amount as Chinese capitals: 1234.56 → 壹仟贰佰叁拾肆元伍角陆分.
QString ConvertCap(double amount);
// A date as Chinese text; every Y, M, D of the format becomes year + 年,
// month + 月, day + 日.
QString ConvertDateCap(const QString& format, const QDate& date);
