/*
 * Follows a record through its edit brackets: BeginUpdate opens a level, the outermost EndUpdate
 * publishes the changes, and Cancel puts the data back. The fixture opens two rows, adds an index
 * on Code, attaches a view that logs what it is told, and collects handler calls in a list of its
 * own. Each test can therefore see separately how data, index, view and handlers react. Other
 * tests cover field definitions and how values stay tied to the fields they were made for.
 */
#include "tests/dataset/DataSetFixture.h"
#include "tests/dataset/RecordingView.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

class EditBracket : public DataSetFixture
{
protected:
    void SetUp() override
    {
        openWith({ { 1, QStringLiteral("A"), QStringLiteral("Bolt"), 2.5, 10.0 },
            { 2, QStringLiteral("B"), QStringLiteral("Nut"), 1.0, 3.0 } });
        index = dataSet.AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
        view.attach(dataSet);
        // Both handlers write into the same list, so the order in which they fire can be checked
        // as well.
        dataSet.AfterRecordChanged = [this](TndDataRecord* r) {
            events << QStringLiteral("AfterRecordChanged ") + RecordingView::recordText(r);
        };
        dataSet.AfterValueChanged = [this](TndValue* v) { events << QStringLiteral("AfterValue ") + v->FieldName(); };
        // Taken from the data set's own order and not from the index, so it stays the record with
        // ID 1 when a new Code moves it in the index.
        first = dataSet.Records(0);
    }

    QString value(const char* field) const { return first->ValueByName(QString::fromLatin1(field))->AsString(); }

    TndIndex* index = nullptr;
    RecordingView view;
    QStringList events;
    TndDataRecord* first = nullptr;
};

} // namespace

TEST_F(EditBracket, CancelPutsEveryValueBackSilently)
{
    first->BeginUpdate();
    first->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("Z"));
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Washer"));
    first->ValueByName(QStringLiteral("Qty"))->Clear();
    // Value handlers fire at once even inside a bracket, so their lines are dropped before Cancel.
    // The view's log is not cleared: that it is empty below also shows that the view heard nothing
    // of the three changes.
    events.clear();
    first->Cancel();
    EXPECT_EQ(value("Code"), QStringLiteral("A"));
    EXPECT_EQ(value("Name"), QStringLiteral("Bolt"));
    EXPECT_EQ(value("Qty"), QStringLiteral("2.5"));
    EXPECT_TRUE(events.isEmpty()) << "the restore fires no handler";
    EXPECT_TRUE(view.log.isEmpty()) << "and tells no view";
    // After a Cancel, Modified alone does not prove that the data differ from what was loaded.
    EXPECT_TRUE(first->Modified()) << "Modified stays as it was";
    EXPECT_FALSE(first->InUpdate());
    EXPECT_EQ(codes(index), QStringLiteral("A B"));
}

TEST_F(EditBracket, NestedBracketsTellTheViewsOnceWhenTheOutermostCloses)
{
    first->BeginUpdate();
    first->BeginUpdate();
    first->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("C"));
    // Closes only the inner level, from 2 to 1, so nothing is published yet.
    first->EndUpdate();
    EXPECT_TRUE(view.log.isEmpty());
    // Code already reads C, which sorts behind B, yet the record keeps its first place until the
    // level reaches 0.
    EXPECT_EQ(index->Records(0), first) << "not re-placed while the bracket is open";
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Pin"));
    first->EndUpdate();
    // One message without a field name stands for both changed values. Outside a bracket the
    // message names the field.
    EXPECT_EQ(view.log, QStringList { QStringLiteral("changed 1") });
    EXPECT_EQ(
        events.filter(QStringLiteral("AfterRecordChanged")), QStringList { QStringLiteral("AfterRecordChanged 1") });
    EXPECT_EQ(codes(index), QStringLiteral("B C"));
}

TEST_F(EditBracket, TheClosedBracketTellsWhichValuesItChanged)
{
    const TndField* code = first->ValueByName(QStringLiteral("Code"))->Field();
    const TndField* name = first->ValueByName(QStringLiteral("Name"))->Field();
    const TndField* qty = first->ValueByName(QStringLiteral("Qty"))->Field();
    QStringList seen;
    dataSet.AfterRecordChanged = [&](TndDataRecord* r) {
        seen << QStringLiteral("code %1 name %2 qty %3")
                    .arg(int(r->ChangedInClosedUpdate(code)))
                    .arg(int(r->ChangedInClosedUpdate(name)))
                    .arg(int(r->ChangedInClosedUpdate(qty)));
    };
    {
        // The guard closes the bracket when it leaves its scope, so the braces decide when
        // AfterRecordChanged runs.
        TndDataRecord::UpdateGuard bracket(*first);
        first->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("Z"));
        first->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A"));
        first->ValueByName(QStringLiteral("Qty"))->Clear();
    }
    EXPECT_EQ(seen, QStringList { QStringLiteral("code 0 name 0 qty 1") }) << "a code set and set back is no change";
    {
        TndDataRecord::UpdateGuard bracket(*first);
        // Qty was cleared by the bracket before, so going from null to 2.5 is a change, although
        // 2.5 is also the loaded data. The comparison is with the start of this bracket, not with
        // the stored value.
        first->ValueByName(QStringLiteral("Qty"))->SetAsFloat(2.5);
        first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Pin"));
    }
    EXPECT_EQ(seen.last(), QStringLiteral("code 0 name 1 qty 1"));
    seen.clear();
    first->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("Q"));
    // For a change outside a bracket, untouched fields answer 1 too. Read the answer as "may have
    // changed": only a 0 allows a handler to skip a field.
    EXPECT_EQ(seen, QStringList { QStringLiteral("code 1 name 1 qty 1") })
        << "a change outside a bracket comes with its value; the record alone knows nothing";
    EXPECT_TRUE(first->ChangedInClosedUpdate(name)) << "nor does it outside the announcement";
}

TEST_F(EditBracket, AChangeOutsideABracketIsPublishedAtOnce)
{
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Pin"));
    EXPECT_EQ(view.log, QStringList { QStringLiteral("changed 1 Name") });
    // The value handler runs before the record handler.
    EXPECT_EQ(events, QStringList({ QStringLiteral("AfterValue Name"), QStringLiteral("AfterRecordChanged 1") }));
}

TEST_F(EditBracket, AnAddWithABracketCommitsOnEndUpdateOrVanishesOnCancel)
{
    // Passing true hands the record back with its bracket already open, so EndUpdate follows below
    // without a BeginUpdate.
    TndDataRecord* added = dataSet.AddRecord(true);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsPendingNew());
    added->ValueByName(QStringLiteral("ID"))->SetAsInteger(3);
    added->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("0"));
    EXPECT_EQ(index->RecordCount(), 2) << "not indexed before the bracket closes";
    added->EndUpdate();
    // Closing the bracket ends the pending state only. The record still counts as new, which
    // MarkSaved puts an end to.
    EXPECT_FALSE(added->IsPendingNew());
    EXPECT_TRUE(added->IsNew());
    // The record enters the index at its sorted place: "0" comes before "A".
    EXPECT_EQ(codes(index), QStringLiteral("0 A B"));
    EXPECT_EQ(view.log, QStringList { QStringLiteral("changed 3") });

    TndDataRecord* dropped = dataSet.AddRecord(true);
    dropped->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("X"));
    // For a record that is still pending, Cancel takes the whole record out of the data set
    // instead of restoring values, so the pointer is not used again.
    dropped->Cancel();
    EXPECT_EQ(dataSet.RecordCount(), 3);
    EXPECT_EQ(dataSet.ChangedRecords(), std::vector<TndDataRecord*> { added });
    EXPECT_EQ(codes(index), QStringLiteral("0 A B"));
}

TEST_F(EditBracket, CancelNeedsAnOpenBracket)
{
    // A try block instead of EXPECT_THROW, because the text of the message is checked too. FAIL
    // covers the case that nothing is thrown.
    try {
        first->Cancel();
        FAIL() << "no error";
    } catch (const EndDataSet& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("Please call BeginUpdate before Cancel"));
    }
}

TEST_F(EditBracket, ACancelFromTheRecordsOwnHandlerWaitsForTheOutermostEndUpdate)
{
    // This Cancel comes while the assignment is still running. It only marks the record, so Code
    // keeps reading Z and the bracket stays open. The outermost EndUpdate then restores A instead
    // of publishing Z.
    dataSet.AfterValueChanged = [](TndValue* v) { v->DataRecord()->Cancel(); };
    first->BeginUpdate();
    first->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("Z"));
    EXPECT_TRUE(first->InUpdate());
    EXPECT_EQ(value("Code"), QStringLiteral("Z"));
    first->EndUpdate();
    EXPECT_EQ(value("Code"), QStringLiteral("A"));
    // The mark is taken back with the restore, so it does not carry over into the next bracket.
    EXPECT_FALSE(first->IsCancelled());
}

TEST_F(EditBracket, BracketEventsRunAroundTheOutermostBracket)
{
    QStringList brackets;
    dataSet.BeforeRecordUpdate = [&](TndDataRecord*) { brackets << QStringLiteral("before"); };
    dataSet.AfterRecordUpdated = [&](TndDataRecord*) { brackets << QStringLiteral("after"); };
    first->BeginUpdate();
    first->BeginUpdate();
    first->EndUpdate();
    first->EndUpdate();
    first->EndUpdate(); // at level 0: nothing
    // The events belong to the steps from level 0 to 1 and from 1 to 0; the inner pair is silent.
    EXPECT_EQ(brackets, QStringList({ QStringLiteral("before"), QStringLiteral("after") }));
}

TEST_F(EditBracket, LoadFieldValueChecksTheFieldIndex)
{
    try {
        first->LoadFieldValue(7, 1);
        FAIL() << "no error";
    } catch (const EndDataSet& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("Can not find field 7"));
    }
}

TEST_F(EditBracket, FieldValuesByNameIgnoreCase)
{
    // Compares pointers: the lookup by name and the one by index must give the same value object,
    // not just equal data.
    EXPECT_EQ(first->ValueByName(QStringLiteral("cODE")), first->Values(1));
    EXPECT_EQ(first->ValueByName(QStringLiteral("Nme")), nullptr);
    EXPECT_EQ(first->Values(99), nullptr);
    EXPECT_EQ(first->GetFieldValues(QStringLiteral("Code")), QVariant(QStringLiteral("A")));
    // Names joined by semicolons give a list in the order asked, while a single name gives the
    // bare value.
    EXPECT_EQ(first->GetFieldValues(QStringLiteral("ID;Name")),
        QVariant(QVariantList { QVariant(1), QVariant(QStringLiteral("Bolt")) }));
    // An unknown name raises here, whereas ValueByName answers with nullptr, so callers of the two
    // must handle a miss differently.
    EXPECT_THROW(first->GetFieldValues(QStringLiteral("ID;Nme")), EndDataSet);
}

TEST_F(EditBracket, MarkSavedForgetsStoredAndAssignedValues)
{
    TndValue* code = first->ValueByName(QStringLiteral("Code"));
    code->SetAsString(QStringLiteral("Q"));
    // Works on the record alone, without a Save of the data set. The current Q becomes the stored
    // value that later changes are measured against.
    first->MarkSaved();
    EXPECT_FALSE(first->Modified());
    EXPECT_FALSE(first->IsNew());
    EXPECT_TRUE(first->AssignedValues().empty());
    EXPECT_EQ(code->StoredValue(), QVariant(QStringLiteral("Q")));
}

TEST(TndField, TypeCodesSizesAndTypedCharacters)
{
    // A list without a data set is enough for testing the definitions on their own.
    TndFieldList fields(nullptr);
    TndField* f = fields.Add();
    try {
        f->SetDataType(9);
        FAIL() << "no error";
    } catch (const EndDataSet& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("Do not support data type '9'"));
    }
    // Setting the type also sets the size that goes with it: 255 for text, and 4 for an integer
    // below.
    f->SetDataType(TndFieldType::String);
    EXPECT_EQ(f->DataSize(), 255);
    EXPECT_TRUE(f->IsProcessChar(QLatin1Char('a')));
    EXPECT_TRUE(f->IsProcessChar(QChar(0x5F20)));
    f->SetDataType(TndFieldType::Integer);
    EXPECT_EQ(f->DataSize(), 4);
    EXPECT_FALSE(f->IsProcessChar(QLatin1Char('a')));
    EXPECT_FALSE(f->IsProcessChar(QLatin1Char('.')));
    EXPECT_TRUE(f->IsProcessChar(QLatin1Char('-')));
    for (TndFieldType type : { TndFieldType::Float, TndFieldType::Currency, TndFieldType::BCD, TndFieldType::FMTBcd }) {
        f->SetDataType(type);
        EXPECT_TRUE(f->IsProcessChar(QLatin1Char('.'))) << static_cast<int>(type);
    }
    // The field still has FMTBcd, the last type of the loop, so this line depends on the loop's
    // order. An exponent letter is refused for it but accepted for Float below.
    EXPECT_FALSE(f->IsProcessChar(QLatin1Char('E')));
    f->SetDataType(TndFieldType::Float);
    EXPECT_TRUE(f->IsProcessChar(QLatin1Char('E')));
}

TEST(TndField, NewDefinitionsAreNumberedAfterTheLargestName)
{
    TndFieldList fields(nullptr);
    EXPECT_EQ(fields.Add()->Name(), QStringLiteral("Field1"));
    fields.Items(0)->SetFieldName(QStringLiteral("Price")); // Name follows FieldName
    EXPECT_EQ(fields.Items(0)->Name(), QStringLiteral("Price"));
    fields.Add()->SetName(QStringLiteral("Field7"));
    // The number is one more than the largest in use and not the count of fields: Price and Field7
    // are present, so the next is Field8 and not Field3.
    EXPECT_EQ(fields.Add()->Name(), QStringLiteral("Field8"));
    EXPECT_EQ(fields.FindField(QStringLiteral("PRICE")), fields.Items(0));
    EXPECT_EQ(fields.FindField(QString()), nullptr);
}

TEST_F(EditBracket, NoFieldCanBeAddedToAnOpenDataSet)
{
    try {
        // SetUp has opened the data set, and its field list takes no additions while it is open.
        dataSet.Fields().Add();
        FAIL() << "no error";
    } catch (const EndDataSet& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("Can not add a field on a active dataset"));
    }
}

TEST_F(EditBracket, AValueMadeForAFieldOutsideTheListBelongsToItsRecord)
{
    // Serves only as a source of foreign fields. In their own list these stand at 0 and 1, the
    // places that ID and Code have in the record, so finding a value by the field's index alone
    // would hit the wrong one.
    TndDataSet other(QStringLiteral("nddOther"));
    TndField* note = other.Fields().Add();
    note->SetFieldName(QStringLiteral("Note"));
    note->SetDataType(TndFieldType::Memo);
    TndField* level = other.Fields().Add();
    level->SetFieldName(QStringLiteral("Level"));
    level->SetDataType(TndFieldType::Integer);

    TndValue* noteValue = first->LoadValue(note, QStringLiteral("n1"), false);
    TndValue* levelValue = first->LoadValue(level, 3, false);
    // The five values made from the data set's own fields plus the two added here.
    EXPECT_EQ(first->ValueList().Count(), 7);
    EXPECT_EQ(noteValue->Field(), note);
    EXPECT_EQ(levelValue->Field(), level);
    EXPECT_EQ(noteValue->DataRecord(), first);
    EXPECT_EQ(first->ValueByName(QStringLiteral("note")), noteValue);
    // Finds the value loaded above and must not make a second one for the same field.
    EXPECT_EQ(first->ValueList().FindOrCreate(level), levelValue);

    first->BeginUpdate();
    noteValue->SetAsString(QStringLiteral("n2"));
    levelValue->SetAsInteger(4);
    first->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Washer"));
    // The restore has to reach the added values as well as those of the data set's own fields.
    first->Cancel();
    EXPECT_EQ(noteValue->AsString(), QStringLiteral("n1"));
    EXPECT_EQ(levelValue->AsInteger(), 3);
    EXPECT_EQ(value("Name"), QStringLiteral("Bolt"));
}

TEST_F(EditBracket, AValueFollowsItsFieldIntoAnotherType)
{
    TndField* qty = dataSet.FindField(QStringLiteral("Qty"));
    TndValue* v = first->ValueByName(QStringLiteral("Qty"));
    // The type changes while the value already exists and holds a number; the value must follow
    // its field at the next assignment.
    qty->SetDataType(TndFieldType::String);
    v->SetAsString(QStringLiteral("十二"));
    EXPECT_EQ(v->AsString(), QStringLiteral("十二"));
    EXPECT_EQ(v->RawText(), QStringLiteral("十二"));

    first->BeginUpdate();
    v->SetAsString(QStringLiteral("十三"));
    // What the bracket keeps for the restore must fit the new type as well, since this text could
    // not be kept as a number.
    first->Cancel();
    EXPECT_EQ(v->AsString(), QStringLiteral("十二"));

    qty->SetDataType(TndFieldType::Float);
    v->SetAsFloat(7.5);
    EXPECT_EQ(v->AsFloat(), 7.5);
    // With a numeric type there is no raw text, so the earlier text must not show through.
    EXPECT_EQ(v->RawText(), QString());

    // A text field that held numbers for a while takes text again.
    TndField* code = dataSet.FindField(QStringLiteral("Code"));
    TndValue* c = first->ValueByName(QStringLiteral("Code"));
    code->SetDataType(TndFieldType::Integer);
    c->SetAsInteger(5);
    EXPECT_EQ(c->AsInteger(), 5);
    code->SetDataType(TndFieldType::String);
    c->SetAsString(QStringLiteral("C"));
    EXPECT_EQ(c->AsString(), QStringLiteral("C"));
}

TEST_F(EditBracket, RecordsKeepTheFieldsTheirValuesWereMadeFor)
{
    // The record is owned by the test and never added to the data set, so it can still be examined
    // after Close.
    std::unique_ptr<TndDataRecord> record = dataSet.CreateRecord();
    record->CreateValues();
    // Copied before Close, while the source record still belongs to an open data set.
    record->ValueByName(QStringLiteral("Code"))->CopyFrom(*first->ValueByName(QStringLiteral("Code")));
    dataSet.Close();
    // Allowed now that the data set is closed.
    TndField* added = dataSet.Fields().Add();
    added->SetFieldName(QStringLiteral("Unit"));
    added->SetDataType(TndFieldType::String);

    // The record keeps the five values it was made with; a field added later gives it neither a
    // value nor a name to find.
    ASSERT_EQ(record->ValueList().Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(record->Values(i)->Field(), dataSet.Fields().Items(i));
    EXPECT_EQ(record->ValueByName(QStringLiteral("Unit")), nullptr);
    EXPECT_EQ(record->ValueByName(QStringLiteral("Code"))->AsString(), QStringLiteral("A"));

    std::unique_ptr<TndDataRecord> later = dataSet.CreateRecord();
    later->CreateValues();
    ASSERT_EQ(later->ValueList().Count(), 6);
    EXPECT_EQ(later->Values(5)->Field(), added);
    // The same field object serves both records, so adding a field must leave the existing
    // definitions where they are.
    EXPECT_EQ(later->Values(1)->Field(), record->Values(1)->Field());
}
