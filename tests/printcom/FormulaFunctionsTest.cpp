// The named functions of report formulas over field columns and parameters.
#include "tests/printcom/FormulaFixture.h"

#include <QDate>
#include <gtest/gtest.h>

namespace
{

// The literals are decoded as UTF-8, so Chinese texts compare correctly with what the formulas
// write.
QStringList texts(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* t : list)
        out.push_back(QString::fromUtf8(t));
    return out;
}

TEST(FormulaFunctions, SumIntoAParameterOrAnEmptyField)
{
    FormulaOwner owner;
    owner.field(1, QStringLiteral("a"), { 1.0, 2.5, 3.5 });
    // Field 2 and parameter 2 share an ID on purpose: f(2) and p(2) are looked up in separate
    // lists. The field has no rows, so the sum 1 + 2.5 + 3.5 = 7 has to create its single row.
    TFieldRec& total = owner.field(2, QStringLiteral("b"), {});
    TParamRec& p = owner.param(2, QStringLiteral("p"), QVariant());
    ASSERT_TRUE(owner.run(QStringLiteral("sum(f(1),p(2))")));
    EXPECT_EQ(p.Value.toDouble(), 7.0);
    ASSERT_TRUE(owner.run(QStringLiteral("sum(f(1),f(2))")));
    EXPECT_EQ(numbersOf(total), (std::vector<double> { 7.0 }));
}

TEST(FormulaFunctions, SumByRunsOfEqualKeys)
{
    FormulaOwner owner;
    owner.field(1, QStringLiteral("k"),
        { QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B") }, ValueType::String);
    owner.field(2, QStringLiteral("v"), { 1.0, 2.0, 3.0, 4.0 });
    TFieldRec& out = owner.field(3, QStringLiteral("s"), {});
    // The arguments are keys, values and target. Every row gets the total of its run: 1 + 2 = 3
    // for both A rows and 3 + 4 = 7 for both B rows, so the target ends up as long as the key
    // column.
    ASSERT_TRUE(owner.run(QStringLiteral("sum_s(f(1),f(2),f(3))")));
    EXPECT_EQ(numbersOf(out), (std::vector<double> { 3, 3, 7, 7 }));
}

TEST(FormulaFunctions, SerialNumbers)
{
    FormulaOwner owner;
    TFieldRec& target = owner.field(1, QStringLiteral("no"), {}, ValueType::String);
    owner.field(2, QStringLiteral("src"),
        { QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("Y"),
            QStringLiteral("Z") },
        ValueType::String);
    owner.param(1, QStringLiteral("前缀"), QString());
    owner.param(2, QStringLiteral("后缀"), QString());
    // Counts rows, whatever the source holds: six source rows give six numbers, padded with zeros
    // to the width 3 in the last argument.
    ASSERT_TRUE(owner.run(QStringLiteral("setserialno(f(1),f(2),0,p(1),p(2),3)")));
    EXPECT_EQ(textsOf(target), texts({ "001", "002", "003", "004", "005", "006" }));
    // The third argument is the number before the first one, so 10 starts the series at 011. The
    // target already has rows from the previous call and they are overwritten.
    ASSERT_TRUE(owner.run(QStringLiteral("setserialno(f(1),f(2),10,p(1),p(2),3)")));
    EXPECT_EQ(textsOf(target).first(), QStringLiteral("011"));
    // This form moves on when the source value changes: both X rows get 1, the three Y rows 2 and
    // Z 3.
    ASSERT_TRUE(owner.run(QStringLiteral("setserialnoex(f(1),f(2),0,p(1),p(2),1,1)")));
    EXPECT_EQ(textsOf(target), texts({ "1", "1", "2", "2", "2", "3" }));
    // The final 2 limits how many rows may share a number. The third Y therefore opens number 3,
    // although its source value has not changed, and Z moves on to 4.
    ASSERT_TRUE(owner.run(QStringLiteral("setserialnoex1(f(1),f(2),0,p(1),p(2),1,1,2)")));
    EXPECT_EQ(textsOf(target), texts({ "1", "1", "2", "2", "3", "4" }));
}

TEST(FormulaFunctions, ExtractIntegerAndConvertToText)
{
    FormulaOwner owner;
    owner.field(1, QStringLiteral("t"), { QStringLiteral("第12章"), QStringLiteral("无") }, ValueType::String);
    TFieldRec& number = owner.field(2, QStringLiteral("n"), {});
    // The target comes first here and the source second. "第12章" yields its digits as 12; "无" has
    // none, yet its row is kept with an empty value so that the target stays aligned with the
    // source.
    ASSERT_TRUE(owner.run(QStringLiteral("extractinteger(f(2),f(1))")));
    // Asserted rather than expected, because the lines below index both rows.
    ASSERT_EQ(number.ValueCount, 2);
    EXPECT_EQ(number.Values.at(0).toDouble(), 12.0);
    EXPECT_EQ(number.Values.at(1).toString(), QString());

    owner.field(3, QStringLiteral("r"), { 3.14159, 2.0 }, ValueType::Double);
    TFieldRec& text = owner.field(4, QStringLiteral("s"), {}, ValueType::String);
    // The last argument fixes the number of decimals: 3.14159 is cut to 3.14 and 2 is filled up to
    // 2.00.
    ASSERT_TRUE(owner.run(QStringLiteral("converttostr(f(4),f(3),2)")));
    EXPECT_EQ(textsOf(text), texts({ "3.14", "2.00" }));
}

TEST(FormulaFunctions, BreakdownSplitsLongTextsAndKeepsOtherFieldsAligned)
{
    FormulaOwner owner;
    TFieldRec& name = owner.field(
        1, QStringLiteral("名称"), { QStringLiteral("ABCDEFGHIJ"), QStringLiteral("短") }, ValueType::String);
    TFieldRec& code
        = owner.field(2, QStringLiteral("编号"), { QStringLiteral("1"), QStringLiteral("2") }, ValueType::String);
    // Ten letters at a length of 4 make pieces of 4, 4 and 2, so the first row becomes three. A
    // field named at the end of the call has its value repeated for each piece; without that, code
    // "2" would no longer stand beside "短".
    ASSERT_TRUE(owner.run(QStringLiteral("breakdown(名称,4,1,编号)")));
    EXPECT_EQ(textsOf(name), texts({ "ABCD", "EFGH", "IJ", "短" }));
    EXPECT_EQ(textsOf(code), texts({ "1", "1", "1", "2" }));

    // a double-byte character is never cut in half: its piece takes a byte more
    TFieldRec& chinese = owner.field(3, QStringLiteral("中"), { QStringLiteral("A路基土方") }, ValueType::String);
    // "A路基土方" takes 1 + 4×2 = 9 bytes. The limit of 4 falls inside 基, which holds bytes 4 and 5,
    // so the first piece runs to 5 bytes and 土方 is left with the other 4.
    ASSERT_TRUE(owner.run(QStringLiteral("breakdown(中,4,1)")));
    EXPECT_EQ(textsOf(chinese), texts({ "A路基", "土方" }));
}

TEST(FormulaFunctions, BreakdownFlowKeepsThePartsAndMakesRoomInTheFlow)
{
    FormulaOwner owner;
    TFieldRec& text = owner.field(
        1, QStringLiteral("说明"), { QStringLiteral("ABCDEFGHIJ"), QStringLiteral("短") }, ValueType::String);
    owner.field(2, QStringLiteral("键"), { QStringLiteral("a"), QStringLiteral("b") }, ValueType::String);
    TFieldRec& flow
        = owner.field(3, QStringLiteral("流水键"), { QStringLiteral("a"), QStringLiteral("b") }, ValueType::String);
    TFieldRec& amount = owner.field(4, QStringLiteral("金额"), { 5.0, 6.0 });
    // Unlike breakdown, this leaves the text field at its two rows and joins the pieces with a
    // backquote. The rows are added to the flow instead, matched through the two key fields; "短"
    // is a single piece, so key b gains none.
    ASSERT_TRUE(owner.run(QStringLiteral("breakdownflow(说明,键,流水键,4,1,2,金额)")));
    EXPECT_EQ(textsOf(text), texts({ "ABCD`EFGH`IJ", "短" }));
    // three parts of two rows each need six rows; key a has one: 2×3−1−2 = 3 added
    EXPECT_EQ(textsOf(flow), texts({ "a", "a", "a", "a", "b" }));
    // Added rows get 0 in the trailing field instead of a copy of 5, so the column still totals
    // 11.
    EXPECT_EQ(numbersOf(amount), (std::vector<double> { 5, 0, 0, 0, 6 }));
}

TEST(FormulaFunctions, CapitalsAndDatesIntoFieldsAndParameters)
{
    FormulaOwner owner;
    owner.field(1, QStringLiteral("金额"), { 1234.56, 0.0 });
    TFieldRec& cap = owner.field(2, QStringLiteral("大写"), {}, ValueType::String);
    // Converted row by row from the first field into the second. A zero amount still gets a text
    // of its own instead of an empty row.
    ASSERT_TRUE(owner.run(QStringLiteral("convertcap(f(1),f(2))")));
    EXPECT_EQ(textsOf(cap), texts({ "壹仟贰佰叁拾肆元伍角陆分", "零元整" }));

    owner.param(1, QStringLiteral("日期"), QDate(2023, 12, 31), ValueType::Date);
    TParamRec& text = owner.param(2, QStringLiteral("中文日期"), QString());
    // The format travels in a parameter because a quoted text inside an expression does not
    // compile.
    owner.param(3, QStringLiteral("格式"), QStringLiteral("YMD"));
    ASSERT_TRUE(owner.run(QStringLiteral("convertdatecap(p(1),p(2),p(3))")));
    EXPECT_EQ(text.Value.toString(), QStringLiteral("二零二三年十二月三十一日"));

    TParamRec& year = owner.param(4, QStringLiteral("年"), QString());
    // year(0) is the current year, so the expected value is taken from the clock and not written
    // down.
    ASSERT_TRUE(owner.run(QStringLiteral("p(4):=year(0)")));
    EXPECT_EQ(year.Value.toString(), QString::number(QDate::currentDate().year()));
}

TEST(FormulaFunctions, RefCopyLooksValuesUpAndLeavesUnmatchedRows)
{
    FormulaOwner owner;
    owner.field(1, QStringLiteral("ka"), { QStringLiteral("a"), QStringLiteral("b") }, ValueType::String);
    owner.field(2, QStringLiteral("va"), { 1.0, 2.0 });
    owner.field(
        3, QStringLiteral("kb"), { QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("a") }, ValueType::String);
    // The 9s mark rows that were not written: the key x has no match and must keep its 9, not turn
    // empty or 0.
    TFieldRec& target = owner.field(4, QStringLiteral("t"), { 9.0, 9.0, 9.0 });
    // The arguments are source keys, source values, target keys and target. Key b finds 2 in the
    // second source row and a finds 1 in the first, so the order of the two key columns need not
    // agree.
    ASSERT_TRUE(owner.run(QStringLiteral("refcopy(f(1),f(2),f(3),f(4))")));
    EXPECT_EQ(numbersOf(target), (std::vector<double> { 2, 9, 1 }));
}

TEST(FormulaFunctions, SortTreeChapterOrdersRowsDepthFirstAndDropsTheRoot)
{
    FormulaOwner owner;
    // rows: root 0; top items 1 → 2 (siblings); 3 under 1
    owner.field(1, QStringLiteral("id"), { 0.0, 2.0, 1.0, 3.0 });
    // Parent and next-sibling IDs, with -1 for none. Item 1 names 2 as its next sibling, which
    // puts 1 ahead of 2 although the rows are stored the other way round.
    owner.field(2, QStringLiteral("pid"), { -1.0, 0.0, 0.0, 1.0 });
    owner.field(3, QStringLiteral("nid"), { -1.0, -1.0, 2.0, -1.0 });
    TFieldRec& name = owner.field(4, QStringLiteral("name"),
        { QStringLiteral("根"), QStringLiteral("二"), QStringLiteral("一"), QStringLiteral("一之一") },
        ValueType::String);
    owner.field(5, QStringLiteral("spare"), {});
    // The walk goes from 1 down to its child 3, then across to the sibling 2, and the name column
    // is rearranged to match. Four rows become three because the root itself is left out.
    ASSERT_TRUE(owner.run(QStringLiteral("sorttreechapter(0,0,f(1),f(2),f(3),f(4),f(5),f(4))")));
    EXPECT_EQ(textsOf(name), texts({ "一", "一之一", "二" }));
}

TEST(FormulaFunctions, ATreeRowThatIsItsOwnParentIsRefused)
{
    FormulaOwner owner;
    owner.field(1, QStringLiteral("id"), { 1.0 });
    // The row's parent is itself, so following parents from 1 leads back to 1 without ever
    // reaching the root 0.
    owner.field(2, QStringLiteral("pid"), { 1.0 });
    owner.field(3, QStringLiteral("nid"), { -1.0 });
    owner.field(4, QStringLiteral("x"), { 1.0 });
    // Built by hand to separate the two stages: the text is a valid formula, and the bad tree
    // shows up only once the rows are read.
    TPrintComFormula formula(&owner);
    formula.SetExpression(QStringLiteral("sorttreechapter(0,0,f(1),f(2),f(3),f(4),f(4))"));
    ASSERT_TRUE(formula.Compiled);
    EXPECT_THROW(formula.Calculate(), EPrintComError);
}

TEST(FormulaFunctions, ShrinkCountAndCombine)
{
    FormulaOwner owner;
    owner.field(
        1, QStringLiteral("k"), { QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b") }, ValueType::String);
    TFieldRec& shrunk = owner.field(2, QStringLiteral("s"), {}, ValueType::String);
    // The repeated key a leaves a single row, so three rows shrink to two in the target.
    ASSERT_TRUE(owner.run(QStringLiteral("shrink(f(1),f(2),0)")));
    EXPECT_EQ(textsOf(shrunk), texts({ "a", "b" }));
    TParamRec& count = owner.param(1, QStringLiteral("n"), QVariant());
    // Counts rows, not different values: a, a, b gives 3.
    ASSERT_TRUE(owner.run(QStringLiteral("p(1):=count(f(1))")));
    EXPECT_EQ(count.Value.toInt(), 3);

    TFieldRec& data = owner.field(3, QStringLiteral("d"),
        { QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙") }, ValueType::String);
    owner.param(2, QStringLiteral("sep"), QStringLiteral("、"));
    // Rows with the same key are joined with the separator from p(2), and every row of the group
    // receives the joined text. The field is rewritten in place and keeps its three rows.
    ASSERT_TRUE(owner.run(QStringLiteral("combinedata(1,f(1),f(3),p(2))")));
    EXPECT_EQ(textsOf(data), texts({ "甲、乙", "甲、乙", "丙" }));
}

TEST(FormulaFunctions, SqlHandsItsTextAndParametersToTheOwnerAndFillsFields)
{
    FormulaOwner owner;
    owner.param(1, QStringLiteral("q"), QStringLiteral("SELECT Code, Qty FROM Bills WHERE Phase = ?"));
    owner.param(2, QStringLiteral("phase"), 3);
    TFieldRec& code = owner.field(1, QStringLiteral("code"), {}, ValueType::String);
    TFieldRec& qty = owner.field(2, QStringLiteral("qty"), {});
    // One inner list per column, not per row: the first list goes to the first target field and
    // the second to the next.
    owner.queryColumns = { { QStringLiteral("101-1"), QStringLiteral("102-1") }, { 5.0, 6.0 } };
    // A number stands before each group of arguments and matches its size: 1 before p(2), then 2
    // before the two target fields.
    ASSERT_TRUE(owner.run(QStringLiteral("sql(4,0,p(1),0,p(1),1,p(2),2,f(1),f(2))")));
    // The value of p(2) is handed over separately for the "?" and is not pasted into the SQL text.
    EXPECT_EQ(owner.lastParams, (QVariantList { 3 }));
    EXPECT_EQ(textsOf(code), texts({ "101-1", "102-1" }));
    EXPECT_EQ(numbersOf(qty), (std::vector<double> { 5, 6 }));
}

} // namespace
