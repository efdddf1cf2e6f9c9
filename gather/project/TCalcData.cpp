/*
 * Arithmetic on the amount cells of one gather node, done cell by cell over the same nineteen
 * positions. Operations on a single object go through ForEachCell, those that take another through
 * zipCells. AddFigures brings in quantities and amounts, while the recalculated amounts are set
 * from a price and then summed separately.
 */
#include "gather/project/TCalcData.h"

// Pairs each cell with the one at the same position in other, so a Deal figure can never meet a Qc
// one.
template <class Visit> void TProjCalc::zipCells(const TProjCalc& other, Visit visit)
{
    for (int k = 0; k < TCompileCalc::Count; ++k)
        visit(Compile.Cells[std::size_t(k)], other.Compile.Cells[std::size_t(k)]);
    for (int p = 0; p < PeriodCount; ++p)
        for (int k = 0; k < TMeasureCalc::Count; ++k)
            visit(Measure[std::size_t(p)].Cells[std::size_t(k)], other.Measure[std::size_t(p)].Cells[std::size_t(k)]);
}

void TProjCalc::ClearTotalPrices()
{
    ForEachCell([](TReCalcData& cell) {
        cell.TotalPrice = 0;
        cell.TotalPrice_Rc = 0;
    });
}

void TProjCalc::ClearTotalPriceRc()
{
    ForEachCell([](TReCalcData& cell) { cell.TotalPrice_Rc = 0; });
}

void TProjCalc::AddTotalPrices(const TProjCalc& other)
{
    zipCells(other, [](TReCalcData& mine, const TReCalcData& theirs) {
        mine.TotalPrice += theirs.TotalPrice;
        mine.TotalPrice_Rc += theirs.TotalPrice_Rc;
    });
}

void TProjCalc::SubtractTotalPrices(const TProjCalc& other)
{
    zipCells(other, [](TReCalcData& mine, const TReCalcData& theirs) {
        mine.TotalPrice -= theirs.TotalPrice;
        mine.TotalPrice_Rc -= theirs.TotalPrice_Rc;
    });
}

void TProjCalc::AddTotalPriceRc(const TProjCalc& other)
{
    zipCells(other, [](TReCalcData& mine, const TReCalcData& theirs) { mine.TotalPrice_Rc += theirs.TotalPrice_Rc; });
}

// Overwrites rather than adds: a quantity of 12.5 at price 4 gives 50, whatever was there before.
void TProjCalc::SetTotalPriceRc(double price)
{
    ForEachCell([price](TReCalcData& cell) { cell.TotalPrice_Rc = cell.Quantity * price; });
}

// TotalPrice_Rc is not taken over from other.
void TProjCalc::AddFigures(const TProjCalc& other)
{
    zipCells(other, [](TReCalcData& mine, const TReCalcData& theirs) {
        mine.Quantity += theirs.Quantity;
        mine.TotalPrice += theirs.TotalPrice;
    });
    for (std::size_t d = 0; d < DesignQuantities.size(); ++d)
        DesignQuantities[d] += other.DesignQuantities[d];
}
