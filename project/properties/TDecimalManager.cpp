/*
 * Connects the view columns of a tender to the digit settings that format them, and switches the
 * payment items between digits of their own and those of the project group. Columns are registered
 * first and formatted afterwards, one group at a time.
 */
#include "project/properties/TDecimalManager.h"

#include "dataset/TndDataView.h"

#include <initializer_list>

namespace
{

void registerColumns(TDecimal& decimal, TndDataView* view, std::initializer_list<const char*> fieldNames)
{
    if (!view)
        return;
    for (const char* name : fieldNames)
        decimal.RegisterColumn(view->FindColumn(QString::fromLatin1(name)));
}

} // namespace

void TDecimalManager::SetDealPayAlone(bool alone)
{
    // With 0 project digits and 2 payment digits, an amount of 12.34 rounds to 12 while following
    // and stays 12.34 when alone. The payment digits themselves are kept either way.
    m_dealPayDecimal.SetParent(alone ? nullptr : &m_projectDecimal);
}

void TDecimalManager::BindColumns(const TDecimalColumnViews& views)
{
    TCalcDecimal& gl = m_glDecimal;
    gl.Price().ClearColumns();
    registerColumns(gl.Price(), views.materials, { "BasePrice", "InfoPrice", "DeltaPrice", "ValidDeltaPrice" });
    registerColumns(gl.Quantity(), views.materials, { "PM_Quantity", "UsedQuantity", "PAL_UsedQuantity" });
    registerColumns(gl.TotalPrice(), views.materials,
        { "PM_TotalPrice", "UsedTotalPrice", "PAL_UsedTotalPrice", "PAL_DeltaPrice", "PAL_Total" });
    registerColumns(
        gl.TotalPrice(), views.materialGather, { "CurTotalPrice", "PreTotalPrice", "EndTotalPrice", "AddTotalPrice" });
    registerColumns(gl.TotalPrice(), views.priceMarginBills, { "PM_TotalPrice" });
    registerColumns(gl.Quantity(), views.priceMarginMaterials, { "Quantity" });
    registerColumns(
        gl.TotalPrice(), views.priceMarginMaterials, { "PM_PreTotalPrice", "PM_CurTotalPrice", "PM_EndTotalPrice" });
    // Digits set before the columns were registered could not reach them, so the formats are
    // applied now.
    gl.ApplyFormats();

    registerColumns(m_dealPayDecimal.TotalPrice(), views.dealPayment,
        { "CurTotalPrice", "EndTotalPrice", "TotalPrice", "StartPrice", "RangePrice" });
    m_dealPayDecimal.ApplyFormats();
}
