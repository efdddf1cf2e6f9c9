#pragma once

#include "project/util/RoundUtils.h"

// The open audit round's stage module as the ledger reaches it. The stage
// module implements it once it exists; until a period is open there is none.
class IBillsStageLink
{
public:
    virtual ~IBillsStageLink() = default;
    // A bills item is being deleted: its stage record goes too (nothing when
    // it has none).
    virtual void DeleteBillsRecord(int billsID) = 0;
    // Whether the linked round, the one the tender views, takes no change
    // (an earlier period, not the latest audit round, or an approved period).
    virtual bool ShowsReadOnlyRound() const { return false; }
};

// The tender as its ledger modules see it: the digits they round to, the
// period state that decides what may be edited, and the neighbouring modules
// they call. Each open tender answers for itself, so two tenders open side by
// side round with their own digits.
class ILedgerOwner
{
public:
    virtual ~ILedgerOwner() = default;

    // The tender's digits for ledger quantities, unit prices and amounts
    // (ProjectDecimal of its digit manager), read at every rounding so a
    // change of the tender's digits applies at once.
    virtual RoundingDigits LedgerDigits() const = 0;
    // Periods begun so far (the property PhaseCount).
    virtual int PhaseCount() const = 0;
    // The number of the period open in the tender; 0 when none.
    virtual int OpenPhaseNumber() const = 0;
    // The user gave the tender's unlock password in this session.
    virtual bool Unlocked() const = 0;
    // No period begun yet, or unlocked.
    bool IsTenderUnlocked() const { return PhaseCount() < 1 || Unlocked(); }

    // The program option GatherZJJLSelect: how ticking IsGatherZJJL spreads
    // (0 not at all, 1 to the same level under the chapter, 2 to the siblings).
    virtual int GatherZJJLSelect() const { return 0; }
    // The open round's stage module; nullptr while none is open.
    virtual IBillsStageLink* StageLink() const { return nullptr; }
};
