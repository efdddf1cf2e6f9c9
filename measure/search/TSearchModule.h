#pragma once

#include "measure/search/TSearchData.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TProjectData;

// The search of an open tender as one of its modules: made with the tender,
// it opens and saves nothing; it reads the tender's measurement and compile
// trees, its viewed period and its online attachments.
class TSearchModule final : public ITenderModule, public ISearchSource
{
public:
    explicit TSearchModule(TProjectData& tender);
    ~TSearchModule() override;

    static TSearchModule* Of(const TProjectData& tender);
    TSearchData& Data() const { return *m_data; }

    void openModule() override { }
    void saveModule() override { }

    TBillsMeasureData* MeasureData() const override;
    TndIDTree* CompileTree() const override;
    int ViewedPhase() const override;
    const TUpFiles* UpFiles() const override;

private:
    TProjectData& m_tender;
    std::unique_ptr<TSearchData> m_data;
};

// Adds the search to a tender that is being made.
void AddSearchModule(TProjectData& tender);
