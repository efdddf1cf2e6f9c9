// Report formulas: the syntax check, compilation, element-by-element
// evaluation over fields and parameters, and the capital texts.
#include "tests/printcom/FormulaFixture.h"

#include <gtest/gtest.h>

namespace
{

// Gives each test three filled fields of four rows and an empty field 3 for results. They can be
// addressed by ID, as f(1), or by name, as 数量.
class FormulaTest : public ::testing::Test
{
protected:
    FormulaTest()
        : f1(owner.field(1, QStringLiteral("数量"), { 1.0, 2.0, 3.0, 4.0 }))
        , f2(owner.field(2, QStringLiteral("单价"), { 10.0, 20.0, 30.0, 40.0 }))
        , f3(owner.field(3, QStringLiteral("金额"), {}))
        , f4(owner.field(4, QStringLiteral("其他"), { 2.0, 4.0, 6.0, 8.0 }))
    {
    }

    // Must stay declared ahead of the references: members are initialised in order of declaration,
    // and f1 to f4 are bound to records that owner creates.
    FormulaOwner owner;
    TFieldRec& f1;
    TFieldRec& f2;
    TFieldRec& f3;
    TFieldRec& f4;
};

TEST_F(FormulaTest, AssignsAProductToEveryRowOfAField)
{
    // Evaluated row by row, 1×10, 2×20 and so on. Field 3 starts empty and takes its row count
    // from the operands; the second formula then overwrites these four rows.
    ASSERT_TRUE(owner.run(QStringLiteral("f(3):=f(1)*f(2)")));
    EXPECT_EQ(numbersOf(f3), (std::vector<double> { 10, 40, 90, 160 }));
    ASSERT_TRUE(owner.run(QStringLiteral("金额:=数量*2")));
    EXPECT_EQ(numbersOf(f3), (std::vector<double> { 2, 4, 6, 8 }));
}

struct EvalCase {
    const char* expression;
    std::vector<double> expected; // of field 3
};

TEST_F(FormulaTest, EvaluatesOperatorsWithTheirPriorities)
{
    // Comparisons and and/or give 1 or 0. In the mixed case the second row is 2×20 + 4/2 = 42.
    // Indexes in brackets count from 0, so f(2)[f(1)-1] returns the column itself, while
    // f(2)[f(1)] shifts it up by one and its last row asks for index 4 of four values, which reads
    // as 0. For round, the inputs 0.5, 1, 1.5 and 2 become 0, 1, 2 and 2.
    const EvalCase cases[] = {
        { "f(3):=8/4/2", { 1 } }, // divisions left to right; constants give one row
        { "f(3):=f(1)/0", { 0, 0, 0, 0 } }, // division by zero gives 0
        { "f(3):=(-f(1))", { -1, -2, -3, -4 } }, { "f(3):=2+3*4", { 14 } }, { "f(3):=(2+3)*4", { 20 } },
        { "f(3):=f(1)-8/4/2", { 0, 1, 2, 3 } }, { "f(3):=f(1)*f(2)+f(4)/2", { 11, 42, 93, 164 } },
        { "f(3):=f(1)>2", { 0, 0, 1, 1 } }, { "f(3):=(f(1)>1)and(f(2)<40)", { 0, 1, 1, 0 } },
        { "f(3):=(f(1)<2)or(f(2)>30)", { 1, 0, 0, 1 } }, { "f(3):=f(2)[f(1)-1]", { 10, 20, 30, 40 } },
        { "f(3):=f(2)[f(1)]", { 20, 30, 40, 0 } }, // past the end: empty
        { "f(3):=max(f(1),f(4)-5)", { 1, 2, 3, 4 } }, { "f(3):=abs(f(1)-3)", { 2, 1, 0, 1 } },
        { "f(3):=round(f(1)/2)", { 0, 1, 2, 2 } }, // halves to even
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.expression);
        // Each case starts from an empty target, so rows left by the case before cannot pass for
        // its result.
        SetValueCount(f3, 0);
        ASSERT_TRUE(owner.run(QString::fromUtf8(c.expression)));
        EXPECT_EQ(numbersOf(f3), c.expected);
    }
}

TEST_F(FormulaTest, PowersGroupRightToLeftAndNeedAPositiveBase)
{
    // 2^3^2 is 2^9 = 512; grouped from the left it would be 8^2 = 64. A base of 0 is accepted as
    // long as the exponent is positive.
    const EvalCase cases[] = {
        { "f(3):=2^3^2", { 512 } },
        { "f(3):=0^2", { 0 } }, // zero to a positive power
        { "f(3):=0^0.5", { 0 } },
        { "f(3):=(f(1)-1)^2", { 0, 1, 4, 9 } }, // a zero base among the rows
        { "f(3):=0.5^2", { 0.25 } },
        { "f(3):=4^0.5", { 2 } },
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.expression);
        SetValueCount(f3, 0);
        ASSERT_TRUE(owner.run(QString::fromUtf8(c.expression)));
        const std::vector<double> values = numbersOf(f3);
        // Stops on a wrong row count, because the loop indexes both lists together.
        ASSERT_EQ(values.size(), c.expected.size());
        // Powers are compared with a tolerance, since they need not come out exact in floating
        // point.
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-9);
    }
    // These compile, as the base is known only once it has been calculated. A negative base is
    // refused even with a whole exponent, so (0-2)^2 is an error and not 4; 0 is refused when the
    // exponent is 0 or negative.
    for (const char* refused : { "f(3):=(0-2)^2", "f(3):=(0-0.5)^3", "f(3):=0^0", "f(3):=0^(0-1)" }) {
        SCOPED_TRACE(refused);
        TPrintComFormula formula(&owner);
        formula.SetExpression(QString::fromUtf8(refused));
        ASSERT_TRUE(formula.Compiled);
        try {
            formula.Calculate();
            // Reached only if Calculate returned normally. An exception of another type is not
            // caught here and fails the test in gtest.
            ADD_FAILURE() << "no error";
        } catch (const EPrintComError& e) {
            EXPECT_EQ(e.userMessage(), QStringLiteral("计算式中乘方的底数必须大于0"));
        }
    }
}

TEST_F(FormulaTest, RefusesWhatDoesNotCompile)
{
    // Several of these have a close neighbour that is accepted: "(-f(1))" in parentheses
    // evaluates, and the and-expression passes the syntax check below once its blanks are gone.
    const char* refused[] = {
        "f(2):=-f(1)", // "=" followed by "-"
        "(f(1)>0) and (f(2)>0)", // blanks around and
        "f(3):='abc'", // a text constant
        "f(3):=未知+1", // unknown name
        "f(abc):=1", // f of a non-number
        "f(9):=1", // no field 9
        "f(3):=f(1)+", // missing operand
        "f(3):=(f(1)", // unbalanced
        "1:=f(1)", // assignment to a number
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        TPrintComFormula formula(&owner);
        formula.Name = QStringLiteral("F");
        formula.SetExpression(QString::fromUtf8(text));
        // Either flag may be the one that fails, so callers have to test both before calculating,
        // as FormulaOwner::run does.
        EXPECT_FALSE(formula.Compiled && formula.SyntaxOK);
        EXPECT_FALSE(formula.ErrorText.isEmpty());
        // A formula that was refused may still be calculated: the call must neither throw nor
        // write, which the empty field 3 confirms after the loop.
        formula.Calculate(); // inert
    }
    EXPECT_EQ(f3.ValueCount, 0);
    EXPECT_TRUE(CheckFormulaSyntax(QStringLiteral("(f(1)>0)and(f(2)>0)")));
}

TEST_F(FormulaTest, DeepNestingFailsToCompileInsteadOfOverflowing)
{
    // The parentheses balance, so the nesting depth is the one thing wrong with this text. A
    // parser that recursed into each level without a limit would exhaust the stack and end the
    // whole test program.
    const int depth = 100000;
    const QString text = QStringLiteral("f(3):=") + QString(depth, QLatin1Char('(')) + QStringLiteral("1")
        + QString(depth, QLatin1Char(')'));
    TPrintComFormula formula(&owner);
    formula.SetExpression(text);
    EXPECT_FALSE(formula.Compiled);
    EXPECT_TRUE(formula.ErrorText.contains(QStringLiteral("嵌套过深")));
    TPrintComFormula shallow(&owner);
    // Guards against a limit set too low: ordinary nesting still has to compile.
    shallow.SetExpression(QStringLiteral("f(3):=((((1))))+1"));
    EXPECT_TRUE(shallow.Compiled);
}

TEST_F(FormulaTest, ATextThatIsNoNumberRaisesInArithmetic)
{
    owner.field(5, QStringLiteral("名称"), { QStringLiteral("土方"), QStringLiteral("12") }, ValueType::String);
    TPrintComFormula formula(&owner);
    formula.SetExpression(QStringLiteral("f(3):=名称*2"));
    // Compiling does not look at the values, so the text 土方 becomes an error only when its row is
    // multiplied.
    ASSERT_TRUE(formula.Compiled);
    EXPECT_THROW(formula.Calculate(), EPrintComError);
    // "+" of two texts joins them
    ASSERT_TRUE(owner.run(QStringLiteral("f(3):=名称+名称")));
    EXPECT_EQ(textsOf(f3), (QStringList { QStringLiteral("土方土方"), QStringLiteral("1212") }));
}

TEST_F(FormulaTest, AParameterTakesTheLastValueOfAnAssignment)
{
    TParamRec& p = owner.param(1, QStringLiteral("合计"), QVariant());
    // The rows give 3, 6, 9 and 12; a parameter holds a single value, so 12 is what remains.
    ASSERT_TRUE(owner.run(QStringLiteral("p(1):=f(1)*3")));
    EXPECT_EQ(p.Value.toDouble(), 12.0);
}

struct CapCase {
    double amount;
    const char* text;
};

TEST(ConvertCap, WritesAmountsInChineseCapitals)
{
    // 整 closes an amount that has no 分. A gap of zeros between digits is written as one 零, as in
    // 10001, and a missing 角 gets one too when 元 comes before it: 10000.05 has 零伍分, but 0.05 is
    // plain 伍分. 1200034005.6 splits into 12, 0003 and 4005, giving 壹拾贰亿, 零叁万 and 肆仟零伍元. 0.015 is
    // 1.5 cents and becomes 2; -0.001 rounds to no cents at all, so the sign goes as well.
    const CapCase cases[] = {
        { 0, "零元整" },
        { 1234.56, "壹仟贰佰叁拾肆元伍角陆分" },
        { 100, "壹佰元整" },
        { 10, "壹拾元整" },
        { 1005, "壹仟零伍元整" },
        { 0.5, "伍角整" },
        { 0.05, "伍分" },
        { -3.2, "负叁元贰角整" },
        { 0.015, "贰分" }, // the cent rounds half away from zero
        { -0.001, "零元整" }, // nothing left to be negative
        // around 万
        { 10000, "壹万元整" },
        { 10001, "壹万零壹元整" },
        { 10010, "壹万零壹拾元整" },
        { 100100, "壹拾万零壹佰元整" },
        { 1010000, "壹佰零壹万元整" },
        { 10000.05, "壹万元零伍分" },
        { 99999.99, "玖万玖仟玖佰玖拾玖元玖角玖分" },
        // around 亿
        { 100000000, "壹亿元整" },
        { 100000001, "壹亿零壹元整" },
        { 100010000, "壹亿零壹万元整" },
        { 110000000, "壹亿壹仟万元整" },
        { 1000000000, "壹拾亿元整" },
        { 1200034005.6, "壹拾贰亿零叁万肆仟零伍元陆角整" },
        { 123456789.01, "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元零壹分" },
        { 1000000000000, "壹万亿元整" },
        // 元 and 角分 after a run of zeros
        { 300000000.25, "叁亿元贰角伍分" },
        { 300000000.2, "叁亿元贰角整" },
        { 300000000.05, "叁亿元零伍分" },
        { 1000.5, "壹仟元伍角整" },
        { 20.07, "贰拾元零柒分" },
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ConvertCap(c.amount), QString::fromUtf8(c.text));
    }
}

TEST(ConvertDateCap, WritesDatesInChineseNumerals)
{
    // The year is spelled digit by digit, while month and day are read as numbers: 12 is 十二 and 31
    // is 三十一. Each letter of the format brings its own unit, and other characters, such as the
    // dashes below, are copied through.
    EXPECT_EQ(ConvertDateCap(QStringLiteral("YMD"), QDate(2023, 12, 31)), QStringLiteral("二零二三年十二月三十一日"));
    EXPECT_EQ(ConvertDateCap(QStringLiteral("Y-M-D"), QDate(2024, 1, 5)), QStringLiteral("二零二四年-一月-五日"));
    EXPECT_EQ(ConvertDateCap(QStringLiteral("MD"), QDate(2024, 10, 20)), QStringLiteral("十月二十日"));
}

} // namespace
