#pragma once

#include "project/RoundUtils.h"
#include "project/TCalcDecimal.h"

// The four digit groups of one tender. Every open tender has its own, so
// data modules round with their own tender's digits.
//   ProjectDecimal: the ledger, measurement and change orders.
//   CommonDecimal:  other measurement items and other common amounts.
//   GLDecimal:      materials, price adjustment and price margin.
//   DealPayDecimal: contract payment items; only its amount is set, and it
//                   follows ProjectDecimal unless the payment items keep
//                   digits of their own.
class TDecimalManager
{
public:
    TDecimalManager() = default;
    TDecimalManager(const TDecimalManager&) = delete;
    TDecimalManager& operator=(const TDecimalManager&) = delete;

    TCalcDecimal& ProjectDecimal() { return m_projectDecimal; }
    TCalcDecimal& CommonDecimal() { return m_commonDecimal; }
    TCalcDecimal& GLDecimal() { return m_glDecimal; }
    TCalcDecimal& DealPayDecimal() { return m_dealPayDecimal; }
    const TCalcDecimal& ProjectDecimal() const { return m_projectDecimal; }
    const TCalcDecimal& CommonDecimal() const { return m_commonDecimal; }
    const TCalcDecimal& GLDecimal() const { return m_glDecimal; }
    const TCalcDecimal& DealPayDecimal() const { return m_dealPayDecimal; }

    // Payment items with digits of their own (no parent), or following the
    // tender's (ProjectDecimal as parent).
    void SetDealPayAlone(bool alone);

    // The tender's digits (of ProjectDecimal) for the rounding helpers.
    RoundingDigits GetRoundingDigits() const { return m_projectDecimal.GetRoundingDigits(); }

private:
    // Created in this order, freed in reverse.
    TCalcDecimal m_projectDecimal;
    TCalcDecimal m_commonDecimal;
    TCalcDecimal m_glDecimal;
    TCalcDecimal m_dealPayDecimal;
};
