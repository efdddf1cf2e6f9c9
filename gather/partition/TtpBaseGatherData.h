#pragma once

#include "gather/partition/TtpGatherTree.h"
#include "gather/partition/TtpNoPegData.h"
#include "gather/partition/TtpPegList.h"
#include "gather/partition/TtpSelectTenderData.h"

#include <QString>
#include <functional>

class TCompileBillsIDTree;
class TOpenProjectManager;
class TProjectData;

// Gathers the ledgers of the picked tenders into one code tree, lists its
// chainage items along the road and keeps the rows that lie in none.
class TtpBaseGatherData
{
public:
    // Tenders open in the program (may be nullptr) are read as they stand
    // and never freed; the others are opened lightly from "我的项目" and
    // freed after their walk, also when it fails.
    explicit TtpBaseGatherData(const TOpenProjectManager* openProjects = nullptr);

    // Rebuilds the gather tree, the chainage list, the no-chainage tree and
    // its table; sets each tender's NodeCount. A tender that cannot be
    // opened raises after the progress window is closed.
    void Gather(TtpSelectTenderList& tenders);

    const TtpGatherTree& GatherTree() const { return m_tree; }
    const TtpPegList& Pegs() const { return m_pegs; }
    const TtpGatherTree& NoPegTree() const { return m_noPegTree; }
    TtpNoPegData& NoPegData() { return m_noPegData; }

    // Walks one ledger tree (a node, its children, then its next sibling)
    // into the gather tree.
    void GatherLedger(const TCompileBillsIDTree& ledger);

private:
    // The ledger of a tender, as it stands or opened here.
    void gatherTender(TtpSelectTenderNode& tender, int& step);

    const TOpenProjectManager* m_openProjects;
    TtpGatherTree m_tree;
    TtpPegList m_pegs;
    TtpGatherTree m_noPegTree;
    TtpNoPegData m_noPegData;
};
