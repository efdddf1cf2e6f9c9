/*
 * Checks that typed record classes tie their columns to the values of an open data set, and that
 * the Update helpers store a value just when it differs from the present one. A FakeProvider
 * supplies columns and rows, the OnGetRecordClass callback picks the record class, and Open makes
 * the records, which the tests cast back to their type. Provider and callback are therefore set
 * before Open. Column references belong to one data set and one load, which is why several tests
 * use two data sets or open one twice.
 */
#include "tests/project/RecordFixtures.h"

#include "dataset/TndValue.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TOMPhaseRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "project/records/TStageCompareRecord.h"
#include "project/records/TStageRecord.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A data set of record class R over the given columns, opened over one row
// of nulls.
template <class R> struct RecordSet {
    // Declared before the data set, which is given a pointer to it, so the provider is destroyed
    // last.
    FakeProvider provider;
    TndDataSet dataSet { QStringLiteral("ndd") };

    explicit RecordSet(std::vector<FakeProvider::Column> columns)
    {
        provider.columns = std::move(columns);
        // rowOf receives the provider, so the columns have to be in place before the row is built.
        provider.rows.push_back(rowOf(provider, {}));
        dataSet.SetProvider(&provider);
        dataSet.OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<R>(); };
        dataSet.Open();
    }
    // Gives nullptr when the record is not of class R, for example if the callback had no effect;
    // callers check for that.
    R* record(int index = 0) const { return dynamic_cast<R*>(dataSet.Records(index)); }
};

// Every column of the record class refers to the value of the data set's
// column of that name, or is nullptr when the data set has none.
template <class R> void expectColumnsResolved(const RecordSet<R>& set)
{
    const R* record = set.record();
    // A failed ASSERT returns from this helper alone, and the calling test runs on.
    ASSERT_NE(record, nullptr);
    for (size_t k = 0; k < R::ColumnCount; ++k) {
        const QString name = QString::fromLatin1(R::ColumnNames[k]);
        // The loop index is cast to the Column enum, so ColumnNames must list the names in the
        // order of the enumerators. Two swapped entries would give a value whose field is not the
        // one found by name.
        const TndValue* value = record->Value(static_cast<typename R::Column>(k));
        const TndField* field = set.dataSet.FindField(name);
        if (!field) {
            EXPECT_EQ(value, nullptr) << R::ColumnNames[k];
            continue;
        }
        ASSERT_NE(value, nullptr) << R::ColumnNames[k];
        EXPECT_EQ(value->Field(), field) << R::ColumnNames[k];
        // The right field is not enough: the value must also belong to this record and not to
        // another one with the same fields.
        EXPECT_EQ(value->DataRecord(), record);
    }
}

// The loop over ColumnNames is needed besides expectColumnsResolved, which accepts nullptr for a
// column the data set lacks. A misspelt name in the record class would pass there and is caught
// here.
template <class R> void expectColumnsOfTable(TQvFieldDefs fields)
{
    RecordSet<R> set(columnsOf(fields));
    expectColumnsResolved(set);
    // The definitions and the record class agree on every column.
    for (const char* name : R::ColumnNames)
        EXPECT_NE(findFieldDef(fields, QString::fromLatin1(name)), nullptr) << name;
}

} // namespace

TEST(RecordClasses, EachColumnRefersToItsOwnValueInTheProgramsTables)
{
    expectColumnsOfTable<TBillsRecord>(mainTableFields("Bills"));
    expectColumnsOfTable<TStageRecord>(stageTableFields());
    expectColumnsOfTable<TProjectGLRecord>(mainTableFields("ProjectGL"));
    expectColumnsOfTable<TDetailGLRecord>(mainTableFields("DetailGL"));
    expectColumnsOfTable<TOMPhaseRecord>(mainTableFields("OtherMeasurePhase"));

    // ID and 15 pairs, from Quantity0 and TotalPrice0 up to Quantity14 and TotalPrice14, make 31
    // columns.
    std::vector<FakeProvider::Column> compare { { QStringLiteral("ID"), TndFieldType::Integer } };
    for (int n = 0; n < 15; ++n) {
        compare.push_back({ QStringLiteral("Quantity%1").arg(n), TndFieldType::Float });
        compare.push_back({ QStringLiteral("TotalPrice%1").arg(n), TndFieldType::Float });
    }
    RecordSet<TStageCompareRecord> stages(compare);
    expectColumnsResolved(stages);
    EXPECT_EQ(stages.record()->Quantity(14)->FieldName(), QStringLiteral("Quantity14"));
    EXPECT_EQ(stages.record()->TotalPrice(0)->FieldName(), QStringLiteral("TotalPrice0"));
    // The valid indexes are 0 to 14. One past the end and one before the start must give nullptr,
    // not a neighbouring column.
    EXPECT_EQ(stages.record()->Quantity(15), nullptr);
    EXPECT_EQ(stages.record()->TotalPrice(-1), nullptr);
}

TEST(RecordClasses, AStageTableWithoutGatherQuantityLeavesOnlyThatReferenceEmpty)
{
    // The second argument of columnsOf names the columns to leave out.
    RecordSet<TStageRecord> without(columnsOf(stageTableFields(), { "GatherQuantity" }));
    ASSERT_NE(without.record(), nullptr);
    EXPECT_EQ(without.record()->GatherQuantity(), nullptr);
    EXPECT_NE(without.record()->GatherTotalPrice(), nullptr);
    expectColumnsResolved(without);

    // A second data set of the same class, used side by side, resolves its own
    // columns; so do records added to either afterwards.
    RecordSet<TStageRecord> with(columnsOf(stageTableFields()));
    EXPECT_NE(with.record()->GatherQuantity(), nullptr);
    auto* addedWithout = dynamic_cast<TStageRecord*>(without.dataSet.AddRecord());
    auto* addedWith = dynamic_cast<TStageRecord*>(with.dataSet.AddRecord());
    ASSERT_TRUE(addedWithout && addedWith);
    EXPECT_EQ(addedWithout->GatherQuantity(), nullptr);
    ASSERT_NE(addedWith->GatherQuantity(), nullptr);
    // The added record must refer to its own value, not to that of the row loaded at the start.
    EXPECT_EQ(addedWith->GatherQuantity()->DataRecord(), addedWith);
}

// Guards against column positions kept from an earlier load. The same data set is opened twice
// with different columns, and the second load must be matched by name afresh.
TEST(RecordClasses, ADataSetWhoseFieldsChangeResolvesAgain)
{
    // Fields made at load go when the data set closes; the next load may
    // bring other columns.
    FakeProvider provider;
    provider.columns = columnsOf(stageTableFields());
    provider.rows.push_back(rowOf(provider, { { "BillsID", 7 }, { "GatherQuantity", 2.5 } }));
    TndDataSet dataSet;
    dataSet.SetProvider(&provider);
    dataSet.OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TStageRecord>(); };
    dataSet.Open();
    EXPECT_EQ(dynamic_cast<TStageRecord*>(dataSet.Records(0))->GatherQuantity()->AsFloat(), 2.5);
    dataSet.Close();

    // As many columns as before, but GatherQuantity is gone and the columns
    // after it moved up one place.
    provider.columns = columnsOf(stageTableFields(), { "GatherQuantity" });
    // The extra column makes up for the dropped one, so a check that compares column counts alone
    // would miss the change.
    provider.columns.push_back({ QStringLiteral("Remark"), TndFieldType::String, 20 });
    // 7 and 9.0 sit in different columns, so a reference that still used the old position would
    // not read 9.0 for GatherTotalPrice.
    provider.rows = { rowOf(provider, { { "BillsID", 7 }, { "GatherTotalPrice", 9.0 } }) };
    dataSet.Open();
    const auto* record = dynamic_cast<TStageRecord*>(dataSet.Records(0));
    EXPECT_EQ(record->GatherQuantity(), nullptr);
    EXPECT_EQ(record->GatherTotalPrice()->AsFloat(), 9.0);
    EXPECT_EQ(record->GatherTotalPrice()->FieldName(), QStringLiteral("GatherTotalPrice"));
    EXPECT_EQ(record->BillsID()->AsInteger(), 7);
}

// Setting one remembered amount must leave another at 0 and must not mark the record as modified.
TEST(RecordClasses, BillsRecordsRememberTheirComponentAmountsApart)
{
    RecordSet<TBillsRecord> bills(columnsOf(mainTableFields("Bills")));
    TBillsRecord* record = bills.record();
    EXPECT_EQ(record->RememberedOrgTotalPrice(), 0);
    record->SetRememberedMisTotalPrice(12.5);
    EXPECT_EQ(record->RememberedMisTotalPrice(), 12.5);
    EXPECT_EQ(record->RememberedOthTotalPrice(), 0);
    EXPECT_FALSE(record->Modified());
}

// ---- writes that store only a different value

struct UpdateCase {
    // Used as the suffix of the test name, so it must be unique and consist of ASCII letters,
    // digits or underscores.
    const char* name;
    const char* column;
    // An invalid QVariant stands for null.
    QVariant stored;
    std::function<void(TBillsRecord*)> update;
    // True expects a modified record and exactly one AfterValueChanged call; false expects
    // neither.
    bool marked;
    // Content of the column afterwards, checked for skipped writes too.
    QVariant after;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UpdateCase. It makes failures show the case name instead of raw bytes.
void PrintTo(const UpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordUpdate : public testing::TestWithParam<UpdateCase>
{
};

TEST_P(RecordUpdate, WritesOnlyWhenTheValueDiffers)
{
    const UpdateCase& c = GetParam();
    FakeProvider provider;
    provider.columns = columnsOf(mainTableFields("Bills"));
    provider.rows.push_back(rowOf(provider, { { "ID", 1 }, { c.column, c.stored } }));
    TndDataSet dataSet;
    dataSet.SetProvider(&provider);
    dataSet.OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TBillsRecord>(); };
    dataSet.Open();
    int changes = 0;
    // Attached after Open, so the counter sees changes made by the update and none from loading.
    dataSet.AfterValueChanged = [&](TndValue*) { ++changes; };
    auto* record = dynamic_cast<TBillsRecord*>(dataSet.Records(0));
    // Looked up by name, apart from the typed accessor used in the update, so an accessor tied to
    // the wrong column would be noticed.
    TndValue* value = record->ValueByName(QString::fromLatin1(c.column));
    c.update(record);
    EXPECT_EQ(record->Modified(), c.marked);
    EXPECT_EQ(changes, c.marked ? 1 : 0);
    EXPECT_EQ(value->AsVariant(), c.after);
}

using R = TBillsRecord;
// The cases pin down what counts as different. 12.5 and 12.50001 are 0.00001 apart and must be
// stored, so no tolerance that wide is allowed; strings differ by case alone. Writing 0 over null
// is no change, so the column stays null. The last case passes nullptr, which is what a record
// returns for a column its table lacks, and expects the call to do nothing.
INSTANTIATE_TEST_SUITE_P(Cases, RecordUpdate,
    testing::Values(
        UpdateCase { "FloatEqual", "Price", 12.5, [](R* r) { R::UpdateFloatValue(r->Price(), 12.5); }, false, 12.5 },
        UpdateCase { "FloatDiffersInTheFifthDecimal", "Price", 12.5,
            [](R* r) { R::UpdateFloatValue(r->Price(), 12.50001); }, true, 12.50001 },
        UpdateCase { "FloatZeroOnNullStaysNull", "Price", QVariant(), [](R* r) { R::UpdateFloatValue(r->Price(), 0); },
            false, QVariant() },
        UpdateCase { "StringDiffersInCase", "Name", QStringLiteral("ABC"),
            [](R* r) { R::UpdateStringValue(r->Name(), QStringLiteral("abc")); }, true, QStringLiteral("abc") },
        UpdateCase { "StringEqual", "Name", QStringLiteral("abc"),
            [](R* r) { R::UpdateStringValue(r->Name(), QStringLiteral("abc")); }, false, QStringLiteral("abc") },
        UpdateCase { "IntegerEqual", "SerialNo", 3, [](R* r) { R::UpdateIntegerValue(r->SerialNo(), 3); }, false, 3 },
        UpdateCase { "IntegerDiffers", "SerialNo", 3, [](R* r) { R::UpdateIntegerValue(r->SerialNo(), 4); }, true, 4 },
        UpdateCase { "BooleanEqual", "LockedInfo", true, [](R* r) { R::UpdateBooleanValue(r->LockedInfo(), true); },
            false, true },
        UpdateCase { "BooleanDiffers", "LockedInfo", true, [](R* r) { R::UpdateBooleanValue(r->LockedInfo(), false); },
            true, false },
        UpdateCase {
            "MissingColumnIsLeftAlone", "Price", 1.0, [](R*) { R::UpdateFloatValue(nullptr, 2.0); }, false, 1.0 }),
    [](const testing::TestParamInfo<UpdateCase>& caseInfo) { return std::string(caseInfo.param.name); });
