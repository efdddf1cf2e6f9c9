// The setters store a change in place when no handler can run. Each of them
// must still ask and tell the handlers, honour a veto, keep the stored value
// and reach the indexes and views when those apply.
#include "tests/dataset/FakeProvider.h"
#include "tests/dataset/RecordingView.h"

#include "dataset/TndConvert.h"
#include "dataset/TndDataSet.h"
#include "tests/support/QtPrinters.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace
{

using T = TndFieldType;

// One assignment with the texts expected before and after it. Field names are ASCII and read as
// Latin-1, but the value texts include Chinese and must be read as UTF-8. Price has two cases,
// through the float and the integer setter, so a test that keeps its changes meets the second case
// with 1.5 in the field, not the loaded 10.
struct SetterCase {
    const char* field;
    std::function<void(TndValue*)> assign;
    const char* loaded; // AsString of the loaded value
    const char* assigned; // AsString afterwards
};

// Every setter that stores in place, on a field of the type it serves.
const SetterCase kSetters[] = {
    { "ID", [](TndValue* v) { v->SetAsInteger(7); }, "1", "7" },
    { "Qty", [](TndValue* v) { v->SetAsFloat(3.25); }, "2.5", "3.25" },
    { "Price", [](TndValue* v) { v->SetAsFloat(1.5); }, "10", "1.5" },
    { "Price", [](TndValue* v) { v->SetAsInteger(4); }, "10", "4" },
    { "Done", [](TndValue* v) { v->SetAsBoolean(true); }, "False", "True" },
    { "Day", [](TndValue* v) { v->SetAsDateTime(45001); }, "2023/03/15", "2023/03/16" },
    { "Code", [](TndValue* v) { v->SetAsString(QStringLiteral("ABCDEFG")); }, "A1", "ABCD" },
    { "Note", [](TndValue* v) { v->SetAsString(QStringLiteral("新的备注")); }, "备注", "新的备注" },
};

class ChangeFastPath : public testing::Test
{
protected:
    ChangeFastPath()
    {
        // Code is 4 wide, which is why assigning "ABCDEFG" is expected to leave "ABCD". The row
        // below gives its values in this column order.
        provider.columns = { { QStringLiteral("ID"), T::Integer }, { QStringLiteral("Code"), T::String, 4 },
            { QStringLiteral("Note"), T::Memo }, { QStringLiteral("Qty"), T::Float },
            { QStringLiteral("Price"), T::Currency }, { QStringLiteral("Done"), T::Boolean },
            { QStringLiteral("Day"), T::DateTime } };
        provider.rows = { { 1, QStringLiteral("A1"), QStringLiteral("备注"), 2.5, 10.0, false, 45000.0 } };
        dataSet.SetProvider(&provider);
        dataSet.Open();
        record = dataSet.Records(0);
    }

    TndValue* value(const char* field) const { return record->ValueByName(QString::fromLatin1(field)); }

    // Logs "Before Field old->new" and "After Field old->now"; vetoes when asked.
    void watch()
    {
        // Runs while the value still holds its old content, so AsString gives the left side of the
        // arrow and the new value comes from the argument.
        dataSet.BeforeValueChange = [this](TndValue* v, const QVariant& newValue, bool& allow) {
            log << QStringLiteral("Before %1 %2->%3").arg(v->FieldName(), v->AsString(), ndVariantToText(newValue));
            // The entry is logged before the veto is applied, so a refused change still leaves one
            // line.
            allow = !veto;
        };
        // Here the value has already changed: AsString is the right side now, and the left side
        // has to come from OldValue.
        dataSet.AfterValueChanged = [this](TndValue* v) {
            log << QStringLiteral("After %1 %2->%3").arg(v->FieldName(), ndVariantToText(v->OldValue()), v->AsString());
        };
    }

    // Declared before the data set, which holds a pointer to it, so that it is destroyed after it.
    FakeProvider provider;
    TndDataSet dataSet { QStringLiteral("nddFast") };
    TndDataRecord* record = nullptr;
    QStringList log;
    bool veto = false;
};

} // namespace

TEST_F(ChangeFastPath, EverySetterAsksAndTellsTheHandlers)
{
    watch();
    for (const SetterCase& c : kSetters) {
        SCOPED_TRACE(std::string(c.field) + " := " + c.assigned);
        // Drops what the handlers logged while the previous case was being put back.
        log.clear();
        TndValue* v = value(c.field);
        c.assign(v);
        ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('|')).toStdString();
        // Only the start is compared, such as "Before ID 1->"; the text of the offered value is
        // left open.
        EXPECT_TRUE(log[0].startsWith(
            QStringLiteral("Before %1 %2->").arg(QString::fromLatin1(c.field), QString::fromUtf8(c.loaded))))
            << log[0].toStdString();
        // For the first case this is "After ID 1->7": the old value the handler saw must match the
        // stored one, which the assignment has left alone.
        EXPECT_EQ(log[1],
            QStringLiteral("After %1 %2->%3")
                .arg(QString::fromLatin1(c.field), ndVariantToText(v->StoredValue()), QString::fromUtf8(c.assigned)));
        EXPECT_EQ(v->AsString(), QString::fromUtf8(c.assigned));
        EXPECT_TRUE(record->Modified());
        // Back to the loaded value for the next case of the same field.
        v->SetAsVariant(provider.rows[0][v->FieldIndex()]);
        // Saving makes the restored value the stored one again, so the second Price case also
        // starts from 10 on both sides.
        dataSet.Save();
    }
}

TEST_F(ChangeFastPath, AVetoStopsEverySetter)
{
    watch();
    veto = true;
    for (const SetterCase& c : kSetters) {
        SCOPED_TRACE(std::string(c.field) + " := " + c.assigned);
        log.clear();
        c.assign(value(c.field));
        // A lone entry is the question asked beforehand; a second one would mean the handler was
        // told of a change that never happened.
        EXPECT_EQ(log.size(), 1) << log.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(value(c.field)->AsString(), QString::fromUtf8(c.loaded));
    }
    // Checked once after all cases: a refused setter must leave no trace in the record or in the
    // data set's list of changes.
    EXPECT_FALSE(record->Modified());
    EXPECT_TRUE(record->AssignedValues().empty());
    EXPECT_TRUE(dataSet.ChangedRecords().empty());
}

TEST_F(ChangeFastPath, TheEditingViewsVetoStopsEverySetter)
{
    RecordingView view;
    view.attach(dataSet);
    view.vetoRouted = true;
    // Makes this view the one that is asked about changes to the record; no data set handler is
    // assigned in this test, so the veto can come only from the view.
    dataSet.SetRouting(&view, record);
    for (const SetterCase& c : kSetters) {
        SCOPED_TRACE(std::string(c.field) + " := " + c.assigned);
        c.assign(value(c.field));
        EXPECT_EQ(value(c.field)->AsString(), QString::fromUtf8(c.loaded));
    }
    // The view is a local and dies before the fixture's data set, so the routing is taken back
    // here.
    dataSet.ClearRouting();
    EXPECT_FALSE(record->Modified());
    // ID has a single case in the table, so one entry means the view was asked once for one
    // assignment.
    EXPECT_EQ(view.log.count(QStringLiteral("view BeforeValue ID")), 1);
}

TEST_F(ChangeFastPath, WithoutHandlersEveryChangeIsKeptIndexedAndTold)
{
    RecordingView view;
    view.attach(dataSet);
    // Copies taken before any assignment. Nothing is put back in this test, so these are what
    // StoredValue must still return after each change.
    std::map<QString, QVariant> atLoad;
    for (int i = 0; i < record->ValueList().Count(); ++i)
        atLoad[record->Values(i)->FieldName()] = record->Values(i)->AsVariant();
    for (const SetterCase& c : kSetters) {
        SCOPED_TRACE(std::string(c.field) + " := " + c.assigned);
        const QString field = QString::fromLatin1(c.field);
        // The index is named after its field, so the second Price case finds and reuses the one
        // made by the first.
        TndIndex* index = dataSet.FindIndex(field);
        if (!index)
            index = dataSet.AddIndex(field, field);
        TndValue* v = value(c.field);
        // The key the index must give up: 10 for the first Price case, 1.5 for the second.
        const QVariant before = v->AsVariant();
        view.log.clear();
        c.assign(v);
        EXPECT_EQ(v->AsString(), QString::fromUtf8(c.assigned));
        EXPECT_EQ(v->StoredValue(), atLoad[field]) << "the loaded value is kept for the save";
        EXPECT_EQ(index->FindKey(v->AsVariant()), record) << "the index holds the new key";
        // There is one record, so once it has moved to the new key nothing may be found under the
        // old one.
        EXPECT_EQ(index->FindKey(before), nullptr);
        // The ID was set first.
        EXPECT_EQ(view.log, QStringList { QStringLiteral("changed 7 ") + field });
    }
    // Eight cases touch seven fields, as Price is set twice but listed once.
    EXPECT_EQ(record->AssignedValues().size(), 7u);
    dataSet.Save();
    ASSERT_EQ(provider.written.size(), 1);
    // Fields appear in the order they were first assigned, not in column order, where Code and
    // Note would follow ID.
    EXPECT_EQ(provider.written[0], QStringLiteral("UPDATE 1 ID,Qty,Price,Done,Day,Code,Note"));
    // The save turns the current value into the stored one, which was 2.5 until then.
    EXPECT_EQ(value("Qty")->StoredValue(), QVariant(3.25));
}

TEST_F(ChangeFastPath, AnAssignmentFromAHandlerOfTheSameRecordIsStillKeptAndIndexed)
{
    TndIndex* byQty = dataSet.AddIndex(QStringLiteral("idxQty"), QStringLiteral("Qty"));
    // Assigning Qty in here changes a second field while the setter of Code is still running.
    dataSet.AfterValueChanged = [this](TndValue* v) {
        log << QStringLiteral("After ") + v->FieldName();
        if (v->FieldName() == QLatin1String("Code"))
            value("Qty")->SetAsFloat(9.75); // the record's handlers are locked meanwhile
    };
    value("Code")->SetAsString(QStringLiteral("B2"));
    // No "After Qty" appears, since the nested assignment runs with the record's handlers locked.
    EXPECT_EQ(log, QStringList { QStringLiteral("After Code") });
    EXPECT_EQ(value("Qty")->AsFloat(), 9.75);
    EXPECT_EQ(value("Qty")->StoredValue(), QVariant(2.5));
    // Locked handlers must not keep the index from following the nested change, nor, as checked
    // above, lose the loaded 2.5.
    EXPECT_EQ(byQty->FindKey(9.75), record);
    std::vector<QString> assigned;
    for (const TndValue* v : record->AssignedValues())
        assigned.push_back(v->FieldName());
    // Qty comes first although Code was set first: the nested assignment completes inside the
    // handler, before Code is entered in the list.
    EXPECT_EQ(assigned, (std::vector<QString> { QStringLiteral("Qty"), QStringLiteral("Code") }));
}
