/*
 * Keeps the items measured per period, whose records hold the amounts of the viewed period and
 * stage only. LoadPhaseDetail replaces these amounts from OMPhaseDetail, and Save writes them back
 * under the period and stage the owner reports, so a save must come before the view moves on. A
 * typed current amount passes the shared text check, is stored by the view and then triggers the
 * recalculation of the totals. Deleted items are filtered out of the view but stay in the data
 * set.
 */
#include "measure/othermeasure/TOtherMeasurePhaseData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/RecordKeys.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/othermeasure/IOtherMeasureOwner.h"
#include "measure/othermeasure/OtherMeasureText.h"
#include "platform/SqlDatabase.h"
#include "platform/UserInteraction.h"
#include "project/records/TOMPhaseRecord.h"

#include <QHash>

namespace
{

const QString kIdxID = QStringLiteral("idxID");
const QString kIdxSerial = QStringLiteral("idxSerial");
const QString kID = QStringLiteral("ID");
const QString kSerialNo = QStringLiteral("SerialNo");
const QString kDeleted = QStringLiteral("Deleted");

// The stage whose OMPhaseDetail rows repeat the stage saved last.
constexpr int kPeriodStage = -1;

const char* const kViewColumns[] = { "Code", "Name", "MType", "TotalPrice", "MemoStr", "CreatePhaseID", "CurTotalPrice",
    "PreTotalPrice", "EndTotalPrice", "AddTotalPrice" };

// The unchecked cast holds only because the constructor makes the data set create its records as
// TOMPhaseRecord.
TOMPhaseRecord& itemOf(TndDataRecord* record)
{
    return *static_cast<TOMPhaseRecord*>(record);
}

const TOMPhaseRecord& itemOf(const TndDataRecord& record)
{
    return static_cast<const TOMPhaseRecord&>(record);
}

} // namespace

TOtherMeasurePhaseData::TOtherMeasurePhaseData(IOtherMeasureOwner& owner)
    : m_owner(owner)
    , m_provider(std::make_unique<TndADOProvider>())
    , m_items(std::make_unique<TndDataSet>(QStringLiteral("nddPhase")))
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvPhase")))
{
    m_provider->SetTableName(QStringLiteral("OtherMeasurePhase"));
    m_items->SetProvider(m_provider.get());
    // Has to be set before Open loads the first record, since itemOf relies on this class.
    m_items->OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TOMPhaseRecord>(); };
    m_view->SetDataSet(m_items.get());
    bindEvents();
}

TOtherMeasurePhaseData::~TOtherMeasurePhaseData()
{
    m_view.reset();
    m_items.reset();
    m_provider.reset();
}

void TOtherMeasurePhaseData::bindEvents()
{
    // LoadPhaseDetail takes this handler off for the time of its writes and puts it back
    // afterwards.
    m_items->AfterValueChanged = [this](TndValue* value) { afterValueChanged(value); };
    // Numbering hangs on the view here, so a row added directly to the data set does not pass
    // through this handler.
    m_view->BeforeAddRecord = [this](TndDataRecord* record, bool&) { beforeAddRecord(record); };
    m_view->BeforeDeleteRecord = [this](TndDataRecord* record, bool& allow) { beforeDeleteRecord(record, allow); };
    // With hiding switched off, accept keeps the value it came in with.
    m_view->OnFilterRecord = [this](TndDataRecord* record, bool& accept) {
        if (m_hideDeleted)
            accept = !booleanOf(record->ValueByName(kDeleted));
    };
    m_view->OnGetText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn*, bool display) {
        blankZeroDisplay(text, value, display);
    };
    m_view->OnSetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn*, bool& allow) {
        setText(text, record, value, allow);
    };
}

// ---- open and save -------------------------------------------------------------

void TOtherMeasurePhaseData::Open(SqlDatabase& connection)
{
    m_connection = &connection;
    m_provider->SetConnection(&connection);
    m_items->Open();
    if (!m_items->FindIndex(kIdxID))
        m_items->AddIndex(kIdxID, kID);
    if (!m_items->FindIndex(kIdxSerial))
        m_items->AddIndex(kIdxSerial, kSerialNo);
    if (m_view->ColumnCount() == 0) {
        for (const char* name : kViewColumns)
            m_view->Columns().Add()->SetFieldName(QLatin1String(name));
        m_view->Columns().ResolveFields();
    }
    m_view->SetIndexName(kIdxSerial);
    m_view->SetFiltered(m_hideDeleted);
    m_view->Open();
    // Comes last because it returns without loading unless the items are active and the connection
    // is set.
    LoadPhaseDetail();
}

void TOtherMeasurePhaseData::Close()
{
    m_view->Close();
    m_items->Close();
}

bool TOtherMeasurePhaseData::IsOpen() const
{
    return m_items->Active();
}

void TOtherMeasurePhaseData::Save()
{
    // The connection is set by Open, so a save before the first Open does nothing.
    if (!m_connection)
        return;
    // The items first: the period rows are read from the table.
    m_items->Save();
    // When the viewed stage is read-only the items are still saved, but its stored amounts stay
    // untouched.
    if (m_owner.IsMeasureEditable())
        writePhaseDetail();
}

// Replaces the rows by deleting and inserting, so repeated saves leave no duplicates. The amounts
// are copied inside the database from OtherMeasurePhase, not from the records in memory.
void TOtherMeasurePhaseData::writePhaseDetail()
{
    SqlDatabase& db = *m_connection;
    SqlTransaction transaction(db);
    // Clears the rows, in all periods, of items that are no longer in the table.
    db.execute(QStringLiteral("DELETE FROM OMPhaseDetail WHERE ID NOT IN (SELECT DISTINCT ID FROM OtherMeasurePhase)"));
    const int phase = m_owner.PhaseIndex();
    // Viewing stage 1 of period 4 writes the same amounts twice, as (4, 1) and as (4, -1).
    for (const int stage : { m_owner.StageIndex(), kPeriodStage }) {
        db.execute(QStringLiteral("DELETE FROM OMPhaseDetail WHERE PhaseID = ? AND StageID = ?"), { phase, stage });
        // A Deleted flag left empty counts as not deleted.
        db.execute(QStringLiteral("INSERT INTO OMPhaseDetail (ID, PhaseID, StageID, PreTotalPrice, CurTotalPrice, "
                                  "EndTotalPrice) SELECT ID, ?, ?, PreTotalPrice, CurTotalPrice, EndTotalPrice "
                                  "FROM OtherMeasurePhase WHERE IFNULL(Deleted, 0) = 0"),
            { phase, stage });
    }
    // Reached only when both stages are written; an error on the way skips it.
    transaction.commit();
}

// Reads all stored rows into a hash by item ID first, then walks the items once, so that items
// without a row are reached too. AddTotalPrice is not loaded and keeps its value.
void TOtherMeasurePhaseData::LoadPhaseDetail()
{
    if (!m_items->Active() || !m_connection)
        return;
    struct Amounts {
        double pre = 0;
        double cur = 0;
        double end = 0;
    };
    QHash<int, Amounts> rows;
    SqlStatement select = m_connection->prepare(QStringLiteral(
        "SELECT ID, PreTotalPrice, CurTotalPrice, EndTotalPrice FROM OMPhaseDetail WHERE PhaseID = ? AND StageID = ?"));
    select.bindAll({ m_owner.PhaseIndex(), m_owner.StageIndex() });
    while (select.step())
        rows.insert(select.value(0).toInt(),
            { select.value(1).toDouble(), select.value(2).toDouble(), select.value(3).toDouble() });

    // The amount rule stays off while the stored amounts come in, and comes
    // back also after an error.
    struct RuleOff {
        TndDataSet& items;
        TndValueEvent rule;
        explicit RuleOff(TndDataSet& set)
            : items(set)
            , rule(std::move(set.AfterValueChanged))
        {
            items.AfterValueChanged = nullptr;
        }
        // Runs on every way out of the function, so typing recalculates again even after an
        // exception.
        ~RuleOff() { items.AfterValueChanged = std::move(rule); }
    } ruleOff(*m_items);
    // Declared after ruleOff and therefore released before it, so the amount rule is still off
    // when the update bracket closes.
    TndDataSet::UpdateGuard bracket(*m_items);
    for (TndDataRecord* record : m_items->GetRecordList()) {
        TOMPhaseRecord& item = itemOf(record);
        // An ID without a row yields default amounts of 0, which clears what the previously viewed
        // stage left in the record.
        const Amounts amounts = rows.value(integerOf(item.ID()));
        TMeasureBaseRecord::UpdateFloatValue(item.PreTotalPrice(), amounts.pre);
        TMeasureBaseRecord::UpdateFloatValue(item.CurTotalPrice(), amounts.cur);
        TMeasureBaseRecord::UpdateFloatValue(item.EndTotalPrice(), amounts.end);
    }
}

// ---- amounts -------------------------------------------------------------------

void TOtherMeasurePhaseData::CalculateAll()
{
    // Walks the data set and not the view, so hidden deleted items are calculated as well.
    for (TndDataRecord* record : m_items->GetRecordList())
        updateTotals(*record);
}

// Rounding the sum also removes floating-point residue: at two digits, 0.1 + 0.2 is stored as 0.3.
// Writing End and Add does not start the calculation again, because afterValueChanged reacts to
// CurTotalPrice alone.
void TOtherMeasurePhaseData::updateTotals(TndDataRecord& record)
{
    TOMPhaseRecord& item = itemOf(&record);
    const double end = RoundTotalPrice(m_owner.Digits(), floatOf(item.PreTotalPrice()) + floatOf(item.CurTotalPrice()));
    TMeasureBaseRecord::UpdateFloatValue(item.EndTotalPrice(), end);
    TMeasureBaseRecord::UpdateFloatValue(item.AddTotalPrice(), end);
}

// A change of PreTotalPrice does not pass this test; its effect on the totals waits for
// CalculateAll or the next change of the current amount.
void TOtherMeasurePhaseData::afterValueChanged(TndValue* value)
{
    if (value->FieldName().compare(QLatin1String("CurTotalPrice"), Qt::CaseInsensitive) == 0)
        updateTotals(*value->DataRecord());
}

void TOtherMeasurePhaseData::SetHideDeleted(bool hide)
{
    // The flag is set before the filter is switched, because the filter handler reads it.
    m_hideDeleted = hide;
    m_view->SetFiltered(hide);
}

// ---- adding, deleting and typing -----------------------------------------------

void TOtherMeasurePhaseData::beforeAddRecord(TndDataRecord* record)
{
    TOMPhaseRecord& item = itemOf(record);
    // One more than the largest in use, so IDs 1, 2 and 5 are followed by 6.
    item.ID()->SetAsInteger(LargestKeyValue(*m_items, kIdxID, kID) + 1);
    item.SerialNo()->SetAsInteger(LargestKeyValue(*m_items, kIdxSerial, kSerialNo) + 1);
    // DeleteRefusal compares these two stamps with the viewed period and stage.
    item.CreatePhaseID()->SetAsInteger(m_owner.PhaseIndex());
    item.CreateStageID()->SetAsInteger(m_owner.StageIndex());
}

// The earlier amount is tested first and decides which text is shown. Viewing period 3, stage 1,
// an item added in period 3, stage 0 is refused by the second test even with no earlier amount.
// The current amount plays no part: an item added in the viewed stage may go although it has one.
QString TOtherMeasurePhaseData::DeleteRefusal(const TndDataRecord& record) const
{
    const TOMPhaseRecord& item = itemOf(record);
    if (floatOf(item.PreTotalPrice()) != 0)
        return QStringLiteral("“%1”往期已计量，不允许删除").arg(otherMeasureLabel(record));
    if (integerOf(item.CreatePhaseID()) != m_owner.PhaseIndex()
        || integerOf(item.CreateStageID()) != m_owner.StageIndex())
        return QStringLiteral("“%1”为往期添加数据，不允许删除").arg(otherMeasureLabel(record));
    return {};
}

void TOtherMeasurePhaseData::beforeDeleteRecord(TndDataRecord* record, bool& allow)
{
    if (const QString refusal = DeleteRefusal(*record); !refusal.isEmpty())
        RejectWithError(allow, refusal);
}

// The check may rewrite text in place, so on Accept the view receives the rounded number and not
// what was typed.
void TOtherMeasurePhaseData::setText(QString& text, TndDataRecord* record, TndValue* value, bool& allow)
{
    if (!record || !value)
        return;
    switch (checkOtherMeasureText(*record, *value, text, m_owner.Digits())) {
    case OtherMeasureInput::Accept:
        return;
    case OtherMeasureInput::Refuse:
        allow = false;
        return;
    case OtherMeasureInput::RefuseAndDelete:
        // Refused first, then deleted: nothing may use record or value once the row is gone.
        allow = false;
        m_view->DeleteRecord(record);
        return;
    }
}
