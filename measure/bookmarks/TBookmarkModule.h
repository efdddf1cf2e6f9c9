#pragma once

#include "measure/bookmarks/IBookmarkOwner.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TBillsBookmarkData;
class TProjectData;

// The bookmark lists of an open tender as one of its modules: opened after
// the ledger and the measurement, relinked to the viewed stage whenever the
// measurement relinks; nothing of their own to save.
class TBookmarkModule final : public ITenderModule, public IBookmarkOwner
{
public:
    explicit TBookmarkModule(TProjectData& tender);
    ~TBookmarkModule() override;

    static TBookmarkModule* Of(const TProjectData& tender);
    // nullptr in a tender without a ledger.
    TBillsBookmarkData* Data() const { return m_data.get(); }

    void openModule() override;
    void saveModule() override { }
    void tenderEvent(TenderEvent event) override;

    bool HasPhase() const override;
    bool IsPhaseConnected() const override;
    TBillsMeasureData* MeasureData() const override;

private:
    TProjectData& m_tender;
    std::unique_ptr<TBillsBookmarkData> m_data;
};

// Joins at progress 65 of the open.
void AddBookmarkModule(TProjectData& tender);
