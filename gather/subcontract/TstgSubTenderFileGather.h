#pragma once

#include "gather/subcontract/TstgSubTenderSource.h"

#include <QList>
#include <QString>

class TMeasureBillsIDTree;
class TndIDTreeNode;
class TstgGatherCacheData;
class TstgGatherTreeNode;

// Merges the measurement bills trees of sub tenders into the gather tree of
// the base file: an item that matches a child of its gather parent (same
// codes, name and units, a bills leaf only a leaf) merges into it, any other
// becomes a new node in code order; below a lowest work-breakdown item of
// the base file a sub tender's further work-breakdown items add nothing and
// their bills go straight under the base item. Items below 100 (the fixed
// items of the bills template) match the node of their ID wherever it sits.
class TstgSubTenderFileGather
{
public:
    explicit TstgSubTenderFileGather(TstgGatherCacheData& cache);

    TstgSubTenderSource::Progress OnProgress;

    // Every tender of ids in order, then the totals of every node.
    void Execute(const QList<int>& ids);
    // One tender's measurement tree merged (the totals are left to the caller).
    void GatherTender(int id, const QString& name, const TMeasureBillsIDTree& tree);

private:
    void mergeNode(const TndIDTreeNode& source, TstgGatherTreeNode* parent);
    TstgGatherTreeNode* findMatch(const TndIDTreeNode& source, TstgGatherTreeNode* parent) const;
    TstgGatherTreeNode* placeNew(const TndIDTreeNode& source, TstgGatherTreeNode* parent);

    TstgGatherCacheData& m_cache;
    int m_tenderID = 0;
};

// ASCII letter case ignored, any other character compared exactly.
bool SameTextIgnoringAsciiCase(const QString& a, const QString& b);
// The text without leading and trailing blanks and control characters.
QString TrimBlanksAndControls(const QString& text);
