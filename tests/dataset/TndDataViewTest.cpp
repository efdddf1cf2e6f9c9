/*
 * Checks that a TndDataView shows the right records in the right order while values, filters,
 * ranges and indexes change beneath it. Usually a test links a view to the fixture's items,
 * changes records directly or through the view, and compares codes(view), the Code values row by
 * row, with a literal such as "A B C D E". Handlers and the listener append to string lists, so
 * the order and number of notices can be compared too. GoogleTest builds a new fixture for each
 * TEST_F, so a test may close or alter items freely. The random tests at the end compare against
 * the index itself.
 */
#include "tests/dataset/ViewFixture.h"
#include "tests/support/QtPrinters.h"

#include "dataset/TndConvert.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndLogicalExprs.h"
#include "dataset/TndValue.h"

#include <optional>
#include <random>

using DataView = ViewFixture;

// With no columns set up, Open builds one per field, bound to that field, and Close drops them
// again. No index name is set either, so this view shows the order in which the data set holds its
// records.
TEST_F(DataView, OpeningMakesOneColumnPerFieldAndClosingRemovesThem)
{
    TndDataView view;
    view.SetDataSet(&items);
    view.Open();
    ASSERT_EQ(view.ColumnCount(), items.FieldCount());
    EXPECT_EQ(view.GetColumn(2)->FieldName(), QStringLiteral("Code"));
    EXPECT_EQ(view.GetColumn(2)->Field(), items.FindField(QStringLiteral("Code")));
    EXPECT_EQ(codes(view), QStringLiteral("B D A C E")); // record order without an index
    view.Close();
    EXPECT_EQ(view.ColumnCount(), 0);
    EXPECT_EQ(view.RecordCount(), 0);

    // Columns given beforehand stay.
    view.Columns().Add()->SetFieldName(QStringLiteral("Name"));
    view.Open();
    view.Close();
    ASSERT_EQ(view.ColumnCount(), 1);
    // The search ignores case: NAME finds the column set up as Name. The view is closed but items
    // is still open, so the column keeps its field.
    EXPECT_EQ(view.FindColumn(QStringLiteral("NAME"))->Field(), items.FindField(QStringLiteral("Name")));
}

TEST_F(DataView, GivenColumnsFindTheFieldsAgainWhenTheDataSetIsReopened)
{
    // The data set makes its fields when it loads, so closing it frees them;
    // a column given beforehand must not keep pointing at the old ones.
    TndDataView view;
    view.SetDataSet(&items);
    view.Columns().Add()->SetFieldName(QStringLiteral("Name"));
    view.Open();
    items.Close();
    // Closing the data set takes the view down with it; the test makes no call to view.Close().
    // The column itself survives with a null field, and the next Open of the view binds it again
    // by its field name.
    EXPECT_FALSE(view.Active());
    EXPECT_EQ(view.GetColumn(0)->Field(), nullptr);

    items.Open();
    view.Open();
    // Without this check the next comparison would also pass if both sides were null.
    ASSERT_NE(items.FindField(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(view.GetColumn(0)->Field(), items.FindField(QStringLiteral("Name")));
    EXPECT_EQ(view.GetDisplayText(0, 0), QStringLiteral("bolt"));
}

// The view re-places a record when a field of its index changes, and it does so before the setter
// returns, so codes(view) can be read right after an edit. BeginUpdate on the record postpones the
// move to the matching EndUpdate.
TEST_F(DataView, FollowsTheIndexOrderAndRePlacesRecordsWhoseKeyChanged)
{
    TndDataView view;
    openSorted(view);
    EXPECT_EQ(codes(view), QStringLiteral("A B C D E"));

    // A non-key change keeps the row.
    itemWithCode(QStringLiteral("B"))->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("nut"));
    EXPECT_EQ(codes(view), QStringLiteral("A B C D E"));

    // A key change moves the record at once and repaints every row.
    listener.log.clear();
    setCode(itemWithCode(QStringLiteral("B")), QStringLiteral("F"));
    EXPECT_EQ(codes(view), QStringLiteral("A C D E F"));
    EXPECT_TRUE(listener.log.contains(QStringLiteral("row -1")));
    setCode(itemWithCode(QStringLiteral("E")), QStringLiteral("0"));
    EXPECT_EQ(codes(view), QStringLiteral("0 A C D F"));
    // CC still sorts between A and D, so this key change leaves the record at its row. It covers a
    // move whose start and target are the same.
    setCode(itemWithCode(QStringLiteral("C")), QStringLiteral("CC"));
    EXPECT_EQ(codes(view), QStringLiteral("0 A CC D F"));

    // Inside an edit bracket the record moves when the bracket closes.
    TndDataRecord* record = itemWithCode(QStringLiteral("A"));
    record->BeginUpdate();
    setCode(record, QStringLiteral("Z"));
    // The new key Z is already stored, yet the record still sits at row 1, where A belonged. Code
    // that runs inside a bracket must therefore not assume that the rows are sorted by the current
    // key values.
    EXPECT_EQ(view.IndexOfRecord(record), 1);
    record->EndUpdate();
    EXPECT_EQ(codes(view), QStringLiteral("0 CC D F Z"));
    EXPECT_EQ(view.IndexOfRecord(record), 4);
}

// Ties are not broken by code or by record order. A record whose key changes goes behind those
// already holding the new key, and the view must agree with the index on that, or rows of equal
// keys would differ between the two.
TEST_F(DataView, RecordsWithEqualKeysKeepTheIndexOrder)
{
    items.AddIndex(QStringLiteral("idxBill"), QStringLiteral("BillsID"));
    TndDataView view;
    openSorted(view, QStringLiteral("idxBill"));
    const TndIndex* index = view.Index();
    // Compares record pointers position by position. The view has no range or filter here, so it
    // must match the whole index, and the count is checked first to keep the row loop within both.
    const auto sameAsIndex = [&] {
        if (view.RecordCount() != index->RecordCount())
            return false;
        for (int row = 0; row < view.RecordCount(); ++row) {
            if (view.Records(row) != index->Records(row))
                return false;
        }
        return true;
    };
    // The runs at the start are B D for bill 10, A C for bill 20 and E for bill 30. The cases
    // build on one another, so their order matters.
    EXPECT_EQ(codes(view), QStringLiteral("B D A C E"));

    struct Case {
        const char* code;
        int bill;
        const char* codes;
    } cases[] = {
        { "A", 10, "B D A C E" }, // joins the end of its new run
        { "B", 20, "D A C B E" },
        { "E", 10, "D A E C B" },
        { "B", 10, "D A E B C" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        itemWithCode(QString::fromLatin1(c.code))->ValueByName(QStringLiteral("BillsID"))->SetAsInteger(c.bill);
        EXPECT_EQ(codes(view), QString::fromLatin1(c.codes));
        EXPECT_TRUE(sameAsIndex());
    }
}

// A range is a pair of key lists compared with the leading fields of the index. Both ends are
// included, and they need not be keys that occur: 15 to 25 finds the records of bill 20.
TEST_F(DataView, RangesCutTheIndexOrder)
{
    TndDataView view;
    openSorted(view, QStringLiteral("idxBills"));
    EXPECT_EQ(codes(view), QStringLiteral("B D A C E"));

    struct Case {
        QVariantList low;
        QVariantList high;
        const char* codes;
    } cases[] = {
        { { 20 }, { 20 }, "A C" }, { { 10 }, { 20 }, "B D A C" }, { { 15 }, { 25 }, "A C" }, { { 0 }, { 15 }, "B D" },
        { { 25 }, { 99 }, "E" }, { { 31 }, { 99 }, "" }, { { 20, "B" }, { 20, "Z" }, "C" },
        { { QVariant() }, { QVariant() }, "" }, // only empty keys: none here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        // Each call replaces the range set before it, so the cases do not narrow one another.
        view.SetRange(c.low, c.high);
        EXPECT_EQ(codes(view), QString::fromLatin1(c.codes));
        // The current row is 0 after a new range, even when the range holds no record. Callers
        // have to test Current() or RecordCount(), not the index, to learn whether there is a row.
        EXPECT_EQ(view.CurrentIndex(), 0);
    }

    // A record whose key leaves the range leaves the view; one entering it joins.
    view.SetRange({ 20 }, { 20 });
    itemWithCode(QStringLiteral("A"))->ValueByName(QStringLiteral("BillsID"))->SetAsInteger(30);
    EXPECT_EQ(codes(view), QStringLiteral("C"));
    // B enters in front of C, since the code orders records within one bill.
    itemWithCode(QStringLiteral("B"))->ValueByName(QStringLiteral("BillsID"))->SetAsInteger(20);
    EXPECT_EQ(codes(view), QStringLiteral("B C"));

    // A try block is used instead of EXPECT_THROW because the message is compared too. The index
    // has room for two values; what is refused is that the low end has two and the high end one.
    try {
        view.SetRange({ 1, 2 }, { 1 });
        ADD_FAILURE() << "no error";
    } catch (const EndDataView& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("Parameter number not matched"));
    }
    // An empty index name returns the view to record order, where a range of keys has no meaning.
    view.SetIndexName(QString());
    try {
        view.SetRange({ 1 }, { 1 });
        ADD_FAILURE() << "no error";
    } catch (const EndDataView& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("Can not set range without an index"));
    }
}

// The detail takes the value of the master's ID field and shows the records whose BillsID equals
// it. Its index starts with BillsID, so the records of one bill lie side by side and are shown in
// code order.
TEST_F(DataView, ADetailViewFollowsTheCurrentRecordOfItsMaster)
{
    FakeProvider billProvider;
    billProvider.columns
        = { { QStringLiteral("ID"), TndFieldType::Integer }, { QStringLiteral("Name"), TndFieldType::String, 20 } };
    billProvider.rows = { { 10, "first" }, { 20, "second" }, { 30, "third" } };
    TndDataSet bills(QStringLiteral("nddBills"));
    bills.SetProvider(&billProvider);
    bills.Open();
    bills.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));

    TndDataView master(QStringLiteral("ndvBills"));
    master.SetDataSet(&bills);
    master.SetIndexName(QStringLiteral("idxID"));
    TndDataView detail(QStringLiteral("ndvItems"));
    detail.SetDataSet(&items);
    detail.SetIndexName(QStringLiteral("idxBills"));
    detail.SetKeyField(QStringLiteral("BillsID"));
    detail.SetMasterField(QStringLiteral("ID"));
    detail.SetMasterDataView(&master);
    // The master opens first, so it already has a current record, bill 10, when the detail opens.
    master.Open();
    detail.Open();
    EXPECT_EQ(codes(detail), QStringLiteral("B D"));

    master.SetCurrentIndex(1);
    EXPECT_EQ(codes(detail), QStringLiteral("A C"));
    master.SetCurrentIndex(2);
    EXPECT_EQ(codes(detail), QStringLiteral("E"));

    // An item moved to the current bill appears; filtering again keeps to the bill.
    itemWithCode(QStringLiteral("B"))->ValueByName(QStringLiteral("BillsID"))->SetAsInteger(30);
    EXPECT_EQ(codes(detail), QStringLiteral("B E"));
    // A and E both have a price above 100, but A is on bill 20 while the master stands on bill 30,
    // so E alone is left. Refilter also switches filtering on; SetFiltered(true) is not called
    // here.
    detail.SetFilter(QStringLiteral("Price > 100"));
    detail.Refilter();
    EXPECT_EQ(codes(detail), QStringLiteral("E"));
    // With the filter off, the empty detail checked below can come only from the missing master
    // record.
    detail.SetFiltered(false);

    // No current master record: the detail is empty.
    master.SetFilter(QStringLiteral("ID > 100"));
    master.Refilter();
    EXPECT_EQ(master.RecordCount(), 0);
    EXPECT_EQ(codes(detail), QString());
    EXPECT_EQ(detail.Current(), nullptr);

    // The detail already follows the master, so this link would close a circle in which each view
    // waits for the other. It is refused with an exception.
    EXPECT_THROW(master.SetMasterDataView(&detail), EndDataView);
}

// Bulk work refreshes the views once at its end; a master whose current row
// then holds another record takes its detail along.
TEST_F(DataView, ADetailViewFollowsTheRecordBulkWorkPutsUnderItsMaster)
{
    units.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    items.AddIndex(QStringLiteral("idxUnit"), QStringLiteral("UnitID;Code"));
    TndDataView master(QStringLiteral("ndvUnits"));
    master.SetDataSet(&units);
    master.SetIndexName(QStringLiteral("idxID"));
    TndDataView detail(QStringLiteral("ndvItems"));
    detail.SetDataSet(&items);
    detail.SetIndexName(QStringLiteral("idxUnit"));
    detail.SetKeyField(QStringLiteral("UnitID"));
    detail.SetMasterField(QStringLiteral("ID"));
    detail.SetMasterDataView(&master);
    master.Open();
    detail.Open();
    // Unit 1 is current, and the items B and C refer to it. The checks below depend on this start.
    ASSERT_EQ(codes(detail), QStringLiteral("B C"));

    // A unit added before the current one takes its row.
    units.BeginUpdate();
    // The argument true leaves the new record in an edit bracket, so it can receive its ID before
    // it is sorted. The inner EndUpdate ends that bracket; the outer one on units ends the bulk
    // work and refreshes the views.
    TndDataRecord* added = units.AddRecord(true);
    added->ValueByName(QStringLiteral("ID"))->SetAsInteger(0);
    added->EndUpdate();
    units.EndUpdate();
    // The row number alone cannot show the change: it is 0 before and after, but unit 0 now sorts
    // ahead of unit 1. A detail that watched the row number would go on showing B C; no item has
    // unit 0, so it must be empty.
    ASSERT_EQ(master.CurrentIndex(), 0);
    EXPECT_EQ(master.Current(), added);
    EXPECT_EQ(codes(detail), QString());

    // The current unit deleted: the next one takes its row.
    units.BeginUpdate();
    units.DeleteRecord(added);
    units.EndUpdate();
    EXPECT_EQ(master.Current()->ValueByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_EQ(codes(detail), QStringLiteral("B C"));
}

// BeforeCurrentChange receives the record being left and OnCurrentChanged the one arrived at.
// Either can be null, so a handler must test its argument before reading a value, as the lambdas
// here do.
TEST_F(DataView, CurrentRowEventsFireOnce)
{
    TndDataView view;
    QStringList events;
    view.BeforeCurrentChange = [&](TndDataRecord* r) {
        events << QStringLiteral("before ")
                + (r ? r->ValueByName(QStringLiteral("Code"))->AsString() : QStringLiteral("-"));
    };
    view.OnCurrentChanged = [&](TndDataRecord* r) {
        events << QStringLiteral("current ")
                + (r ? r->ValueByName(QStringLiteral("Code"))->AsString() : QStringLiteral("-"));
    };
    openSorted(view);
    // Opening goes from no record to the first one, hence the null in the first event.
    EXPECT_EQ(events, QStringList({ "before -", "current A" }));

    events.clear();
    view.SetCurrentIndex(2);
    view.SetCurrentIndex(2); // no change: no events
    EXPECT_EQ(events, QStringList({ "before A", "current C" }));
    // The listener hears both calls although the second changed nothing. Handlers are told of
    // changes of the current record, listeners of each request to go to a row.
    EXPECT_EQ(listener.log, QStringList({ "goto 2", "goto 2" }));

    // Deleting the current last record: the new last row becomes current.
    view.SetCurrentIndex(4);
    events.clear();
    EXPECT_TRUE(view.DeleteRecord(view.Current()));
    EXPECT_EQ(view.CurrentIndex(), 3);
    // The deleted record is not handed to the before handler, which gets null instead. Four
    // records remain, so row 4 no longer exists and the current row drops to 3.
    EXPECT_EQ(events, QStringList({ "before -", "current D" }));

    // A record moving in above the current row: the row stays, the record
    // under it changed, and that is told once.
    view.SetCurrentIndex(0);
    events.clear();
    // C becomes 0 and sorts ahead of A, so row 0 holds another record without the view having
    // moved. No before event is sent in this case, just the one for the new record.
    setCode(itemWithCode(QStringLiteral("C")), QStringLiteral("0"));
    EXPECT_EQ(view.CurrentIndex(), 0);
    EXPECT_EQ(events, QStringList({ "current 0" }));

    // The pending record becomes current at the next check.
    events.clear();
    // Setting the pending record moves nothing by itself. Deleting A, which is not the current
    // record, causes the check at which D is taken up.
    view.SetPendingGoto(itemWithCode(QStringLiteral("D")));
    view.DeleteRecord(itemWithCode(QStringLiteral("A")));
    EXPECT_EQ(view.Current(), itemWithCode(QStringLiteral("D")));
    EXPECT_EQ(events, QStringList({ "before -", "current D" }));
}

// The view tests a record again when it is edited, but it goes by the filter it has last read. A
// changed filter text therefore needs Refilter, while changed data does not.
TEST_F(DataView, FilteredViewsFollowEdits)
{
    TndDataView view;
    view.SetFilter(QStringLiteral("Price > 100"));
    openSorted(view);
    EXPECT_EQ(codes(view), QStringLiteral("A B C D E")) << "the filter waits for Filtered";
    view.SetFiltered(true);
    EXPECT_EQ(codes(view), QStringLiteral("A E"));

    // Edits of a field the filter reads take records in and out, in index order.
    itemWithCode(QStringLiteral("C"))->ValueByName(QStringLiteral("Price"))->SetAsFloat(100.5);
    EXPECT_EQ(codes(view), QStringLiteral("A C E"));
    // The comparison is strict: a price of exactly 100 falls out, while the 100.5 given to C above
    // came in.
    itemWithCode(QStringLiteral("A"))->ValueByName(QStringLiteral("Price"))->SetAsFloat(100);
    EXPECT_EQ(codes(view), QStringLiteral("C E"));
    // E passes the filter as before, and its new code B0 moves it ahead of C. One edit can change
    // the place of a record without changing whether it is shown.
    setCode(itemWithCode(QStringLiteral("E")), QStringLiteral("B0"));
    EXPECT_EQ(codes(view), QStringLiteral("B0 C"));

    // A new filter text takes effect at Refilter.
    view.SetFilter(QStringLiteral("Code like 'B*'"));
    EXPECT_EQ(codes(view), QStringLiteral("B0 C"));
    view.Refilter();
    EXPECT_EQ(codes(view), QStringLiteral("B B0"));

    // The handler has the last word.
    view.OnFilterRecord = [](TndDataRecord* r, bool& accepted) {
        // The handler gets the filter's result in accepted and may overrule it. Combining the two
        // with && keeps the text filter in force: B and B0 pass the text, and B0, the former E
        // with a price above 100, fails here.
        accepted = accepted && r->ValueByName(QStringLiteral("Price"))->AsFloat() < 10;
    };
    view.Refilter();
    EXPECT_EQ(codes(view), QStringLiteral("B"));
    view.OnFilterRecord = nullptr;

    // A filter naming no field raises, and the view then keeps nothing until
    // the filter is read again.
    view.SetFilter(QStringLiteral("Nme = 'x'"));
    // The unknown field is noticed when the filter is read, not when the text is set, so it is
    // Refilter that throws.
    EXPECT_THROW(view.Refilter(), EndLogicalExprs);
    EXPECT_EQ(codes(view), QString());
    // This edit would satisfy the corrected filter below, but with no usable filter the view must
    // stay empty and not let an edited record slip in.
    itemWithCode(QStringLiteral("B"))->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x"));
    EXPECT_EQ(codes(view), QString());
    view.SetFilter(QStringLiteral("Name = 'x'"));
    view.Refilter();
    EXPECT_EQ(codes(view), QStringLiteral("B"));
}

// Display and edit texts have separate formats. The edit text does not borrow the display format:
// Day has a display format alone, and its edit text comes out as 2024/03/05 while the cell shows
// 2024-03-05.
TEST_F(DataView, FormatsDisplayAndEditTexts)
{
    TndDataView view;
    view.SetDataSet(&items);
    TndViewColumn* code = view.Columns().Add();
    code->SetFieldName(QStringLiteral("Code"));
    TndViewColumn* price = view.Columns().Add();
    price->SetFieldName(QStringLiteral("Price"));
    price->SetDisplayFormat(QStringLiteral("0.##"));
    TndViewColumn* amount = view.Columns().Add();
    amount->SetFieldName(QStringLiteral("Amount"));
    amount->SetDisplayFormat(QStringLiteral("#,##0.00"));
    amount->SetEditFormat(QStringLiteral("0.00"));
    TndViewColumn* day = view.Columns().Add();
    day->SetFieldName(QStringLiteral("Day"));
    day->SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    openSorted(view);
    // The cases below address cells by row number, so a wrong order would make their failures
    // misleading; the test stops here instead.
    ASSERT_EQ(codes(view), QStringLiteral("A B C D E"));

    struct Case {
        int row;
        int col;
        const char* display;
        const char* edit;
    } cases[] = {
        { 1, 1, "3.5", "3.5" }, { 3, 1, "2", "2" }, { 3, 2, "1,234.50", "1234.50" }, { 0, 2, "0.00", "0.00" },
        { 1, 3, "2024-03-05", "2024/03/05" }, { 3, 3, "", "" }, // null
        { 9, 1, "", "" }, // no such row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_EQ(view.GetDisplayText(c.row, c.col), QString::fromLatin1(c.display));
        EXPECT_EQ(view.GetEditText(c.row, c.col), QString::fromLatin1(c.edit));
    }

    // The handler receives the text already formatted and may replace it. The last argument tells
    // a display text from an edit text, since one handler serves both.
    view.OnGetText = [](QString& text, TndDataRecord*, TndValue*, TndViewColumn* column, bool display) {
        if (column->FieldName() == QLatin1String("Price"))
            text = (display ? QStringLiteral("d:") : QStringLiteral("e:")) + text;
    };
    EXPECT_EQ(view.GetDisplayText(1, 1), QStringLiteral("d:3.5"));
    EXPECT_EQ(view.GetEditText(1, 1), QStringLiteral("e:3.5"));
}

// A typed text passes through OnSetText, then the view's BeforeValueChange, then that of the data
// set. The view counts as the routed one while its own edit runs, which is how the data set's
// change can reach this view's handler first.
TEST_F(DataView, SetCellTextStoresThroughTheViewsHandlersFirst)
{
    TndDataView view;
    QStringList events;
    view.BeforeValueChange = [&](TndValue* v, const QVariant& next, bool&) {
        events << QStringLiteral("view before ") + v->FieldName() + QLatin1Char('=') + next.toString();
    };
    items.BeforeValueChange
        = [&](TndValue* v, const QVariant&, bool&) { events << QStringLiteral("set before ") + v->FieldName(); };
    openSorted(view);
    const int name = 3;
    // The record is kept by pointer because row 0 can come to hold another one once a key changes.
    TndDataRecord* anchor = view.Records(0);

    view.SetCellText(0, name, QStringLiteral("hook"));
    EXPECT_EQ(anchor->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("hook"));
    EXPECT_EQ(events, QStringList({ "view before Name=hook", "set before Name" }));
    // The routing must be undone after the edit. If it stayed, a later direct change of the data
    // set would still be taken for one made through this view.
    EXPECT_EQ(items.RoutedView(), nullptr);

    // The same text again fires nothing.
    events.clear();
    view.SetCellText(0, name, QStringLiteral("hook"));
    EXPECT_TRUE(events.isEmpty());

    // OnSetText may change the text or refuse it.
    view.OnSetText = [](QString& text, TndDataRecord*, TndValue*, TndViewColumn*, bool& allow) {
        // The text is compared before it is put in upper case. For a refused text the changed
        // version is dropped as well: the cell keeps hook and gets neither no nor NO.
        if (text == QLatin1String("no"))
            allow = false;
        text = text.toUpper();
    };
    view.SetCellText(0, name, QStringLiteral("no"));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(anchor->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("hook"));
    view.SetCellText(0, name, QStringLiteral("yes"));
    EXPECT_EQ(anchor->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("YES"));

    // A typed key moves the record like any other edit.
    view.SetCellText(0, 2, QStringLiteral("Q"));
    EXPECT_EQ(codes(view), QStringLiteral("B C D E Q"));
}

// A typed text a number cell cannot read is refused with a message naming
// it, before any handler of the change runs; the cell keeps its value.
TEST_F(DataView, SetCellTextRefusesATextThatIsNoNumberInANumberCell)
{
    TndDataView view;
    QStringList events;
    items.BeforeValueChange = [&](TndValue* v, const QVariant&, bool&) { events << v->FieldName(); };
    openSorted(view);
    TndDataRecord* anchor = view.Records(0);
    // UnitID holds whole numbers, so 1.5 is refused there although Price would take it. The comma
    // is not accepted as a decimal sign.
    const struct {
        int col;
        const char* field;
        const char* typed;
    } cases[] = {
        { 4, "Price", "18.518.5" },
        { 5, "Amount", "12.5.5" },
        { 7, "UnitID", "1.5" },
        { 4, "Price", "12,5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = anchor->ValueByName(QLatin1String(c.field))->AsString();
        try {
            view.SetCellText(0, c.col, QLatin1String(c.typed));
            ADD_FAILURE() << "taken";
        } catch (const EndDataSet& e) {
            EXPECT_EQ(e.userMessage(), ndNotANumberText());
        }
        EXPECT_EQ(anchor->ValueByName(QLatin1String(c.field))->AsString(), before);
    }
    // This has to come before the accepted texts below, which do run the handler and would fill
    // the list.
    EXPECT_TRUE(events.isEmpty());
    // A number, or nothing, is taken.
    view.SetCellText(0, 4, QStringLiteral("18.5"));
    EXPECT_EQ(anchor->ValueByName(QStringLiteral("Price"))->AsFloat(), 18.5);
    // An empty text clears the cell to null; it does not store zero.
    view.SetCellText(0, 4, QString());
    EXPECT_TRUE(anchor->ValueByName(QStringLiteral("Price"))->IsNull());
}

// A lookup column has no value of its own. The view takes UnitID from the row, finds the record of
// units whose ID matches, and shows or edits that record's Name.
TEST_F(DataView, LookupColumnsShowAndEditTheFoundRecord)
{
    TndDataView view;
    view.SetDataSet(&items);
    view.Columns().Add()->SetFieldName(QStringLiteral("Code"));
    TndViewColumn* unit = view.Columns().Add();
    unit->SetFieldName(QStringLiteral("UnitName"));
    unit->SetLookupDataSet(&units);
    unit->SetKeyFields(QStringLiteral("UnitID"));
    unit->SetLookupKeyFields(QStringLiteral("ID"));
    EXPECT_FALSE(unit->IsLookup()) << "all four settings are needed";
    unit->SetLookupResultField(QStringLiteral("Name"));
    ASSERT_TRUE(unit->IsLookup());
    openSorted(view);
    ASSERT_EQ(codes(view), QStringLiteral("A B C D E"));

    EXPECT_EQ(view.GetDisplayText(1, 1), QStringLiteral("pcs"));
    EXPECT_EQ(view.GetDisplayText(3, 1), QStringLiteral("m"));
    bool notFound = false;
    // The null return has two causes, and notFound tells them apart: true means that the lookup
    // was made and no record has the key.
    EXPECT_EQ(view.GetCellValue(0, 1, notFound), nullptr); // unit 9 does not exist
    EXPECT_TRUE(notFound);
    EXPECT_EQ(view.GetDisplayText(0, 1), QString());

    // Typing into a cell whose key finds nothing asks for the record.
    QStringList asked;
    // The handler receives the typed text because there is no found record to store it in. Making
    // or choosing the unit is left to the handler.
    view.OnNeedLookupRecord = [&](TndDataRecord* r, TndViewColumn* c, const QString& text) {
        asked << r->ValueByName(QStringLiteral("Code"))->AsString() + QLatin1Char(' ') + c->FieldName()
                + QLatin1Char(' ') + text;
    };
    view.SetCellText(0, 1, QStringLiteral("kg"));
    EXPECT_EQ(asked, QStringList({ "A UnitName kg" }));

    // Editing a found cell edits the lookup record, with this view's handler first.
    QStringList events;
    view.BeforeValueChange = [&](TndValue* v, const QVariant&, bool&) { events << v->DataRecord()->DataSet()->Name(); };
    // The row is B, but the value changed lies in units, so the new name shows for C too, which
    // has the same unit. The data set name logged by the handler confirms whose value it was.
    view.SetCellText(1, 1, QStringLiteral("piece"));
    EXPECT_EQ(units.Records(0)->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("piece"));
    EXPECT_EQ(events, QStringList({ "nddUnits" }));
    EXPECT_EQ(units.RoutedView(), nullptr);

    // A change of a shown lookup result repaints the column.
    listener.log.clear();
    // This edit goes straight to units, not through the view, so the view must be listening to its
    // lookup data set to repaint the column.
    units.Records(1)->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("metre"));
    EXPECT_TRUE(listener.log.contains(QStringLiteral("invalidate UnitName")));
    EXPECT_EQ(view.GetDisplayText(3, 1), QStringLiteral("metre"));

    // A closed lookup data set shows nothing.
    units.Close();
    EXPECT_EQ(view.GetCellValue(1, 1, notFound), nullptr);
    // The flag was left true by the earlier call, so false here shows that the call sets it
    // itself. A closed lookup data set does not count as a key without a record.
    EXPECT_FALSE(notFound);
}

// A lookup data set is closed and opened again, or freed and a new one made
// in its place (a period's stage table reloaded): the column linked to it
// again shows the new records, never an empty cell.
TEST_F(DataView, ALookupColumnLinkedAgainFindsItsDataSetAfterAReopenOrANewOneInItsPlace)
{
    TndDataView view;
    TndViewColumn* unit = view.Columns().Add();
    unit->SetFieldName(QStringLiteral("UnitName"));
    unit->SetKeyFields(QStringLiteral("UnitID"));
    unit->SetLookupKeyFields(QStringLiteral("ID"));
    unit->SetLookupResultField(QStringLiteral("Name"));
    // Sets the link again even when the pointer is the one already set. That call must not be
    // skipped as no change, because the records behind the same address may be new ones.
    const auto linkAndShow = [&](TndDataSet* lookup) {
        unit->SetLookupDataSet(lookup);
        EXPECT_TRUE(unit->IsLookup());
        return view.GetDisplayText(0, 0);
    };
    openSorted(view, QStringLiteral("idxBills")); // first row: B, unit 1

    EXPECT_EQ(linkAndShow(&units), QStringLiteral("pcs"));
    units.Close();
    units.Open();
    EXPECT_EQ(linkAndShow(&units), QStringLiteral("pcs")) << "reopened";

    // A new data set in the storage of a freed one has the same address.
    std::optional<TndDataSet> stage(std::in_place, QStringLiteral("nddStage"));
    FakeProvider first;
    first.columns = unitProvider.columns;
    first.rows = unitProvider.rows;
    stage->SetProvider(&first);
    stage->Open();
    EXPECT_EQ(linkAndShow(&*stage), QStringLiteral("pcs"));
    stage.reset();
    EXPECT_EQ(unit->LookupDataSet(), nullptr) << "a freed data set is forgotten";
    EXPECT_FALSE(unit->IsLookup());

    stage.emplace(QStringLiteral("nddStage"));
    FakeProvider second;
    second.columns = unitProvider.columns;
    // The same key 1 leads to another name, so a result left over from the first data set would
    // show as pcs and fail the check.
    second.rows = { { 1, "set" } };
    stage->SetProvider(&second);
    stage->Open();
    EXPECT_EQ(linkAndShow(&*stage), QStringLiteral("set")) << "the new data set in the old one's place";
    // The providers are declared after stage and would be destroyed before it, so the data set is
    // freed here while its provider still exists.
    stage.reset();
}

// The row given to InsertRecord is where the record starts, not where it ends up. Once its edit
// bracket closes, the index decides, so callers should use the returned pointer and not the row
// they asked for.
TEST_F(DataView, InsertedRecordsFindTheirSortedPlace)
{
    TndDataView view;
    openSorted(view);
    view.SetCurrentIndex(3);
    // This handler is the chance to fill in the key before the record is sorted. Row 2 is asked
    // for below, but the code 0 puts the record at row 0.
    view.BeforeSortAddedRecord = [](TndDataRecord* r) { setCode(r, QStringLiteral("0")); };
    TndDataRecord* added = view.InsertRecord(2, false);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsNew());
    EXPECT_EQ(codes(view), QStringLiteral("0 A B C D E"));
    // The row stays and the record does not: row 3 held D and now holds C.
    EXPECT_EQ(view.CurrentIndex(), 3);
    EXPECT_EQ(items.RecordCount(), 6);
    EXPECT_EQ(items.RoutedView(), nullptr);

    // With the bracket left open the record waits at the given row.
    view.BeforeSortAddedRecord = nullptr;
    TndDataRecord* pending = view.InsertRecord(1, true);
    EXPECT_EQ(view.Records(1), pending);
    // With the bracket open the routing stays on this record until EndUpdate or Cancel, so the
    // caller must end the insert one way or the other.
    EXPECT_EQ(items.RoutedRecord(), pending);
    setCode(pending, QStringLiteral("Z"));
    EXPECT_EQ(view.Records(1), pending);
    pending->EndUpdate();
    EXPECT_EQ(codes(view), QStringLiteral("0 A B C D E Z"));
    EXPECT_EQ(items.RoutedView(), nullptr);

    // Cancelling a pending insert drops it from the view.
    TndDataRecord* dropped = view.InsertRecord(0, true);
    EXPECT_EQ(view.RecordCount(), 8);
    dropped->Cancel();
    EXPECT_EQ(codes(view), QStringLiteral("0 A B C D E Z"));

    // A refused add changes nothing.
    view.BeforeAddRecord = [](TndDataRecord*, bool& allow) { allow = false; };
    // A refused add returns null, so the result must be tested before use.
    EXPECT_EQ(view.InsertRecord(0, false), nullptr);
    EXPECT_EQ(view.RecordCount(), 7);
    EXPECT_EQ(items.RecordCount(), 7);
}

// The two records change rows by trading their key values: the code list reads the same afterwards
// although the pointers are swapped. The current row moves from 0 to 1 because it stays with its
// record, unlike after an ordinary insert or key change.
TEST_F(DataView, ExchangeRecordsKeepsTheCurrentRecord)
{
    TndDataView view;
    openSorted(view);
    TndDataRecord* first = view.Records(0);
    TndDataRecord* second = view.Records(1);
    view.SetCurrentIndex(0);
    view.ExchangeRecords(0, 1);
    EXPECT_EQ(view.Records(0), second);
    EXPECT_EQ(view.Records(1), first);
    EXPECT_EQ(view.CurrentIndex(), 1);
    EXPECT_EQ(view.Current(), first);
    EXPECT_EQ(codes(view), QStringLiteral("A B C D E"));

    view.SetIndexName(QString());
    // With no index there are no keys to trade, and -1 reports that nothing was done.
    EXPECT_EQ(view.ExchangeRecords(0, 1), -1);
}

TEST_F(DataView, FollowsBulkWorkClosingAndIndexRemoval)
{
    TndDataView view;
    openSorted(view);
    view.SetCurrentIndex(2);
    listener.log.clear();

    // Bulk work: one refresh at the end; the current row stays.
    items.BeginUpdate();
    setCode(itemWithCode(QStringLiteral("A")), QStringLiteral("Y"));
    setCode(itemWithCode(QStringLiteral("B")), QStringLiteral("X"));
    EXPECT_TRUE(listener.log.isEmpty());
    items.EndUpdate();
    EXPECT_EQ(codes(view), QStringLiteral("C D E X Y"));
    // The row number is kept, not the record: row 2 held C before and holds E now.
    EXPECT_EQ(view.CurrentIndex(), 2);
    EXPECT_TRUE(listener.log.contains(QStringLiteral("refresh")));

    // Records added to the data set join in their place once keyed.
    TndDataRecord* added = items.AddRecord(true);
    setCode(added, QStringLiteral("CA"));
    added->EndUpdate();
    EXPECT_EQ(codes(view), QStringLiteral("C CA D E X Y"));

    // The view's index goes: record order.
    items.IndexList().Delete(items.FindIndex(QStringLiteral("idxCode")));
    // The view drops the name of the deleted index and goes on without one. X and Y stand where B
    // and A were loaded, and CA, added last, comes at the end.
    EXPECT_EQ(view.IndexName(), QString());
    EXPECT_EQ(codes(view), QStringLiteral("X D Y C E CA"));

    // The data set closes: so does the view.
    listener.log.clear();
    items.Close();
    EXPECT_FALSE(view.Active());
    EXPECT_TRUE(listener.log.contains(QStringLiteral("active")));
}

TEST_F(DataView, ListenersHearOfTheirViewsEnd)
{
    // The listener is declared outside the block so that it outlives the view and can receive the
    // notice sent by the view's destructor.
    ListenerLog other;
    {
        TndDataView view;
        openSorted(view);
        view.AddListener(&other);
        // Adding the same listener twice has no further effect: a single goto arrives below.
        view.AddListener(&other);
        view.SetCurrentIndex(1);
        EXPECT_EQ(other.log, QStringList({ "goto 1" }));
        items.DisableControls();
        setCode(itemWithCode(QStringLiteral("A")), QStringLiteral("Z"));
        // While the controls are disabled the notice is held back, not lost; EnableControls
        // delivers it.
        EXPECT_FALSE(other.log.contains(QStringLiteral("row -1")));
        items.EnableControls();
        EXPECT_EQ(other.log.last(), QStringLiteral("row -1"));
        other.log.clear();
    }
    EXPECT_EQ(other.log, QStringList({ "clear" }));
}

namespace
{

// Random edits, inserts and deletes; after each the view must be the index's
// stretch of keys low..high, filtered, in the index's order.
void followTheIndex(bool filtered, bool ranged, int recordCount = 60)
{
    FakeProvider provider;
    provider.columns = { { QStringLiteral("ID"), TndFieldType::Integer },
        { QStringLiteral("Grp"), TndFieldType::Integer }, { QStringLiteral("Price"), TndFieldType::Float } };
    // The fixed seed repeats the same sequence on each run with one standard library, so a failing
    // step number can be reproduced.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> group(0, 7); // few keys: long runs of equal keys
    std::uniform_int_distribution<int> price(0, 20);
    for (int id = 1; id <= recordCount; ++id)
        provider.rows.push_back({ id, group(random), double(price(random)) });
    TndDataSet dataSet(QStringLiteral("nddRandom"));
    dataSet.SetProvider(&provider);
    dataSet.Open();
    dataSet.AddIndex(QStringLiteral("idxGrp"), QStringLiteral("Grp"));

    TndDataView view;
    view.SetDataSet(&dataSet);
    view.SetIndexName(QStringLiteral("idxGrp"));
    view.SetFilter(QStringLiteral("Price > 10"));
    view.Open();
    const int low = ranged ? 2 : 0;
    const int high = ranged ? 5 : 7;
    // Prices start at 0, so a bound of -1 lets them all through and the model needs no separate
    // case for the unfiltered view.
    const double minPrice = filtered ? 10 : -1;
    if (filtered)
        view.SetFiltered(true);
    if (ranged)
        view.SetRange({ low }, { high });

    // The model walks the whole index and picks the records that belong, in index order. It takes
    // the index as correct, so these tests check the view against the index, not the index itself.
    const auto expected = [&] {
        std::vector<TndDataRecord*> records;
        const TndIndex* index = view.Index();
        for (int p = 0; p < index->RecordCount(); ++p) {
            TndDataRecord* r = index->Records(p);
            const int g = r->Values(1)->AsInteger(); // Grp
            if (g >= low && g <= high && r->Values(2)->AsFloat() > minPrice)
                records.push_back(r);
        }
        return records;
    };
    const auto shown = [&] {
        std::vector<TndDataRecord*> records;
        for (int row = 0; row < view.RecordCount(); ++row)
            records.push_back(view.Records(row));
        return records;
    };
    // IDs are in neither the index nor the filter, and the comparison uses pointers, so the
    // numbers given here do not influence the result.
    int nextId = 100;
    view.BeforeSortAddedRecord = [&](TndDataRecord* r) {
        r->ValueByName(QStringLiteral("ID"))->SetAsInteger(nextId++);
        r->ValueByName(QStringLiteral("Grp"))->SetAsInteger(group(random));
        r->ValueByName(QStringLiteral("Price"))->SetAsFloat(price(random));
    };
    for (int step = 0; step < 400; ++step) {
        const int action = std::uniform_int_distribution<int>(0, 9)(random);
        // The record is drawn from the data set and not from the view, so in a filtered or ranged
        // run the edits also hit records the view does not show. That is how records come to enter
        // it.
        TndDataRecord* some = dataSet.Records(std::uniform_int_distribution<int>(0, dataSet.RecordCount() - 1)(random));
        if (action < 4) {
            some->ValueByName(QStringLiteral("Grp"))->SetAsInteger(group(random));
        } else if (action < 6) {
            some->ValueByName(QStringLiteral("Price"))->SetAsFloat(price(random));
        } else if (action == 6) {
            // Both fields change within one bracket, so the view has to settle place and filter
            // together when it closes.
            some->BeginUpdate();
            some->ValueByName(QStringLiteral("Grp"))->SetAsInteger(group(random));
            some->ValueByName(QStringLiteral("Price"))->SetAsFloat(price(random));
            some->EndUpdate();
        } else if (action == 7) {
            // The upper bound includes RecordCount(), so inserting behind the last row is covered
            // too.
            view.InsertRecord(std::uniform_int_distribution<int>(0, view.RecordCount())(random), false);
        } else if (action == 8 && dataSet.RecordCount() > 10) {
            view.DeleteRecord(some);
        } else {
            dataSet.DeleteRecord(some);
        }
        // The whole contents are compared after every step, so a failure names the step that
        // caused it. ASSERT leaves the function at once, because later steps would only repeat the
        // first difference.
        ASSERT_EQ(shown(), expected()) << "step " << step << " action " << action;
        ASSERT_TRUE(view.RecordCount() == 0 ? view.Current() == nullptr : view.Current() != nullptr);
    }
}

} // namespace

TEST(DataViewFollowsTheIndex, UnderRandomEditsInsertsAndDeletes)
{
    followTheIndex(false, false);
}

// Shows groups 2 to 5 with a price above 10. An edit can carry a record across the range, across
// the filter or, with action 6, across both at once.
TEST(DataViewFollowsTheIndex, FilteredAndRangedUnderRandomEditsInsertsAndDeletes)
{
    followTheIndex(true, true);
}

// Groups 0 and 1 hold about 750 of the 3000 records and lie before the range. A record going from
// group 6 to 0 is not shown before or after, yet it moves the start of the range by one place in
// the index.
TEST(DataViewFollowsTheIndex, RangedOverManyChunksUnderRandomEditsInsertsAndDeletes)
{
    // Records moving across the range's ends shift the stretch the view shows.
    followTheIndex(false, true, 3000);
}
