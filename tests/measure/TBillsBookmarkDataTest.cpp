// The two bookmark lists: the ledger's own bookmarks, and those of the viewed
// audit round held in its stage records.

#include "measure/bookmarks/TBillsBookmarkData.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "measure/bookmarks/IBookmarkOwner.h"
#include "tests/measure/MeasureLedgers.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{

// Drives TBillsBookmarkData through a fake owner over a real measure tender. The tests write
// bookmark flags and memos to bills or stage records, refresh the matching list, and compare the
// IDs its view shows. The fake takes the connection state from the tender's owner and has its own
// switch for whether a period exists, so each can be turned off alone. Lists change only after a
// refresh or a relink.
struct FakeOwner final : IBookmarkOwner {
    explicit FakeOwner(MeasureTender& t)
        : tender(t)
    {
    }
    bool HasPhase() const override { return hasPhase; }
    bool IsPhaseConnected() const override { return tender.owner.phaseConnected; }
    TBillsMeasureData* MeasureData() const override { return tender.measure.get(); }
    MeasureTender& tender;
    bool hasPhase = true;
};

// IDs come in row order, so comparing them checks the sorting as well as the content.
QList<int> listed(const TndDataView& view)
{
    QList<int> ids;
    for (int row = 0; row < view.RecordCount(); ++row)
        ids << view.Records(row)->ValueByName(QStringLiteral("ID"))->AsInteger();
    return ids;
}

class Bookmarks : public testing::Test
{
protected:
    Bookmarks() { tender.writeLedger(smallLedger(), 2); }

    void open(int stage)
    {
        // The bookmark data is built on references to the owner and the tender's bills, so it goes
        // first, then the owner, and only then is the tender closed. This lets a test call open
        // again for another round.
        data.reset();
        owner.reset();
        tender.close();
        tender.open(stage);
        tender.billsData->AddIndex(QStringLiteral("idxSerialNo"), QStringLiteral("SerialNo"));
        owner = std::make_unique<FakeOwner>(tender);
        data = std::make_unique<TBillsBookmarkData>(*owner, *tender.billsData);
        data->Open();
        data->LinkStage();
    }
    // A bookmark as stored while the round was the latest: an earlier round
    // is read-only once a later one exists.
    void markStage(int id, const char* memo)
    {
        // Lifts the read-only flag just for this write and puts back whatever it was.
        const bool readOnly = std::exchange(tender.owner.measureReadOnly, false);
        putStage(tender, id, { { "HasBookMark", true }, { "MarkMemo", QString::fromUtf8(memo) } });
        tender.owner.measureReadOnly = readOnly;
    }
    // The view's rows are bills records while the memo column looks its text up in the stage
    // records, so the displayed text is read. The bill must be in the list.
    QString stageMemo(int id)
    {
        TndDataView& view = data->ndvStageBookmark();
        return view.GetDisplayText(
            view.IndexOfRecord(tender.bills(id)), view.FindColumn(QStringLiteral("MarkMemo"))->Index());
    }

    // Members are destroyed in reverse order, so the tender must stay declared first to outlive
    // the two objects that refer to it.
    MeasureTender tender;
    std::unique_ptr<FakeOwner> owner;
    std::unique_ptr<TBillsBookmarkData> data;
};

} // namespace

TEST_F(Bookmarks, TheLedgerListShowsBookmarkedBills)
{
    open(2);
    EXPECT_TRUE(listed(data->ndvBillsBookmark()).isEmpty());
    putBills(tender, 200, { { "HasBookMark", true }, { "MarkMemo", QStringLiteral("复核") } });
    putBills(tender, 101, { { "HasBookMark", true } });
    data->RefreshBillsBookmarks();
    // 200 was marked first yet comes second: the list does not follow the order of marking.
    EXPECT_EQ(listed(data->ndvBillsBookmark()), QList<int>({ 101, 200 }));
    putBills(tender, 101, { { "HasBookMark", false } });
    data->RefreshBillsBookmarks();
    EXPECT_EQ(listed(data->ndvBillsBookmark()), QList<int>({ 200 }));
    // A ledger bookmark is no measurement bookmark.
    EXPECT_TRUE(listed(data->ndvStageBookmark()).isEmpty());
}

TEST_F(Bookmarks, EachAuditRoundHasItsOwnList)
{
    open(1);
    markStage(101, "一审");
    markStage(102, "一审");
    data->RefreshStageBookmarks();
    EXPECT_EQ(listed(data->ndvStageBookmark()), QList<int>({ 101, 102 }));
    EXPECT_EQ(stageMemo(102), QStringLiteral("一审"));
    // Stores round 1 before open closes the tender and moves to round 2.
    tender.stage->Save();

    open(2);
    markStage(102, "二审");
    data->RefreshStageBookmarks();
    // 101 was marked only in round 1 and is absent here, and 102 shows its new memo.
    EXPECT_EQ(listed(data->ndvStageBookmark()), QList<int>({ 102 }));
    EXPECT_EQ(stageMemo(102), QStringLiteral("二审"));
}

TEST_F(Bookmarks, NothingIsListedBeforeTheFirstPeriodOrWithoutItsDatabase)
{
    open(1);
    markStage(101, "");
    // The bookmark on 101 stays stored; only the list is emptied.
    owner->hasPhase = false;
    data->RefreshStageBookmarks();
    EXPECT_TRUE(listed(data->ndvStageBookmark()).isEmpty());
    owner->hasPhase = true;
    tender.owner.phaseConnected = false;
    data->LinkStage();
    EXPECT_TRUE(listed(data->ndvStageBookmark()).isEmpty());
    // The list was already empty, so the cleared lookup is what shows that the stage records were
    // detached.
    EXPECT_EQ(data->ndvStageBookmark().FindColumn(QStringLiteral("HasBookMark"))->LookupDataSet(), nullptr);
    tender.owner.phaseConnected = true;
    data->LinkStage();
    // Linking again is enough to bring the bookmark back, without a separate refresh.
    EXPECT_EQ(listed(data->ndvStageBookmark()), QList<int>({ 101 }));
}
