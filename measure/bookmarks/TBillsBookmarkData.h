#pragma once

#include <memory>

class IBookmarkOwner;
class TndDataRecord;
class TndDataSet;
class TndDataView;

// The two lists of bookmarked bills: the ledger's bookmarks (HasBookMark and
// MarkMemo of the bill itself) and the measurement's bookmarks of the viewed
// audit round (the same columns of the bill's stage record), both in tree
// order over the ledger's data set.
class TBillsBookmarkData
{
public:
    // bills: the ledger's data set, ordered by its index "idxSerialNo".
    TBillsBookmarkData(IBookmarkOwner& owner, TndDataSet& bills);
    ~TBillsBookmarkData();
    TBillsBookmarkData(const TBillsBookmarkData&) = delete;
    TBillsBookmarkData& operator=(const TBillsBookmarkData&) = delete;

    void Open();
    void Close();
    bool IsOpen() const;
    // The measurement list's lookup columns read the viewed round's stage
    // table (none while no round is open); the list is filtered again.
    void LinkStage();
    // The lists are filtered again after a bookmark changed.
    void RefreshBillsBookmarks();
    void RefreshStageBookmarks();

    TndDataView& ndvBillsBookmark() const { return *m_billsView; }
    TndDataView& ndvStageBookmark() const { return *m_stageView; }

private:
    void createColumns();
    bool hasStageBookmark(const TndDataRecord* record) const;

    IBookmarkOwner& m_owner;
    TndDataSet& m_bills;
    std::unique_ptr<TndDataView> m_billsView;
    std::unique_ptr<TndDataView> m_stageView;
};
