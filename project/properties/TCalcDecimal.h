#pragma once

#include "project/properties/TDecimal.h"
#include "project/util/RoundUtils.h"

// The quantity, amount and unit-price settings of one group of values. With
// a parent group, each setting follows the parent's setting of its kind.
class TCalcDecimal
{
public:
    TCalcDecimal() = default;
    TCalcDecimal(const TCalcDecimal&) = delete;
    TCalcDecimal& operator=(const TCalcDecimal&) = delete;

    TDecimal& Quantity() { return m_quantity; }
    TDecimal& TotalPrice() { return m_totalPrice; }
    TDecimal& Price() { return m_price; }
    const TDecimal& Quantity() const { return m_quantity; }
    const TDecimal& TotalPrice() const { return m_totalPrice; }
    const TDecimal& Price() const { return m_price; }

    TCalcDecimal* Parent() const { return m_parent; }
    // Each setting's parent becomes the parent group's setting of its kind.
    void SetParent(TCalcDecimal* parent);
    void ApplyFormats();

    // The digits this group rounds with, for code that rounds through the
    // rounding helpers. A setting that was never set (here or in the parent
    // it follows) gives the helpers' own default.
    RoundingDigits GetRoundingDigits() const;

private:
    // Created in this order, freed in reverse.
    TDecimal m_quantity;
    TDecimal m_totalPrice;
    TDecimal m_price;
    TCalcDecimal* m_parent = nullptr;
};
