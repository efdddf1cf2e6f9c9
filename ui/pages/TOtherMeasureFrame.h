#pragma once

#include <QWidget>

class QStackedWidget;
class QToolButton;
class TKXGrid;
class TProjectData;
class TndGridDBA;

// The main page "其他台账": the other measured items of the tender, those
// measured period by period (page 0) and those measured once in full
// (page 1), each page chosen by its tab button.
class TOtherMeasureFrame : public QWidget
{
public:
    explicit TOtherMeasureFrame(TProjectData& tender, QWidget* parent = nullptr);
    ~TOtherMeasureFrame() override;

    // After a change of period or audit round: "本期金额" is read-only while
    // the measurement is, and the period grid inserts, edits, deletes and
    // moves only while the viewed period is in progress.
    void RefreshPhaseState();
    // Shows the page of the tab's number and presses only that tab.
    void ShowPage(int page);
    int CurrentPage() const;

    TKXGrid& PhaseGrid() const { return *m_zgPhase; }
    TKXGrid& OnceGrid() const { return *m_zgOnce; }
    TndGridDBA& PhaseAdapter() const { return *m_phaseAdapter; }
    TndGridDBA& OnceAdapter() const { return *m_onceAdapter; }
    QToolButton& Tab(int page) const { return *m_tabs[page]; }

private:
    TProjectData& m_tender;
    QToolButton* m_tabs[2];
    QStackedWidget* m_pages;
    TKXGrid* m_zgPhase;
    TKXGrid* m_zgOnce;
    TndGridDBA* m_phaseAdapter = nullptr;
    TndGridDBA* m_onceAdapter = nullptr;
};
