/*
 * Checks the formula evaluator through both of its entrances: EvaluateFormula hands back a value
 * or a reason, while EvaluateExprs returns the bare number or throws EFormulaError. The same
 * evaluator then serves as the yardstick for TFormulaTemplate, whose Evaluate must agree with
 * evaluating the text that its Text method joins from the same numbers. Last come typed figures,
 * where EvaluateTypedFigure decides between a general message and the formula's own reason.
 */
#include "project/util/Formula.h"
#include "dataset/TndConvert.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(Formula, EvaluatesArithmetic)
{
    // Powers group from the right and bind tighter than a leading sign: 2^3^2 is 2^9 = 512, and
    // -2^2 is -(2^2) = -4. Division groups from the left, so 8/2/2 is 2. A percent sign divides
    // what stands before it by 100, so 50%*200 is 0.5*200 = 100.
    const std::pair<const char*, double> cases[] = {
        { "1+2*3", 7 },
        { "(1+2)*3", 9 },
        { "8/2/2", 2 },
        { "2^3^2", 512 },
        { "-2^2", -4 },
        { "2^-1", 0.5 },
        { "2*-3", -6 },
        { "10%", 0.1 },
        { "50%*200", 100 },
        { "=1.5×2", 3 },
        { "６÷３", 2 },
        { "（1＋2）×3", 9 },
        { "[1+{2*(3+1)}]", 9 },
        { "【2+3】*2", 10 },
        { " 1 + 2 ", 3 },
        { ".5+5.", 5.5 },
        { "12.5*4.2-3", 49.5 },
        { "1−3", -2 },
        { "--3", 3 },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const FormulaResult result = EvaluateFormula(QString::fromUtf8(text));
        // Must be an ASSERT: the next line dereferences the optional, which is undefined when no
        // value came back.
        ASSERT_TRUE(result.value.has_value()) << result.error.toStdString();
        EXPECT_DOUBLE_EQ(*result.value, expected);
        EXPECT_DOUBLE_EQ(EvaluateExprs(QString::fromUtf8(text)), expected);
    }
}

TEST(Formula, InvalidFormulasAreErrorsNotZero)
{
    // Each reason is only a fragment of the message. Positions count from 1 and include blanks, so
    // in "2 3" the stray digit is character 3. There is no exponent notation: "1e5" fails at the
    // letter. 0^-1 counts as a division by zero, and 10^400 exceeds what a double can hold.
    const std::pair<const char*, const char*> cases[] = {
        { "", "公式为空" },
        { "   ", "公式为空" },
        { "1+", "公式不完整" },
        { "(1+2", "括号不匹配" },
        { "1+2)", "处有错误" },
        { "(1+2]", "括号不匹配" },
        { "1/0", "除数不能为零" },
        { "1/(2-2)", "除数不能为零" },
        { "0^-1", "除数不能为零" },
        { "(-8)^0.5", "乘方运算无效" },
        { "10^400", "超出范围" },
        { "abc", "无法识别的字符“a”" },
        { "1e5", "无法识别的字符“e”" },
        { "1.2.3", "数字“1.2.3”的格式不正确" },
        { ".", "数字“.”的格式不正确" },
        { "2 3", "第 3 个字符“3”处有错误" },
        { "*5", "处有错误" },
        { "%", "处有错误" },
        { "==1", "处有错误" },
        { "htj*0.1", "无法识别的字符" },
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        const QString formula = QString::fromUtf8(text);
        const FormulaResult result = EvaluateFormula(formula);
        EXPECT_FALSE(result.value.has_value());
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(reason))) << result.error.toStdString();
        try {
            // A normal return runs into ADD_FAILURE; without it, a call that raises nothing would
            // pass unnoticed.
            EvaluateExprs(formula);
            ADD_FAILURE() << "no error raised";
        } catch (const EFormulaError& e) {
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(reason))) << e.userMessage().toStdString();
        }
    }
}

TEST(Formula, DeepNestingIsRefusedWithoutCrashing)
{
    auto nested = [](int depth) {
        return QString(depth, QLatin1Char('(')) + QStringLiteral("1") + QString(depth, QLatin1Char(')'));
    };
    // The limit is inclusive: exactly kMaxFormulaDepth brackets still evaluate, one more is
    // refused.
    EXPECT_EQ(EvaluateFormula(nested(kMaxFormulaDepth)).value, 1.0);

    const FormulaResult tooDeep = EvaluateFormula(nested(kMaxFormulaDepth + 1));
    EXPECT_FALSE(tooDeep.value.has_value());
    EXPECT_TRUE(tooDeep.error.contains(QStringLiteral("嵌套层数过多")));

    // The brackets are also unclosed here, yet the depth is the reason expected, so the limit has
    // to strike on the way down and not after the brackets are matched.
    const FormulaResult unclosed = EvaluateFormula(QString(5000, QLatin1Char('(')) + QStringLiteral("1"));
    EXPECT_TRUE(unclosed.error.contains(QStringLiteral("嵌套层数过多")));

    // Signs nest without any bracket, so a chain of them has to count towards the depth as well.
    const FormulaResult signs = EvaluateFormula(QString(5000, QLatin1Char('-')) + QStringLiteral("1"));
    EXPECT_TRUE(signs.error.contains(QStringLiteral("嵌套层数过多")));

    // Since powers group from the right, each further "^1" lies one level deeper. The value would
    // be a harmless 1, which leaves depth as the only ground for refusal.
    QString powers = QStringLiteral("1");
    for (int i = 0; i < 3000; ++i)
        powers += QStringLiteral("^1");
    EXPECT_TRUE(EvaluateFormula(powers).error.contains(QStringLiteral("嵌套层数过多")));

    // 200001 characters, both too long and too deep: the length is the reason that must be
    // reported.
    const FormulaResult huge = EvaluateFormula(nested(100000));
    EXPECT_FALSE(huge.value.has_value());
    EXPECT_TRUE(huge.error.contains(QStringLiteral("公式过长")));
    EXPECT_THROW(EvaluateExprs(nested(100000)), EFormulaError);
}

TEST(Formula, LongButFlatFormulasEvaluate)
{
    // 4001 characters of additions on one level. Neither the length limit nor the depth limit may
    // catch a plain long sum: 1000 * 1.5 = 1500.
    QString sum = QStringLiteral("0");
    for (int i = 0; i < 1000; ++i)
        sum += QStringLiteral("+1.5");
    EXPECT_DOUBLE_EQ(EvaluateExprs(sum), 1500.0);
}

// A template gives what the joined text gives, value and reason alike, also
// where its numbers go straight into the arithmetic.
TEST(FormulaTemplate, GivesWhatTheJoinedTextGives)
{
    // The numbers go between the pieces, so n pieces have n - 1 slots. Joining is textual: "2"
    // before 12.5 reads 212.5, and ".5" after 12.5 gives the malformed 12.5.5.
    const std::vector<QStringList> templates = {
        { QString(), QString() },
        { QStringLiteral("="), QStringLiteral("*10%") },
        { QStringLiteral("("), QStringLiteral("-1000)*3/100") },
        { QString(), QStringLiteral("^2-"), QStringLiteral("/0.5") },
        { QStringLiteral("2"), QString() }, // digits join the number
        { QString(), QStringLiteral(".5") },
        { QString(), QStringLiteral(" 3") },
        { QStringLiteral("1/"), QString() },
        { QStringLiteral("0^"), QString() },
        { QString(), QStringLiteral("^0.5") },
        { QStringLiteral("（"), QStringLiteral("＋1）×２") },
        { QStringLiteral("-"), QStringLiteral("%%") },
        { QStringLiteral("1+"), QStringLiteral("+") }, // incomplete
        { QStringLiteral("abc"), QString() },
        { QString(), QStringLiteral("*") + QString(9999, QLatin1Char('9')) },
        { QStringLiteral("2*"), QStringLiteral("-"), QStringLiteral("*3") },
    };
    // Bare and bracketed negatives differ once joined: "-4" before "^2" reads as -(4^2) = -16,
    // whereas a bracketed number is squared with its sign. "1e-06", "." and the 400 nines are
    // there to fail, so that reasons are compared too.
    const QStringList numbers = { QStringLiteral("0"), QStringLiteral("12.5"), QStringLiteral("(-3.25)"),
        QStringLiteral("(-0)"), QStringLiteral("1000000000000000"), QStringLiteral("0.00001"), QStringLiteral("1e-06"),
        QStringLiteral("-4"), QStringLiteral("."), QStringLiteral("5."), QString(400, QLatin1Char('9')) };
    int compiled = 0;
    for (const QStringList& pieces : templates) {
        const TFormulaTemplate formula(pieces);
        compiled += formula.IsCompiled();
        const size_t slots = size_t(pieces.size() - 1);
        // Every combination of numbers over the slots.
        std::vector<size_t> choice(slots, 0);
        // Runs until the counter below wraps; two slots with 11 numbers give 121 combinations.
        for (;;) {
            std::vector<QString> texts;
            for (size_t c : choice)
                texts.push_back(numbers[qsizetype(c)]);
            const QString text = formula.Text(texts);
            SCOPED_TRACE(text.left(80).toStdString());
            const FormulaResult expected = EvaluateFormula(text);
            const FormulaResult actual = formula.Evaluate(texts);
            // Stops the test on a mismatch, because the comparison below dereferences both values
            // after testing only the expected one.
            ASSERT_EQ(actual.value.has_value(), expected.value.has_value());
            if (expected.value) {
                EXPECT_EQ(*actual.value, *expected.value); // the same bits, not nearly
            }
            EXPECT_EQ(actual.error, expected.error);
            size_t k = 0;
            // Counts like an odometer with the first slot fastest: {10, 0} wraps to {0, 1}, and
            // after {10, 10} every slot has wrapped, so k equals slots and the loop ends. Testing
            // k first keeps the index within choice.
            while (k < slots && ++choice[k] == size_t(numbers.size()))
                choice[k++] = 0;
            if (k == slots)
                break;
        }
    }
    EXPECT_GE(compiled, 8) << "most templates read as formulas around their slots";
}

// Slots deep in brackets: a negative number adds a bracket and a sign, which
// may pass the depth limit where a positive one does not.
TEST(FormulaTemplate, DepthLimitCountsTheBracketsOfNegativeNumbers)
{
    // One level is left inside the brackets. "7" needs none of it; "(-7)" takes it with its
    // bracket and passes the limit by one with its sign.
    const QString open(kMaxFormulaDepth - 1, QLatin1Char('('));
    const QString close(kMaxFormulaDepth - 1, QLatin1Char(')'));
    const TFormulaTemplate formula({ open, close });
    for (const QString& number : { QStringLiteral("7"), QStringLiteral("(-7)") }) {
        SCOPED_TRACE(number.toStdString());
        const std::vector<QString> slots { number };
        const FormulaResult expected = EvaluateFormula(formula.Text(slots));
        const FormulaResult actual = formula.Evaluate(slots);
        EXPECT_EQ(actual.value, expected.value);
        EXPECT_EQ(actual.error, expected.error);
    }
    // Checked on its own, since the comparisons above would also hold if both ways accepted the
    // number.
    EXPECT_FALSE(formula.Evaluate(std::vector<QString> { QStringLiteral("(-7)") }).value)
        << "too deep with the bracket and the sign";
}

// A figure typed where a formula may stand: a text with no operator that is
// no number gets the one message of every list; a formula keeps its reason.
TEST(TypedFigure, ANumberTypedWrongGetsTheListsMessageAndAFormulaItsReason)
{
    // An empty text counts as 0 here, while EvaluateFormula refuses it. A leading sign does not
    // make a formula, so "-1..2" gets the general message; the "*" in "2*1.2.3" does, so the
    // reason about the number stays.
    const struct {
        const char* text;
        std::optional<double> value;
        const char* error; // contained in the reason
    } cases[] = {
        { "", 0.0, "" },
        { " 12.5 ", 12.5, "" },
        { "-3", -3.0, "" },
        { "2*(3+1)", 8.0, "" },
        { "=2*3", 6.0, "" },
        { "(5)", 5.0, "" },
        { "1.2.3", std::nullopt, "您输入的数据类型不正确！" },
        { "18.518.5", std::nullopt, "您输入的数据类型不正确！" },
        { "-1..2", std::nullopt, "您输入的数据类型不正确！" },
        { "abc", std::nullopt, "您输入的数据类型不正确！" },
        { "2*1.2.3", std::nullopt, "数字“1.2.3”的格式不正确" },
        { "2*(3", std::nullopt, "括号不匹配" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FormulaResult result = EvaluateTypedFigure(QString::fromUtf8(c.text));
        EXPECT_EQ(result.value, c.value);
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.error))) << result.error.toStdString();
        // Needed because every string contains the empty one: for rows with a value the check
        // above proves nothing.
        EXPECT_EQ(result.error.isEmpty(), c.value.has_value());
    }
    EXPECT_EQ(EvaluateTypedFigure(QStringLiteral("1.2.3")).error, ndNotANumberText());

    // Where formulas name variables, only digits and points typed wrong are a
    // number typed wrong.
    for (const char* text : { "1.2.3", "-18.518.5", "..", "1.2.3 " })
        EXPECT_TRUE(IsMalformedNumber(QString::fromUtf8(text))) << text;
    // Well-formed numbers and the empty text are not malformed either, and one operator or letter
    // is enough to rule a text out.
    for (const char* text : { "", "12.5", "-3", "htj*0.1", "htj", "1.2.3*2", "1e5" })
        EXPECT_FALSE(IsMalformedNumber(QString::fromUtf8(text))) << text;
}
