/*
 * Keeps the one-off items in a data set backed by one table and shows them through a view sorted
 * by serial number. The constructor wires provider, data set and view together and hooks the
 * events; Open then supplies the connection and loads. New rows are numbered and stamped with the
 * period and stage in which they were added, and that period later decides whether a row with an
 * amount may be deleted. Typed text passes through the shared checks before the view stores it.
 */
#include "measure/othermeasure/TOtherMeasureOnceData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/RecordKeys.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/othermeasure/IOtherMeasureOwner.h"
#include "measure/othermeasure/OtherMeasureText.h"
#include "platform/UserInteraction.h"

namespace
{

const QString kIdxID = QStringLiteral("idxID");
const QString kIdxSerial = QStringLiteral("idxSerial");
const QString kID = QStringLiteral("ID");
const QString kSerialNo = QStringLiteral("SerialNo");

const char* const kViewColumns[] = { "Code", "Name", "MType", "TotalPrice", "MemoStr", "OmDateTime" };

// The result is used unchecked by the callers that write, so the field must exist in the table.
TndValue* valueOf(const TndDataRecord* record, const char* field)
{
    return record->ValueByName(QLatin1String(field));
}

} // namespace

TOtherMeasureOnceData::TOtherMeasureOnceData(IOtherMeasureOwner& owner)
    : m_owner(owner)
    , m_provider(std::make_unique<TndADOProvider>())
    , m_items(std::make_unique<TndDataSet>(QStringLiteral("nddOnce")))
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvOnce")))
{
    m_provider->SetTableName(QStringLiteral("OtherMeasureOnce"));
    m_items->SetProvider(m_provider.get());
    m_view->SetDataSet(m_items.get());
    // The add and delete hooks sit on the data set itself, while the text hooks sit on the view.
    m_items->AfterAddRecord = [this](TndDataRecord* record) { afterAddRecord(record); };
    m_items->BeforeDeleteRecord = [this](TndDataRecord* record, bool& allow) { beforeDeleteRecord(record, allow); };
    m_view->OnGetText = [](QString& text, TndDataRecord*, TndValue* value, TndViewColumn*, bool display) {
        blankZeroDisplay(text, value, display);
    };
    m_view->OnSetText = [this](QString& text, TndDataRecord* record, TndValue* value, TndViewColumn*, bool& allow) {
        setText(text, record, value, allow);
    };
}

TOtherMeasureOnceData::~TOtherMeasureOnceData()
{
    // Each object was given a raw pointer to the next one, so the view goes first and the provider
    // last.
    m_view.reset();
    m_items.reset();
    m_provider.reset();
}

void TOtherMeasureOnceData::Open(SqlDatabase& connection)
{
    m_provider->SetConnection(&connection);
    m_items->Open();
    // Indexes and columns are added only when missing, so opening again after Close does not
    // double them.
    if (!m_items->FindIndex(kIdxID))
        m_items->AddIndex(kIdxID, kID);
    if (!m_items->FindIndex(kIdxSerial))
        m_items->AddIndex(kIdxSerial, kSerialNo);
    if (m_view->ColumnCount() == 0) {
        for (const char* name : kViewColumns)
            m_view->Columns().Add()->SetFieldName(QLatin1String(name));
        m_view->Columns().ResolveFields();
    }
    // The index has to exist before the view is told to sort by it.
    m_view->SetIndexName(kIdxSerial);
    m_view->Open();
}

void TOtherMeasureOnceData::Close()
{
    m_view->Close();
    m_items->Close();
}

bool TOtherMeasureOnceData::IsOpen() const
{
    return m_items->Active();
}

void TOtherMeasureOnceData::Save()
{
    m_items->Save();
}

// Both numbers continue from the largest in use: with IDs 1, 2 and 5 the new row gets 6, and the
// gap at 3 stays.
void TOtherMeasureOnceData::afterAddRecord(TndDataRecord* record)
{
    valueOf(record, "ID")->SetAsInteger(LargestKeyValue(*m_items, kIdxID, kID) + 1);
    valueOf(record, "SerialNo")->SetAsInteger(LargestKeyValue(*m_items, kIdxSerial, kSerialNo) + 1);
    valueOf(record, "CreatePhaseID")->SetAsInteger(m_owner.PhaseIndex());
    valueOf(record, "CreateStageID")->SetAsInteger(m_owner.StageIndex());
}

// Both conditions must hold for a refusal. With three periods, an item added in period 2 with an
// amount of 500 is kept; with amount 0, or when added in period 3, it may go. The comparison is
// with the number of periods, not with the viewed one.
QString TOtherMeasureOnceData::DeleteRefusal(const TndDataRecord& record) const
{
    if (floatOf(valueOf(&record, "TotalPrice")) != 0
        && integerOf(valueOf(&record, "CreatePhaseID")) < m_owner.PhaseCount())
        return QStringLiteral("“%1”往期已计量，不允许删除").arg(otherMeasureLabel(record));
    return {};
}

void TOtherMeasureOnceData::beforeDeleteRecord(TndDataRecord* record, bool& allow)
{
    if (const QString refusal = DeleteRefusal(*record); !refusal.isEmpty())
        RejectWithError(allow, refusal);
}

void TOtherMeasureOnceData::setText(QString& text, TndDataRecord* record, TndValue* value, bool& allow)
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
        // The typed text is refused before the row is deleted; afterwards record and value must
        // not be touched, hence the immediate return.
        allow = false;
        m_view->DeleteRecord(record);
        return;
    }
}
