#pragma once

#include <QPointer>
#include <QWidget>

class IGridEditTarget;
class TProjectData;
class TStandardLibsFrame;
class TVokPage;
class TVokPageControl;

// The work area of one open tender, one per tender tab. Its views, panes and
// page frames are not built yet: the area holds only the assistant pages at
// its right (the standard libraries), and the commands that need the rest
// stay disabled in the main window.
class TProjectFrame : public QWidget
{
public:
    TProjectFrame(TProjectData& tender, QWidget* parent = nullptr);
    // The standard-libraries pane, when it is here, is taken off first: it
    // belongs to the program, not to this work area.
    ~TProjectFrame() override;

    TProjectData& Tender() const { return m_tender; }

    // Moves the program's standard-libraries pane onto this tender's
    // assistant page (nothing for no pane).
    void DockStandardLibsFrame(TStandardLibsFrame* frame);
    // Takes the pane off this work area when it is here.
    void DetachStandardLibsFrame();
    TVokPage* AssistantStandardBillsPage() const { return m_jpsAssistantStandardBills; }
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
    TVokPageControl* m_jpsAssistant;
    TVokPage* m_jpsAssistantStandardBills;
    QPointer<TStandardLibsFrame> m_libsFrame;
};
