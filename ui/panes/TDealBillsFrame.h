#pragma once

#include <QWidget>

class QAction;
class TKXGrid;
class TPanePopup;
class TProjectData;
class TVokGradLabel;
class TndGridDBA;

// The assistant pane "签约清单": the signed-contract bills of the tender. In
// reading mode a double click adds the current bill to the ledger under its
// current node; editing mode, which the tender's unlock password guards,
// lets the list itself be edited.
class TDealBillsFrame : public QWidget
{
public:
    explicit TDealBillsFrame(TProjectData& tender, QWidget* parent = nullptr);
    ~TDealBillsFrame() override;

    bool EditMode() const { return m_editMode; }
    // From editing mode back to reading mode at once; into editing mode only
    // when the unlock password is granted.
    void actnChangeDealBillsModeExecute();
    // The double click of the grid: in reading mode the current bill into
    // the ledger.
    void zgDealBillsDblClick();

    TKXGrid& Grid() const { return *m_grid; }
    TndGridDBA& Adapter() const { return *m_adapter; }
    TVokGradLabel& Title() const { return *m_title; }
    QAction* ChangeModeAction() const { return m_actnChangeDealBillsMode; }
    TPanePopup& Popup() const { return *m_popup; }

private:
    void setEditMode(bool edit);

    TProjectData& m_tender;
    TVokGradLabel* m_title;
    TKXGrid* m_grid;
    TndGridDBA* m_adapter;
    QAction* m_actnChangeDealBillsMode;
    TPanePopup* m_popup;
    bool m_editMode = false;
};
