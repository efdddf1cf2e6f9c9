#pragma once

// The parts of a tender that its partial opens load, each a data module (or a
// group of modules) of the full open. A partial open names the parts it
// needs; the tender opens the modules standing for them, in the order of the
// full open, and its matching save writes back only the modules it opened.
enum class TenderPart : unsigned {
    None = 0,
    Ledger = 1u << 0, // the ledger's bills and the compile view (open step 25)
    Measure = 1u << 1, // the measurement view over the ledger (25)
    Bookmarks = 1u << 2, // (65)
    DealBills = 1u << 3, // the signed-contract bills (70)
    DealPayment = 1u << 4, // the contract payment items (80)
    ChangeOrders = 1u << 5, // (140)
    Materials = 1u << 6, // materials, materials per bill, price margin (140)
    PeriodTotals = 1u << 7, // MainDataList (180)
    DealPayFinal = 1u << 8, // payment item amounts per period (180)
    OtherMeasure = 1u << 9, // one-off and per-period other measured items (190)
};

// A set of parts.
class TenderParts
{
public:
    constexpr TenderParts() = default;
    constexpr TenderParts(TenderPart part)
        : m_bits(unsigned(part))
    {
    }
    constexpr TenderParts operator|(TenderParts other) const { return fromBits(m_bits | other.m_bits); }
    constexpr bool has(TenderPart part) const { return part != TenderPart::None && (m_bits & unsigned(part)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool operator==(const TenderParts&) const = default;

private:
    static constexpr TenderParts fromBits(unsigned bits)
    {
        TenderParts parts;
        parts.m_bits = bits;
        return parts;
    }
    unsigned m_bits = 0;
};

constexpr TenderParts operator|(TenderPart a, TenderPart b)
{
    return TenderParts(a) | TenderParts(b);
}

// The part a module that the layers above do not name stands for, by the
// step of the full open it joins: 65 the bookmarks, 70 the contract bills,
// 140 the materials (the change orders are named), 180 the period totals
// (the payment amounts per period are named), 190 the other measured items.
constexpr TenderPart TenderPartOfOpenStep(int openProgress)
{
    switch (openProgress) {
    case 65:
        return TenderPart::Bookmarks;
    case 70:
        return TenderPart::DealBills;
    case 140:
        return TenderPart::Materials;
    case 180:
        return TenderPart::PeriodTotals;
    case 190:
        return TenderPart::OtherMeasure;
    default:
        return TenderPart::None;
    }
}
