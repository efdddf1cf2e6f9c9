#pragma once

// The amount cells of the project gather: per gather node and per tender the
// ledger's figures (as first set, missing, other, resulting) and the measured
// figures (accumulated, this period, before it, up to it, over a range of
// periods), each with the amount recalculated from quantity and price.

#include <array>
#include <cstddef>

// Quantity and amount, zero at creation. A plain value: a gather holds one
// per cell of every node and tender, so no virtual table rides along.
class TCalcData
{
public:
    double Quantity = 0;
    double TotalPrice = 0;
};

// Adds the amount recalculated from quantity and price, summed up the tree.
class TReCalcData : public TCalcData
{
public:
    double TotalPrice_Rc = 0;
};

// The ledger's cells: Org, Mis, Oth, Total.
class TCompileCalc
{
public:
    enum Kind { Org, Mis, Oth, Total, Count };
    std::array<TReCalcData, Count> Cells;
};

// The measured cells: Deal, Qc, Gather.
class TMeasureCalc
{
public:
    enum Kind { Deal, Qc, Gather, Count };
    std::array<TReCalcData, Count> Cells;
};

// All cells of one gather node for one tender (or the sum, or a special
// type). The operations touch TotalPrice and TotalPrice_Rc of the four
// compile and fifteen measure cells; Quantity and the design quantities are
// left alone by every one of them.
class TProjCalc
{
public:
    enum Period { Add, Cur, Pre, End, Zone, PeriodCount };
    enum Design {
        DgnQuantity1,
        DgnQuantity2,
        DealDgnQuantity1,
        DealDgnQuantity2,
        CDgnQuantity1,
        CDgnQuantity2,
        DesignCount
    };

    TCompileCalc Compile;
    std::array<TMeasureCalc, PeriodCount> Measure;
    std::array<double, DesignCount> DesignQuantities {};

    void ClearTotalPrices();
    void ClearTotalPriceRc();
    void AddTotalPrices(const TProjCalc& other);
    void SubtractTotalPrices(const TProjCalc& other);
    void AddTotalPriceRc(const TProjCalc& other);
    // Adds another's Quantity, TotalPrice and design quantities: a tender's
    // figures joining a gather cell.
    void AddFigures(const TProjCalc& other);
    // Every TotalPrice_Rc := its Quantity × price.
    void SetTotalPriceRc(double price);

    // Visits the nineteen cells: the four compile cells, then the measure
    // cells period by period.
    template <class Visit> void ForEachCell(Visit visit)
    {
        for (TReCalcData& cell : Compile.Cells)
            visit(cell);
        for (TMeasureCalc& period : Measure)
            for (TReCalcData& cell : period.Cells)
                visit(cell);
    }

private:
    template <class Visit> void zipCells(const TProjCalc& other, Visit visit);
};
