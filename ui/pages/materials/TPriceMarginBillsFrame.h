#pragma once

#include <QWidget>

class QAction;
class QToolButton;
class TKXGrid;
class TMaterialModule;
class TPanePopup;
class TProjectData;
class TndGridDBA;

// The sub-page "清单汇总" of the price adjustment: the bill items measured
// in the viewed stage, below them the occurrences of the current item with
// their price margins, and at the right the materials of the current
// occurrence's bill with their quantities per unit.
class TPriceMarginBillsFrame : public QWidget
{
public:
    TPriceMarginBillsFrame(TProjectData& tender, TMaterialModule& materials, QWidget* parent = nullptr);
    ~TPriceMarginBillsFrame() override;

    // While the draft period is locked the quantities are read-only and no
    // material is deleted.
    void RefreshPhaseState();
    // "新增调差工料": the picked materials join the current occurrence's bill.
    void actnAddDetailGLsExecute();
    // "应用调差工料至相同清单".
    void actnApplyToSameBillsExecute();
    // Enabling of the pop-up menus' commands.
    void UpdateActions();

    TKXGrid& zgGclBills() const { return *m_zgGclBills; }
    TKXGrid& zgDetailGclBills() const { return *m_zgDetailGclBills; }
    TKXGrid& zgDetailGL() const { return *m_zgDetailGL; }
    TndGridDBA& GclBillsAdapter() const { return *m_gclAdapter; }
    TndGridDBA& DetailGclBillsAdapter() const { return *m_detailAdapter; }
    TndGridDBA& DetailGLAdapter() const { return *m_materialAdapter; }
    TPanePopup& DetailGLPopup() const { return *m_materialPopup; }
    TPanePopup& DetailGclBillsPopup() const { return *m_detailPopup; }
    QAction* actnAddDetailGLs() const { return m_actnAddDetailGLs; }
    QAction* actnApplyToSameBills() const { return m_actnApplyToSameBills; }
    QAction* actnCopyDetailGLs() const { return m_actnCopyDetailGLs; }
    QAction* actnDelete() const { return m_actnDelete; }

private:
    void createColumns();
    void createActions();
    QWidget* createMaterialPanel();
    bool canChangeMaterials() const;

    TProjectData& m_tender;
    TMaterialModule& m_materials;
    TKXGrid* m_zgGclBills;
    TKXGrid* m_zgDetailGclBills;
    TKXGrid* m_zgDetailGL;
    TndGridDBA* m_gclAdapter;
    TndGridDBA* m_detailAdapter;
    TndGridDBA* m_materialAdapter = nullptr;
    TPanePopup* m_materialPopup = nullptr;
    TPanePopup* m_detailPopup = nullptr;
    QAction* m_actnAddDetailGLs = nullptr;
    QAction* m_actnApplyToSameBills = nullptr;
    QAction* m_actnCopyDetailGLs = nullptr;
    QAction* m_actnDelete = nullptr;
};
