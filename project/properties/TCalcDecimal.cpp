/*
 * Links the three settings of a group to their counterparts in a parent group, and works out the
 * digits to round with by climbing to the top of each chain.
 */
#include "project/properties/TCalcDecimal.h"

namespace
{

const TDecimal& topmost(const TDecimal& decimal)
{
    const TDecimal* top = &decimal;
    while (top->Parent())
        top = top->Parent();
    return *top;
}

// Only the topmost setting counts: a child set to 3 digits under a parent that was never set gives
// the fallback, not 3.
int effectiveOr(const TDecimal& decimal, int fallback)
{
    const TDecimal& top = topmost(decimal);
    return top.IsSet() ? top.Digits() : fallback;
}

} // namespace

void TCalcDecimal::SetParent(TCalcDecimal* parent)
{
    m_parent = parent;
    m_quantity.SetParent(parent ? &parent->m_quantity : nullptr);
    m_totalPrice.SetParent(parent ? &parent->m_totalPrice : nullptr);
    m_price.SetParent(parent ? &parent->m_price : nullptr);
}

void TCalcDecimal::ApplyFormats()
{
    m_quantity.ApplyFormats();
    m_totalPrice.ApplyFormats();
    m_price.ApplyFormats();
}

RoundingDigits TCalcDecimal::GetRoundingDigits() const
{
    const RoundingDigits fallback;
    RoundingDigits digits;
    digits.quantity = effectiveOr(m_quantity, fallback.quantity);
    digits.price = effectiveOr(m_price, fallback.price);
    digits.totalPrice = effectiveOr(m_totalPrice, fallback.totalPrice);
    return digits;
}
