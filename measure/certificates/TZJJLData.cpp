/*
 * Holds the certificates, their detail rows and the typed history as three data sets, each fed by
 * its own provider, and shows the certificates through an indexed view. Open connects and loads
 * them, so it has to come before the lookups. A detail row carries a certificate's ID and one
 * bill's ID, which is how lookups run from a bill to its certificate and back. Edits and deletions
 * reach the history through the view's events: a typed text is written under the certificate's
 * key, and deleting a certificate removes the history rows that match it.
 */
#include "measure/certificates/TZJJLData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "measure/certificates/IZJJLOwner.h"
#include "measure/certificates/ZJJLRecords.h"
#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TStageRecord.h"

#include <bit>

namespace
{

// Index names are looked up per data set, so idxID and idxBillsID can exist on several of them
// without clashing.
const QString kIdxID = QStringLiteral("idxID");
const QString kIdxBillsID = QStringLiteral("idxBillsID");
const QString kIdxHistory = QStringLiteral("idxHistory");
const QString kIdxGatherHistory = QStringLiteral("idxGatherHistory");

// The fields the view shows, in column order. ID and BillsCode are the two that EditableFields
// leaves out, so changes to them are not written to the history.
const char* const kViewColumns[] = { "ID", "BillsCode", "Code", "CertificateCode", "BGLCode", "PegName", "BeginPeg",
    "EndPeg", "FBFXName", "UnitName", "DrawingCode", "FormulaMemo", "RelaFile" };

// The cast is unchecked: it holds for rows of m_zjjl, whose OnGetRecordClass names TZJJLRecord,
// not for history or detail rows.
TZJJLRecord* certificateOf(TndDataRecord* record)
{
    return static_cast<TZJJLRecord*>(record);
}

const TZJJLRecord* certificateOf(const TndDataRecord* record)
{
    return static_cast<const TZJJLRecord*>(record);
}

// Prices compare exactly; 0 and -0 are one price.
quint64 priceBitsOf(double price)
{
    // -0.0 equals 0 but has its sign bit set, so without this step the two would give different
    // keys.
    return std::bit_cast<quint64>(price == 0 ? 0.0 : price);
}

} // namespace

// Hashes the same six members that the key's == compares. Price goes in as bits, so equal keys
// have equal hashes.
size_t TZJJLData::HistoryKeyHash::operator()(const HistoryKey& key) const
{
    return qHashMulti(0, key.billsID, key.type, key.bCode, key.name, key.units, key.priceBits);
}

// Built on the first call and handed out by reference afterwards. viewBeforeValueChange matches
// these names without regard to letter case.
const QStringList& TZJJLData::EditableFields()
{
    static const QStringList fields { QStringLiteral("Code"), QStringLiteral("CertificateCode"),
        QStringLiteral("BGLCode"), QStringLiteral("PegName"), QStringLiteral("BeginPeg"), QStringLiteral("EndPeg"),
        QStringLiteral("FBFXName"), QStringLiteral("UnitName"), QStringLiteral("DrawingCode"),
        QStringLiteral("FormulaMemo"), QStringLiteral("RelaFile") };
    return fields;
}

TZJJLData::TZJJLData(IZJJLOwner& owner)
    : m_owner(owner)
    , m_zjjlProvider(std::make_unique<TndADOProvider>())
    , m_historyProvider(std::make_unique<TndADOProvider>())
    , m_detailProvider(std::make_unique<TndADOProvider>())
    , m_zjjl(std::make_unique<TndDataSet>(QStringLiteral("nddZJJL")))
    , m_history(std::make_unique<TndDataSet>(QStringLiteral("nddHistory")))
    , m_detail(std::make_unique<TndDataSet>(QStringLiteral("nddZJJLDetail")))
    , m_view(std::make_unique<TndDataView>(QStringLiteral("ndvZJJL")))
{
    m_zjjlProvider->SetTableName(QStringLiteral("ZJJL"));
    m_historyProvider->SetTableName(QStringLiteral("ZJJL_History"));
    m_detailProvider->SetTableName(QStringLiteral("ZJJL_Detail"));
    m_zjjl->SetProvider(m_zjjlProvider.get());
    m_history->SetProvider(m_historyProvider.get());
    m_detail->SetProvider(m_detailProvider.get());
    // The record classes are set before any data set opens, because the static casts in this class
    // count on rows of exactly these types.
    m_zjjl->OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TZJJLRecord>(); };
    m_history->OnGetRecordClass
        = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TZJJLHistoryRecord>(); };
    m_detail->OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TZJJLDetailRecord>(); };
    m_view->SetDataSet(m_zjjl.get());
    bindEvents();
}

TZJJLData::~TZJJLData()
{
    // Views before their data sets, data sets before their providers.
    m_view.reset();
    m_detail.reset();
    m_history.reset();
    m_zjjl.reset();
    m_detailProvider.reset();
    m_historyProvider.reset();
    m_zjjlProvider.reset();
}

void TZJJLData::bindEvents()
{
    // The handlers capture this, which stays valid because the class can be neither copied nor
    // moved.
    m_view->BeforeValueChange = [this](TndValue* value, const QVariant& newValue, bool& allow) {
        viewBeforeValueChange(value, newValue, allow);
    };
    m_view->AfterDeleteRecord = [this](TndDataRecord* record) { viewAfterDeleteRecord(record); };
    m_view->OnCurrentChanged = [this](TndDataRecord* record) {
        // Tested at each call, so the callback may be set or cleared at any time after
        // construction.
        if (OnCurrentChanged)
            OnCurrentChanged(record);
    };
}

// ---- open and save -------------------------------------------------------------

void TZJJLData::Open(SqlDatabase& connection)
{
    m_zjjlProvider->SetConnection(&connection);
    m_historyProvider->SetConnection(&connection);
    m_detailProvider->SetConnection(&connection);
    m_zjjl->Open();
    m_history->Open();
    m_detail->Open();
    // The view is set to idxID below, so the indexes have to exist first.
    addMissingIndexes();
    createColumns();
    m_view->SetIndexName(kIdxID);
    m_view->Open();
    upgradeOldCertificates();
}

void TZJJLData::addMissingIndexes()
{
    // An index found under its name is kept as it is, even if its fields differ from those listed
    // here.
    const auto add = [](TndDataSet& dataSet, const QString& name, const QString& fields) {
        if (!dataSet.FindIndex(name))
            dataSet.AddIndex(name, fields);
    };
    add(*m_zjjl, kIdxID, QStringLiteral("ID"));
    add(*m_zjjl, kIdxBillsID, QStringLiteral("BillsID"));
    add(*m_history, kIdxID, QStringLiteral("ID"));
    // Both history indexes end in FieldName, so a full key leads to the text of a single field.
    // findHistory has to pass its values in exactly this order.
    add(*m_history, kIdxHistory, QStringLiteral("BillsID;Type;FieldName"));
    add(*m_history, kIdxGatherHistory, QStringLiteral("BillsID;Type;B_Code;Name;Units;Price;FieldName"));
    add(*m_detail, kIdxID, QStringLiteral("ID"));
    // FindByBills looks certificates up by their bills.
    add(*m_detail, kIdxBillsID, QStringLiteral("BillsID"));
}

void TZJJLData::createColumns()
{
    // Columns left from an earlier Open are kept; adding them again would show each field twice.
    if (m_view->ColumnCount() > 0)
        return;
    for (const char* name : kViewColumns)
        m_view->Columns().Add()->SetFieldName(QLatin1String(name));
    m_view->Columns().ResolveFields();
}

void TZJJLData::Close()
{
    // The view reads from m_zjjl, so it closes before the data sets do.
    m_view->Close();
    m_detail->Close();
    m_history->Close();
    m_zjjl->Close();
}

bool TZJJLData::IsOpen() const
{
    // m_zjjl stands for all three data sets, which Open and Close handle together.
    return m_zjjl->Active();
}

void TZJJLData::Save()
{
    m_zjjl->Save();
    m_history->Save();
    m_detail->Save();
}

// ---- looking up ----------------------------------------------------------------

TndDataRecord* TZJJLData::FindByBills(int billsID) const
{
    if (!m_zjjl->Active())
        return nullptr;
    // Without detail rows the certificate's own BillsID is the only link. Once there is any detail
    // row, the details alone decide: a row with BillsID 12 and ID 3 leads to certificate 3, and a
    // bill without a row gives nullptr even if a certificate names it in BillsID.
    if (m_detail->RecordCount() == 0)
        return m_zjjl->FindKey(kIdxBillsID, billsID);
    const auto* detail = static_cast<const TZJJLDetailRecord*>(m_detail->FindKey(kIdxBillsID, billsID));
    return detail ? m_zjjl->FindKey(kIdxID, integerOf(detail->ID())) : nullptr;
}

QList<int> TZJJLData::BillsOf(const TndDataRecord* certificate) const
{
    QList<int> bills;
    const TndIndex* index = certificate ? m_detail->FindIndex(kIdxID) : nullptr;
    if (!index)
        return bills;
    const int id = integerOf(certificateOf(certificate)->ID());
    // Rows with the same ID lie side by side in the index, so the walk stops at the first other
    // ID. With IDs 1, 2, 2, 5 and id 2 it starts at position 1, reads positions 1 and 2 and stops
    // at 3. A negative position skips the loop.
    for (int p = index->FindKeyIndex(id); p >= 0 && p < index->RecordCount(); ++p) {
        const auto* detail = static_cast<const TZJJLDetailRecord*>(index->Records(p));
        if (integerOf(detail->ID()) != id)
            break;
        bills << integerOf(detail->BillsID());
    }
    return bills;
}

double TZJJLData::SumStageField(const TndDataRecord* certificate, const QString& fieldName) const
{
    const TBillsMeasureData* measure = m_owner.MeasureData();
    const TStageData* stage = measure ? measure->GetStageData() : nullptr;
    if (!certificate || !stage)
        return 0;
    const RoundingDigits digits = m_owner.Digits();
    // An amount keeps the amount digits, a quantity the quantity digits.
    const bool amount = fieldName.contains(QLatin1String("TotalPrice"), Qt::CaseInsensitive);
    double sum = 0;
    for (const int billsID : BillsOf(certificate)) {
        const TStageRecord* record = stage->FindRecord(billsID);
        if (!record)
            continue;
        const double x = floatOf(record->ValueByName(fieldName));
        // Rounding at each step can differ from rounding the total: with two quantity digits,
        // 1.004 and 1.004 give 1.00 and then 2.00, while 2.008 rounded once would give 2.01.
        sum = amount ? RoundTotalPrice(digits, sum + x) : RoundQuantity(digits, sum + x);
    }
    return sum;
}

void TZJJLData::LocateBillsOfCurrent()
{
    TBillsMeasureData* measure = m_owner.MeasureData();
    const TndDataRecord* current = m_view->Current();
    if (!measure || !current)
        return;
    // A bill that the tree does not hold leaves the measurement view where it is.
    if (const TndIDTreeNode* node = measure->Tree().FindNode(integerOf(certificateOf(current)->BillsID())))
        measure->ndvBillsMeasure().GotoRecord(node->GetRecord());
}

QString TZJJLData::DefaultCode(int n) const
{
    return defaultCodePrefix() + QString::number(n);
}

QString TZJJLData::defaultCodePrefix() const
{
    QString prefix = m_owner.TenderZJJLPreText();
    // The dash is added only where the tender's text lacks one: in period 4 both "A3" and "A3-"
    // give "A3-4-", and an empty text gives "4-" rather than "-4-".
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('-')))
        prefix += QLatin1Char('-');
    return prefix + QString::number(m_owner.PhaseIndex()) + QLatin1Char('-');
}

// ---- the history ---------------------------------------------------------------

TZJJLData::HistoryKey TZJJLData::historyKeyOf(const TndDataRecord& record) const
{
    const TZJJLRecord& certificate = *certificateOf(&record);
    HistoryKey key;
    key.type = integerOf(certificate.Type());
    // Gathered certificates can share a gather node, so the group's code, name, units and price
    // complete the key. For the other types these stay empty, so a changed name or price does not
    // cut them off from their history.
    if (key.type == kGathered) {
        key.billsID = integerOf(certificate.GatherBillsID());
        key.bCode = textOf(certificate.B_Code());
        key.name = textOf(certificate.Name());
        key.units = textOf(certificate.Units());
        key.priceBits = priceBitsOf(floatOf(certificate.Price()));
    } else {
        key.billsID = integerOf(certificate.BillsID());
    }
    return key;
}

TndDataRecord* TZJJLData::findHistory(const HistoryKey& key, const QString& fieldName) const
{
    if (key.type != kGathered)
        return m_history->FindKey(kIdxHistory, QVariantList { key.billsID, key.type, fieldName });
    // The bits turn back into a double because this index is keyed by the Price column itself; -0
    // has already become 0 in the key.
    return m_history->FindKey(kIdxGatherHistory,
        QVariantList {
            key.billsID, key.type, key.bCode, key.name, key.units, std::bit_cast<double>(key.priceBits), fieldName });
}

void TZJJLData::writeHistory(const TndDataRecord& certificate, const QString& fieldName, const QString& text)
{
    const HistoryKey key = historyKeyOf(certificate);
    TndDataRecord* found = findHistory(key, fieldName);
    auto* row = static_cast<TZJJLHistoryRecord*>(found);
    if (!row) {
        // A new row gets the largest ID plus one: 3, 7 and 5 give 8, and an empty table gives 1.
        // The scan covers the whole table but runs only when a field has no history row yet.
        int largest = 0;
        for (int i = 0; i < m_history->RecordCount(); ++i)
            largest = std::max(largest, integerOf(static_cast<TZJJLHistoryRecord*>(m_history->Records(i))->ID()));
        row = static_cast<TZJJLHistoryRecord*>(m_history->AddRecord(true));
        if (!row)
            return;
        const TZJJLRecord& source = *certificateOf(&certificate);
        row->ID()->SetAsInteger(largest + 1);
        row->BillsID()->SetAsInteger(key.billsID);
        row->Type()->SetAsInteger(key.type);
        row->FieldName()->SetAsString(fieldName);
        row->B_Code()->SetAsString(textOf(source.B_Code()));
        row->Name()->SetAsString(textOf(source.Name()));
        row->Units()->SetAsString(textOf(source.Units()));
        row->Price()->SetAsFloat(floatOf(source.Price()));
        row->EndUpdate();
    }
    // Reached for new and found rows alike, so a later text goes into the same row instead of
    // adding a second one.
    TMeasureBaseRecord::UpdateStringValue(row->FieldValue(), text);
}

void TZJJLData::viewBeforeValueChange(TndValue* value, const QVariant& newValue, bool&)
{
    TndDataRecord* record = value->DataRecord();
    if (record->DataSet() != m_zjjl.get() || !EditableFields().contains(value->FieldName(), Qt::CaseInsensitive))
        return;
    const QString text = ndIsNull(newValue) ? QString() : newValue.toString();
    // The event comes before the new value is stored, so AsString still gives the old text and an
    // unchanged text writes nothing. The handler leaves the allow flag alone and so never blocks
    // an edit itself.
    if (text == value->AsString() || m_owner.IsPhaseReadOnly())
        return;
    writeHistory(*record, value->FieldName(), text);
}

void TZJJLData::viewAfterDeleteRecord(TndDataRecord* record)
{
    if (!record || record->DataSet() != m_zjjl.get())
        return;
    // The deleted record's fields are still read here, so it has to stay alive until this handler
    // returns.
    const TZJJLRecord& certificate = *certificateOf(record);
    const int type = integerOf(certificate.Type());
    const bool gathered = type == kGathered;
    const int billsID = integerOf(gathered ? certificate.GatherBillsID() : certificate.BillsID());
    // Rows are collected first and deleted afterwards, because deleting inside the loop would
    // change the list being walked. The field name is not compared, so the texts of all fields go
    // together.
    std::vector<TndDataRecord*> doomed;
    for (TndDataRecord* candidate : m_history->GetRecordList()) {
        const auto& row = *static_cast<const TZJJLHistoryRecord*>(candidate);
        if (integerOf(row.BillsID()) != billsID || integerOf(row.Type()) != type)
            continue;
        // Gathered rows must also match the group. Prices less than 0.00001 apart count as equal:
        // 12.5 matches 12.500001 but not 12.51.
        if (gathered
            && (textOf(row.B_Code()) != textOf(certificate.B_Code()) || textOf(row.Name()) != textOf(certificate.Name())
                || textOf(row.Units()) != textOf(certificate.Units())
                || std::abs(floatOf(row.Price()) - floatOf(certificate.Price())) >= 0.00001))
            continue;
        doomed.push_back(candidate);
    }
    for (TndDataRecord* row : doomed)
        m_history->DeleteRecord(row);
}
