/*
 * Drives a one-record data set through assignments and checks which value events come out and in
 * what order. SetUp installs two handlers that append lines to a shared log. A test then assigns
 * through the stored record and compares the log with the data, the Modified flag and the
 * ChangedRecords list. Some tests swap in a handler of their own, and the log then holds that
 * handler's text.
 */
#include "tests/dataset/DataSetFixture.h"

#include "dataset/TndConvert.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

// Records every value event as "Before Name old->new" / "After Name old->now".
class ChangeProtocol : public DataSetFixture
{
protected:
    void SetUp() override
    {
        // The row follows the field order ID, Code, Name, Qty, Price. It is loaded before the
        // handlers are set, so the load leaves nothing in the log.
        openWith({ { 1, QStringLiteral("A1"), QStringLiteral("Bolt"), 2.5, 10.0 } });
        stored = dataSet.Records(0);
        // The value still holds its old data here, so AsString gives the left side of the arrow
        // and the new data comes only as the argument.
        dataSet.BeforeValueChange = [this](TndValue* v, const QVariant& newValue, bool& allow) {
            log << QStringLiteral("Before %1 %2->%3").arg(v->FieldName(), v->AsString(), ndVariantToText(newValue));
            if (veto)
                allow = false;
        };
        // Now the roles are reversed: AsString is already the new data, and the old data must be
        // asked from OldValue.
        dataSet.AfterValueChanged = [this](TndValue* v) {
            log << QStringLiteral("After %1 %2->%3").arg(v->FieldName(), ndVariantToText(v->OldValue()), v->AsString());
        };
    }

    TndValue* name() const { return stored->ValueByName(QStringLiteral("name")); }

    TndDataRecord* stored = nullptr;
    QStringList log;
    bool veto = false;
};

} // namespace

TEST_F(ChangeProtocol, AssigningThePresentDataFiresNothing)
{
    const struct {
        const char* field;
        // Some rows assign through another type than the one loaded, such as the integer 10 over
        // the 10.0 in Price, so equality must be judged on the converted value.
        std::function<void(TndValue*)> assign;
    } cases[] = {
        { "ID", [](TndValue* v) { v->SetAsInteger(1); } },
        { "ID", [](TndValue* v) { v->SetAsString(QStringLiteral("1")); } },
        { "Code", [](TndValue* v) { v->SetAsString(QStringLiteral("A1")); } },
        { "Qty", [](TndValue* v) { v->SetAsFloat(2.5); } },
        { "Price", [](TndValue* v) { v->SetAsVariant(10); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        c.assign(stored->ValueByName(QString::fromLatin1(c.field)));
        EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(stored->Modified());
        EXPECT_TRUE(dataSet.ChangedRecords().empty());
    }
}

TEST_F(ChangeProtocol, BeforeSeesTheNewVariantAndAfterTheOldValue)
{
    name()->SetAsString(QStringLiteral("Nut"));
    EXPECT_EQ(log, QStringList({ QStringLiteral("Before Name Bolt->Nut"), QStringLiteral("After Name Bolt->Nut") }));
    EXPECT_TRUE(ndIsNull(name()->OldValue())) << "the old value lives only while the change is under way";
    EXPECT_TRUE(stored->Modified());
    EXPECT_EQ(dataSet.ChangedRecords(), std::vector<TndDataRecord*> { stored });
}

TEST_F(ChangeProtocol, AVetoKeepsTheDataAndFiresNoAfterHandler)
{
    veto = true;
    name()->SetAsString(QStringLiteral("Nut"));
    // The veto is given inside the before handler, so that line is logged even though nothing is
    // written afterwards.
    EXPECT_EQ(log, QStringList { QStringLiteral("Before Name Bolt->Nut") });
    EXPECT_EQ(name()->AsString(), QStringLiteral("Bolt"));
    EXPECT_FALSE(stored->Modified());
    EXPECT_TRUE(stored->AssignedValues().empty());
    EXPECT_TRUE(dataSet.ChangedRecords().empty());
}

TEST_F(ChangeProtocol, ZeroIntoANullIntegerIsAChange)
{
    TndValue* qty = stored->ValueByName(QStringLiteral("Qty"));
    qty->Clear();
    // Drops whatever Clear logged, so that the count below covers the assignment of 0 alone.
    log.clear();
    qty->SetAsFloat(0);
    EXPECT_FALSE(qty->IsNull());
    EXPECT_EQ(log.size(), 2);
    // Null reads as empty text, hence nothing before the arrow. If null counted as equal to 0, the
    // assignment would be skipped and the log would stay empty.
    EXPECT_EQ(log.first(), QStringLiteral("Before Qty ->0"));
}

TEST_F(ChangeProtocol, StoredValueKeepsTheLoadedDataUntilSaved)
{
    TndValue* code = stored->ValueByName(QStringLiteral("Code"));
    EXPECT_EQ(code->StoredValue(), QVariant(QStringLiteral("A1")));
    code->SetAsString(QStringLiteral("A2"));
    code->SetAsString(QStringLiteral("A3"));
    // After A1, A2, A3 the stored value is still A1, the loaded data, and not A2, the data before
    // the last change.
    EXPECT_EQ(code->StoredValue(), QVariant(QStringLiteral("A1")));
    EXPECT_EQ(code->AsString(), QStringLiteral("A3"));
    dataSet.Save();
    EXPECT_EQ(code->StoredValue(), QVariant(QStringLiteral("A3")));
    EXPECT_FALSE(stored->Modified());
}

TEST_F(ChangeProtocol, AssignedValuesAreListedOnceInOrderOfFirstChange)
{
    stored->ValueByName(QStringLiteral("Qty"))->SetAsFloat(3);
    name()->SetAsString(QStringLiteral("Nut"));
    // Qty goes 2.5, 3, 4 around the change of Name. The second change neither adds an entry nor
    // moves Qty behind Name.
    stored->ValueByName(QStringLiteral("Qty"))->SetAsFloat(4);
    std::vector<QString> names;
    for (const TndValue* v : stored->AssignedValues())
        names.push_back(v->FieldName());
    EXPECT_EQ(names, (std::vector<QString> { QStringLiteral("Qty"), QStringLiteral("Name") }));
}

TEST_F(ChangeProtocol, AHandlerAssigningAnotherValueOfItsRecordFiresNoFurtherHandler)
{
    // Replaces only the before handler; the after handler from SetUp stays. The nested assignment
    // does write B1, but it logs neither a before nor an after line for Code.
    dataSet.BeforeValueChange = [this](TndValue* v, const QVariant&, bool&) {
        log << QStringLiteral("Before ") + v->FieldName();
        if (v->FieldName() == QLatin1String("Name"))
            v->DataRecord()->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("B1"));
    };
    name()->SetAsString(QStringLiteral("Nut"));
    EXPECT_EQ(stored->ValueByName(QStringLiteral("Code"))->AsString(), QStringLiteral("B1"));
    EXPECT_EQ(log, QStringList({ QStringLiteral("Before Name"), QStringLiteral("After Name Bolt->Nut") }));
}

TEST_F(ChangeProtocol, AHandlerThatRaisesStopsTheAssignment)
{
    dataSet.BeforeValueChange
        = [](TndValue*, const QVariant&, bool&) { throw EQmError(QStringLiteral("数量不能为负")); };
    EXPECT_THROW(name()->SetAsString(QStringLiteral("Nut")), EQmError);
    EXPECT_EQ(name()->AsString(), QStringLiteral("Bolt"));
    EXPECT_FALSE(stored->IsEventLocked()) << "the lock is released when a handler raises";
    EXPECT_FALSE(stored->Modified());
}

TEST_F(ChangeProtocol, NoEventsFireWhileTheDataSetLoads)
{
    // This load runs with the handlers in place, unlike the one in SetUp. The record is fetched
    // again through Records(0) because the reload replaces the rows.
    provider.rows = { { 2, QStringLiteral("B"), QStringLiteral("Nut"), 1.0, 1.0 } };
    dataSet.Refresh();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(dataSet.RecordCount(), 1);
    EXPECT_TRUE(dataSet.ChangedRecords().empty());
    EXPECT_FALSE(dataSet.Records(0)->IsNew());
    EXPECT_FALSE(dataSet.Records(0)->Modified());
}
