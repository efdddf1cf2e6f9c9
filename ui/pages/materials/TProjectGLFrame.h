#pragma once

#include <QWidget>

class QAction;
class TKXGrid;
class TMaterialModule;
class TPanePopup;
class TProjectData;
class TndGridDBA;

// The sub-page "调差工料" of the price adjustment: the tender's materials
// with the viewed period's prices, the stage's adjustment and the analysis
// of the quantity used, and at its right the four-row summary. "价差计算"
// recalculates every material.
class TProjectGLFrame : public QWidget
{
public:
    TProjectGLFrame(TProjectData& tender, TMaterialModule& materials, QWidget* parent = nullptr);
    ~TProjectGLFrame() override;

    // While the draft period is locked the base data and prices are
    // read-only and no material is added or deleted.
    void RefreshPhaseState();
    // "价差计算": refused for a read-only period.
    void actnCalculatePriceMarginExecute();
    // Enabling of the pop-up menu's commands.
    void UpdateActions();

    TKXGrid& zgProjectGL() const { return *m_zgProjectGL; }
    TKXGrid& zgGather() const { return *m_zgGather; }
    TndGridDBA& ProjectGLAdapter() const { return *m_glAdapter; }
    TndGridDBA& GatherAdapter() const { return *m_gatherAdapter; }
    TPanePopup& Popup() const { return *m_popup; }
    QAction* actnCalculatePriceMargin() const { return m_actnCalculatePriceMargin; }
    QAction* actnDelete() const { return m_actnDelete; }

private:
    void createColumns();
    void createPopup();

    TProjectData& m_tender;
    TMaterialModule& m_materials;
    TKXGrid* m_zgProjectGL;
    TKXGrid* m_zgGather;
    TndGridDBA* m_glAdapter = nullptr;
    TndGridDBA* m_gatherAdapter;
    TPanePopup* m_popup = nullptr;
    QAction* m_actnCalculatePriceMargin = nullptr;
    QAction* m_actnDelete = nullptr;
};
