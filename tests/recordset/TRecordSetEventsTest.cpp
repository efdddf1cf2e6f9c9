// The record set's states and the order of its events; moving, bookmarks
// and the conversions of its fields.

#include "tests/recordset/RecordSetFixture.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// Pins down what a caller sees of a record set: which events fire, in what order and in which
// state, and how the cursor, bookmarks, fields and links react. The fixture opens Orders, sorted
// by ID, and only then attaches the recorder, so the log starts without the events of opening.
// Entries have the form event:state, with the state at the moment the event fired. Tests that need
// other conditions, such as a recorder attached before Open, build a record set of their own.
class RecordSetEvents : public testing::Test
{
protected:
    RecordSetEvents()
    {
        orders.SetTable(&data.db, QStringLiteral("Orders"));
        orders.SetIndexFieldNames(QStringLiteral("ID"));
        orders.Open();
        recordEvents(orders, log);
    }

    // The record set is given the address of this object's db, so it is declared first and
    // destroyed last.
    RecordSetDatabase data;
    TRecordSet orders { QStringLiteral("Orders") };
    QStringList log;
};

TEST_F(RecordSetEvents, EachCallFiresItsEventsInOrderAndLeavesItsState)
{
    // One scenario: the calls to run on a freshly opened set, the exact event log they must
    // produce and the state they must end in.
    struct Case {
        const char* name;
        std::function<void(TRecordSet&)> run;
        QStringList events;
        TRecordSetState state;
    };
    const Case cases[] = {
        { "append", [](TRecordSet& s) { s.Append(); },
            { "BeforeInsert:browse", "BeforeScroll:browse", "OnNewRecord:insert", "AfterInsert:insert",
                "AfterScroll:insert" },
            TRecordSetState::Insert },
        { "append and post",
            [](TRecordSet& s) {
                // The ID is needed because a row without a key cannot be posted. Posting adds
                // BeforePost and AfterPost but no further scroll events, as the cursor already
                // stands on the new row.
                s.Append();
                s.FieldByName(QStringLiteral("ID")).SetAsInteger(9);
                s.Post();
            },
            { "BeforeInsert:browse", "BeforeScroll:browse", "OnNewRecord:insert", "AfterInsert:insert",
                "AfterScroll:insert", "BeforePost:insert", "AfterPost:browse" },
            TRecordSetState::Browse },
        { "edit and post",
            [](TRecordSet& s) {
                s.Edit();
                s.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("新"));
                s.Post();
            },
            { "BeforeEdit:browse", "AfterEdit:edit", "BeforePost:edit", "AfterPost:browse" }, TRecordSetState::Browse },
        { "edit and cancel",
            [](TRecordSet& s) {
                // AfterCancel already sees browse: the state changes before the event fires, just
                // as it does for AfterPost.
                s.Edit();
                s.Cancel();
            },
            { "BeforeEdit:browse", "AfterEdit:edit", "AfterCancel:browse" }, TRecordSetState::Browse },
        { "delete", [](TRecordSet& s) { s.Delete(); },
            { "BeforeDelete:browse", "BeforeScroll:browse", "AfterDelete:browse", "AfterScroll:browse" },
            TRecordSetState::Browse },
        { "moving posts a pending edit first",
            [](TRecordSet& s) {
                // Next posts the changed row before it scrolls, so BeforeScroll already sees
                // browse. A refused post would thus come before any movement.
                s.Edit();
                s.FieldByName(QStringLiteral("Total")).SetAsFloat(1);
                s.Next();
            },
            { "BeforeEdit:browse", "AfterEdit:edit", "BeforePost:edit", "AfterPost:browse", "BeforeScroll:browse",
                "AfterScroll:browse" },
            TRecordSetState::Browse },
        { "moving drops an untouched insert",
            [](TRecordSet& s) {
                // Nothing was assigned to the new row, so First cancels it instead of posting it.
                // The log shows AfterCancel where the case above has BeforePost and AfterPost, and
                // then a second pair of scroll events.
                s.Insert();
                s.First();
            },
            { "BeforeInsert:browse", "BeforeScroll:browse", "OnNewRecord:insert", "AfterInsert:insert",
                "AfterScroll:insert", "AfterCancel:browse", "BeforeScroll:browse", "AfterScroll:browse" },
            TRecordSetState::Browse },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A database and a record set for each case, because some cases post or delete rows and
        // would change what the next one starts from.
        RecordSetDatabase fresh;
        TRecordSet set;
        set.SetTable(&fresh.db, QStringLiteral("Orders"));
        set.SetIndexFieldNames(QStringLiteral("ID"));
        set.Open();
        QStringList events;
        // Attached after Open, otherwise each log would begin with AfterOpen and AfterScroll.
        recordEvents(set, events);
        c.run(set);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(set.State(), c.state);
    }
}

TEST_F(RecordSetEvents, OpenFiresAfterOpenThenAfterScroll)
{
    TRecordSet set;
    set.SetTable(&data.db, QStringLiteral("Orders"));
    QStringList events;
    // Attached before Open here, since the events of opening are what is tested.
    recordEvents(set, events);
    set.Open();
    EXPECT_EQ(events, QStringList({ "AfterOpen:browse", "AfterScroll:browse" }));
    EXPECT_EQ(set.RecordCount(), 3);
}

TEST_F(RecordSetEvents, AVetoAbortsSilentlyAndLeavesTheStateAsTheHandlerLeftIt)
{
    orders.BeforePost = [](TRecordSet&, bool& allow) { allow = false; };
    orders.Edit();
    orders.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("改"));
    // The veto arrives as EAbort rather than EDatabaseError, and the edit stays open with its
    // buffer intact, so the user's input is not lost.
    EXPECT_THROW(orders.Post(), EAbort);
    EXPECT_EQ(orders.State(), TRecordSetState::Edit);
    EXPECT_EQ(orders.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("改"));

    // A handler that cancels and allows: nothing is written, no AfterPost.
    orders.BeforePost = [](TRecordSet& s, bool&) { s.Cancel(); };
    log.clear();
    // Post has to look at the state again after the handler returns. The handler left allow at its
    // default, which permits the post, but there is no longer an edit to write, so Post returns
    // without an exception.
    orders.Post();
    EXPECT_EQ(orders.State(), TRecordSetState::Browse);
    EXPECT_EQ(orders.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("路基"));
    EXPECT_FALSE(log.contains(QStringLiteral("AfterPost:browse")));

    orders.BeforeDelete = [](TRecordSet&, bool& allow) { allow = false; };
    EXPECT_THROW(orders.Delete(), EAbort);
    EXPECT_EQ(orders.RecordCount(), 3);
}

// Values are compared after conversion to the field's type. The total starts at 100, so assigning
// 100 is no change; the text 12.5 is one, and the number 12.5 after it equals the buffer. That
// makes one notification out of three assignments.
TEST_F(RecordSetEvents, OnChangeFiresWhenTheBufferValueChanges)
{
    QStringList changes;
    orders.FieldByName(QStringLiteral("Total")).OnChange
        = [&changes](TRecordField& f) { changes.append(f.AsString()); };
    orders.Edit();
    orders.FieldByName(QStringLiteral("Total")).SetAsFloat(100); // the stored value
    orders.FieldByName(QStringLiteral("Total")).SetAsString(QStringLiteral("12.5"));
    orders.FieldByName(QStringLiteral("Total")).SetAsFloat(12.5);
    EXPECT_EQ(changes, QStringList({ "12.5" }));
    EXPECT_TRUE(orders.Modified());
}

TEST_F(RecordSetEvents, FieldsReadTheBufferWhileEditingAndTheRowAfterwards)
{
    // The reference is kept across Cancel and Post: the field looks up its value on each read,
    // from the edit buffer while editing and from the current row otherwise.
    TRecordField& name = orders.FieldByName(QStringLiteral("Name"));
    orders.Edit();
    name.SetAsString(QStringLiteral("路面"));
    EXPECT_EQ(name.AsString(), QStringLiteral("路面"));
    orders.Cancel();
    EXPECT_EQ(name.AsString(), QStringLiteral("路基"));
    orders.Edit();
    name.SetAsString(QStringLiteral("路面"));
    orders.Post();
    EXPECT_EQ(name.AsString(), QStringLiteral("路面"));
}

TEST_F(RecordSetEvents, AssignmentsOutsideEditAndBadValuesAreDatabaseErrors)
{
    // The set is still in browse state, so there is no buffer that could take the value.
    EXPECT_THROW(orders.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("x")), EDatabaseError);
    EXPECT_THROW(orders.FieldByName(QStringLiteral("Nope")), EDatabaseError);
    orders.Edit();
    EXPECT_THROW(orders.FieldByName(QStringLiteral("Total")).SetText(QStringLiteral("abc")), EDatabaseError);
    // The whole text has to be a number; the leading 1.5 is not accepted on its own.
    EXPECT_THROW(orders.FieldByName(QStringLiteral("ID")).SetAsString(QStringLiteral("1.5x")), EDatabaseError);
    // Empty text is null for a number.
    orders.FieldByName(QStringLiteral("Total")).SetText(QString());
    EXPECT_TRUE(orders.FieldByName(QStringLiteral("Total")).IsNull());
    // A handler's own exception is not turned into a database error.
    orders.FieldByName(QStringLiteral("Name")).OnSetText
        = [](TRecordField&, const QString&) { throw EQmError(QStringLiteral("拒绝")); };
    // The EDatabaseError clause stands first because catch clauses are tried in order. An EQmError
    // clause before it would also take any class derived from EQmError and hide a conversion of
    // the handler's exception.
    try {
        orders.FieldByName(QStringLiteral("Name")).SetText(QStringLiteral("y"));
        FAIL() << "no exception";
    } catch (const EDatabaseError&) {
        FAIL() << "turned into a database error";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("拒绝"));
    }
}

// The steps build on each other and cannot be reordered. With three rows, moving 5 from row 2
// reaches row 3, answers 1 and sets Eof; one more step answers 0 and stays. Moving -1 clears Eof,
// and -4 from row 2 answers -1 and sets Bof. The first step of 0 shows that Bof is already set
// after Open.
TEST_F(RecordSetEvents, MoveByAnswersTheDistanceMovedAndSetsBofAndEof)
{
    struct Step {
        int distance;
        int moved;
        int recNo;
        bool bof;
        bool eof;
    };
    const Step steps[] = {
        { 0, 0, 1, true, false },
        { 1, 1, 2, false, false },
        { 5, 1, 3, false, true },
        { 1, 0, 3, false, true },
        { -1, -1, 2, false, false },
        { -4, -1, 1, true, false },
        { -1, 0, 1, true, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.distance);
        EXPECT_EQ(orders.MoveBy(step.distance), step.moved);
        EXPECT_EQ(orders.RecNo(), step.recNo);
        EXPECT_EQ(orders.Bof(), step.bof);
        EXPECT_EQ(orders.Eof(), step.eof);
    }
}

TEST_F(RecordSetEvents, EditOnAnEmptySetInsertsAndDeleteOnAnEmptySetIsRefused)
{
    TRecordSet empty;
    empty.SetTable(&data.db, QStringLiteral("Lines"));
    // No line belongs to order 99, so the set opens without rows and Bof and Eof are both true.
    empty.SetFilter(QStringLiteral("OrderID = 99"));
    empty.SetFiltered(true);
    empty.Open();
    EXPECT_TRUE(empty.Bof() && empty.Eof());
    EXPECT_THROW(empty.Delete(), EDatabaseError);
    // With no row to edit, Edit starts a new one, so callers have to expect the Insert state here.
    empty.Edit();
    EXPECT_EQ(empty.State(), TRecordSetState::Insert);
}

// A bookmark names a row and not a position: after the cursor went to the first row it leads back
// to order 3. Once that row is deleted the bookmark is invalid, and going to it is an error
// instead of landing on a neighbour.
TEST_F(RecordSetEvents, BookmarksFindTheirRowAgainUntilItGoes)
{
    orders.Last();
    const TRecordBookmark mark = orders.GetBookmark();
    orders.First();
    ASSERT_TRUE(orders.BookmarkValid(mark));
    orders.GotoBookmark(mark);
    EXPECT_EQ(orders.FieldByName(QStringLiteral("ID")).AsInteger(), 3);
    orders.Delete();
    EXPECT_FALSE(orders.BookmarkValid(mark));
    EXPECT_THROW(orders.GotoBookmark(mark), EDatabaseError);
}

TEST_F(RecordSetEvents, KeysMustBeGivenAndUnique)
{
    orders.Append();
    orders.FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("X"));
    EXPECT_THROW(orders.Post(), EDatabaseError);
    // Order 2 already exists. After either refusal the set stays in Insert, so the same new row
    // can be corrected to 4 and posted.
    orders.FieldByName(QStringLiteral("ID")).SetAsInteger(2);
    EXPECT_THROW(orders.Post(), EDatabaseError);
    EXPECT_EQ(orders.State(), TRecordSetState::Insert);
    orders.FieldByName(QStringLiteral("ID")).SetAsInteger(4);
    orders.Post();
    EXPECT_EQ(orders.RecordCount(), 4);
    // Renaming a key onto another row's key is refused as well.
    orders.First();
    orders.Edit();
    // Order 4 was posted but not applied to the table, so the check has to cover the cached rows.
    orders.FieldByName(QStringLiteral("ID")).SetAsInteger(4);
    EXPECT_THROW(orders.Post(), EDatabaseError);
}

// Sorted by Code the rows are A-7, B-1 and C-2, with the IDs 2, 1 and 3. A search that fails
// leaves the cursor where it was: b-1 is found at row 2 only when case is ignored, and the exact
// search after it stays there.
TEST_F(RecordSetEvents, LocateFindKeyAndLookupFindTheFirstRowInCursorOrder)
{
    orders.SetIndexFieldNames(QStringLiteral("Code"));
    EXPECT_EQ(columnOf(orders, QStringLiteral("Code")), QStringList({ "A-7", "B-1", "C-2" }));
    EXPECT_TRUE(orders.Locate(QStringLiteral("Code"), QStringLiteral("b-1"), loCaseInsensitive));
    EXPECT_EQ(orders.RecNo(), 2);
    EXPECT_FALSE(orders.Locate(QStringLiteral("Code"), QStringLiteral("b-1")));
    EXPECT_EQ(orders.RecNo(), 2);
    EXPECT_TRUE(orders.Locate(QStringLiteral("Code"), QStringLiteral("C"), loPartialKey));
    EXPECT_EQ(orders.FieldByName(QStringLiteral("ID")).AsInteger(), 3);
    // FindKey takes its values in the order of the index fields, so this one is a Code.
    EXPECT_TRUE(orders.FindKey({ QStringLiteral("A-7") }));
    EXPECT_EQ(orders.RecNo(), 1);
    // Lookup reads from another row without moving the cursor, and answers a null value when no
    // row matches.
    EXPECT_EQ(orders.Lookup(QStringLiteral("ID"), 2, QStringLiteral("Name")).toString(), QStringLiteral("桥梁"));
    EXPECT_EQ(orders.RecNo(), 1);
    EXPECT_TRUE(orders.Lookup(QStringLiteral("ID"), 9, QStringLiteral("Name")).isNull());
}

TEST_F(RecordSetEvents, LinksHearChangesOnceAndReadAnyRow)
{
    CountingLink link;
    link.SetRecordSet(&orders);
    // Connecting to a set that is already open counts as an activation.
    EXPECT_EQ(link.active, 1);
    orders.Next();
    EXPECT_EQ(link.changed, 1);
    orders.Edit();
    orders.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("变"));
    // The asterisk stands for the whole record, the name for the one field that was assigned.
    EXPECT_EQ(link.fields, QStringList({ "*", "Name" }));
    orders.Post();
    EXPECT_EQ(link.changed, 2);

    orders.DisableControls();
    orders.First();
    orders.Last();
    EXPECT_EQ(link.changed, 2);
    // First and Last went unreported while controls were disabled; enabling them again sends one
    // change for both moves.
    orders.EnableControls();
    EXPECT_EQ(link.changed, 3);

    // Reading another row through the link does not move the cursor.
    link.SetActiveRecord(0);
    EXPECT_EQ(orders.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    EXPECT_EQ(orders.RecNo(), 3);
    link.SetActiveRecord(2);
    EXPECT_EQ(orders.FieldByName(QStringLiteral("ID")).AsInteger(), 3);
    orders.Close();
    EXPECT_EQ(link.active, 2);
    // A closed set has no row to point at, which the link reports as -1.
    EXPECT_EQ(link.ActiveRecord(), -1);
}

} // namespace
