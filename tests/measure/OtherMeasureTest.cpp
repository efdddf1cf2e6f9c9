// The other measurement items: per period (amounts carried through the
// period's rows of OMPhaseDetail) and one-off, with their typing, adding and
// deleting rules.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "measure/othermeasure/IOtherMeasureOwner.h"
#include "measure/othermeasure/TOtherMeasureOnceData.h"
#include "measure/othermeasure/TOtherMeasurePhaseData.h"
#include "platform/SqlDatabase.h"
#include "project/storage/TUpdateDB.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// The tests compare these two texts whole against the messages shown. The first answers a clear
// that leaves a row with neither code nor name, the second an amount typed into a row that has
// neither yet.
const QString kBothEmpty = QStringLiteral("编号和名称不可同时为空。");
const QString kFillFirst = QStringLiteral("编号、名称不可同时为空，请先填写编号或名称，再填写其他信息。");

// Answers the owner interface from plain fields, so a test can move to another stage or lock
// measuring while a data object built on it is in use. With the defaults, anything created in
// period 1, or in period 2 at stage 0, counts as earlier work.
struct FakeOwner final : IOtherMeasureOwner {
    // With these digits the amounts come out whole: 50.6 is kept as 51 and 1234.5 as 1235.
    RoundingDigits digits { 3, 2, 0 };
    int phase = 2;
    int stage = 1;
    int phaseCount = 2;
    bool editable = true;
    RoundingDigits Digits() const override { return digits; }
    int PhaseIndex() const override { return phase; }
    int StageIndex() const override { return stage; }
    int PhaseCount() const override { return phaseCount; }
    bool IsMeasureEditable() const override { return editable; }
};

// The looked-up value is dereferenced unchecked, so the field must exist in the record's data set.
// Periodic and one-off items do not have the same columns.
double amount(const TndDataRecord* item, const char* field)
{
    return item->ValueByName(QLatin1String(field))->AsFloat();
}

int number(const TndDataRecord* item, const char* field)
{
    return item->ValueByName(QLatin1String(field))->AsInteger();
}

// Gives every test its own database file in a temporary folder. Rows are stored with plain SQL
// before a data object opens the database, then changed through views as a user would, and checked
// in the records or, after Save, in the tables. The data objects are locals of the tests, so they
// go before the owner and the database they were given.
class OtherMeasure : public testing::Test
{
protected:
    // The update has to run before any row is stored, because it supplies the tables. GoogleTest's
    // fatal assertions cannot be used in a constructor, hence EXPECT_TRUE, which lets the test
    // body run even if the update fails.
    OtherMeasure()
    {
        db = SqlDatabase::open(QDir(folder.path()).filePath(QStringLiteral("Main.dat")));
        EXPECT_TRUE(TUpdateProjectDB().Update(db));
    }

    // Rows written as an earlier save left them.
    void storeItem(int id, int serial, const char* code, int createPhase, int createStage, QVariant deleted = {})
    {
        // The name is made from the ID, so item 1 is "项1", which the deletion messages quote after
        // the code. Without the last argument, Deleted is bound as an empty variant, as opposed to
        // 1 for a deleted item.
        db.execute(QStringLiteral("INSERT INTO OtherMeasurePhase (ID, SerialNo, Code, Name, CreatePhaseID, "
                                  "CreateStageID, Deleted) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { id, serial, QString::fromUtf8(code), QStringLiteral("项%1").arg(id), createPhase, createStage, deleted });
    }
    // The three amounts go in as given, without checking that the end is the sum of the other two;
    // the loading test depends on this.
    void storeDetail(int id, int phase, int stage, double pre, double cur, double end)
    {
        db.execute(QStringLiteral("INSERT INTO OMPhaseDetail (ID, PhaseID, StageID, PreTotalPrice, CurTotalPrice, "
                                  "EndTotalPrice) VALUES (?, ?, ?, ?, ?, ?)"),
            { id, phase, stage, pre, cur, end });
    }
    // Reads the table itself, past the data object, so that it shows what Save really wrote.
    QStringList details()
    {
        QStringList rows;
        // The fixed order lets tests compare whole lists. Rows with StageID -1 sort ahead of the
        // numbered stages of the same period.
        SqlStatement query
            = db.prepare(QStringLiteral("SELECT ID, PhaseID, StageID, PreTotalPrice, CurTotalPrice, "
                                        "EndTotalPrice FROM OMPhaseDetail ORDER BY PhaseID, StageID, ID"));
        // A row reads "1 2/-1: 100 20 120": the ID, period/stage, then the previous, current and
        // end amounts. QString::arg prints doubles with six significant digits, so amounts
        // compared this way should stay small.
        while (query.step())
            rows << QStringLiteral("%1 %2/%3: %4 %5 %6")
                        .arg(query.value(0).toInt())
                        .arg(query.value(1).toInt())
                        .arg(query.value(2).toInt())
                        .arg(query.value(3).toDouble())
                        .arg(query.value(4).toDouble())
                        .arg(query.value(5).toDouble());
        return rows;
    }

    // Types through the view, so the rules for entered text apply, which a direct write to the
    // record's value would not show. The row is looked up on each call because adding and deleting
    // shift positions. The fatal assertion leaves this helper alone; the calling test goes on.
    static void type(TndDataView& view, TndDataRecord* item, const char* column, const QString& text)
    {
        const int row = view.IndexOfRecord(item);
        ASSERT_GE(row, 0);
        view.SetCellText(row, view.FindColumn(QLatin1String(column))->Index(), text);
    }
    // Searches the data set by its ID index, not the view. Callers dereference the result at once,
    // so the item must exist.
    TndDataRecord* item(TOtherMeasurePhaseData& data, int id)
    {
        return data.nddPhase().FindKey(QStringLiteral("idxID"), id);
    }

    ScriptedInteraction ui;
    // Declared before db, so the database object is destroyed first and the folder is removed
    // after it.
    QTemporaryDir folder;
    SqlDatabase db;
    FakeOwner owner;
};

} // namespace

// Previous 100 plus 50.6, rounded to 51, gives an end of 151, and the accumulated amount follows.
// The rounding comes before the sum.
TEST_F(OtherMeasure, ACurrentAmountCarriesIntoEndAndAccumulated)
{
    storeItem(1, 1, "QT-1", 1, 0);
    storeDetail(1, 2, 1, 100, 0, 100);
    TOtherMeasurePhaseData data(owner);
    data.Open(db);
    TndDataRecord* first = item(data, 1);
    type(data.ndvPhase(), first, "CurTotalPrice", QStringLiteral("50.6"));
    EXPECT_EQ(amount(first, "CurTotalPrice"), 51);
    EXPECT_EQ(amount(first, "EndTotalPrice"), 151);
    EXPECT_EQ(amount(first, "AddTotalPrice"), 151);
    // A text that is no number is refused; the amounts stay.
    EXPECT_THROW(type(data.ndvPhase(), first, "CurTotalPrice", QStringLiteral("abc")), EndDataSet);
    EXPECT_EQ(amount(first, "CurTotalPrice"), 51);
    EXPECT_EQ(amount(first, "EndTotalPrice"), 151);
    // Empty text is not a bad number: it sets the amount to 0, and the end falls back to the
    // previous 100.
    type(data.ndvPhase(), first, "CurTotalPrice", QString());
    EXPECT_EQ(amount(first, "CurTotalPrice"), 0);
    EXPECT_EQ(amount(first, "EndTotalPrice"), 100);
    // This also covers the refused "abc", which reached the caller as an exception and not as a
    // message.
    EXPECT_TRUE(ui.messages().isEmpty());
}

// An amount the tender's digits cannot hold, or one whose end amount they
// cannot hold, is refused in both lists with its message; nothing changes,
// and the saved rows hold no such amount.
TEST_F(OtherMeasure, AmountsBeyondTheTendersDigitsAreRefusedAndNeverStored)
{
    storeItem(1, 1, "QT-1", 1, 0);
    // A previous amount of 900000000000000 leaves room for less than 100000000000000 before the
    // end reaches 1e15. That lets a current amount that fits by itself fail because of its end.
    storeDetail(1, 2, 1, 900000000000000, 0, 900000000000000);
    TOtherMeasurePhaseData phase(owner);
    phase.Open(db);
    TOtherMeasureOnceData once(owner);
    once.Open(db);
    TndDataRecord* oneOff = once.ndvOnce().AddRecord();
    type(once.ndvOnce(), oneOff, "Name", QStringLiteral("征地补偿"));
    const struct {
        const char* note;
        TndDataView& view;
        TndDataRecord* row;
        const char* column;
        const char* text;
    } cases[] = {
        { "an account number as a period's amount", phase.ndvPhase(), item(phase, 1), "CurTotalPrice",
            "6222021234567890123" },
        { "a period's amount whose end does not fit", phase.ndvPhase(), item(phase, 1), "CurTotalPrice",
            "100000000000000" },
        { "an account number as a one-off amount", once.ndvOnce(), oneOff, "TotalPrice", "6222021234567890123" },
    };
    // Fields the record lacks are skipped, so one lambda serves both lists. Texts are compared, so
    // any change in a stored amount shows.
    const auto amounts = [](const TndDataRecord* row) {
        QStringList values;
        for (const char* field : { "TotalPrice", "CurTotalPrice", "EndTotalPrice", "AddTotalPrice" })
            if (const TndValue* value = row->ValueByName(QLatin1String(field)))
                values << value->AsString();
        return values;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const QStringList before = amounts(c.row);
        // Drops the messages of the case before, so that exactly one error can be expected from
        // this one.
        ui.clear();
        type(c.view, c.row, c.column, QString::fromUtf8(c.text));
        EXPECT_EQ(ui.texts(Kind::Error).size(), 1);
        EXPECT_TRUE(ui.texts(Kind::Error).value(0).startsWith(QStringLiteral("金额超出允许范围")))
            << ui.texts(Kind::Error).value(0).toStdString();
        EXPECT_EQ(amounts(c.row), before);
    }
    // The largest amount whose end fits is taken.
    ui.clear();
    // 900000000000000 + 99999999999999 = 999999999999999, one below 1e15. One more in the current
    // amount is the second refused case above.
    type(phase.ndvPhase(), item(phase, 1), "CurTotalPrice", QStringLiteral("99999999999999"));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(amount(item(phase, 1), "EndTotalPrice"), 999999999999999.0);
    phase.Save();
    once.Save();
    const struct {
        const char* table;
        const char* column;
    } saved[] = { { "OtherMeasurePhase", "CurTotalPrice" }, { "OtherMeasurePhase", "EndTotalPrice" },
        { "OMPhaseDetail", "CurTotalPrice" }, { "OMPhaseDetail", "EndTotalPrice" },
        { "OtherMeasureOnce", "TotalPrice" } };
    // Goes through the saved columns in SQL: ifnull counts an empty amount as 0, and abs makes a
    // large negative amount fail too.
    for (const auto& at : saved) {
        const std::optional<QVariant> largest = db.scalar(QStringLiteral("SELECT max(abs(ifnull(%2, 0))) FROM %1")
                                                              .arg(QLatin1String(at.table), QLatin1String(at.column)));
        ASSERT_TRUE(largest.has_value());
        EXPECT_LT(largest->toDouble(), 1e15) << at.table << "." << at.column;
    }
}

TEST_F(OtherMeasure, NewItemsNumberOnAndRememberWhereTheyWereAdded)
{
    // ID and serial number differ on purpose: the new item must get 8 and 4, which shows that the
    // two are counted on separately.
    storeItem(7, 3, "QT-7", 1, 0);
    TOtherMeasurePhaseData data(owner);
    data.Open(db);
    TndDataRecord* added = data.ndvPhase().AddRecord();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(number(added, "ID"), 8);
    EXPECT_EQ(number(added, "SerialNo"), 4);
    // Period 2 and stage 1 come from the owner's defaults. The deletion rules later judge an item
    // by these two fields.
    EXPECT_EQ(number(added, "CreatePhaseID"), 2);
    EXPECT_EQ(number(added, "CreateStageID"), 1);

    TOtherMeasureOnceData once(owner);
    once.Open(db);
    // The one-off table is empty, so numbering starts at 1. The second row is added while the
    // first still has neither code nor name.
    TndDataRecord* first = once.ndvOnce().AddRecord();
    TndDataRecord* second = once.ndvOnce().AddRecord();
    EXPECT_EQ(number(first, "ID"), 1);
    EXPECT_EQ(number(second, "ID"), 2);
    EXPECT_EQ(number(second, "SerialNo"), 2);
    EXPECT_EQ(number(second, "CreatePhaseID"), 2);
    EXPECT_EQ(number(second, "CreateStageID"), 1);
}

TEST_F(OtherMeasure, TypingKeepsCodeOrNameAndDeletesARowThatHasNeither)
{
    TOtherMeasurePhaseData data(owner);
    data.Open(db);
    TndDataView& view = data.ndvPhase();

    // A new row takes nothing before a code or a name, and goes.
    TndDataRecord* blank = view.AddRecord();
    // The refusal takes the row out of the view as well, so blank is not used after this.
    type(view, blank, "TotalPrice", QStringLiteral("10"));
    EXPECT_EQ(view.RecordCount(), 0);
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { kFillFirst });
    ui.clear();

    // With a code, the name may be cleared; the code then stays (see the
    // table below for the clears that are refused).
    TndDataRecord* row = view.AddRecord();
    type(view, row, "Code", QStringLiteral("QT-1"));
    type(view, row, "Name", QStringLiteral("临时用地"));
    type(view, row, "Name", QString());
    EXPECT_EQ(row->ValueByName(QStringLiteral("Name"))->AsString(), QString());
    EXPECT_TRUE(ui.messages().isEmpty());
    type(view, row, "TotalPrice", QStringLiteral("12.6"));
    EXPECT_EQ(amount(row, "TotalPrice"), 13);
}

// Emptying the code or the name of a row whose other one is empty would
// leave a row that names nothing: the clear is refused, and the row stays
// with what it holds. Only a row that already names nothing goes. Both lists
// of items follow the one rule.
TEST_F(OtherMeasure, ClearingTheLastOfCodeAndNameIsRefusedAndTheRowKept)
{
    // One clear to try. The code and name are typed first where given, and kept tells whether the
    // row must survive.
    struct Case {
        const char* what;
        bool once; // the list of one-off items
        const char* code; // before the clear; nullptr: never typed
        const char* name;
        const char* cleared; // the column emptied
        bool kept;
    };
    const Case cases[] = {
        { "code of a periodic item with an amount", false, "QT-1", nullptr, "Code", true },
        { "name of a periodic item with an amount", false, nullptr, "临时用地", "Name", true },
        { "code of a one-off item with an amount", true, "YC-1", nullptr, "Code", true },
        { "name of a one-off item with an amount", true, nullptr, "征地补偿", "Name", true },
        { "code of a periodic row naming nothing", false, nullptr, nullptr, "Code", false },
        { "name of a one-off row naming nothing", true, nullptr, nullptr, "Name", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        // Both objects are built but just the one under test is opened. Nothing is saved, so each
        // case starts from an empty list and a kept row makes the count 1.
        TOtherMeasurePhaseData phase(owner);
        TOtherMeasureOnceData once(owner);
        if (c.once)
            once.Open(db);
        else
            phase.Open(db);
        TndDataView& view = c.once ? once.ndvOnce() : phase.ndvPhase();
        TndDataRecord* row = view.AddRecord();
        if (c.code)
            type(view, row, "Code", QString::fromUtf8(c.code));
        if (c.name)
            type(view, row, "Name", QString::fromUtf8(c.name));
        // An amount typed into a row that names nothing would be refused and remove the row before
        // the clear could be tried.
        if (c.code || c.name)
            type(view, row, c.once ? "TotalPrice" : "CurTotalPrice", QStringLiteral("1500"));
        ASSERT_TRUE(ui.messages().isEmpty());

        // A single space counts as empty, so blanks cannot stand in for a code or a name.
        type(view, row, c.cleared, QStringLiteral(" "));
        EXPECT_EQ(ui.texts(Kind::Error), QStringList { kBothEmpty });
        // Fatal on purpose: the checks below read the row, which must still be there.
        ASSERT_EQ(view.RecordCount(), c.kept ? 1 : 0);
        if (!c.kept)
            continue;
        // A null pointer becomes a null QString, which equals an empty one, so a column never
        // typed is expected to be empty.
        EXPECT_EQ(row->ValueByName(QStringLiteral("Code"))->AsString(), QString::fromUtf8(c.code));
        EXPECT_EQ(row->ValueByName(QStringLiteral("Name"))->AsString(), QString::fromUtf8(c.name));
        EXPECT_EQ(amount(row, c.once ? "TotalPrice" : "CurTotalPrice"), 1500);
    }
}

TEST_F(OtherMeasure, OneOffItemsFollowTheSameTypingRules)
{
    TOtherMeasureOnceData once(owner);
    once.Open(db);
    TndDataView& view = once.ndvOnce();
    TndDataRecord* row = view.AddRecord();
    type(view, row, "Name", QStringLiteral("征地补偿"));
    type(view, row, "TotalPrice", QStringLiteral("1234.5"));
    EXPECT_EQ(amount(row, "TotalPrice"), 1235);
    type(view, row, "OmDateTime", QStringLiteral("2024-05-01"));
    EXPECT_EQ(row->ValueByName(QStringLiteral("OmDateTime"))->AsString(), QStringLiteral("2024-05-01"));
    // Zero amounts show blank.
    type(view, row, "TotalPrice", QStringLiteral("0"));
    // The value is 0, yet the cell's display text is empty; the blank belongs to the view, not to
    // the stored amount.
    EXPECT_EQ(view.GetDisplayText(view.IndexOfRecord(row), view.FindColumn(QStringLiteral("TotalPrice"))->Index()),
        QString());
    EXPECT_TRUE(ui.messages().isEmpty());
}

// At period 2, stage 1, item 1 is held by its previous amount of 100. Item 2 has no amount but was
// added at stage 0 of this period, so it is refused with another message. Item 3 was added at the
// current stage and goes.
TEST_F(OtherMeasure, DeletingIsRefusedForEarlierItems)
{
    storeItem(1, 1, "measured", 1, 0);
    storeDetail(1, 2, 1, 100, 0, 100);
    storeItem(2, 2, "earlier stage", 2, 0);
    storeItem(3, 3, "this stage", 2, 1);
    TOtherMeasurePhaseData data(owner);
    data.Open(db);
    TndDataView& view = data.ndvPhase();
    EXPECT_FALSE(view.DeleteRecord(item(data, 1)));
    EXPECT_FALSE(view.DeleteRecord(item(data, 2)));
    EXPECT_TRUE(view.DeleteRecord(item(data, 3)));
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList({ QStringLiteral("“measured 项1”往期已计量，不允许删除"),
            QStringLiteral("“earlier stage 项2”为往期添加数据，不允许删除") }));
    EXPECT_EQ(view.RecordCount(), 2);
}

TEST_F(OtherMeasure, OneOffItemsOfEarlierPeriodsWithAnAmountStay)
{
    // Item a is from period 1 with an amount and stays. Item b is as old but holds 0, and c has an
    // amount but belongs to the current period 2, so both can go.
    db.execute(QStringLiteral("INSERT INTO OtherMeasureOnce (ID, SerialNo, Code, TotalPrice, CreatePhaseID) VALUES "
                              "(1, 1, 'a', 500, 1), (2, 2, 'b', 0, 1), (3, 3, 'c', 500, 2)"));
    TOtherMeasureOnceData once(owner);
    once.Open(db);
    TndDataSet& items = once.nddOnce();
    // Deletes through the data set rather than the view, so the rule has to hold there too. The
    // message quotes the code alone because no name was stored.
    EXPECT_FALSE(items.DeleteRecord(items.FindKey(QStringLiteral("idxID"), 1)));
    EXPECT_TRUE(items.DeleteRecord(items.FindKey(QStringLiteral("idxID"), 2)));
    EXPECT_TRUE(items.DeleteRecord(items.FindKey(QStringLiteral("idxID"), 3)));
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("“a”往期已计量，不允许删除") });
}

TEST_F(OtherMeasure, SavingWritesTheStageAndThePeriodRows)
{
    storeItem(1, 1, "QT-1", 1, 0);
    storeItem(2, 2, "QT-2", 2, 0, 1); // deleted
    storeItem(3, 3, "QT-3", 2, 1, QVariant()); // Deleted left empty
    storeDetail(1, 2, 1, 100, 0, 100);
    storeDetail(9, 2, 1, 1, 1, 2); // an item that no longer exists
    TOtherMeasurePhaseData data(owner);
    data.Open(db);
    type(data.ndvPhase(), item(data, 1), "CurTotalPrice", QStringLiteral("20"));
    type(data.ndvPhase(), item(data, 3), "CurTotalPrice", QStringLiteral("30"));
    data.Save();
    // Each remaining item is written twice: under stage 1, and under StageID -1 as the period's
    // own row. Item 1 gives 100 + 20 = 120 and item 3 gives 0 + 30 = 30. The deleted item 2 gets
    // no rows, and the leftover row of item 9 is gone.
    EXPECT_EQ(
        details(), QStringList({ "1 2/-1: 100 20 120", "3 2/-1: 0 30 30", "1 2/1: 100 20 120", "3 2/1: 0 30 30" }));

    // The next audit round starts from the period's rows, as a new round
    // is begun; the period's rows then follow it.
    db.execute(QStringLiteral("INSERT INTO OMPhaseDetail (ID, PhaseID, StageID, PreTotalPrice, CurTotalPrice, "
                              "EndTotalPrice) SELECT ID, 2, 2, PreTotalPrice, CurTotalPrice, EndTotalPrice "
                              "FROM OMPhaseDetail WHERE PhaseID = 2 AND StageID = -1"));
    // The stage has to change, and its rows have to be in the table, before the reload, which
    // reads the amounts of the owner's current stage.
    owner.stage = 2;
    data.LoadPhaseDetail();
    EXPECT_EQ(amount(item(data, 1), "CurTotalPrice"), 20);
    type(data.ndvPhase(), item(data, 1), "CurTotalPrice", QStringLiteral("15"));
    data.Save();
    // Saving at stage 2 rewrites the period's rows and its own, so item 1 shows 15 and 115 in
    // both. The rows of stage 1 keep 20 and 120.
    EXPECT_EQ(details(),
        QStringList({ "1 2/-1: 100 15 115", "3 2/-1: 0 30 30", "1 2/1: 100 20 120", "3 2/1: 0 30 30",
            "1 2/2: 100 15 115", "3 2/2: 0 30 30" }));

    // Nothing of a stage that may not be measured is written.
    owner.editable = false;
    type(data.ndvPhase(), item(data, 1), "CurTotalPrice", QStringLiteral("99"));
    data.Save();
    // The typed 99 stays out of the table: still six rows, with item 1 of stage 2 at 15.
    EXPECT_EQ(details().count(), 6);
    EXPECT_TRUE(details().contains(QStringLiteral("1 2/2: 100 15 115")));
}

TEST_F(OtherMeasure, LoadingAStageTakesItsRowsAsTheyAre)
{
    storeItem(1, 1, "QT-1", 1, 0);
    storeItem(2, 2, "QT-2", 1, 0);
    // 100 + 10 would be 110, so the 999 read back proves that loading does not run the amount
    // rule.
    storeDetail(1, 2, 1, 100, 10, 999); // End as stored, not recomputed
    // Belongs to stage 0 while the owner is at stage 1, so item 2 loads without amounts.
    storeDetail(2, 2, 0, 5, 5, 10);
    TOtherMeasurePhaseData data(owner);
    data.Open(db);
    EXPECT_EQ(amount(item(data, 1), "PreTotalPrice"), 100);
    EXPECT_EQ(amount(item(data, 1), "CurTotalPrice"), 10);
    EXPECT_EQ(amount(item(data, 1), "EndTotalPrice"), 999);
    EXPECT_EQ(amount(item(data, 2), "EndTotalPrice"), 0);
    // The amount rule is back afterwards.
    type(data.ndvPhase(), item(data, 1), "CurTotalPrice", QStringLiteral("1"));
    // The first edit replaces the stored 999 with 100 + 1.
    EXPECT_EQ(amount(item(data, 1), "EndTotalPrice"), 101);
    data.CalculateAll();
    EXPECT_EQ(amount(item(data, 2), "EndTotalPrice"), 0);
    EXPECT_EQ(amount(item(data, 2), "AddTotalPrice"), 0);
    // Written straight to the record, then calculated: 7.4 + 0 rounds to 7 for both the end and
    // the accumulated amount.
    item(data, 2)->ValueByName(QStringLiteral("PreTotalPrice"))->SetAsFloat(7.4);
    data.CalculateAll();
    EXPECT_EQ(amount(item(data, 2), "EndTotalPrice"), 7);
    EXPECT_EQ(amount(item(data, 2), "AddTotalPrice"), 7);
}

// Item 2 is marked deleted, while item 3 has an empty mark and counts as present, so two of the
// three show. The switch works both ways on open data, without loading again.
TEST_F(OtherMeasure, DeletedItemsAreHiddenUntilAskedFor)
{
    storeItem(1, 1, "QT-1", 1, 0);
    storeItem(2, 2, "QT-2", 1, 0, 1);
    storeItem(3, 3, "QT-3", 1, 0, QVariant());
    TOtherMeasurePhaseData data(owner);
    data.Open(db);
    EXPECT_EQ(data.ndvPhase().RecordCount(), 2);
    data.SetHideDeleted(false);
    EXPECT_EQ(data.ndvPhase().RecordCount(), 3);
    data.SetHideDeleted(true);
    EXPECT_EQ(data.ndvPhase().RecordCount(), 2);
}
