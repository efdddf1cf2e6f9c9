// The calculations of the materials: the valid price difference, the
// adjustment from the measured bills, the analysis of the quantity used and
// "价差计算".

#include "dataset/TndDataSet.h"
#include "measure/materials/IMaterialOwner.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TPriceMarginBillsData.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/MeasureKind.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"

#include <QHash>
#include <QSet>

TMaterialDelta TProjectGLData::CalcDelta(
    double basePrice, double riskRange, double infoPrice, const RoundingDigits& digits)
{
    const double delta = infoPrice - basePrice;
    const double range = basePrice * riskRange / 100;
    double valid = 0;
    if (delta > 0 && delta - range > 0)
        valid = delta - range;
    else if (delta < 0 && delta + range < 0)
        valid = delta + range;
    return { RoundPrice(digits, delta), RoundPrice(digits, valid) };
}

void TProjectGLData::calculateDelta(TProjectGLRecord& material)
{
    const TMaterialDelta delta = CalcDelta(
        floatOf(material.BasePrice()), floatOf(material.RiskRange()), floatOf(material.InfoPrice()), digits());
    updateFloat(material.DeltaPrice(), delta.deltaPrice);
    updateFloat(material.ValidDeltaPrice(), delta.validDeltaPrice);
}

void TProjectGLData::calculateAdjustment(TProjectGLRecord& material, double quantitySum)
{
    const RoundingDigits d = digits();
    const double quantity = RoundQuantity(d, quantitySum);
    updateFloat(material.PM_Quantity(), quantity);
    updateFloat(material.PM_TotalPrice(), RoundTotalPrice(d, quantity * floatOf(material.ValidDeltaPrice())));
}

void TProjectGLData::calculateUsage(TProjectGLRecord& material)
{
    const RoundingDigits d = digits();
    const double info = floatOf(material.InfoPrice());
    const double base = floatOf(material.BasePrice());
    const double used = floatOf(material.UsedQuantity());
    const double adjusted = floatOf(material.PM_Quantity());
    updateFloat(material.UsedTotalPrice(), RoundTotalPrice(d, info * used));
    const double usedDifference = RoundQuantity(d, adjusted - used);
    updateFloat(material.PAL_UsedQuantity(), usedDifference);
    updateFloat(material.PAL_UsedTotalPrice(), RoundTotalPrice(d, usedDifference * base));
    updateFloat(material.PAL_DeltaPrice(), RoundTotalPrice(d, -used * floatOf(material.DeltaPrice())));
    updateFloat(material.PAL_Total(), RoundTotalPrice(d, adjusted * base - used * info));
}

// Bills that are no node of the measurement tree (removed after their
// materials were attached) are left out.
double TProjectGLData::materialQuantitySum(int glID) const
{
    const TDetailGLData* rows = m_owner.DetailGLData();
    if (!rows)
        return 0;
    double sum = 0;
    for (const TDetailGLRecord* row : rows->GetMaterialBills(glID))
        if (const std::optional<double> gather = m_owner.BillsGatherQuantity(integerOf(row->BillsID())))
            sum += floatOf(row->Quantity()) * *gather;
    return sum;
}

// Every material's adjustment in one pass over the rows, then every
// material's analysis.
void TProjectGLData::recalculateAllMaterials()
{
    QHash<const TProjectGLRecord*, double> sums;
    if (const TDetailGLData* rows = m_owner.DetailGLData()) {
        const TndDataSet& detail = rows->nddDetailGL();
        for (int i = 0; i < detail.RecordCount(); ++i) {
            const auto* row = static_cast<const TDetailGLRecord*>(detail.Records(i));
            const TProjectGLRecord* material = row->Material();
            if (!material)
                continue;
            if (const std::optional<double> gather = m_owner.BillsGatherQuantity(integerOf(row->BillsID())))
                sums[material] += floatOf(row->Quantity()) * *gather;
        }
    }
    const std::vector<TProjectGLRecord*> list = materials();
    for (TProjectGLRecord* material : list)
        calculateAdjustment(*material, sums.value(material));
    for (TProjectGLRecord* material : list)
        calculateUsage(*material);
}

void TProjectGLData::CalculatePriceMargin()
{
    if (!IsOpen())
        return;
    if (!m_owner.IsDraftPhaseLocked())
        for (TProjectGLRecord* material : materials())
            calculateDelta(*material);
    m_owner.CalculateStageTotals();
    if (TPriceMarginBillsData* bills = m_owner.PriceMarginBillsData())
        bills->UpdateAll();
    if (!m_owner.IsPhaseReadOnly())
        recalculateAllMaterials();
    BuildGatherRows();
    m_owner.MaterialTotalChanged();
}

void TProjectGLData::RecalculateMaterials(const std::vector<TDetailGLRecord*>& rows)
{
    QSet<int> done;
    for (const TDetailGLRecord* row : rows) {
        const int glID = integerOf(row->GLID());
        if (done.contains(glID))
            continue;
        done.insert(glID);
        if (TProjectGLRecord* material = FindRecord(glID)) {
            calculateAdjustment(*material, materialQuantitySum(glID));
            calculateUsage(*material);
        }
    }
    if (!done.isEmpty())
        m_owner.MaterialTotalChanged();
}

void TProjectGLData::RecalculateMaterial(int glID)
{
    TProjectGLRecord* material = FindRecord(glID);
    if (!material)
        return;
    calculateAdjustment(*material, materialQuantitySum(glID));
    calculateUsage(*material);
    m_owner.MaterialTotalChanged();
}
