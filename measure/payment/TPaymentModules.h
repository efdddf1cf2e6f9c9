#pragma once

#include "measure/measurement/IStageHooks.h"
#include "measure/payment/IPaymentOwner.h"
#include "project/tender/IPhaseModule.h"
#include "project/tender/ITenderModule.h"

#include <memory>

class TDealPayFinalData;
class TDealPaymentData;
class TPhaseData;
class TPhasePayData;
class TProjectData;

// The contract payment items of an open tender as one of its modules: opens
// with the main database (the default items into a new tender's empty
// table), saves with it, relinks its view when the viewed period or stage
// changes, and answers the payment modules' questions about the tender.
class TDealPaymentModule final : public ITenderModule, public IPaymentOwner
{
public:
    explicit TDealPaymentModule(TProjectData& tender);
    ~TDealPaymentModule() override;

    TDealPaymentData& Data() const { return *m_data; }
    TProjectData& Tender() const { return m_tender; }

    void openModule() override;
    void saveModule() override;
    void tenderEvent(TenderEvent event) override;
    // Loads the items when the tender's open did not (a partial open of an
    // exchange file): a period's payment rows are read, copied into a new
    // audit round and calculated against them. What is loaded here is not
    // written back by a partial save that did not ask for the items.
    void EnsureItemsOpen();

    double ContractPrice() const override;
    double StartedSubsist() const override;
    double MaterialSubsist() const override;
    int PhaseCount() const override;
    int AuditStatus() const override;
    int PhaseIndex() const override;
    bool IsHistoryPhase() const override;
    bool IsMeasureReadOnly() const override;
    const TCalcDecimal& DealPayDecimal() const override;
    double LedgerBillsTotal(BillsAmount kind) override;
    IPaymentPeriod* ViewedPeriod() override;
    TDealPaymentData& DealPaymentData() override { return *m_data; }
    TPhasePayData* PhasePayData() override;

private:
    // The lock flags just written into the main database, in the items held.
    void takeOverLocks();

    TProjectData& m_tender;
    std::unique_ptr<TDealPaymentData> m_data;
};

// The final payment amounts per period: opens and saves with the main
// database and writes the last period's amounts when they are due.
class TDealPayFinalModule final : public ITenderModule
{
public:
    TDealPayFinalModule(TProjectData& tender, IPaymentOwner& payment);
    ~TDealPayFinalModule() override;

    TDealPayFinalData& Data() const { return *m_data; }

    void openModule() override;
    void saveModule() override;
    void tenderEvent(TenderEvent event) override;

private:
    TProjectData& m_tender;
    std::unique_ptr<TDealPayFinalData> m_data;
};

// The payment items of one period object: made when the period opens (the
// tender's payment items are known by then), saved with it, copied into a
// new audit round, taken over from the previous period and recalculated
// whenever the stage's measurement changes.
class TPhasePayModule final : public IPhaseModule, public IPaymentPeriod, public IPhasePayHook
{
public:
    explicit TPhasePayModule(TPhaseData& phase);
    ~TPhasePayModule() override;

    // nullptr until the period was opened in a tender with payment items.
    TPhasePayData* Data() const { return m_data.get(); }
    TPhaseData& Phase() const { return m_phase; }

    void openModule(bool basic) override;
    void saveModule(bool basic) override;
    void auditAdded() override;
    void initFromPreviousPhase(const QString& plainCopy, int previousAuditCount) override;
    // "全部计算" and the commands that change what every item reads: the
    // period is calculated in full.
    void CalculateAll() override;
    // A measured value of the viewed stage changed: the items that read a
    // moved total are calculated again.
    void StageValueChanged(const TStageValueChange& change) override;

    SqlDatabase& GetConnection() override;
    bool IsConnected() const override;
    int StageIndex() const override;
    int GetAuditCount() const override;
    bool IsReadOnly() const override;
    bool IsViewedPeriod() const override;
    double StageBillsTotal(StagePeriod period, MeasureKind kind) override;
    double ChapterGatherTotal(int chapter) override;

private:
    const IStageTotals* stageTotals();

    TPhaseData& m_phase;
    std::unique_ptr<TPhasePayData> m_data;
    const IStageTotals* m_stageTotals = nullptr;
};

// Where the payment modules join: the tender's items at progress 80 (open)
// and 40 (save), the final amounts at 180 and 40, a period's items at 160
// and 150.
void AddDealPaymentModule(TProjectData& tender);
void AddDealPayFinalModule(TProjectData& tender);
void AddPhasePayModule(TPhaseData& phase);
