/*
 * Checks how TndIndex sorts, searches and follows edits, on five records, few enough that each
 * expected order can be written out by hand. Every test starts from the same codes with one index
 * over them, which stands at IDs 3 5 1 2 4. Tests change records or the data set, then read the
 * index back through ids() or its searches; Sort is called only where a full sort is the point.
 * The state carries on within a test, so later expectations build on the earlier edits.
 */
#include "tests/dataset/DataSetFixture.h"
#include "tests/dataset/RecordingView.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace
{

class Index : public DataSetFixture
{
protected:
    // Codes B, null, A, null, A in record order (IDs 1 to 5).
    void SetUp() override
    {
        // Record 2 has a null code and record 4 an empty string, so both forms of the empty key
        // are present and must rank as equal.
        openWith({ { 1, QStringLiteral("B") }, { 2, QVariant() }, { 3, QStringLiteral("A") }, { 4, QString() },
            { 5, QStringLiteral("A") } });
        byCode = dataSet.AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
    }

    // Gives the IDs in index order, which lets a test state a whole order as one string.
    QString ids(const TndIndex* index) const
    {
        QStringList list;
        for (int i = 0; i < index->RecordCount(); ++i)
            list << index->Records(i)->ValueByName(QStringLiteral("ID"))->AsString();
        return list.join(QLatin1Char(' '));
    }

    // Looks the record up by its present ID, so the result shifts once a test edits IDs. Tests
    // that declare a local index called byId hide this helper.
    TndDataRecord* byId(int id) const { return dataSet.Locate(QStringLiteral("ID"), id); }

    TndIndex* byCode = nullptr;
};

} // namespace

TEST_F(Index, SortsEmptyKeysLastAndEqualKeysInRecordOrder)
{
    EXPECT_EQ(ids(byCode), QStringLiteral("3 5 1 2 4"));
    // Descending puts B before A but leaves 3 before 5: equal keys keep record order and are not
    // mirrored.
    byCode->SetDescend(true);
    byCode->Sort();
    EXPECT_EQ(ids(byCode), QStringLiteral("1 3 5 2 4")) << "empty keys stay last when descending";
}

TEST_F(Index, FindsTheFirstAndLastOfEqualKeys)
{
    EXPECT_EQ(byCode->FindKey(QStringLiteral("A")), byId(3));
    EXPECT_EQ(byCode->FindKeyIndex(QStringLiteral("A")), 0);
    EXPECT_EQ(byCode->FindLastKeyIndex(QStringLiteral("A")), 1);
    EXPECT_EQ(byCode->FindKey(QStringLiteral("C")), nullptr);
    EXPECT_EQ(byCode->FindLastKeyIndex(QStringLiteral("C")), -1);
    EXPECT_EQ(byCode->FindKey(QStringLiteral("a")), nullptr) << "letter case counts";
    EXPECT_EQ(byCode->FindKey(QVariant()), byId(2)) << "null finds the empty keys";
    // The empty keys take positions 3 and 4, and a null or an empty string as search value finds
    // the same run.
    EXPECT_EQ(byCode->FindLastKeyIndex(QString()), 4);
}

TEST_F(Index, SearchesByLeadingKeysOfACompoundIndex)
{
    // The blank after the semicolon is accepted and does not become part of the field name.
    TndIndex* byQtyCode = dataSet.AddIndex(QStringLiteral("idxQtyCode"), QStringLiteral("Qty; Code"));
    const double qty[] = { 3, 1, 3, 1, 3 };
    for (int i = 0; i < 5; ++i)
        dataSet.Records(i)->ValueByName(QStringLiteral("Qty"))->SetAsFloat(qty[i]);
    EXPECT_EQ(ids(byQtyCode), QStringLiteral("2 4 3 5 1")) << "qty 1: codes null, null; qty 3: A, A, B";
    // One value for a two-field index matches on the first field alone: qty 3 covers positions 2
    // to 4, from record 3 to record 1.
    EXPECT_EQ(byQtyCode->FindKey(3), byId(3));
    EXPECT_EQ(byQtyCode->FindLastKeyIndex(3), 4);
    EXPECT_EQ(byQtyCode->FindKey(QVariantList { 3, QStringLiteral("B") }), byId(1));
    // Quantity 1 exists, but only with empty codes, so the pair has no match.
    EXPECT_EQ(byQtyCode->FindKey(QVariantList { 1, QStringLiteral("B") }), nullptr);
    // Values beyond the number of key fields are ignored, not treated as a mismatch.
    EXPECT_EQ(byQtyCode->FindKey(QVariantList { 3, QStringLiteral("A"), QStringLiteral("ignored") }), byId(3));
    // Names match in any letter case and with blanks around them, but they have to be the leading
    // fields: Code alone is the second one, and three names are more than the index has.
    EXPECT_TRUE(byQtyCode->MatchesFields(QStringLiteral("qty")));
    EXPECT_TRUE(byQtyCode->MatchesFields(QStringLiteral("Qty ; CODE")));
    EXPECT_FALSE(byQtyCode->MatchesFields(QStringLiteral("Code")));
    EXPECT_FALSE(byQtyCode->MatchesFields(QStringLiteral("Qty;Code;ID")));
}

TEST_F(Index, FollowsKeyChangesOnlyAndLeavesOtherChangesAlone)
{
    TndDataRecord* one = byId(1);
    one->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x"));
    EXPECT_EQ(ids(byCode), QStringLiteral("3 5 1 2 4"));
    // Name is no key field, so the change does not even mark the record for re-placing.
    EXPECT_FALSE(byCode->IsDirty(one));

    // "0" sorts before "A", which takes record 1 from position 2 to the front.
    one->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("0"));
    EXPECT_EQ(ids(byCode), QStringLiteral("1 3 5 2 4")) << "moved at once outside a bracket";

    one->BeginUpdate();
    one->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("Z"));
    EXPECT_EQ(ids(byCode), QStringLiteral("1 3 5 2 4"));
    EXPECT_EQ(byCode->FindKey(QStringLiteral("0")), one) << "searches keep the placed keys meanwhile";
    // Closing the bracket places the record by its new key: "Z" goes behind both A's and ahead of
    // the empty codes, at position 2.
    one->EndUpdate();
    EXPECT_EQ(ids(byCode), QStringLiteral("3 5 1 2 4"));
    EXPECT_EQ(byCode->IndexOfRecord(one), 2);
}

TEST_F(Index, ARePlacedRecordFollowsTheRecordsWithItsKey)
{
    // Going to B and back costs record 3 its lead: the order is 5 1 3 2 4 after the first edit,
    // and on its return it lands behind 5, which has kept its A.
    byId(3)->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("B"));
    byId(3)->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A"));
    EXPECT_EQ(ids(byCode), QStringLiteral("5 3 1 2 4")) << "equal keys keep the order of arrival";
    byCode->Sort();
    EXPECT_EQ(ids(byCode), QStringLiteral("3 5 1 2 4")) << "a full sort goes back to record order";
}

TEST_F(Index, NewRecordsEnterWithTheirFirstValue)
{
    TndDataRecord* blank = dataSet.AddRecord();
    EXPECT_EQ(byCode->IndexOfRecord(blank), -1) << "a record without values is in no index";
    TndDataRecord* added = dataSet.AddRecord();
    // ID is not a key of this index, yet setting it is enough. The code is still empty, so the
    // record joins the end of the empty run.
    added->ValueByName(QStringLiteral("ID"))->SetAsInteger(6);
    EXPECT_EQ(ids(byCode), QStringLiteral("3 5 1 2 4 6")) << "any first value places a new record";
    added->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A"));
    EXPECT_EQ(ids(byCode), QStringLiteral("3 5 6 1 2 4"));
}

TEST_F(Index, DeletingRemovesFromEveryIndex)
{
    // The second index shows that one deletion reaches both, not only the index it is read
    // through.
    TndIndex* byId = dataSet.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    dataSet.DeleteRecord(dataSet.Records(0));
    EXPECT_EQ(ids(byCode), QStringLiteral("3 5 2 4"));
    EXPECT_EQ(ids(byId), QStringLiteral("2 3 4 5"));
    while (dataSet.RecordCount() > 0)
        dataSet.DeleteRecord(dataSet.Records(0));
    EXPECT_EQ(byCode->RecordCount(), 0);
    int position = 7;
    EXPECT_EQ(byCode->FindNearest(QStringLiteral("A"), position, false), TndNearestState::Empty);
    // With no records the position is -1 even when the first match is asked for, where Below would
    // give 0.
    EXPECT_EQ(position, -1);
}

TEST_F(Index, AMisspeltFieldLeavesNoKeyFields)
{
    try {
        // Code is valid and comes first, yet the one bad name costs the index all its key fields;
        // searches then find nothing instead of raising.
        byCode->SetFieldNames(QStringLiteral("Code;Nme"));
        FAIL() << "no error";
    } catch (const EndIndex& e) {
        EXPECT_EQ(e.userMessage(), QStringLiteral("Can not find field 'Nme'"));
    }
    EXPECT_EQ(byCode->KeyCount(), 0);
    EXPECT_EQ(byCode->FindKey(QStringLiteral("A")), nullptr);
}

TEST_F(Index, FindNearestPlacesValuesAmongTheKeys)
{
    TndIndex* byId = dataSet.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    // Gaps between the IDs leave room for values that are not there. The index follows each
    // assignment, so no sort is needed before searching.
    for (int i = 0; i < 5; ++i) // IDs 1, 3, 5, 7, 9
        dataSet.Records(i)->ValueByName(QStringLiteral("ID"))->SetAsInteger(2 * i + 1);
    // For a missing key the position is the neighbour above it, or with last set the one below. 4
    // lies between 3 at position 1 and 5 at position 2, hence 2 and 1. Beyond the ends this gives
    // 5, one past the last record, and -1.
    const struct {
        QVariant key;
        bool last;
        TndNearestState state;
        int position;
    } cases[] = {
        { 4, false, TndNearestState::Between, 2 },
        { 4, true, TndNearestState::Between, 1 },
        { 0, false, TndNearestState::Below, 0 },
        { 0, true, TndNearestState::Below, -1 },
        { 10, false, TndNearestState::Above, 5 },
        { 10, true, TndNearestState::Above, 4 },
        { 5, false, TndNearestState::Found, 2 },
        { 5, true, TndNearestState::Found, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString() + (c.last ? " last" : " first"));
        // No case expects 99, so a search that leaves position untouched shows up.
        int position = 99;
        EXPECT_EQ(byId->FindNearest(c.key, position, c.last), c.state);
        EXPECT_EQ(position, c.position);
    }
}

TEST_F(Index, FindNearestOnTwoLevelsKeepsToTheRunOfTheFirst)
{
    TndIndex* byQtyCode = dataSet.AddIndex(QStringLiteral("idxQtyCode"), QStringLiteral("Qty;Code"));
    const double qty[] = { 3, 1, 3, 1, 3 }; // order: (1,null)2 (1,null)4 (3,A)3 (3,A)5 (3,B)1
    for (int i = 0; i < 5; ++i)
        dataSet.Records(i)->ValueByName(QStringLiteral("Qty"))->SetAsFloat(qty[i]);
    // The first value narrows the search to its run, and the second is placed within it. Qty 3
    // covers positions 2 to 4: "AB" falls between A at 3 and B at 4, while an empty code ranks
    // behind B and so past the end of the index. A code below the first of the run yields the
    // whole run as Found. Qty 2 has no run and falls between the two.
    const struct {
        QVariantList key;
        bool last;
        TndNearestState state;
        int position;
    } cases[] = {
        { { 3, QStringLiteral("A") }, false, TndNearestState::Found, 2 },
        { { 3, QStringLiteral("A") }, true, TndNearestState::Found, 3 },
        { { 3, QStringLiteral("0") }, false, TndNearestState::Found, 2 }, // below the run's first key: the run stands
        { { 3, QStringLiteral("0") }, true, TndNearestState::Found, 4 },
        { { 3, QStringLiteral("AB") }, false, TndNearestState::Between, 4 },
        { { 3, QStringLiteral("AB") }, true, TndNearestState::Between, 3 },
        { { 1, QStringLiteral("A") }, false, TndNearestState::Found, 0 }, // below the empty codes of qty 1
        { { 2, QStringLiteral("A") }, false, TndNearestState::Between, 2 },
        { { 3, QVariant() }, false, TndNearestState::Above, 5 },
        { { 3 }, true, TndNearestState::Found, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QVariant(c.key).toStringList().join(QLatin1Char(',')).toStdString() + (c.last ? " last" : " first"));
        int position = 99;
        EXPECT_EQ(byQtyCode->FindNearest(c.key, position, c.last), c.state);
        EXPECT_EQ(position, c.position);
    }
}

TEST_F(Index, ExchangeRecordsTradesTheirKeys)
{
    TndIndex* byId = dataSet.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    RecordingView view;
    view.attach(dataSet);
    TndDataRecord* a = dataSet.Records(0);
    TndDataRecord* b = dataSet.Records(1);
    // With IDs 10 and 20 these two records stand last, a at position 3 and b at 4.
    a->ValueByName(QStringLiteral("ID"))->SetAsInteger(10);
    b->ValueByName(QStringLiteral("ID"))->SetAsInteger(20);
    // Drops the entries of the two edits above, so the log compared below holds only what the
    // exchange reports.
    view.log.clear();
    const int position = byId->ExchangeRecords(a, b);
    EXPECT_EQ(a->ValueByName(QStringLiteral("ID"))->AsInteger(), 20);
    EXPECT_EQ(b->ValueByName(QStringLiteral("ID"))->AsInteger(), 10);
    // The position returned is the new one of the first argument: a now has 20 and stands last.
    EXPECT_EQ(position, 4);
    EXPECT_EQ(byId->Records(3), b);
    EXPECT_EQ(view.log, QStringList({ QStringLiteral("changed 20"), QStringLiteral("changed 10") }));
}

TEST_F(Index, ComparesChineseCodesInTheirCodePageOrder)
{
    const QString names[] = { QStringLiteral("赵"), QStringLiteral("张"), QStringLiteral("李"), QStringLiteral("Z"),
        QStringLiteral("王") };
    // By Unicode value 张 would come ahead of 李 and 王. The expected order has it after both, as in
    // pinyin (li, wang, zhang, zhao), with the ASCII letter first.
    for (int i = 0; i < 5; ++i)
        dataSet.Records(i)->ValueByName(QStringLiteral("Code"))->SetAsString(names[i]);
    EXPECT_EQ(codes(byCode), QStringLiteral("Z 李 王 张 赵"));
}

TEST_F(Index, SearchValuesAreTakenInTheKeyFieldsType)
{
    TndIndex* byPrice = dataSet.AddIndex(QStringLiteral("idxPrice"), QStringLiteral("Price"));
    TndIndex* byId = dataSet.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
    dataSet.Records(0)->ValueByName(QStringLiteral("Price"))->SetAsString(QStringLiteral("12.3456"));
    // The same price is found as a number and as text, because the search value is converted to
    // the key field's type before comparing.
    EXPECT_EQ(byPrice->FindKey(12.3456), dataSet.Records(0));
    EXPECT_EQ(byPrice->FindKey(QStringLiteral("12.3456")), dataSet.Records(0));
    EXPECT_EQ(byId->FindKey(QStringLiteral("4")), dataSet.Records(3));
    EXPECT_EQ(byId->FindKey(4.0), dataSet.Records(3));
    // 3.5 has no integer form and is not rounded to a neighbouring ID. It finds nothing, and so
    // does text that is no number.
    EXPECT_EQ(byId->FindKey(3.5), nullptr);
    EXPECT_EQ(byId->FindKey(QStringLiteral("x")), nullptr);
}

TEST_F(Index, ComparesValuesWithEmptyOnesLast)
{
    EXPECT_EQ(byCode->CompareValues(QVariant(), QStringLiteral("A")), 1);
    EXPECT_EQ(byCode->CompareValues(QStringLiteral("A"), QString()), -1);
    EXPECT_EQ(byCode->CompareValues(QVariant(), QString()), 0);
    // Numbers compare as numbers; as text "10" would come before "2".
    EXPECT_EQ(byCode->CompareValues(2, 10), -1);
    EXPECT_EQ(byCode->CompareValues(false, true), -1);
    // Ties are broken by record number, so two different records with the same key do not compare
    // as 0.
    EXPECT_EQ(byCode->CompareRecords(byId(3), byId(5)), -1) << "equal keys: by record number";
    EXPECT_EQ(byCode->CompareRecords(byId(1), byId(3)), 1);
}

TEST_F(Index, ARecordOutsideTheDataSetIsNeitherPlacedNorListedUntilAdded)
{
    {
        // Created, edited in its key and dropped without being added: the
        // index and the changed list must not keep it.
        std::unique_ptr<TndDataRecord> loose = dataSet.CreateRecord();
        dataSet.InitNewRecord(loose.get());
        loose->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("0"));
        // The key "0" would have put the loose record at the front had the edit placed it.
        EXPECT_EQ(byCode->RecordCount(), 5);
        EXPECT_FALSE(dataSet.HasChanges());
    }
    add(6, QStringLiteral("C"));
    EXPECT_EQ(ids(byCode), QStringLiteral("3 5 1 6 2 4"));

    // A record given its values before it is added is placed when added.
    std::unique_ptr<TndDataRecord> later = dataSet.CreateRecord();
    dataSet.InitNewRecord(later.get());
    later->ValueByName(QStringLiteral("ID"))->SetAsInteger(7);
    later->ValueByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("AA"));
    EXPECT_EQ(byCode->RecordCount(), 6);
    // Ownership passes to the data set here, and later is empty afterwards. "AA" then enters
    // between the A's and B.
    dataSet.InternalAddRecord(std::move(later), false);
    EXPECT_EQ(ids(byCode), QStringLiteral("3 5 7 1 6 2 4"));
}
