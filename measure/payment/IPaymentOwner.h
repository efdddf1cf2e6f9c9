#pragma once

#include "measure/ledger/BillsAmount.h"
#include "measure/measurement/MeasureKind.h"

class SqlDatabase;
class TCalcDecimal;
class TDealPaymentData;
class TPhasePayData;

// A measurement period as its payment items see it: the period database, the
// stage being viewed and the completed amounts of that stage.
class IPaymentPeriod
{
public:
    virtual ~IPaymentPeriod() = default;

    virtual SqlDatabase& GetConnection() = 0;
    virtual bool IsConnected() const = 0;
    // The stage being viewed: 0 the contractor's report, n audit round n.
    virtual int StageIndex() const = 0;
    // The latest stage, which is the number of audit rounds.
    virtual int GetAuditCount() const = 0;
    // The viewed stage is not the latest, or the period is finally approved.
    virtual bool IsReadOnly() const = 0;
    // This is the period the tender shows, not one opened beside it.
    virtual bool IsViewedPeriod() const = 0;

    // Amounts of the viewed stage (the completed amount is the kind Gather):
    // nodes 1 + 2 + 3 + 7 + 15 - 16 + 34 + 9, unrounded.
    virtual double StageBillsTotal(StagePeriod period, MeasureKind kind) = 0;
    // The completed amount of this period over the leaf bills of a chapter
    // (chapter 1: bills 100 to 199), unrounded.
    virtual double ChapterGatherTotal(int chapter) = 0;
};

// The tender as its payment modules see it: the base amounts of the payment
// formulas, the period state that decides what is calculated and stored, the
// payment digits and the ledger's accumulated totals.
class IPaymentOwner
{
public:
    virtual ~IPaymentOwner() = default;

    // 合同价 (htj), 开工预付款 (kgyfk), 材料预付款 (clyfk).
    virtual double ContractPrice() const = 0;
    virtual double StartedSubsist() const = 0;
    virtual double MaterialSubsist() const = 0;
    virtual int PhaseCount() const = 0;
    // 0 while the contractor reports, n in audit round n, -1 finally approved.
    virtual int AuditStatus() const = 0;
    // The viewed period, 0 when none.
    virtual int PhaseIndex() const = 0;
    // An earlier period than the last is viewed.
    virtual bool IsHistoryPhase() const = 0;
    // No period is open, an earlier one is viewed, or the viewed stage is
    // read-only.
    virtual bool IsMeasureReadOnly() const = 0;
    // The digits of payment amounts (DealPayDecimal).
    virtual const TCalcDecimal& DealPayDecimal() const = 0;
    // The ledger's totals (TBillsData.GetBillsTotal): the accumulated
    // contract (AddDeal), change (AddQc) and completed (AddGather) amounts.
    virtual double LedgerBillsTotal(BillsAmount kind) = 0;

    // The viewed period; nullptr when no period database is connected.
    virtual IPaymentPeriod* ViewedPeriod() = 0;
    virtual TDealPaymentData& DealPaymentData() = 0;
    // The viewed period's payment module; nullptr when no period is connected.
    virtual TPhasePayData* PhasePayData() = 0;
};

// The viewed stage's amounts as the payment formulas read them
// (TStageData.GetBillsTotal and GetChapterGatherTotal). The stage module of
// a period answers it once it has joined the period.
class IStageTotals
{
public:
    virtual ~IStageTotals() = default;
    virtual double GetBillsTotal(StagePeriod period, MeasureKind kind) const = 0;
    virtual double GetChapterGatherTotal(int chapter) const = 0;
};
