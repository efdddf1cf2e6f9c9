// Indexes under thousands of random edits, additions and deletions, checked
// against a plain list kept by the rules the indexes follow: keys ascending,
// empty keys last, equal keys in the order in which they arrived (record
// order after a full sort).
#include "tests/dataset/DataSetFixture.h"

#include "tests/support/QtPrinters.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace
{

// A key as the model orders it: nullopt is empty.
using Code = std::optional<QString>;
using Qty = std::optional<double>;

// The fields in the fixture's order: ID, Code, Name, Qty, Price.
Code codeOf(const TndDataRecord* record)
{
    const TndValue* value = record->Values(1);
    // Null and the empty string both become nullopt, so the last two entries of codeChoices are
    // one and the same key to the model.
    if (value->IsNull() || value->AsString().isEmpty())
        return std::nullopt;
    return value->AsString();
}

Qty qtyOf(const TndDataRecord* record)
{
    const TndValue* value = record->Values(3);
    // Only null is empty here; a quantity of 0 is an ordinary key.
    return value->IsNull() ? Qty() : Qty(value->AsFloat());
}

// -1, 0 or 1; empty last, also when descending. Codes here are ASCII, so
// QString order is byte order.
template <class T> int compareKey(const std::optional<T>& a, const std::optional<T>& b, bool descend)
{
    // Settled before descend is looked at, so the empty side compares greater in both directions:
    // empty against "A" gives 1, "A" against empty gives -1, two empties give 0.
    if (!a || !b)
        return !a == !b ? 0 : (!a ? 1 : -1);
    // Built from < alone, so 0.0 and -0.0 come out as equal keys although their bits differ.
    const int c = *a < *b ? -1 : (*b < *a ? 1 : 0);
    return descend ? -c : c;
}

int compareCode(const TndDataRecord* a, const TndDataRecord* b, bool descend)
{
    return compareKey(codeOf(a), codeOf(b), descend);
}

int compareQtyCode(const TndDataRecord* a, const TndDataRecord* b, bool descend)
{
    // The code decides only between equal quantities. Each level applies descend for itself, so
    // empty codes stay last within their quantity too.
    if (const int c = compareKey(qtyOf(a), qtyOf(b), descend))
        return c;
    return compareCode(a, b, descend);
}

// The records of one index in the order the rules give.
struct Model {
    int (*compareKeys)(const TndDataRecord*, const TndDataRecord*, bool);
    // Plain pointers that the data set owns: a record has to leave this list when it is deleted.
    std::vector<TndDataRecord*> order;
    // Changing this does not reorder the list; sort has to follow, or place would search a list
    // ordered the other way.
    bool descend = false;

    int compare(const TndDataRecord* a, const TndDataRecord* b) const { return compareKeys(a, b, descend); }

    // Matches by pointer and does nothing when the record is absent, which lets place serve new
    // records as well as edited ones.
    void remove(const TndDataRecord* record) { std::erase(order, record); }
    // After every record with equal keys.
    void place(TndDataRecord* record)
    {
        // The record's keys have already changed by now. Left at its old position it could break
        // the ordering that the binary search below relies on, and it would end up in the list
        // twice.
        remove(record);
        // Testing <= 0 steps over equal keys: with A, A, B in the list a further A is inserted at
        // 2, just before B.
        const auto at = std::partition_point(
            order.begin(), order.end(), [&](const TndDataRecord* other) { return compare(other, record) <= 0; });
        order.insert(at, record);
    }
    void sort(const TndDataSet& dataSet)
    {
        // Starting again from record order and sorting stably is what drops the order of arrival
        // among equal keys.
        order.clear();
        for (int i = 0; i < dataSet.RecordCount(); ++i)
            order.push_back(dataSet.Records(i));
        std::stable_sort(order.begin(), order.end(),
            [this](const TndDataRecord* a, const TndDataRecord* b) { return compare(a, b) < 0; });
    }
};

// Runs two real indexes beside two models of them. Every change a test makes to a key has to be
// repeated in the models, through placeIfChanged for edits, placeInModels for new records and
// remove for deletions, before expectAll compares the two sides.
class IndexModel : public DataSetFixture
{
protected:
    // Chosen for near misses: "B" is the beginning of "B1", the two long codes differ only in
    // their last character, and null and the empty string are the same empty key.
    const QVariant codeChoices[8] = { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B1"),
        QStringLiteral("C"), QStringLiteral("CCCCCCCCCC"), QStringLiteral("CCCCCCCCCD"), QVariant(), QString() };

    void SetUp() override
    {
        std::vector<QVariantList> rows;
        // Each of the eight codes falls to about 150 of the 1200 rows, and the two empty ones
        // merge into a run of about 300, so long runs of equal keys exist from the start.
        for (int i = 0; i < 1200; ++i)
            rows.push_back({ i + 1, pickCode(), QStringLiteral("n%1").arg(i % 13), pickQty() });
        openWith(std::move(rows));
        // Five indexes: the last ones keep the records' places in their own
        // map rather than in the records.
        dataSet.AddIndex(QStringLiteral("idxID"), QStringLiteral("ID"));
        dataSet.AddIndex(QStringLiteral("idxName"), QStringLiteral("Name"));
        dataSet.AddIndex(QStringLiteral("idxPrice"), QStringLiteral("Price"));
        byQtyCode = dataSet.AddIndex(QStringLiteral("idxQtyCode"), QStringLiteral("Qty;Code"));
        byCode = dataSet.AddIndex(QStringLiteral("idxCode"), QStringLiteral("Code"));
        // An index added to a filled data set is expected to stand as after a full sort, so the
        // models begin with one too.
        codeModel.sort(dataSet);
        qtyCodeModel.sort(dataSet);
    }

    // Both bounds are inclusive and must match the size of codeChoices.
    QVariant pickCode() { return codeChoices[std::uniform_int_distribution<int>(0, 7)(random)]; }
    // Zero comes as 0 and as -0, which are equal keys.
    QVariant pickQty()
    {
        // -1 gives -0.0, 0 to 5 give 0.0 to 2.5 in halves, and 6 gives null.
        const int n = std::uniform_int_distribution<int>(-1, 6)(random);
        return n == 6 ? QVariant() : QVariant(n < 0 ? -0.0 : n * 0.5);
    }
    TndDataRecord* pickRecord()
    {
        // Needs at least one record, since an empty data set would make the range 0 to -1;
        // randomSteps therefore does not delete the last one.
        return dataSet.Records(std::uniform_int_distribution<int>(0, dataSet.RecordCount() - 1)(random));
    }

    void setCode(TndDataRecord* record, const QVariant& code)
    {
        record->ValueByName(QStringLiteral("Code"))->SetAsVariant(code);
    }
    void setQty(TndDataRecord* record, const QVariant& qty)
    {
        record->ValueByName(QStringLiteral("Qty"))->SetAsVariant(qty);
    }
    void placeInModels(TndDataRecord* record)
    {
        codeModel.place(record);
        qtyCodeModel.place(record);
    }
    // An edit re-places a record only in the indexes whose keys it changed;
    // a number changes when its bits do (0 to -0 is a change).
    void placeIfChanged(TndDataRecord* record, const Code& code, const Qty& qty)
    {
        // The caller passes the keys as they were before the edit. Null put over an empty string
        // is no change, as both read as nullopt.
        const bool codeChanged = codeOf(record) != code;
        if (codeChanged)
            codeModel.place(record);
        const Qty now = qtyOf(record);
        // Comparing with == would miss 0.0 turning into -0.0, for which the index does move the
        // record to the end of its run. The test on has_value comes first, so neither value is
        // read when empty.
        const bool qtyChanged = now.has_value() != qty.has_value()
            || (now && std::bit_cast<quint64>(*now) != std::bit_cast<quint64>(*qty));
        // Code is the second key of this index, so a new code alone moves the record here as well.
        if (codeChanged || qtyChanged)
            qtyCodeModel.place(record);
    }

    void expectFollowsModel(const TndIndex* index, const Model& model)
    {
        // Checked first and fatally, so that the loop does not ask the index for positions it
        // lacks.
        ASSERT_EQ(index->RecordCount(), static_cast<int>(model.order.size()));
        for (size_t i = 0; i < model.order.size(); ++i) {
            ASSERT_EQ(index->Records(static_cast<int>(i)), model.order[i]) << "position " << i;
            // The way back from record to position is kept apart from the order itself, so it is
            // checked for every record too.
            ASSERT_EQ(index->IndexOfRecord(model.order[i]), static_cast<int>(i)) << "position " << i;
        }
        EXPECT_EQ(index->GetRecordList(), model.order);
    }

    // FindKeyIndex, FindLastKeyIndex and FindNearest of every code against
    // the model's run of that code.
    void expectCodeSearches()
    {
        const std::vector<TndDataRecord*>& order = codeModel.order;
        // Codes that occur are mixed with ones that fall before, between and after them: "AA" lies
        // between "A" and "B", and the eleven-character code between the two long ones.
        const QVariant probes[] = { QStringLiteral("0"), QStringLiteral("A"), QStringLiteral("AA"), QStringLiteral("B"),
            QStringLiteral("B1"), QStringLiteral("C"), QStringLiteral("CCCCCCCCCC"), QStringLiteral("CCCCCCCCCCC"),
            QStringLiteral("CCCCCCCCCD"), QStringLiteral("Z"), QVariant() };
        for (const QVariant& probe : probes) {
            SCOPED_TRACE(probe.toString().toStdString());
            const Code key = probe.toString().isEmpty() ? Code() : Code(probe.toString());
            const auto below = [&](const TndDataRecord* r) { return compareKey(codeOf(r), key, descend) < 0; };
            const auto atOrBelow = [&](const TndDataRecord* r) { return compareKey(codeOf(r), key, descend) <= 0; };
            // The run of the key is [first, after). With A, A, B the probe "A" gives 0 and 2,
            // hence 0 and 1 as first and last match; "AA" gives 2 and 2, an empty run that marks
            // the gap.
            const int first = static_cast<int>(std::partition_point(order.begin(), order.end(), below) - order.begin());
            const int after
                = static_cast<int>(std::partition_point(order.begin(), order.end(), atOrBelow) - order.begin());
            const bool found = first < after;
            EXPECT_EQ(byCode->FindKeyIndex(probe), found ? first : -1);
            EXPECT_EQ(byCode->FindLastKeyIndex(probe), found ? after - 1 : -1);
            const int count = static_cast<int>(order.size());
            // Empty is tested first because first is 0 then as well and would read as Below. While
            // empty keys are present, "Z" ascending is Between, not Above, since they stand behind
            // it.
            TndNearestState state;
            if (count == 0)
                state = TndNearestState::Empty;
            else if (found)
                state = TndNearestState::Found;
            else if (first == 0)
                state = TndNearestState::Below;
            else if (first == count)
                state = TndNearestState::Above;
            else
                state = TndNearestState::Between;
            for (const bool last : { false, true }) {
                int position = 99;
                EXPECT_EQ(byCode->FindNearest(probe, position, last), state);
                int expected;
                switch (state) {
                case TndNearestState::Empty:
                    expected = -1;
                    break;
                case TndNearestState::Below:
                    expected = last ? -1 : 0;
                    break;
                case TndNearestState::Found:
                    expected = last ? after - 1 : first;
                    break;
                default:
                    // Between and Above: the neighbours on either side of the gap. For Above,
                    // first equals the record count, one past the end.
                    expected = last ? first - 1 : first;
                }
                EXPECT_EQ(position, expected) << (last ? "last" : "first");
            }
        }
    }

    void expectAll()
    {
        {
            SCOPED_TRACE("Code");
            expectFollowsModel(byCode, codeModel);
        }
        {
            SCOPED_TRACE("Qty;Code");
            expectFollowsModel(byQtyCode, qtyCodeModel);
        }
        expectCodeSearches();
    }

    // Both indexes with their non-empty keys in reverse order.
    void descending()
    {
        // The fixture's own flag steers expectCodeSearches and has to agree with those of both
        // models.
        descend = codeModel.descend = qtyCodeModel.descend = true;
        for (TndIndex* index : { byCode, byQtyCode }) {
            index->SetDescend(true);
            index->Sort();
        }
        codeModel.sort(dataSet);
        qtyCodeModel.sort(dataSet);
    }

    void randomSteps(int steps);

    // The fixed seed repeats the same run each time. All picks draw from this one generator, so an
    // added or dropped pick changes every step after it.
    std::mt19937 random { 2024 };
    bool descend = false;
    TndIndex* byCode = nullptr;
    TndIndex* byQtyCode = nullptr;
    Model codeModel { compareCode, {} };
    Model qtyCodeModel { compareQtyCode, {} };
};

} // namespace

void IndexModel::randomSteps(int steps)
{
    // Above the IDs 1 to 1200 of the rows, so new records get IDs of their own.
    int nextId = 5000;
    expectAll();
    for (int step = 0; step < steps; ++step) {
        // Additions and deletions have three chances in twenty each, so the record count stays
        // around its start. The full sort comes up about once in 140 steps.
        const int kind = std::uniform_int_distribution<int>(0, 19)(random);
        if (kind < 10) { // a key edit, re-placed at once
            TndDataRecord* record = pickRecord();
            // Read before the edit, as placeIfChanged needs the old keys to tell what moved.
            const Code code = codeOf(record);
            const Qty qty = qtyOf(record);
            if (kind < 7)
                setCode(record, pickCode());
            else
                setQty(record, pickQty());
            placeIfChanged(record, code, qty);
        } else if (kind < 13) { // two keys in one bracket: placed when it closes
            TndDataRecord* record = pickRecord();
            const Code code = codeOf(record);
            const Qty qty = qtyOf(record);
            const int placedAt = byCode->IndexOfRecord(record);
            record->BeginUpdate();
            setCode(record, pickCode());
            setQty(record, pickQty());
            ASSERT_EQ(byCode->IndexOfRecord(record), placedAt) << "stays put while the bracket is open";
            if (code) {
                ASSERT_LE(byCode->FindKeyIndex(*code), placedAt) << "found by the keys it was placed with";
                // This bound catches a key that is not found: -1 would pass the check above but
                // not this one.
                ASSERT_GE(byCode->FindLastKeyIndex(*code), placedAt);
            }
            record->EndUpdate();
            placeIfChanged(record, code, qty);
        } else if (kind < 16) { // a new record
            TndDataRecord* record = dataSet.AddRecord(true);
            record->ValueByName(QStringLiteral("ID"))->SetAsInteger(nextId++);
            setCode(record, pickCode());
            setQty(record, pickQty());
            record->EndUpdate();
            placeInModels(record);
        } else if (kind < 19) { // a deletion
            // Keeps one record, which pickRecord needs.
            if (dataSet.RecordCount() > 1) {
                TndDataRecord* record = pickRecord();
                codeModel.remove(record);
                qtyCodeModel.remove(record);
                dataSet.DeleteRecord(record);
            }
        } else if (step % 7 == 0) { // now and then a full sort: back to record order among equal keys
            byCode->Sort();
            byQtyCode->Sort();
            codeModel.sort(dataSet);
            qtyCodeModel.sort(dataSet);
        }
        // A full check walks every position of both indexes, so it is made only now and then.
        if (step % 250 == 0) {
            SCOPED_TRACE(step);
            expectAll();
            // A failed ASSERT leaves only the helper it stands in; without this the steps would go
            // on from a broken state.
            if (HasFatalFailure())
                return;
        }
    }
    expectAll();
}

TEST_F(IndexModel, FollowsThousandsOfEditsAdditionsAndDeletions)
{
    randomSteps(4000);
}

TEST_F(IndexModel, FollowsEditsWhenDescending)
{
    descending();
    randomSteps(1500);
}

TEST_F(IndexModel, ManyEqualKeysKeepTheirArrivalOrderAcrossChunks)
{
    // Every record to one code, one after the other: the run outgrows any
    // chunk, and each arrival goes to its end.
    for (int i = 0; i < dataSet.RecordCount(); ++i) {
        // 7 and 1200 share no factor, so each record comes up exactly once but not in record
        // order: after 1197 follows 4.
        TndDataRecord* record = dataSet.Records((i * 7) % dataSet.RecordCount());
        const Code code = codeOf(record);
        const Qty qty = qtyOf(record);
        setCode(record, QStringLiteral("same"));
        placeIfChanged(record, code, qty);
    }
    ASSERT_EQ(codeModel.order.size(), static_cast<size_t>(dataSet.RecordCount()));
    expectFollowsModel(byCode, codeModel);
    EXPECT_EQ(byCode->FindKeyIndex(QStringLiteral("same")), 0);
    EXPECT_EQ(byCode->FindLastKeyIndex(QStringLiteral("same")), dataSet.RecordCount() - 1);
    // Emptying the keys one by one sends each to the end, behind the others.
    for (int i = 0; i < 300; ++i) {
        // The front holds the record that has had the code longest; once emptied it goes behind
        // all others, and the next one moves up.
        TndDataRecord* record = codeModel.order.front();
        const Code code = codeOf(record);
        const Qty qty = qtyOf(record);
        setCode(record, i % 2 ? QVariant() : QVariant(QString()));
        placeIfChanged(record, code, qty);
    }
    expectFollowsModel(byCode, codeModel);
    EXPECT_EQ(byCode->Records(dataSet.RecordCount() - 1), codeModel.order.back());
    int position = -1;
    EXPECT_EQ(byCode->FindNearest(QStringLiteral("same"), position, true), TndNearestState::Found);
    // 300 of 1200 records are empty now, so the run of "same" covers positions 0 to 899.
    EXPECT_EQ(position, dataSet.RecordCount() - 301);
}

TEST_F(IndexModel, DeletingEveryRecordEmptiesTheIndexesWhichThenTakeNewOnes)
{
    // Takes the middle record each time, 600 of 1200 at first and 0 of the last one.
    while (dataSet.RecordCount() > 0)
        dataSet.DeleteRecord(dataSet.Records(dataSet.RecordCount() / 2));
    EXPECT_EQ(byCode->RecordCount(), 0);
    EXPECT_EQ(byQtyCode->RecordCount(), 0);
    // The models still hold pointers to the deleted records; these have to go before place
    // compares through them.
    codeModel.order.clear();
    qtyCodeModel.order.clear();
    for (int i = 0; i < 700; ++i) {
        TndDataRecord* record = dataSet.AddRecord(true);
        record->ValueByName(QStringLiteral("ID"))->SetAsInteger(i);
        setCode(record, pickCode());
        setQty(record, pickQty());
        record->EndUpdate();
        placeInModels(record);
    }
    expectAll();
}
