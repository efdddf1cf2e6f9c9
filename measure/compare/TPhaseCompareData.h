#pragma once

#include <QString>
#include <functional>
#include <memory>

class TProjectData;
class TStageCompareData;
class TndDataSet;
class TndDataView;
class TndIDTree;

// What the comparison view is built from.
struct TPhaseCompareInputs {
    TndDataSet* bills = nullptr; // the ledger's bills
    // The rebuilt comparison of the viewed period; nullptr without one.
    TStageCompareData* stageCompare = nullptr;
    // The viewed period's database is connected; its audit rounds.
    bool phaseConnected = false;
    int auditCount = 0;
    QString quantityFormat;
    QString totalPriceFormat;
};

// The comparison page of a tender (审核比较): the ledger bills as a tree with
// one quantity and one amount column per stage of the viewed period, looked
// up in the period's stage comparison table.
class TPhaseCompareData
{
public:
    explicit TPhaseCompareData(TProjectData& tender);
    explicit TPhaseCompareData(std::function<TPhaseCompareInputs()> inputs);
    ~TPhaseCompareData();
    TPhaseCompareData(const TPhaseCompareData&) = delete;
    TPhaseCompareData& operator=(const TPhaseCompareData&) = delete;

    TndDataView& ndvPhaseCompare() const { return *m_view; }
    // nullptr until the first Open; a new tree at each Open.
    TndIDTree* Tree() const { return m_tree.get(); }
    // The stages whose columns the view carries.
    int StageColumnCount() const { return m_stageCount; }

    // Binds the view to the ledger's bills, gives it the columns of the
    // viewed period's stages ("Quantity<k>", "TotalPrice<k>" for k = 0 ..
    // AuditCount; those of the last open go first), opens it and builds the
    // tree, every node expanded.
    void Open();
    void Close();
    bool IsOpen() const;

    // Every node below the top level is expanded exactly when its bill has
    // an amount in some stage.
    void ExpandChanged();
    void ExpandToLevel(int level);
    // The work-breakdown levels open, the bills folded away.
    void ExpandToLeafXmj();

private:
    void createColumns();
    void buildStageColumns(const TPhaseCompareInputs& inputs);

    std::function<TPhaseCompareInputs()> m_inputs;
    TStageCompareData* m_stageCompare = nullptr;
    // Created in this order, freed in reverse.
    std::unique_ptr<TndDataView> m_view;
    std::unique_ptr<TndIDTree> m_tree;
    int m_stageCount = 0;
};
