#pragma once

#include "controls/grid/model/TColor.h"
#include "controls/grid/model/TGridTypes.h"

#include <QWidget>

class TKXGrid;
class TPhaseCompareData;
class TProjectData;
class TndGridTreeDBA;
class TndIDTreeNode;

// The main page "审核比较": the ledger's bills as a tree with, for every stage
// of the viewed period (原报 and each audit round), the measured quantity and
// amount side by side, read-only; the bills whose stages disagree are red.
class TPhaseCompareFrame : public QWidget
{
public:
    // The four designed columns come first.
    static constexpr int kDesignedColumns = 4;

    TPhaseCompareFrame(TProjectData& tender, TPhaseCompareData& data, QWidget* parent = nullptr);
    ~TPhaseCompareFrame() override;

    // Replaces the stage columns by those of n stages: for each in order its
    // quantity and then its amount.
    void SetStageCount(int stageCount);
    int StageCount() const { return m_stageCount; }

    // The level commands, each run as one bulk change of the visible rows.
    void ExpandToLevel(int level);
    void ExpandToLeafXmj();
    void ExpandChanged();
    // The bulk bracket: colours off, redrawing off, the adapter's update
    // begun; and the reverse.
    void BeginBulkView();
    void EndBulkView();

    // The colour of a cell of the comparison grid.
    void zgPhaseCompareCellGetColor(const QPoint& coord, TColor& color);

    TKXGrid& Grid() const { return *m_zgPhaseCompare; }
    TndGridTreeDBA& Adapter() const { return *m_adapter; }
    // The caption of stage n: "原报", "1 审", ...
    static QString StageCaption(int stage);

private:
    void createColumns();
    TndIDTreeNode* nodeAtRow(int row) const;
    // The first pair of neighbouring stage columns whose shown texts differ.
    bool stagesDisagree(int row);
    TKxCellGetColorEvent colorEvent();

    TProjectData& m_tender;
    TPhaseCompareData& m_data;
    TKXGrid* m_zgPhaseCompare;
    TndGridTreeDBA* m_adapter;
    int m_stageCount = 0;
};
