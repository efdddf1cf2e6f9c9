/*
 * Exercises the data set in memory: adding, editing and deleting records, searching, indexes,
 * event handlers, opening and closing. Most tests start from three loaded records with a recording
 * view attached, then compare the view's log, which fixes the order of notifications as well as
 * their content. The provider's counters and written statements show what reached storage. Tests
 * about opening, closing and lookup users build their own data set, because they need control over
 * its fields, its provider or its lifetime.
 */
#include "tests/dataset/DataSetFixture.h"
#include "tests/dataset/RecordingView.h"

#include "dataset/TndConvert.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// Runs the call and returns the user message of an EQmError, or "no error" when it returns
// normally. Other exception types pass through and fail the test, so a wrong type cannot be
// mistaken for a wrong text.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EQmError& e) {
        return e.userMessage();
    }
    return QStringLiteral("no error");
}

class DataSet : public DataSetFixture
{
protected:
    void SetUp() override
    {
        // Codes "A1" and "a1" differ only in letter case, which the Locate test relies on.
        openWith({ { 1, QStringLiteral("A1"), QStringLiteral("Bolt"), 2.5, 10.0 },
            { 2, QStringLiteral("B1"), QStringLiteral("Nut"), 1.0, 3.0 },
            { 3, QStringLiteral("a1"), QStringLiteral("Pin"), 4.0, 0.5 } });
        // Attached after the data set is open, so the log holds nothing from the opening itself.
        view.attach(dataSet);
    }

    // A member of the derived fixture is destroyed before the inherited ones, so the view goes
    // while the data set still exists.
    RecordingView view;
};

} // namespace

TEST_F(DataSet, SavingWithoutChangesDoesNotCallTheProvider)
{
    dataSet.Save();
    EXPECT_EQ(provider.saveCalls, 0);
}

TEST_F(DataSet, ARefusedAddLeavesNoTrace)
{
    dataSet.BeforeAddRecord = [](TndDataRecord*, bool& allow) { allow = false; };
    EXPECT_EQ(dataSet.AddRecord(false), nullptr);
    EXPECT_EQ(dataSet.RecordCount(), 3);
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_FALSE(dataSet.HasChanges());
}

TEST_F(DataSet, AddHandlersSeeTheProposedValues)
{
    QVariant seen;
    // The handler reads NewValue because a proposal is not yet the field's value: after the add,
    // the value itself is still null.
    dataSet.BeforeAddRecord
        = [&](TndDataRecord* r, bool&) { seen = r->ValueByName(QStringLiteral("Name"))->NewValue(); };
    dataSet.SetNewRecordValues(QStringLiteral("Name;Code"), QVariantList { QStringLiteral("Washer"), QString() });
    TndDataRecord* added = dataSet.AddRecord(false);
    EXPECT_EQ(seen, QVariant(QStringLiteral("Washer")));
    EXPECT_TRUE(added->ValueByName(QStringLiteral("Name"))->IsNull());
    EXPECT_TRUE(ndIsNull(added->ValueByName(QStringLiteral("Code"))->NewValue())) << "empty text proposes Null";
    added->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Pin"));
    EXPECT_TRUE(ndIsNull(added->ValueByName(QStringLiteral("Name"))->NewValue())) << "an assignment drops it";

    // Two names with a single value are accepted here; the mismatch is reported only when
    // AddRecord applies the proposal.
    dataSet.SetNewRecordValues(QStringLiteral("Name;Code"), QStringLiteral("x"));
    EXPECT_EQ(errorOf([&] { dataSet.AddRecord(false); }), QStringLiteral("Fields do not match values"));
    dataSet.SetNewRecordValues(QStringLiteral("Nme"), QStringLiteral("x"));
    EXPECT_EQ(errorOf([&] { dataSet.AddRecord(false); }), QStringLiteral("Can not find field 'Nme'"));
    // No new proposal was set since the failing call, so a leftover one would raise the 'Nme'
    // error again.
    EXPECT_NE(dataSet.AddRecord(false), nullptr) << "the proposal is used up even when it fails";
}

TEST_F(DataSet, NotificationKindsReachTheViews)
{
    TndDataRecord* added = dataSet.AddRecord(false);
    added->ValueByName(QStringLiteral("ID"))->SetAsInteger(4);
    dataSet.DeleteRecord(dataSet.Records(0));
    dataSet.Refresh();
    dataSet.Close();
    // The text after "added" is empty because the record had no ID yet when the view was told. The
    // ID appears from the next notification on.
    EXPECT_EQ(view.log,
        QStringList({ QStringLiteral("added "), QStringLiteral("changed 4 ID"), QStringLiteral("deleted 1"),
            QStringLiteral("all"), QStringLiteral("active") }));
}

TEST_F(DataSet, ANewRecordDeletedBeforeTheSaveIsNeverWritten)
{
    TndDataRecord* added = add(4, QStringLiteral("D1"));
    EXPECT_EQ(dataSet.ChangedRecords().size(), 1u);
    EXPECT_TRUE(dataSet.DeleteRecord(added));
    // A record the provider has never seen leaves the changed list without entering the deleted
    // list. With both lists empty, Save has nothing to pass on.
    EXPECT_TRUE(dataSet.ChangedRecords().empty());
    EXPECT_TRUE(dataSet.DeletedRecords().empty());
    dataSet.Save();
    EXPECT_EQ(provider.saveCalls, 0);
}

TEST_F(DataSet, DeletingStoredRecordsFillsTheDeletedList)
{
    QStringList events;
    dataSet.BeforeDeleteRecord = [&](TndDataRecord*, bool&) { events << QStringLiteral("before"); };
    dataSet.AfterDeleteRecord = [&](TndDataRecord* r) {
        // The handler can still read the record's values, but the record is already out of the
        // list, hence position -1.
        events << QStringLiteral("after %1 at %2").arg(RecordingView::recordText(r)).arg(dataSet.IndexOfRecord(r));
    };
    TndDataRecord* second = dataSet.Records(1);
    EXPECT_TRUE(dataSet.DeleteRecord(second));
    EXPECT_EQ(events, QStringList({ QStringLiteral("before"), QStringLiteral("after 2 at -1") }));
    EXPECT_EQ(dataSet.DeletedRecords().size(), 1u);
    // Record numbers count from 0: the former third record moves from 2 to 1.
    EXPECT_EQ(dataSet.Records(1)->RecordNo(), 1) << "the records after it are renumbered";
    // The pointer is still valid because a deleted record is kept in DeletedRecords until a save.
    // Deleting it a second time must be refused.
    EXPECT_EQ(errorOf([&] { dataSet.DeleteRecord(second); }), QStringLiteral("Delete record error: Error index is 1"));

    add(4, QStringLiteral("D1"));
    events.clear();
    dataSet.DeleteAll();
    EXPECT_TRUE(events.isEmpty()) << "DeleteAll fires no delete events";
    EXPECT_EQ(dataSet.RecordCount(), 0);
    // One record was deleted above and DeleteAll removes two more stored ones, which makes 3. The
    // record with ID 4 was never stored and simply disappears.
    EXPECT_EQ(dataSet.DeletedRecords().size(), 3u) << "stored records only";
    EXPECT_TRUE(dataSet.ChangedRecords().empty());
    EXPECT_EQ(view.log.last(), QStringLiteral("all"));
}

TEST_F(DataSet, ABeforeDeleteVetoKeepsTheRecord)
{
    dataSet.BeforeDeleteRecord = [](TndDataRecord*, bool& allow) { allow = false; };
    EXPECT_FALSE(dataSet.DeleteRecord(dataSet.Records(0)));
    EXPECT_EQ(dataSet.RecordCount(), 3);
}

TEST_F(DataSet, BulkWorkDefersIndexesAndViewsToOneRefresh)
{
    TndIndex* byName = dataSet.AddIndex(QStringLiteral("idxName"), QStringLiteral("Name"));
    bool refreshingSeen = false;
    // Notes whether the data set reports a refresh at the very moment the notification arrives;
    // after the guard has ended, the flag is already down again.
    class Spy : public RecordingView
    {
    public:
        TndDataSet* dataSet = nullptr;
        bool* seen = nullptr;
        void DataSetChanged(TndDataRecord*, TndValue*, TndNotifyKind kind) override
        {
            if (kind == TndNotifyKind::DataChanged)
                *seen = dataSet->RefreshInProgress();
        }
    } spy;
    view.log.clear();
    {
        TndDataSet::UpdateGuard update(dataSet);
        // Names count down from N0999 while the records take turns. The last three rounds give
        // record 1 N0002, record 2 N0001 and record 0 N0000, so the index must end with N0000 in
        // front.
        for (int i = 0; i < 1000; ++i) {
            TndDataRecord* record = dataSet.Records(i % 3);
            record->ValueByName(QStringLiteral("Name"))
                ->SetAsString(QStringLiteral("N%1").arg(999 - i, 4, 10, QLatin1Char('0')));
        }
        EXPECT_TRUE(view.log.isEmpty());
        EXPECT_EQ(byName->Records(0), dataSet.Records(0)) << "not re-placed during the update";
        dataSet.NotifyViews(nullptr, nullptr, TndNotifyKind::DataChanged);
        // Cleared after the explicit notification, so the single "all" expected below can come
        // only from the end of the guard.
        view.log.clear();
        // Both pointers are set before attaching, since the override uses them without a check.
        spy.dataSet = &dataSet;
        spy.seen = &refreshingSeen;
        spy.attach(dataSet);
    }
    EXPECT_EQ(view.log, QStringList { QStringLiteral("all") });
    EXPECT_TRUE(refreshingSeen);
    EXPECT_FALSE(dataSet.RefreshInProgress());
    EXPECT_EQ(byName->Records(0)->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("N0000"));
    // A thousand assignments still count as three changed records, one entry for each record.
    EXPECT_EQ(dataSet.ChangedRecords().size(), 3u);
}

TEST_F(DataSet, EndUpdateWithoutBeginUpdateStillRefreshes)
{
    TndIndex* byName = dataSet.AddIndex(QStringLiteral("idxName"), QStringLiteral("Name"));
    dataSet.Records(0)->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Zinc"));
    view.log.clear();
    dataSet.EndUpdate();
    dataSet.EndUpdate();
    // The unmatched calls must not push the nesting count below zero, or a later BeginUpdate would
    // fail to open an update. Each of them still refreshes once.
    EXPECT_FALSE(dataSet.InUpdate());
    EXPECT_EQ(view.log, QStringList({ QStringLiteral("all"), QStringLiteral("all") }));
    // "Zinc" sorts after "Nut" and "Pin", so record 0 takes the last place in the index.
    EXPECT_EQ(byName->Records(2), dataSet.Records(0));
}

TEST_F(DataSet, LocateUsesAMatchingIndexOrScansExactly)
{
    EXPECT_EQ(dataSet.Locate(QStringLiteral("Code"), QStringLiteral("A1")), dataSet.Records(0));
    EXPECT_EQ(dataSet.Locate(QStringLiteral("Code"), QStringLiteral("a1")), dataSet.Records(2)) << "letter case counts";
    EXPECT_EQ(dataSet.Locate(QStringLiteral("Code"), QStringLiteral("C1")), nullptr);
    // Several field names need a list with one value for each; a lone value for two names is
    // refused below.
    EXPECT_EQ(dataSet.Locate(QStringLiteral("ID;Name"), QVariantList { 2, QStringLiteral("Nut") }), dataSet.Records(1));
    EXPECT_EQ(dataSet.Locate(QStringLiteral("Price"), 0.5), dataSet.Records(2));
    EXPECT_EQ(errorOf([&] { dataSet.Locate(QStringLiteral("Code;Name"), QStringLiteral("A1")); }),
        QStringLiteral("Fields do not match values"));
    EXPECT_EQ(errorOf([&] { dataSet.Locate(QStringLiteral("Nme"), QStringLiteral("A1")); }),
        QStringLiteral("Can not find field 'Nme'"));

    dataSet.AddIndex(QStringLiteral("idxCodeName"), QStringLiteral("Code;Name"));
    // Now two records have the code "A1": record 0 with the name "Bolt" and record 2 with "Pin".
    // The index covers Code and then Name, so a search on Code alone can use it and finds "Bolt"
    // first.
    dataSet.Records(2)->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A1"));
    EXPECT_EQ(dataSet.Locate(QStringLiteral("code"), QStringLiteral("A1")), dataSet.Records(0))
        << "through the index: first in index order";
    // Spaces around a field name and its letter case do not matter, unlike the letter case of the
    // values.
    EXPECT_EQ(dataSet.Locate(QStringLiteral(" Code "), QStringLiteral("A1")), dataSet.Records(0));
}

TEST_F(DataSet, LookupAndFindKey)
{
    dataSet.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    EXPECT_EQ(dataSet.Lookup(QStringLiteral("Code"), QStringLiteral("B1"), QStringLiteral("Name")),
        QVariant(QStringLiteral("Nut")));
    // One result field gives a plain value, several give a list in the order they were named, and
    // no match gives null.
    EXPECT_EQ(dataSet.Lookup(QStringLiteral("Code"), QStringLiteral("B1"), QStringLiteral("ID;Qty")),
        QVariant(QVariantList { 2, 1.0 }));
    EXPECT_TRUE(ndIsNull(dataSet.Lookup(QStringLiteral("Code"), QStringLiteral("X"), QStringLiteral("Name"))));
    EXPECT_EQ(dataSet.FindKey(QStringLiteral("IDXID"), 3), dataSet.Records(2));
    // The text "2" finds the integer key 2, so the key is compared after conversion. Index names
    // ignore letter case.
    EXPECT_EQ(dataSet.FindKey(QStringLiteral("idxID"), QStringLiteral("2")), dataSet.Records(1));
    EXPECT_EQ(dataSet.FindKey(QStringLiteral("idxID"), 9), nullptr);
    EXPECT_EQ(errorOf([&] { dataSet.FindKey(QStringLiteral("idxNone"), 1); }),
        QStringLiteral("Can not find index 'idxNone'"));

    dataSet.Close();
    const QString closed = QStringLiteral("Cannot perform this operation on a closed dataset");
    // Each of these calls would succeed on the open data set, so the error comes from the closed
    // state alone.
    EXPECT_EQ(errorOf([&] { dataSet.FindKey(QStringLiteral("idxID"), 1); }), closed);
    EXPECT_EQ(errorOf([&] { dataSet.Locate(QStringLiteral("ID"), 1); }), closed);
    EXPECT_EQ(errorOf([&] { dataSet.Lookup(QStringLiteral("ID"), 1, QStringLiteral("ID")); }), closed);
    EXPECT_EQ(errorOf([&] { dataSet.AddRecord(); }), closed);
}

TEST_F(DataSet, IndexDefinitionsAreUniqueAndComplete)
{
    dataSet.AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
    EXPECT_EQ(errorOf([&] { dataSet.AddIndex(QStringLiteral("IDXCODE"), QStringLiteral("Name")); }),
        QStringLiteral("Index 'IDXCODE' exists"));
    // "Code" is valid and only the second name fails, so the index is already partly described
    // when the error occurs. It must be taken back completely, which leaves the name "idxBad" free
    // for the next call.
    EXPECT_EQ(errorOf([&] { dataSet.AddIndex(QStringLiteral("idxBad"), QStringLiteral("Code;Nme")); }),
        QStringLiteral("Can not find field 'Nme'"));
    EXPECT_EQ(dataSet.FindIndex(QStringLiteral("idxBad")), nullptr) << "a failed AddIndex leaves no index behind";
    EXPECT_NE(dataSet.AddIndex(QStringLiteral("idxBad"), QStringLiteral("Code;Name")), nullptr);
    // Renaming obeys the same rule as adding: a name that differs only in letter case counts as
    // taken.
    EXPECT_EQ(errorOf([&] { dataSet.FindIndex(QStringLiteral("idxBad"))->SetName(QStringLiteral("idxcode")); }),
        QStringLiteral("Index \"idxcode\" exists"));
    dataSet.IndexList().Delete(dataSet.FindIndex(QStringLiteral("idxCode")));
    EXPECT_EQ(view.log.last(), QStringLiteral("index removed idxCode"));
}

TEST_F(DataSet, HandlersOfARecordDoNotReenter)
{
    QStringList events;
    dataSet.AfterRecordChanged = [&](TndDataRecord* r) {
        events << QStringLiteral("AfterRecordChanged");
        // The handler changes the record that caused it. Without the guard against re-entry, each
        // added 1 would call it again without end. With it, the change goes in silently: 2.5
        // becomes 3.5 and no further event is logged.
        r->ValueByName(QStringLiteral("Qty"))->SetAsFloat(r->ValueByName(QStringLiteral("Qty"))->AsFloat() + 1);
    };
    dataSet.AfterValueChanged = [&](TndValue* v) { events << QStringLiteral("AfterValue ") + v->FieldName(); };
    TndDataRecord* first = dataSet.Records(0);
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Stud"));
    EXPECT_EQ(events, QStringList({ QStringLiteral("AfterValue Name"), QStringLiteral("AfterRecordChanged") }));
    EXPECT_EQ(first->ValueByName(QStringLiteral("Qty"))->AsFloat(), 3.5) << "the handler's own change is stored";

    // Another record's events still fire from inside a handler.
    events.clear();
    dataSet.AfterRecordChanged = [&](TndDataRecord* r) {
        events << QStringLiteral("AfterRecordChanged ") + RecordingView::recordText(r);
        if (r == first)
            dataSet.Records(1)->ValueByName(QStringLiteral("Qty"))->SetAsFloat(9);
    };
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Rivet"));
    EXPECT_EQ(events,
        QStringList({ QStringLiteral("AfterValue Name"), QStringLiteral("AfterRecordChanged 1"),
            QStringLiteral("AfterValue Qty"), QStringLiteral("AfterRecordChanged 2") }));
}

TEST_F(DataSet, TheEditingViewHearsTheRecordsEventsFirst)
{
    TndDataRecord* first = dataSet.Records(0);
    dataSet.AfterValueChanged
        = [&](TndValue* v) { view.log << QStringLiteral("data set AfterValue ") + v->FieldName(); };
    // From here on, the view hears the events of this one record before the data set's own
    // handlers do.
    dataSet.SetRouting(&view, first);
    first->BeginUpdate();
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Stud"));
    // Set after the first change, so it checks just the second. The old value there is "Stud", the
    // value just before this assignment, not the loaded "Bolt".
    view.afterValueChanged = [](TndValue* v) { EXPECT_EQ(v->OldValue(), QVariant(QStringLiteral("Stud"))); };
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Rivet"));
    // Another record's changes are not routed.
    dataSet.Records(1)->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Cap"));
    EXPECT_EQ(dataSet.RoutedRecord(), first) << "the routing lasts while the bracket is open";
    first->EndUpdate();
    EXPECT_EQ(dataSet.RoutedView(), nullptr) << "the outermost EndUpdate ends it";
    // The two edits give three entries each. Record 2 has no open bracket and is not routed, so it
    // adds the data set's event and its notification at once. "changed 1" waits for EndUpdate and
    // names no field, as it stands for the whole bracket.
    EXPECT_EQ(view.log,
        QStringList({ QStringLiteral("view BeforeValue Name"), QStringLiteral("view AfterValue Name"),
            QStringLiteral("data set AfterValue Name"), QStringLiteral("view BeforeValue Name"),
            QStringLiteral("view AfterValue Name"), QStringLiteral("data set AfterValue Name"),
            QStringLiteral("data set AfterValue Name"), QStringLiteral("changed 2 Name"), QStringLiteral("changed 1"),
            QStringLiteral("view AfterRecordChanged") }));
}

TEST_F(DataSet, AViewVetoStopsTheDataSetsHandler)
{
    bool dataSetAsked = false;
    dataSet.BeforeDeleteRecord = [&](TndDataRecord*, bool&) { dataSetAsked = true; };
    view.vetoRouted = true;
    dataSet.SetRouting(&view, dataSet.Records(0));
    EXPECT_FALSE(dataSet.InternalDeleteRecord(dataSet.Records(0), false));
    // The view is asked first and its refusal ends the question, so the data set's handler is
    // never called.
    EXPECT_FALSE(dataSetAsked);
    EXPECT_EQ(dataSet.RecordCount(), 3);
}

TEST_F(DataSet, ControlsAreEnabledWhenTheCountReturnsToZero)
{
    // Called without a matching DisableControls, this must leave the count at 0. At -1, the two
    // calls below would bring it only to 1, and the first EnableControls after them would already
    // report the controls as enabled.
    dataSet.EnableControls();
    dataSet.DisableControls();
    dataSet.DisableControls();
    EXPECT_TRUE(dataSet.ControlsDisabled());
    dataSet.EnableControls();
    EXPECT_TRUE(view.log.isEmpty());
    dataSet.EnableControls();
    EXPECT_EQ(view.log, QStringList { QStringLiteral("controls enabled") });
    EXPECT_EQ(errorOf([&] { dataSet.AddView(nullptr); }), QStringLiteral("The parameter is not a DataView"));
}

TEST(DataSetOpen, FieldsMadeAtLoadAreDiscardedAtClose)
{
    FakeProvider provider;
    provider.columns
        = { { QStringLiteral("ID"), TndFieldType::Integer }, { QStringLiteral("Name"), TndFieldType::String, 30 } };
    provider.rows = { { 7, QStringLiteral("Bolt") } };
    TndDataSet dataSet(QStringLiteral("nddAuto"));
    // Asked for before a provider is set, so this attempt never reaches one and is not in the load
    // count checked at the end.
    EXPECT_EQ(errorOf([&] { dataSet.Open(); }), QStringLiteral("No provider"));
    dataSet.SetProvider(&provider);
    EXPECT_EQ(provider.dataSet(), &dataSet);
    dataSet.Open();
    EXPECT_EQ(dataSet.FieldCount(), 2);
    EXPECT_EQ(dataSet.Records(0)->ValueByName(QStringLiteral("name"))->AsString(), QStringLiteral("Bolt"));
    dataSet.Close();
    // The data set had no fields of its own, so those made from the provider's columns go at
    // Close. Were they kept, the second Open would work with stale definitions instead of the
    // current columns.
    EXPECT_EQ(dataSet.FieldCount(), 0);
    dataSet.Open();
    EXPECT_EQ(dataSet.FieldCount(), 2);
    EXPECT_EQ(provider.loadCalls, 2);
}

TEST(DataSetOpen, AFailedLoadLeavesTheDataSetClosedAndEmpty)
{
    FakeProvider provider;
    provider.columns = { { QStringLiteral("ID"), TndFieldType::Integer } };
    // The provider has rows to offer although its load reports failure, so whatever was built
    // before the failure has to be removed, fields included.
    provider.rows = { { 1 }, { 2 } };
    provider.loadResult = false;
    TndDataSet dataSet(QStringLiteral("nddFail"));
    dataSet.SetProvider(&provider);
    EXPECT_EQ(errorOf([&] { dataSet.Open(); }), QStringLiteral("Can not load data"));
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(dataSet.RecordCount(), 0);
    EXPECT_EQ(dataSet.FieldCount(), 0);
    EXPECT_FALSE(dataSet.IsLoading());
}

TEST(DataSetOpen, NeedProcessNameTakesTheStoredDefinitionOnce)
{
    FakeProvider provider;
    provider.columns = { { QStringLiteral("BillsID"), TndFieldType::Integer } };
    TndDataSet dataSet(QStringLiteral("nddBills"));
    dataSet.SetProvider(&provider);
    TndField* field = dataSet.Fields().Add();
    // Differs from the provider's column in letter case and has no type set. Opening takes over
    // both the spelling and the type, then clears the flag so that it happens only once.
    field->SetFieldName(QStringLiteral("billsid"));
    field->SetNeedProcessName(true);
    dataSet.SetFilter(QStringLiteral("PhaseID=3"));
    dataSet.Open();
    EXPECT_EQ(field->FieldName(), QStringLiteral("BillsID"));
    EXPECT_EQ(field->DataType(), TndFieldType::Integer);
    EXPECT_FALSE(field->NeedProcessName());
    EXPECT_EQ(provider.filter, QString()) << "the filter counts only when Filtered";
    dataSet.SetFiltered(true);
    // Turning the filter on while the data set is open hands it to the provider at once.
    EXPECT_EQ(provider.filter, QStringLiteral("PhaseID=3"));
}

TEST(DataSetOpen, AProviderThatGoesAwayClosesTheDataSet)
{
    // Declared outside the block so that it outlives the provider. The provider's end must close
    // the data set and clear the link, or a dangling pointer would remain.
    TndDataSet dataSet(QStringLiteral("nddGone"));
    {
        FakeProvider provider;
        provider.columns = { { QStringLiteral("ID"), TndFieldType::Integer } };
        dataSet.SetProvider(&provider);
        dataSet.Open();
    }
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(dataSet.Provider(), nullptr);

    FakeProvider first;
    FakeProvider second;
    dataSet.SetProvider(&first);
    dataSet.SetProvider(&second);
    EXPECT_EQ(first.dataSet(), nullptr) << "the replaced provider forgets the data set";
    EXPECT_EQ(second.dataSet(), &dataSet);
}

TEST_F(DataSet, RecordClassesComeFromTheHandler)
{
    struct Bills : TndDataRecord {
        using TndDataRecord::TndDataRecord;
        TndValue* code = nullptr;
        // Keeps a pointer to one value, so it can run only once the record's values exist. The
        // check below shows that it is the same object ValueByName returns.
        void AfterInitValues() override { code = ValueByName(QStringLiteral("Code")); }
    };
    int asked = 0;
    dataSet.OnGetRecordClass = [&](TndRecordClass& recordClass) {
        ++asked;
        recordClass = ndRecordClass<Bills>();
    };
    auto* added = dynamic_cast<Bills*>(dataSet.AddRecord());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->code, added->ValueByName(QStringLiteral("code")));
    // Only a lower bound: how often the class is asked for is not part of the contract.
    EXPECT_GE(asked, 1);
}

namespace
{

// A lookup column stand-in: counts its repaints.
class LookupColumn : public IndLookupUser
{
public:
    int repaints = 0;
    // A field removed on its own and a data set going away as a whole arrive as different calls,
    // so each has its own flag.
    bool fieldGone = false;
    bool dataSetGone = false;
    void LookupResultChanged() override { ++repaints; }
    void LookupFieldDestroyed() override { fieldGone = true; }
    void LookupDataSetDestroyed() override { dataSetGone = true; }
};

} // namespace

TEST_F(DataSet, LookupColumnsAreRepaintedOnceTheirRecordIsSettled)
{
    LookupColumn column;
    TndField* name = dataSet.FindField(QStringLiteral("Name"));
    name->AddLookupUser(&column);
    TndDataRecord* first = dataSet.Records(0);
    first->ValueByName(QStringLiteral("Qty"))->SetAsFloat(9);
    EXPECT_EQ(column.repaints, 0) << "another field";
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Stud"));
    EXPECT_EQ(column.repaints, 1);

    // Two changes inside the bracket lead to one repaint at its end, so a column never paints a
    // half-edited record.
    first->BeginUpdate();
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Rivet"));
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Pin"));
    EXPECT_EQ(column.repaints, 1) << "waits for the bracket";
    first->EndUpdate();
    EXPECT_EQ(column.repaints, 2);

    dataSet.BeginUpdate();
    dataSet.Records(1)->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Cap"));
    EXPECT_EQ(column.repaints, 2) << "waits for the bulk work";
    dataSet.EndUpdate();
    EXPECT_EQ(column.repaints, 3);
    // The column is a local object and is destroyed before the data set, so it has to be
    // unregistered here or the field would keep a dangling pointer.
    name->RemoveLookupUser(&column);
}

TEST(DataSetLookups, ColumnsLearnWhenTheirFieldOrDataSetGoes)
{
    // Both columns are declared outside the block because they must still exist when the field or
    // the data set notifies them.
    LookupColumn onField;
    LookupColumn onList;
    {
        TndDataSet dataSet(QStringLiteral("nddUnits"));
        TndField* field = dataSet.Fields().Add();
        field->AddLookupUser(&onList);
        // Destroys the field while the data set lives on, so only the field notice may arrive. The
        // field added next stays until the data set itself goes and covers the other notice.
        dataSet.Fields().Clear();
        EXPECT_TRUE(onList.fieldGone);
        EXPECT_FALSE(onList.dataSetGone);
        dataSet.Fields().Add()->AddLookupUser(&onField);
    }
    EXPECT_TRUE(onField.dataSetGone);
}

TEST_F(DataSet, AnAddCancelledByItsAfterHandlerIsTakenBackOut)
{
    // Cancelling inside the handler happens before AddRecord has returned. The record must be
    // removed, the caller gets null, and the views never hear of an add that did not last.
    dataSet.AfterAddRecord = [](TndDataRecord* record) { record->Cancel(); };
    EXPECT_EQ(dataSet.AddRecord(false), nullptr);
    EXPECT_EQ(dataSet.RecordCount(), 3);
    EXPECT_FALSE(dataSet.HasChanges());
    EXPECT_TRUE(view.log.isEmpty());
}

TEST_F(DataSet, ACancelledAddLeavesTheViewThatInsertedIt)
{
    std::unique_ptr<TndDataRecord> created = dataSet.CreateRecord();
    // Ownership passes to the data set with the move below, which leaves the unique_ptr empty;
    // this plain pointer is how the test reaches the record afterwards.
    TndDataRecord* record = created.get();
    record->SetPendingNewLevel(1);
    // The bracket is opened before the record is added, so the add stays pending and Cancel can
    // still take it back.
    record->BeginUpdate();
    dataSet.InitNewRecord(record);
    dataSet.SetRouting(&view, record);
    ASSERT_GE(dataSet.InternalAddRecord(std::move(created), false), 0);
    EXPECT_EQ(view.log, QStringList({ QStringLiteral("view BeforeAdd"), QStringLiteral("view AfterAdd") }));
    view.log.clear();
    // The routed view has already been told of the insert, so it gets "dropped" to remove the
    // record again, and the routing ends with it.
    record->Cancel();
    EXPECT_EQ(view.log, QStringList { QStringLiteral("dropped") });
    EXPECT_EQ(dataSet.RecordCount(), 3);
    EXPECT_EQ(dataSet.RoutedRecord(), nullptr);
}

TEST_F(DataSet, ARefreshWhoseLoadFailsLeavesTheDataSetClosed)
{
    provider.loadResult = false;
    EXPECT_EQ(errorOf([&] { dataSet.Refresh(); }), QStringLiteral("Can not load data"));
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(dataSet.RecordCount(), 0);
    // Views are told about the changed open state, so they do not go on showing records that are
    // gone.
    EXPECT_EQ(view.log.last(), QStringLiteral("active"));
}

TEST_F(DataSet, RecordsDeletedDuringBulkWorkLeaveTheIndexesBeforeTheyAreFreed)
{
    TndIndex* byCode = dataSet.AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
    dataSet.BeginUpdate();
    dataSet.DeleteRecord(dataSet.Records(0));
    // Index work is put off during bulk work, but a deleted record must leave the index straight
    // away. Otherwise the index would still point to it after this save has freed it, and the
    // rebuild at EndUpdate would read freed memory.
    dataSet.Save(); // frees the deleted record
    EXPECT_EQ(byCode->RecordCount(), 2);
    dataSet.EndUpdate();
    EXPECT_EQ(byCode->RecordCount(), 2);
    EXPECT_EQ(provider.written, QStringList { QStringLiteral("DELETE 1") });
}
