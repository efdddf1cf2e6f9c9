/*
 * Keeps two filtered views over the same bills data set, one for marks on the bills themselves and
 * one for marks on their records in the viewed stage. The second takes its mark columns by lookup
 * from the stage's data set, and its filter goes through the measurement tree. Open sets up both
 * views, LinkStage must run again whenever the stage is replaced, and the refresh methods repeat
 * the filtering after marks change.
 */
#include "measure/bookmarks/TBillsBookmarkData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "measure/bookmarks/IBookmarkOwner.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"

namespace
{

const QString kIdxSerialNo = QStringLiteral("idxSerialNo");
const char* const kBillsColumns[] = { "ID", "Code", "B_Code", "Name", "Units" };
const char* const kMarkColumns[] = { "HasBookMark", "MarkMemo" };

} // namespace

TBillsBookmarkData::TBillsBookmarkData(IBookmarkOwner& owner, TndDataSet& bills)
    : m_owner(owner)
    , m_bills(bills)
    , m_billsView(std::make_unique<TndDataView>(QStringLiteral("ndvBillsBookmark")))
    , m_stageView(std::make_unique<TndDataView>(QStringLiteral("ndvStageBookmark")))
{
    m_billsView->OnFilterRecord = [](TndDataRecord* record, bool& accept) {
        accept = booleanOf(static_cast<const TBillsRecord*>(record)->HasBookMark());
    };
    m_stageView->OnFilterRecord = [this](TndDataRecord* record, bool& accept) { accept = hasStageBookmark(record); };
}

TBillsBookmarkData::~TBillsBookmarkData()
{
    // This view's filter calls back into the object, so it is destroyed while the members it uses
    // still exist.
    m_stageView.reset();
    m_billsView.reset();
}

void TBillsBookmarkData::createColumns()
{
    // The columns outlive Close, so a second Open must not add them again.
    if (m_billsView->ColumnCount() > 0)
        return;
    for (const char* name : kBillsColumns) {
        m_billsView->Columns().Add()->SetFieldName(QLatin1String(name));
        m_stageView->Columns().Add()->SetFieldName(QLatin1String(name));
    }
    for (const char* name : kMarkColumns) {
        m_billsView->Columns().Add()->SetFieldName(QLatin1String(name));
        TndViewColumn* lookup = m_stageView->Columns().Add();
        lookup->SetFieldName(QLatin1String(name));
        // The bill's ID is matched with BillsID in the stage: bill 7 shows the mark and memo of
        // the stage record whose BillsID is 7.
        lookup->SetKeyFields(QStringLiteral("ID"));
        lookup->SetLookupKeyFields(QStringLiteral("BillsID"));
        lookup->SetLookupResultField(QLatin1String(name));
    }
}

void TBillsBookmarkData::Open()
{
    for (TndDataView* view : { m_billsView.get(), m_stageView.get() }) {
        view->SetDataSet(&m_bills);
        view->SetIndexName(kIdxSerialNo);
    }
    createColumns();
    // Fields can be resolved only after the data set is assigned and the columns exist, so this
    // stands between those steps and opening.
    m_billsView->Columns().ResolveFields();
    m_stageView->Columns().ResolveFields();
    m_billsView->SetFiltered(true);
    m_stageView->SetFiltered(true);
    m_billsView->Open();
    m_stageView->Open();
}

void TBillsBookmarkData::Close()
{
    m_stageView->Close();
    m_billsView->Close();
}

bool TBillsBookmarkData::IsOpen() const
{
    return m_billsView->Active();
}

void TBillsBookmarkData::LinkStage()
{
    const TBillsMeasureData* measure = m_owner.MeasureData();
    TStageData* stage = measure && m_owner.IsPhaseConnected() ? measure->GetStageData() : nullptr;
    // Without a connected stage the lookup is set to nullptr, so the columns do not hold on to the
    // data set of a former stage.
    for (const char* name : kMarkColumns)
        if (TndViewColumn* column = m_stageView->FindColumn(QLatin1String(name)))
            column->SetLookupDataSet(stage ? &stage->nddStage() : nullptr);
    // The filter depends on the stage, not on the bills, so switching stages changes the accepted
    // rows although no bill has changed.
    RefreshStageBookmarks();
}

void TBillsBookmarkData::RefreshBillsBookmarks()
{
    if (m_billsView->Active())
        m_billsView->Refilter();
}

void TBillsBookmarkData::RefreshStageBookmarks()
{
    if (m_stageView->Active())
        m_stageView->Refilter();
}

bool TBillsBookmarkData::hasStageBookmark(const TndDataRecord* record) const
{
    if (!m_owner.HasPhase() || !m_owner.IsPhaseConnected())
        return false;
    const TBillsMeasureData* measure = m_owner.MeasureData();
    if (!measure)
        return false;
    const int id = integerOf(static_cast<const TBillsRecord*>(record)->ID());
    // Goes from the bill's ID to its tree node and on to the linked stage record. The records must
    // be linked to the nodes before filtering; a missing node or link counts as unmarked.
    const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(measure->Tree().FindNode(id));
    const TStageRecord* stage = node ? node->StageRecord() : nullptr;
    return stage && booleanOf(stage->HasBookMark());
}
