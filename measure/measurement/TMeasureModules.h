#pragma once

#include "measure/ledger/ILedgerOwner.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/payment/IPaymentOwner.h"
#include "project/tender/IPhaseModule.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TPhaseData;
class TProjectData;

// The measurement of an open tender as one of its modules: the measurement
// view over the ledger, relinked to the viewed period's stage whenever the
// period or stage changes, and the owner its measurement modules ask. Joins
// after the ledger modules, whose bills and compile tree it stands on.
class TMeasureModule final : public ITenderModule, public IMeasureOwner
{
public:
    explicit TMeasureModule(TProjectData& tender);
    ~TMeasureModule() override;

    static TMeasureModule* Of(const TProjectData& tender);

    // Opens the measurement view and gives its number columns the tender's
    // formats.
    void openModule() override;
    void saveModule() override { }
    void tenderEvent(TenderEvent event) override;
    // The view's number columns take the tender's digit formats; called when
    // the tender opens and after its digits changed.
    void BindDecimalColumns();

    RoundingDigits MeasureDigits() const override;
    bool SameTotalPrice(double a, double b) const override;
    bool IsPhaseConnected() const override;
    bool IsLatestStage() const override;
    bool IsMeasureReadOnly() const override;
    bool IsHistoryPeriod() const override;
    TStageData* StageData() const override;
    TBillsMeasureData* MeasureData() const override { return m_measure.get(); }
    IPhasePayHook* PhasePay() const override;
    // The tender's material price adjustment, once it is open.
    IMaterialHook* Materials() const override;
    // The tender's change orders, once they are open.
    IChangeOrderHook* ChangeOrders() const override;
    // The viewed period's certificates, once they are open.
    ICertificateHook* Certificates() const override;
    void SpreadGatherZJJL(TndIDTreeNode* node, TndIDTree& tree) override;
    TProjectData* Tender() const override { return &m_tender; }

    // "全部计算" in its fixed order: the ledger ("台账计算"), the price margin
    // ("价差计算"), the stage's sums, the ledger's
    // accumulated columns, the period's payment items; the other measured
    // items, which join the tender later, follow on the same event.
    void RecalculateAll();
    // Some top-level bill's measured totals disagree with its bills.
    bool NeedsRecalculation() const;

private:
    void linkStage();
    void unlinkStage();
    void recalculateIfNeeded();

    TProjectData& m_tender;
    std::unique_ptr<TBillsMeasureData> m_measure;
};

// The viewed stage's measurements of one period object: opened with the
// period (not in a basic open), reloaded on the new stage's table when the
// stage changes, filled from the previous period's latest stage when a new
// period begins. It answers the stage totals that payment formulas read and
// the ledger's deletes of bills.
class TStageModule final : public IPhaseModule, public IStageTotals, public IBillsStageLink
{
public:
    explicit TStageModule(TPhaseData& phase);
    ~TStageModule() override;

    // nullptr until the period was opened in a tender with measurement.
    TStageData* Data() const { return m_stage.get(); }

    void openModule(bool basic) override;
    void saveModule(bool basic) override;
    void stageChanged() override;
    void initFromPreviousPhase(const QString& plainCopy, int previousAuditCount) override;

    double GetBillsTotal(StagePeriod period, MeasureKind kind) const override;
    // The stage's GetChapterGatherTotal, with the bills it counts kept
    // between calls: a measured change only moves their amounts, so only
    // the amounts are summed again, in the same order. Stage records added
    // or deleted, and bills whose code or place in the tree changed, make
    // the bills be chosen again.
    double GetChapterGatherTotal(int chapter) const override;
    void DeleteBillsRecord(int billsID) override;
    bool ShowsReadOnlyRound() const override;
    // How often the counted bills were chosen (for the benchmark's note).
    int ChapterMembersChosen() const;

private:
    class ChapterMembers;
    // A fresh stage module on the table of the viewed stage, opened.
    void openViewedStage();

    TPhaseData& m_phase;
    std::unique_ptr<TStageData> m_stage;
    std::unique_ptr<ChapterMembers> m_chapterMembers;
};

// Where the measurement joins: the tender's at the ledger's open step (25,
// no save of its own), a period's stage at 140 (open) and 80 (save).
void AddMeasureModule(TProjectData& tender);
void AddStageModule(TPhaseData& phase);
