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
#include <algorithm>
#include <cmath>
#include <limits>

// The valid difference is the part of the price change beyond the risk range. With base 100 and a
// range of 5 per cent, a price of 112 gives 12 and 7, a price of 90 gives -10 and -5, and 103
// gives 3 and 0. A change exactly as large as the range gives 0. Both results are rounded only at
// the end, so the valid one comes from the unrounded difference.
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

// Has to run before calculateAdjustment and calculateUsage, which read the two stored differences
// and do not derive them again.
void TProjectGLData::calculateDelta(TProjectGLRecord& material)
{
    const TMaterialDelta delta = CalcDelta(
        floatOf(material.BasePrice()), floatOf(material.RiskRange()), floatOf(material.InfoPrice()), digits());
    updateFloat(material.DeltaPrice(), delta.deltaPrice);
    updateFloat(material.ValidDeltaPrice(), delta.validDeltaPrice);
}

double TProjectGLData::CalcAdjustmentAmount(double quantity, double validDeltaPrice, const RoundingDigits& digits)
{
    return RoundTotalPrice(digits, quantity * validDeltaPrice);
}

// With base 100, price 110, price difference 10, used 8 and adjusted 10, the used total is 880,
// the quantity difference 2 with amount 200, the difference amount -80 and the total 120.
TMaterialUsage TProjectGLData::CalcUsage(const TMaterialInputs& inputs, double deltaPrice, const RoundingDigits& d)
{
    const double info = inputs.infoPrice;
    const double base = inputs.basePrice;
    const double used = inputs.usedQuantity;
    const double adjusted = inputs.adjustmentQuantity;
    TMaterialUsage usage;
    usage.usedTotalPrice = RoundTotalPrice(d, info * used);
    usage.usedQuantityDifference = RoundQuantity(d, adjusted - used);
    // Uses the difference already rounded, so the amount agrees with the quantity shown beside it.
    usage.usedQuantityAmount = RoundTotalPrice(d, usage.usedQuantityDifference * base);
    usage.deltaAmount = RoundTotalPrice(d, -used * deltaPrice);
    // Taken from the inputs and not from the rounded parts, so it can differ from the sum of the
    // two amounts in the last digit.
    usage.total = RoundTotalPrice(d, adjusted * base - used * info);
    return usage;
}

TMaterialInputs TProjectGLData::InputsOf(const TProjectGLRecord& material)
{
    // The values are given by position and must follow the order of the members of
    // TMaterialInputs. PM_Quantity is the stored adjustment quantity, so it has to be up to date.
    return { floatOf(material.BasePrice()), floatOf(material.RiskRange()), floatOf(material.InfoPrice()),
        floatOf(material.UsedQuantity()), floatOf(material.PM_Quantity()) };
}

void TProjectGLData::calculateAdjustment(TProjectGLRecord& material, double quantitySum)
{
    const RoundingDigits d = digits();
    // The amount is made from the rounded quantity, as a reader would recompute it. With two
    // quantity digits, a sum of 10.126 at a valid difference of 7 gives 10.13 and 70.91, not
    // 70.88.
    const double quantity = RoundQuantity(d, quantitySum);
    updateFloat(material.PM_Quantity(), quantity);
    updateFloat(material.PM_TotalPrice(), CalcAdjustmentAmount(quantity, floatOf(material.ValidDeltaPrice()), d));
}

// Runs after calculateAdjustment, whose PM_Quantity it reads back through InputsOf.
void TProjectGLData::calculateUsage(TProjectGLRecord& material)
{
    const TMaterialUsage usage = CalcUsage(InputsOf(material), floatOf(material.DeltaPrice()), digits());
    updateFloat(material.UsedTotalPrice(), usage.usedTotalPrice);
    updateFloat(material.PAL_UsedQuantity(), usage.usedQuantityDifference);
    updateFloat(material.PAL_UsedTotalPrice(), usage.usedQuantityAmount);
    updateFloat(material.PAL_DeltaPrice(), usage.deltaAmount);
    updateFloat(material.PAL_Total(), usage.total);
}

// Bills that are no node of the measurement tree (removed after their
// materials were attached) are left out. The rows are added in the order of
// their bills, as the calculation of all materials adds them, so that both
// give the same sum to the last bit.
double TProjectGLData::materialQuantitySum(int glID) const
{
    const TDetailGLData* rows = m_owner.DetailGLData();
    if (!rows)
        return 0;
    std::vector<TDetailGLRecord*> list = rows->GetMaterialBills(glID);
    std::stable_sort(list.begin(), list.end(), [](const TDetailGLRecord* a, const TDetailGLRecord* b) {
        return integerOf(a->BillsID()) < integerOf(b->BillsID());
    });
    double sum = 0;
    // Each row adds its quantity per unit of the bill times the bill's gather quantity: 2 at 100
    // and 0.5 at 40 give 220.
    for (const TDetailGLRecord* row : list)
        if (const std::optional<double> gather = m_owner.BillsGatherQuantity(integerOf(row->BillsID())))
            sum += floatOf(row->Quantity()) * *gather;
    return sum;
}

namespace
{

// The gather quantities of the bills of the measurement tree, by bill ID:
// in an array when the IDs are dense enough, else in a hash.
class BillsQuantities
{
public:
    explicit BillsQuantities(const IMaterialOwner& owner)
    {
        std::vector<std::pair<int, double>> bills;
        int maxID = 0;
        owner.ForEachMeasuredBill([&](int billsID, double quantity) {
            bills.emplace_back(billsID, quantity);
            maxID = std::max(maxID, billsID);
        });
        // With 100 bills the limit is 1824: a highest ID of 1500 takes an array of 1501 entries,
        // one of 5000 the hash. The array thus stays in proportion to the number of bills.
        m_dense = maxID <= 8 * int(bills.size()) + 1024;
        if (m_dense)
            m_byID.assign(size_t(maxID) + 1, kNoBill);
        for (const auto& [id, quantity] : bills) {
            // A negative ID cannot index the array and is left out in both forms.
            if (id < 0)
                continue;
            if (m_dense)
                m_byID[size_t(id)] = quantity;
            else
                m_hash.insert(id, quantity);
        }
    }
    // nullopt for a bill that is no node of the tree.
    std::optional<double> of(int billsID) const
    {
        if (!m_dense) {
            const auto found = m_hash.constFind(billsID);
            return found == m_hash.constEnd() ? std::nullopt : std::optional<double>(*found);
        }
        // Gaps between the IDs hold NaN, so a bill with quantity 0 is still told apart from an ID
        // that has no bill.
        if (billsID < 0 || size_t(billsID) >= m_byID.size() || std::isnan(m_byID[size_t(billsID)]))
            return std::nullopt;
        return m_byID[size_t(billsID)];
    }

private:
    static constexpr double kNoBill = std::numeric_limits<double>::quiet_NaN();
    bool m_dense = true;
    std::vector<double> m_byID;
    QHash<int, double> m_hash;
};

} // namespace

// Every material's adjustment in one pass over the bills with rows, then
// every material's analysis.
void TProjectGLData::recalculateAllMaterials()
{
    // One sum for each record, indexed by record number. A material without rows keeps 0, so its
    // former adjustment is cleared.
    std::vector<double> sums(size_t(m_materials->RecordCount()), 0.0);
    if (const TDetailGLData* rows = m_owner.DetailGLData()) {
        // The gather quantities are collected once here, instead of asking the owner again for
        // each row.
        const BillsQuantities gathers(m_owner);
        rows->ForEachBills([&](int billsID, std::span<const TMaterialUse> uses) {
            const std::optional<double> gather = gathers.of(billsID);
            if (!gather)
                return;
            // A use counts only if the record at the material's number is that very material,
            // which keeps the index inside the sums and on the right entry.
            for (const TMaterialUse& use : uses)
                if (use.material && m_materials->Records(use.material->RecordNo()) == use.material)
                    sums[size_t(use.material->RecordNo())] += use.quantity * *gather;
        });
    }
    const std::vector<TProjectGLRecord*> list = materials();
    for (TProjectGLRecord* material : list)
        calculateAdjustment(*material, sums[size_t(material->RecordNo())]);
    for (TProjectGLRecord* material : list)
        calculateUsage(*material);
}

void TProjectGLData::CalculatePriceMargin()
{
    if (!IsOpen())
        return;
    // With the draft locked, the stored price differences stay as they are and the steps below
    // work with them.
    if (!m_owner.IsDraftPhaseLocked())
        for (TProjectGLRecord* material : materials())
            calculateDelta(*material);
    m_owner.CalculateStageTotals();
    // The occurrences take the margins after the stage totals are made, so that they show the new
    // ones.
    if (TPriceMarginBillsData* bills = m_owner.PriceMarginBillsData())
        bills->UpdateAll();
    // A read-only period keeps its stored material results; the summary is still built from them.
    if (!m_owner.IsPhaseReadOnly())
        recalculateAllMaterials();
    BuildGatherRows();
    m_owner.MaterialTotalChanged();
}

void TProjectGLData::RecalculateMaterials(const std::vector<TDetailGLRecord*>& rows)
{
    // Several rows may name the same material. Its sum already covers all its bills, so one
    // calculation is enough, and the owner is told once at the end.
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

// The summary rows are left to the caller, which can then rebuild them once after several
// materials.
void TProjectGLData::RecalculateMaterial(int glID)
{
    TProjectGLRecord* material = FindRecord(glID);
    if (!material)
        return;
    calculateAdjustment(*material, materialQuantitySum(glID));
    calculateUsage(*material);
    m_owner.MaterialTotalChanged();
}
