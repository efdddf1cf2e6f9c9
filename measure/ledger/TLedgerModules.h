#pragma once

#include "measure/ledger/ILedgerOwner.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TBillsCompileData;
class TBillsData;
class TProjectData;

// The ledger modules of one open tender as they join its open and save
// sequences: the bills module over the main database and the compile view
// over it. The tender answers as their owner: its digits, its periods and its
// unlock state.
class TLedgerModules : public ITenderModule, public ILedgerOwner
{
public:
    // Where the modules stand in the tender's sequences.
    static constexpr int kOpenProgress = 25;
    static constexpr int kSaveProgress = 110;

    explicit TLedgerModules(TProjectData& tender);
    ~TLedgerModules() override;

    // Adds the ledger modules to a tender that is being made; the program
    // installs it with TProjectData::SetModuleInstaller.
    static void Install(TProjectData& tender);
    // The ledger modules of a tender; nullptr when it has none.
    static TLedgerModules* Of(const TProjectData& tender);

    TBillsData& BillsData() const { return *m_bills; }
    TBillsCompileData& CompileData() const { return *m_compile; }
    // The stage module of the open audit round links itself here.
    void SetStageLink(IBillsStageLink* link) { m_stageLink = link; }

    // The compile view's number columns take the tender's digit formats;
    // called when the tender opens and after its digits changed.
    void BindDecimalColumns();

    // Opens the bills on the main database (a new tender gets the template
    // first), then the compile view.
    void openModule() override;
    // Locks the information of level-locked bills, then saves the bills.
    void saveModule() override;
    // A new period locks every bill (LockForNewPhase); the locks of a
    // received submission or reply, written into the table, hold in memory
    // at once (TakeOverLocks).
    void tenderEvent(TenderEvent event) override;
    // The ledger's contract total (nodes 1 + 2 + 3 + 7 + 15 - 16 + 34 + 9).
    void fillListSummary(TTenderListSummary& summary) const override;

    // ILedgerOwner
    RoundingDigits LedgerDigits() const override;
    int PhaseCount() const override;
    int OpenPhaseNumber() const override;
    bool Unlocked() const override;
    int GatherZJJLSelect() const override;
    IBillsStageLink* StageLink() const override { return m_stageLink; }

private:
    TProjectData& m_tender;
    std::unique_ptr<TBillsData> m_bills;
    std::unique_ptr<TBillsCompileData> m_compile;
    IBillsStageLink* m_stageLink = nullptr;
};

// The program option GatherZJJLSelect ("Options" of "ZazuveDor.ini" in the
// program folder; 0 when missing).
int ReadGatherZJJLSelectOption();
