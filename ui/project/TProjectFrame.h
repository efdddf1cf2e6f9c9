#pragma once

#include <QWidget>

class IGridEditTarget;
class TProjectData;

// The work area of one open tender, one per tender tab. Its views, panes and
// page frames are not built yet: the area stays empty, and the commands that
// need them stay disabled in the main window.
class TProjectFrame : public QWidget
{
public:
    TProjectFrame(TProjectData& tender, QWidget* parent = nullptr);
    ~TProjectFrame() override;

    TProjectData& Tender() const { return m_tender; }

    // Moves the program's standard-libraries pane onto this tender's
    // assistant page (nothing while the pane does not exist).
    void DockStandardLibsFrame();
    // The ledger grid the batch insert works on; nullptr while the ledger
    // frame does not exist.
    IGridEditTarget* LedgerGrid() const { return nullptr; }
    // Repaints the bills gather after the over-range options changed.
    void RepaintBillsGather();
    // The panes take the display switches of the tender's properties again
    // (after the properties dialog or a ledger import).
    void ApplyDisplaySettings();

private:
    TProjectData& m_tender;
};
