#pragma once

#include "ui/measure/TColVisibleManager.h"

#include <QString>
#include <functional>

class TndGridTreeDBA;

// A measurement column's visibility: the user's flag and six display
// switches of the tender, all of which must allow it.
class TBM_ColVisible : public TColVisible
{
public:
    enum Switch { PriceChange, BGLCode, Alias, Dgn, ApprovalCode, GatherZJJL, SwitchCount };

    using TColVisible::TColVisible;
    void SetSwitch(Switch which, bool on) { m_switches[which] = on; }
    bool SwitchOn(Switch which) const { return m_switches[which]; }
    void Apply() override;

private:
    bool m_switches[SwitchCount] = { true, true, true, true, true, true };
};

// The measurement grid's column visibility: the tender's display switches
// applied to the matching columns, with the tree lines kept on the code
// column when a column before it comes or goes.
class TBM_ColVisibleManager : public TColVisibleManager
{
public:
    explicit TBM_ColVisibleManager(TndGridTreeDBA& adapter);

    void SetPriceChangeVisible(bool visible);
    void SetBGLCodeVisible(bool visible);
    void SetAliasVisible(bool visible);
    void SetDgnVisible(bool visible);
    void SetApprovalCodeVisible(bool visible);
    void SetGatherZJJLVisible(bool visible);

    void Apply() override;

protected:
    std::unique_ptr<TColVisible> CreateColVisible(TndGridColumn* column) override;

private:
    void setSwitch(TBM_ColVisible::Switch which, bool on, const std::function<bool(const QString&)>& matches);

    TndGridTreeDBA& m_adapter;
    int m_treeCellCol;
    int m_fixedCols;
};
