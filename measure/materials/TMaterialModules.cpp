/*
 * Connects the material tables with the tender and its measurement. Tender events make it load,
 * save or lock the material data, while the measurement calls it to get material sums and to
 * report changed quantities. In the other direction the material classes ask it for gather
 * quantities and have it start recalculations. The measurement is looked up at each such call, so
 * the answers have a fallback for when it is not open. A flag, set while a measured quantity is
 * being followed, stops the resulting change of the materials from being passed back to the
 * measurement.
 */
#include "measure/materials/TMaterialModules.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TPriceMarginBillsData.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureConductor.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"

#include <QHash>
#include <QScopedValueRollback>

namespace
{

// LockedPhaseID of each row of a table, by ID.
QHash<int, int> storedLocks(SqlDatabase& db, const QString& table)
{
    // Holds the locked rows only, so an ID that is not in it has no stored lock. The table name is
    // quoted into the text because SQL parameters cannot stand for names.
    QHash<int, int> locks;
    SqlStatement rows = db.prepare(QStringLiteral("SELECT ID, LockedPhaseID FROM %1 WHERE LockedPhaseID <> 0")
                                       .arg(SqlDatabase::quoteIdentifier(table)));
    while (rows.step())
        locks.insert(int(rows.int64(0)), int(rows.int64(1)));
    return locks;
}

// Writes the stored lock into each record that lacks it.
template <class Record> void applyLocks(TndDataSet& records, const QHash<int, int>& locks)
{
    // Only sets locks: a record without a stored one keeps its value, so nothing is unlocked here.
    // Equal values are skipped, which avoids needless value changes.
    for (int i = 0; i < records.RecordCount(); ++i) {
        auto* record = static_cast<Record*>(records.Records(i));
        const auto lock = locks.constFind(integerOf(record->ID()));
        if (lock != locks.constEnd() && integerOf(record->LockedPhaseID()) != *lock)
            record->LockedPhaseID()->SetAsInteger(*lock);
    }
}

} // namespace

TMaterialModule::TMaterialModule(TProjectData& tender)
    : m_tender(tender)
    , m_projectGL(std::make_unique<TProjectGLData>(*this))
    , m_detailGL(std::make_unique<TDetailGLData>(*this))
    , m_priceMarginBills(std::make_unique<TPriceMarginBillsData>(*this))
{
}

TMaterialModule::~TMaterialModule()
{
    // The rows of m_detailGL point at material records of m_projectGL, so the materials are freed
    // last.
    m_priceMarginBills.reset();
    m_detailGL.reset();
    m_projectGL.reset();
}

TMaterialModule* TMaterialModule::Of(const TProjectData& tender)
{
    return tender.FindModule<TMaterialModule>();
}

// ---- open, save, events ----------------------------------------------------------

void TMaterialModule::openModule()
{
    // The materials open first because opening DetailGL links each row to its material record, and
    // against closed materials all the links would be null.
    m_projectGL->Open(m_tender.GetConnection());
    m_detailGL->Open(m_tender.GetConnection());
    m_priceMarginBills->OpenDetailGL();
    // The views show the material digits and follow their changes.
    TDecimalColumnViews views;
    views.materials = &m_projectGL->ndvProjectGL();
    views.materialGather = &m_projectGL->ndvGather();
    views.priceMarginBills = &m_priceMarginBills->ndvDetailGclBills();
    views.priceMarginMaterials = &m_priceMarginBills->ndvDetailGL();
    m_tender.Properties().DecimalManager().BindColumns(views);
}

void TMaterialModule::saveModule()
{
    m_projectGL->Save();
    m_detailGL->Save();
}

void TMaterialModule::tenderEvent(TenderEvent event)
{
    // Events may arrive before openModule has run; there is nothing to load, save or lock then.
    if (!m_projectGL->IsOpen())
        return;
    switch (event) {
    case TenderEvent::NewPhaseInitialised:
    case TenderEvent::PhaseOpened:
        loadPeriod();
        break;
    case TenderEvent::PhaseLeaving:
    case TenderEvent::StageLeaving:
        // Saves on leaving, before the event for the new period or stage loads other values into
        // the same records.
        m_projectGL->Save();
        break;
    case TenderEvent::StageChanged:
        // Another stage of the same period has the same prices, so only the adjustments and the
        // summary made from them are renewed.
        m_projectGL->LoadStageAdjustments();
        m_projectGL->BuildGatherRows();
        break;
    case TenderEvent::LocksWritten:
        takeOverLocks();
        break;
    default:
        break;
    }
}

void TMaterialModule::loadPeriod()
{
    // The summary comes last so that it is built from the prices and adjustments just loaded.
    m_projectGL->LoadPhasePrices();
    m_projectGL->LoadStageAdjustments();
    m_projectGL->BuildGatherRows();
}

void TMaterialModule::takeOverLocks()
{
    // The locks were written straight into the database, so the loaded records do not have them
    // yet. Until they are copied here, the handlers of TDetailGLData would still let a newly
    // locked row be changed or deleted. The caller has already checked that the materials are
    // open.
    SqlDatabase& db = m_tender.GetConnection();
    applyLocks<TProjectGLRecord>(m_projectGL->nddProjectGL(), storedLocks(db, QStringLiteral("ProjectGL")));
    if (m_detailGL->IsOpen())
        applyLocks<TDetailGLRecord>(m_detailGL->nddDetailGL(), storedLocks(db, QStringLiteral("DetailGL")));
}

// ---- the tender as the materials see it --------------------------------------------

const TCalcDecimal& TMaterialModule::MaterialDecimal() const
{
    return m_tender.Properties().DecimalManager().GLDecimal();
}

SqlDatabase& TMaterialModule::MainConnection()
{
    return m_tender.GetConnection();
}

int TMaterialModule::PhaseCount() const
{
    return m_tender.PhaseCount();
}

int TMaterialModule::PhaseIndex() const
{
    return m_tender.PhaseIndex();
}

int TMaterialModule::StageIndex() const
{
    const TPhaseData& phase = m_tender.PhaseData();
    // Without a connected period the stage counts as 0, the same number as the first stage.
    return phase.IsConnected() ? phase.StageIndex() : 0;
}

bool TMaterialModule::IsDraftPhaseLocked() const
{
    return m_tender.IsDraftPhaseLocked();
}

bool TMaterialModule::IsPhaseReadOnly() const
{
    const TPhaseData& phase = m_tender.PhaseData();
    // No connected period counts as read-only, so TDetailGLData::Save then leaves
    // LastBillsQuantity alone.
    return !phase.IsConnected() || phase.IsReadOnly();
}

bool TMaterialModule::IsMeasureReadOnly() const
{
    return m_tender.IsMeasureReadOnly();
}

TStageData* TMaterialModule::stage() const
{
    const TMeasureModule* measure = TMeasureModule::Of(m_tender);
    return measure ? measure->StageData() : nullptr;
}

// Separates two cases: no value when the measurement is not open or does not know the bill, and 0
// when the bill exists but has no record in the viewed stage.
std::optional<double> TMaterialModule::BillsGatherQuantity(int billsID) const
{
    const TMeasureModule* measure = TMeasureModule::Of(m_tender);
    const TBillsMeasureData* bills = measure ? measure->MeasureData() : nullptr;
    if (!bills || !bills->IsOpen())
        return std::nullopt;
    const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(bills->Tree().FindNode(billsID));
    if (!node)
        return std::nullopt;
    const TStageRecord* record = stage() ? node->StageRecord() : nullptr;
    return record ? floatOf(record->GatherQuantity()) : 0.0;
}

void TMaterialModule::ForEachMeasuredBill(const std::function<void(int billsID, double gatherQuantity)>& visit) const
{
    const TMeasureModule* measure = TMeasureModule::Of(m_tender);
    const TBillsMeasureData* bills = measure ? measure->MeasureData() : nullptr;
    if (!bills || !bills->IsOpen())
        return;
    // Asked once for the whole pass, as the viewed stage is the same for every node. Nodes without
    // a stage record are visited too, with quantity 0.
    const bool viewed = stage() != nullptr;
    const TMeasureBillsIDTree& tree = bills->Tree();
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        const TStageRecord* record = viewed ? node->StageRecord() : nullptr;
        visit(node->ID(), record ? floatOf(record->GatherQuantity()) : 0.0);
    }
}

double TMaterialModule::BillsPriceMargin(int billsID) const
{
    const TStageData* viewed = stage();
    // Reads the stored margin and calculates nothing; without a viewed stage or a record for the
    // bill it is 0.
    const TStageRecord* record = viewed ? viewed->FindRecord(billsID) : nullptr;
    return record ? floatOf(record->PM_TotalPrice()) : 0.0;
}

TMeasureConductor* TMaterialModule::conductor() const
{
    const TMeasureModule* measure = TMeasureModule::Of(m_tender);
    TBillsMeasureData* bills = measure ? measure->MeasureData() : nullptr;
    return bills && bills->IsOpen() ? &bills->Conductor() : nullptr;
}

void TMaterialModule::RecalculateBillsPriceMargin(int billsID)
{
    // Does nothing unless the measurement is open, a stage is viewed and measuring is allowed, so
    // a read-only stage keeps its stored margin.
    if (TMeasureConductor* measured = conductor(); measured && stage() && !IsMeasureReadOnly())
        measured->CalculatePriceMargin(billsID);
}

void TMaterialModule::CalculateStageTotals()
{
    if (TStageData* viewed = stage())
        viewed->CalculateXmjTotals();
}

// ---- the stage's price-margin hook --------------------------------------------------

double TMaterialModule::BillsMaterialDeltaSum(int billsID) const
{
    return m_detailGL->BillsMaterialDeltaSum(billsID);
}

void TMaterialModule::BillsQuantityChanged(int billsID)
{
    if (!m_projectGL->IsOpen() || !m_detailGL->IsOpen())
        return;
    // While this is set, MaterialTotalChanged returns at once. The guard puts the former value
    // back on every way out, exceptions included, so the flag cannot stay set.
    const QScopedValueRollback<bool> following(m_inQuantityChange, true);
    // Only the materials used by this bill are recalculated, and the summary is rebuilt after them
    // because it reads their new values.
    m_projectGL->RecalculateMaterials(m_detailGL->GetBillsMaterials(billsID));
    m_projectGL->BuildGatherRows();
}

std::optional<double> TMaterialModule::MaterialAdjustmentTotal() const
{
    // No value means that there are no materials at all, which the caller can tell apart from an
    // adjustment that adds up to 0.
    if (!m_projectGL->IsOpen() || m_projectGL->nddProjectGL().RecordCount() == 0)
        return std::nullopt;
    return m_projectGL->GetPriceMarginTotal();
}

void TMaterialModule::CalculatePriceMargin()
{
    m_projectGL->CalculatePriceMargin();
}

// The materials' adjustment moved outside a measured change ("价差计算", a
// price or a material quantity edited): node 54 follows.
void TMaterialModule::MaterialTotalChanged()
{
    // The conductor is in the middle of a change here and applies the adjustment itself
    // afterwards; going on would start it a second time from within.
    if (m_inQuantityChange)
        return;
    if (TMeasureConductor* measured = conductor())
        measured->ApplyMaterialAdjustment();
}

// ---- joining ---------------------------------------------------------------------

void AddMaterialModule(TProjectData& tender)
{
    // Without a measurement module there is no stage to adjust, so the tender gets no material
    // module. The measurement therefore has to be added first.
    if (TMeasureModule::Of(tender))
        tender.AddModule(std::make_unique<TMaterialModule>(tender), 140, 80);
}
