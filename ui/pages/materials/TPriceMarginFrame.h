#pragma once

#include <QWidget>

class QStackedWidget;
class QToolButton;
class TMaterialModule;
class TPriceMarginBillsFrame;
class TProjectData;
class TProjectGLFrame;

// The main page "材料调差" of a tender's work area: the materials with
// their prices and adjustment (page 0, "调差工料") and the measured bill
// items with the materials of each (page 1, "清单汇总"), each page chosen
// by its tab button.
class TPriceMarginFrame : public QWidget
{
public:
    TPriceMarginFrame(TProjectData& tender, TMaterialModule& materials, QWidget* parent = nullptr);
    ~TPriceMarginFrame() override;

    // The measured bill items and their occurrences gathered again.
    void Refresh();
    // After a change of period or audit round, both pages re-apply their
    // locks.
    void RefreshPhaseState();
    // Shows the page of the tab's number and presses only that tab.
    void ShowPage(int page);
    int CurrentPage() const;

    TProjectGLFrame& ProjectGLFrame() const { return *m_projectGL; }
    TPriceMarginBillsFrame& PriceMarginBillsFrame() const { return *m_bills; }
    QToolButton& Tab(int page) const { return *m_tabs[page]; }

private:
    TMaterialModule& m_materials;
    QToolButton* m_tabs[2];
    QStackedWidget* m_pages;
    TProjectGLFrame* m_projectGL;
    TPriceMarginBillsFrame* m_bills;
};
