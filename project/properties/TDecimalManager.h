#pragma once

#include "project/properties/TCalcDecimal.h"
#include "project/util/RoundUtils.h"

class TndDataView;

// The views whose columns show material, price-margin and payment values.
// A view that is missing (null) contributes no columns.
struct TDecimalColumnViews {
    TndDataView* materials = nullptr; // the materials of the price adjustment
    TndDataView* materialGather = nullptr; // their gather
    TndDataView* priceMarginBills = nullptr; // the price margin's detail bills
    TndDataView* priceMarginMaterials = nullptr; // the materials of its current bills item
    TndDataView* dealPayment = nullptr; // the contract payment items
};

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

    // Registers the columns of the material, price-margin and payment views
    // with GLDecimal and DealPayDecimal and applies their formats. Called
    // once per open, after the digits were loaded. A field the view has no
    // column for is registered as an empty entry.
    void BindColumns(const TDecimalColumnViews& views);

    // The tender's digits (of ProjectDecimal) for the rounding helpers.
    RoundingDigits GetRoundingDigits() const { return m_projectDecimal.GetRoundingDigits(); }

private:
    // Created in this order, freed in reverse.
    TCalcDecimal m_projectDecimal;
    TCalcDecimal m_commonDecimal;
    TCalcDecimal m_glDecimal;
    TCalcDecimal m_dealPayDecimal;
};
