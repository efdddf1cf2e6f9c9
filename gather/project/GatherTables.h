#pragma once

// The tables of the project gather database, whose names all begin with
// "r_": the tenders gathered, the gather tree, its amounts per tender and in
// sum, the change orders, payment items and properties of the tenders.

#include "project/schema/TQvFieldDef.h"

#include <QString>

namespace GatherTables
{
extern const TQvFieldDefs kGatherProj; // r_GatherProj, 10 fields
extern const TQvFieldDefs kBills; // r_Bills, 17 fields
extern const TQvFieldDefs kBillsCalc; // r_Bills_Gather, _Proj<i>, _TransProj, _SProj<k>, 84 fields
extern const TQvFieldDefs kBGL; // r_BGL_TransProj, 11 fields
extern const TQvFieldDefs kDealPay; // r_DealPay_*, 13 fields
extern const TQvFieldDefs kProperties; // r_ProjProperties_TransProj, 5 fields
extern const TQvFieldDefs kPropertiesGather; // r_Projproperties_Gather, 5 fields

// The column indexes of the amounts tables.
constexpr int kCalcFirstCompile = 3; // OrgQuantity .. TotalPrice_Rc: 12 columns
constexpr int kCalcFirstDesign = 15; // DgnQuantity1 .. FinalDgnPrice_Rc: 8 groups of 3
constexpr int kCalcFirstMeasure = 39; // AddDealQuantity .. ZoneGatherTotalPrice_Rc: 45 columns

inline QString BillsProj(int i)
{
    return QStringLiteral("r_Bills_Proj%1").arg(i);
}
inline QString BillsSProj(int k)
{
    return QStringLiteral("r_Bills_SProj%1").arg(k);
}
inline QString DealPayProj(int i)
{
    return QStringLiteral("r_DealPay_Proj%1").arg(i);
}
inline QString DealPaySProj(int k)
{
    return QStringLiteral("r_DealPay_SProj%1").arg(k);
}
} // namespace GatherTables
