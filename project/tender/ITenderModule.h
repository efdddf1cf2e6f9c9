#pragma once

#include <QString>
#include <functional>
#include <vector>

struct TTenderListSummary;

// A data module of a tender or of one of its periods, as the open and save
// sequences of its owner see it. The module knows its owner and the
// connection it works on; the owner calls it at the module's fixed place in
// each sequence.
// What the tender tells its modules as periods and stages come and go, in
// the order the modules joined.
enum class TenderEvent {
    // A period was begun (AddPhase): the ledger locks its bills, the signers
    // start the new period.
    PhaseAdded,
    // The new period is viewed and filled from the one before
    // (InitNewPhaseData): the period's materials and other items load, the
    // measurement links its stage records.
    NewPhaseInitialised,
    // The viewed period's totals are due (UpdatePhaseTotals).
    PhaseTotalsDue,
    // The last period is viewed at its latest stage: its final payment
    // amounts are due (UpdateDealPayFinal).
    DealPayFinalDue,
    // Another period is about to be viewed: what belongs to the period
    // leaving is saved (materials, other items).
    PhaseLeaving,
    // The viewed period's database is about to go: links into it are dropped.
    PhaseClosing,
    // Another period was opened as the viewed one: its materials and other
    // items load.
    PhaseOpened,
    // The views relink to the viewed period and stage (RefreshMeasureViews).
    ViewsRelink,
    // Another stage is about to be viewed, and was viewed (SwitchStage).
    StageLeaving,
    StageChanged,
    // Lock flags were written straight into the main database (LockBills,
    // LockDealPayment, ...): modules holding those tables take them over.
    LocksWritten,
    // "全部计算" (RecalculateAll): the module that keeps the order of the
    // calculation runs the ledger, the price margin, the measurement, the
    // payment items and the other items in turn.
    RecalculateAll,
    // A save begins on an editable period (RecalculateIfNeeded): a module
    // whose totals disagree with their parts asks for RecalculateAll.
    RecalculationCheck,
};

class ITenderModule
{
public:
    virtual ~ITenderModule() = default;
    // Loads the module's tables.
    virtual void openModule() = 0;
    // Writes the module's changes back into its database.
    virtual void saveModule() = 0;
    // An event of the tender; nothing by default.
    virtual void tenderEvent(TenderEvent event) { (void)event; }
    // Adds the module's amounts to the summary a saved tender writes into
    // its row of the tender list; nothing by default.
    virtual void fillListSummary(TTenderListSummary& summary) const { (void)summary; }
};

// One step of an open or save sequence: the position of the status-bar
// progress (0 to 200) when the step starts, the status text (empty keeps the
// text of the step before) and the work.
struct TenderStep {
    int progress = 0;
    QString text;
    std::function<void()> run;
};

using TenderSteps = std::vector<TenderStep>;

// Runs the steps in order; with showProgress each step first moves the
// status-bar progress. An exception ends the run and reaches the caller.
void runTenderSteps(const TenderSteps& steps, bool showProgress);

// The name of a step of the tender's full open by its progress position
// ("ledger" for 25, "period" for 90), for the step clock; the position in
// decimal for a step without a name.
QString TenderOpenStepName(int progress);

// The step that opens or saves a module.
TenderStep openStep(int progress, ITenderModule& module, QString text = {});
TenderStep saveStep(int progress, ITenderModule& module, QString text = {});
