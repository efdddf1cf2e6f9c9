/*
 * Keeps the DetailGL rows in memory, each linked to its material record, and answers which
 * materials a bill uses and which bills use a material. Lookups of a single bill or material walk
 * a named index, while the sums and passes of a full calculation read a cached grouping of the
 * rows by bill. The data set's handlers and a watch only mark that grouping stale, and the next
 * reader builds it again. Open has to come first, because it adds the indexes the lookups need and
 * links the rows. New rows are made through addRow, and the handlers refuse to delete a locked row
 * or change its quantity.
 */
#include "measure/materials/TDetailGLData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "measure/TDataSetWatch.h"
#include "measure/materials/IMaterialOwner.h"
#include "measure/materials/MaterialColumns.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/MeasureKind.h"
#include "platform/UserInteraction.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <algorithm>

using namespace MaterialColumns;

namespace
{

const QString kTableName = QStringLiteral("DetailGL");
const QString kIndexView = QStringLiteral("idxView");
const QString kIndexFind = QStringLiteral("idxFind");
const QString kIndexBillsID = QStringLiteral("idxBillsID");
const QString kIndexID = QStringLiteral("idxID");
const QString kIndexGLID = QStringLiteral("idxGLID");

// The cast holds because OnGetRecordClass, set in the constructor, makes the data set create its
// records as TDetailGLRecord.
TDetailGLRecord* detailRecord(TndDataRecord* record)
{
    return static_cast<TDetailGLRecord*>(record);
}

// The values the grouping of the rows by bill holds.
bool isGrouped(const TDetailGLRecord& row, const TndValue* value)
{
    return value == row.BillsID() || value == row.GLID() || value == row.Quantity();
}

} // namespace

// The rows of every bill, each bill's in stored order, one after the other in
// one list with each row's material and quantity: by bill ID through an array
// of offsets when the IDs are dense enough, else through a hash. Made again
// whenever a row may have come, gone, changed bill, material or quantity.
class TDetailGLData::BillsGroups
{
public:
    using Uses = std::span<const TMaterialUse>;

    // Reads the bill IDs once to choose the store, then fills only that one. Both ways walk the
    // rows in stored order, which keeps each bill's rows in that order.
    explicit BillsGroups(const TndDataSet& rows)
    {
        const int count = rows.RecordCount();
        std::vector<int> ids(static_cast<size_t>(count), 0);
        int maxID = -1;
        bool negative = false;
        for (int i = 0; i < count; ++i) {
            const int id = integerOf(detailRecord(rows.Records(i))->BillsID());
            ids[size_t(i)] = id;
            maxID = std::max(maxID, id);
            negative = negative || id < 0;
        }
        // The array may have up to eight slots per row plus 1024, so 100 rows allow IDs up to
        // 1824. A larger ID would waste memory on empty slots, and a negative one cannot be an
        // array position, so either sends all the rows to the hash.
        m_dense = !negative && maxID <= 8 * count + 1024;
        if (!m_dense) {
            for (int i = 0; i < count; ++i)
                m_hash[ids[size_t(i)]].push_back(useOf(rows.Records(i)));
            m_sortedIDs = m_hash.keys();
            std::sort(m_sortedIDs.begin(), m_sortedIDs.end());
            return;
        }
        // A counting sort. For the bill IDs 3, 1, 3 the counts, each stored one place above its
        // ID, are 0 0 1 0 2, and their running sums are 0 0 1 1 3: bill 1 has slot 0, bill 3 has
        // slots 1 and 2, and bill 2 has none. Without rows maxID stays -1 and a single offset
        // remains, for which of() finds nothing.
        m_offsets.assign(size_t(maxID) + 2, 0);
        for (int id : ids)
            ++m_offsets[size_t(id) + 1];
        for (size_t k = 1; k < m_offsets.size(); ++k)
            m_offsets[k] += m_offsets[k - 1];
        m_uses.resize(size_t(count));
        // The next free slot of each bill. It is a copy because filling advances it, while
        // m_offsets must keep the starts for the lookups.
        std::vector<int> next(m_offsets.begin(), m_offsets.end() - 1);
        for (int i = 0; i < count; ++i)
            m_uses[size_t(next[size_t(ids[size_t(i)])]++)] = useOf(rows.Records(i));
    }

    // The span points into this object's own storage and ends with it, so callers must not keep it
    // across a change of the rows. An unknown bill gives an empty span.
    Uses of(int billsID) const
    {
        if (!m_dense) {
            const auto found = m_hash.constFind(billsID);
            return found == m_hash.constEnd() ? Uses() : Uses(*found);
        }
        if (billsID < 0 || size_t(billsID) + 1 >= m_offsets.size())
            return {};
        const int first = m_offsets[size_t(billsID)];
        return Uses(m_uses).subspan(size_t(first), size_t(m_offsets[size_t(billsID) + 1] - first));
    }

    // Every bill with rows, in ascending ID.
    template <class Visit> void forEach(Visit visit) const
    {
        // A hash has no useful order, so the sorted ID list supplies the ascending one; in the
        // array the position is the ID itself.
        if (!m_dense) {
            for (int id : m_sortedIDs)
                visit(id, Uses(m_hash[id]));
            return;
        }
        for (size_t id = 0; id + 1 < m_offsets.size(); ++id)
            if (m_offsets[id + 1] > m_offsets[id])
                visit(int(id), of(int(id)));
    }

private:
    // Link and quantity are copied when the grouping is made, so a change of either must make it
    // stale. Prices are read later through the material pointer and need no new grouping.
    static TMaterialUse useOf(TndDataRecord* record)
    {
        const TDetailGLRecord* row = detailRecord(record);
        return { row, row->Material(), floatOf(row->Quantity()) };
    }

    // Tells which store is filled: m_offsets with m_uses, or m_hash with m_sortedIDs. The other
    // pair stays empty.
    bool m_dense = true;
    // The rows of bill b lie in m_uses from m_offsets[b] up to, but not including, m_offsets[b +
    // 1].
    std::vector<int> m_offsets;
    std::vector<TMaterialUse> m_uses;
    QHash<int, std::vector<TMaterialUse>> m_hash;
    QList<int> m_sortedIDs;
};

TDetailGLData::TDetailGLData(IMaterialOwner& owner)
    : m_owner(owner)
    , m_provider(std::make_unique<TndADOProvider>())
    , m_rows(std::make_unique<TndDataSet>(QStringLiteral("nddDetailGL")))
{
    m_provider->SetTableName(kTableName);
    m_rows->SetProvider(m_provider.get());
    m_rows->OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TDetailGLRecord>(); };
    m_rows->BeforeAddRecord = [this](TndDataRecord*, bool&) { forgetGroups(); };
    m_rows->BeforeDeleteRecord = [this](TndDataRecord* record, bool& allow) { beforeDeleteRecord(record, allow); };
    m_rows->BeforeValueChange
        = [this](TndValue* value, const QVariant&, bool& allow) { beforeValueChange(value, allow); };
    // Rows added or deleted (told before the after-delete handlers run),
    // reloads, emptied tables, closed brackets and changes of a grouped value
    // that came without the value events.
    m_watch = std::make_unique<TDataSetWatch>(m_rows.get(), [this](const TndValue* value, const TndDataRecord*) {
        if (!value || isGrouped(*detailRecord(value->DataRecord()), value))
            forgetGroups();
    });
}

TDetailGLData::~TDetailGLData()
{
    // The grouping points at records and the watch at the data set, which in turn uses the
    // provider, so each goes before what it refers to.
    m_byBills.reset();
    m_watch.reset();
    m_rows.reset();
    m_provider.reset();
}

// ---- open, close, save ---------------------------------------------------------

void TDetailGLData::Open(SqlDatabase& connection)
{
    m_provider->SetConnection(&connection);
    m_rows->Open();
    // A grouping made before the load would point at other records, so it counts as stale from
    // here on.
    m_groupsStale = true;
    addMissingIndexes();
    LinkMaterials();
}

void TDetailGLData::Close()
{
    // The grouping holds pointers to the records, so it is dropped with them and not just marked
    // stale.
    m_rows->Close();
    m_byBills.reset();
    m_groupsStale = true;
}

bool TDetailGLData::IsOpen() const
{
    return m_rows->Active();
}

// Adds only the indexes not found by name, so opening again adds none twice. rowsOf, nextID and
// AddMaterials depend on them.
void TDetailGLData::addMissingIndexes()
{
    const std::pair<const QString&, QString> indexes[] = {
        { kIndexView, QStringLiteral("BillsID;Code") },
        { kIndexFind, QStringLiteral("BillsID;GLID") },
        { kIndexBillsID, kBillsID },
        { kIndexID, kID },
        { kIndexGLID, kGLID },
    };
    for (const auto& [name, fields] : indexes)
        if (!m_rows->FindIndex(name))
            m_rows->AddIndex(name, fields);
}

void TDetailGLData::LinkMaterials()
{
    const TProjectGLData* materials = m_owner.ProjectGLData();
    const bool open = materials && materials->IsOpen();
    for (int i = 0; i < m_rows->RecordCount(); ++i) {
        TDetailGLRecord* row = detailRecord(m_rows->Records(i));
        // A row gets a null link while the materials are closed. BillsMaterialDeltaSum skips such
        // rows, which is why the materials have to be opened before this table.
        row->SetMaterial(open ? materials->FindRecord(integerOf(row->GLID())) : nullptr);
    }
    // Setting a link changes no column, so no value event reports it, yet the grouping holds a
    // copy of the link.
    m_groupsStale = true;
}

void TDetailGLData::Save()
{
    if (!IsOpen())
        return;
    if (!m_owner.IsPhaseReadOnly()) {
        for (int i = 0; i < m_rows->RecordCount(); ++i) {
            TDetailGLRecord* row = detailRecord(m_rows->Records(i));
            // A bill without a known gather quantity counts as 0.
            const double gather = m_owner.BillsGatherQuantity(integerOf(row->BillsID())).value_or(0);
            // The column keeps whole numbers; an equal one is no change.
            if (floatOf(row->LastBillsQuantity()) != gather)
                row->LastBillsQuantity()->SetAsFloat(gather);
        }
    }
    // The rows are written in a read-only period too; only the refresh of LastBillsQuantity is
    // left out there.
    m_rows->Save();
}

// ---- the rows of a bill or a material ----------------------------------------------

TndIndex& TDetailGLData::index(const QString& name) const
{
    TndIndex* found = m_rows->FindIndex(name);
    if (!found)
        throw EndDataSet(QStringLiteral("调差工料数据未打开。"), QStringLiteral("DetailGL has no index %1").arg(name));
    return *found;
}

// Starts at the position the index finds for the key and goes on while the key stays the same,
// relying on equal keys being neighbours. An unset key ends the run. The result is a list of its
// own, so a caller may delete rows while going through it.
std::vector<TDetailGLRecord*> TDetailGLData::rowsOf(const QString& indexName, int key) const
{
    std::vector<TDetailGLRecord*> rows;
    if (!IsOpen())
        return rows;
    const TndIndex& keys = index(indexName);
    const bool byMaterial = indexName == kIndexGLID;
    for (int i = keys.FindKeyIndex(key); i >= 0 && i < keys.RecordCount(); ++i) {
        TDetailGLRecord* row = detailRecord(keys.Records(i));
        const TndValue* value = byMaterial ? row->GLID() : row->BillsID();
        if (!value || value->IsNull() || integerOf(value) != key)
            break;
        rows.push_back(row);
    }
    return rows;
}

std::vector<TDetailGLRecord*> TDetailGLData::GetBillsMaterials(int billsID) const
{
    return rowsOf(kIndexBillsID, billsID);
}

std::vector<TDetailGLRecord*> TDetailGLData::GetMaterialBills(int glID) const
{
    return rowsOf(kIndexGLID, glID);
}

bool TDetailGLData::HasMaterialRows(int glID) const
{
    return IsOpen() && index(kIndexGLID).FindKeyIndex(glID) >= 0;
}

// Builds the grouping on the first read after a change, so a series of edits costs one rebuild. A
// later rebuild destroys the object returned here, along with the spans taken from it.
const TDetailGLData::BillsGroups& TDetailGLData::billsGroups() const
{
    if (m_groupsStale || !m_byBills) {
        m_byBills = std::make_unique<BillsGroups>(*m_rows);
        m_groupsStale = false;
    }
    return *m_byBills;
}

double TDetailGLData::BillsMaterialDeltaSum(int billsID) const
{
    double sum = 0;
    if (!IsOpen())
        return sum;
    // Quantities 0.5 and 2 with valid price differences 10 and -3 give 5 - 6 = -1. A row without a
    // linked material adds nothing.
    for (const TMaterialUse& use : billsGroups().of(billsID))
        if (use.material)
            sum += use.quantity * floatOf(use.material->ValidDeltaPrice());
    return sum;
}

void TDetailGLData::ForEachBills(
    const std::function<void(int billsID, std::span<const TMaterialUse> uses)>& visit) const
{
    // The visitor must not change rows and then ask for bill sums, as that would replace the
    // grouping while it is being walked.
    if (IsOpen())
        billsGroups().forEach(visit);
}

// ---- attaching materials -----------------------------------------------------------

int TDetailGLData::nextID() const
{
    // With the IDs 1, 2 and 7 the next is 7 + 1 = 8; a gap below the largest is not filled.
    const TndIndex& ids = index(kIndexID);
    // Empty keys sort last: the largest ID is the last one that is set.
    for (int i = ids.RecordCount() - 1; i >= 0; --i) {
        const TndValue* id = detailRecord(ids.Records(i))->ID();
        if (id && !id->IsNull())
            return id->AsInteger() + 1;
    }
    return 1;
}

// Gives the row back with its update still open, so that the caller can set more values before it
// calls EndUpdate. Null means the data set added no row.
TDetailGLRecord* TDetailGLData::addRow(int id, int billsID, TProjectGLRecord* material)
{
    TDetailGLRecord* row = detailRecord(m_rows->AddRecord(true));
    if (!row)
        return nullptr;
    row->ID()->SetAsInteger(id);
    row->BillsID()->SetAsInteger(billsID);
    row->GLID()->SetAsInteger(integerOf(material->ID()));
    row->Code()->SetAsInteger(integerOf(material->Code()));
    row->CreatePhaseID()->SetAsInteger(m_owner.PhaseCount());
    row->SetMaterial(material);
    return row;
}

void TDetailGLData::AddMaterials(int billsID, const std::vector<TProjectGLRecord*>& materials)
{
    if (!IsOpen())
        return;
    QStringList attached;
    for (TProjectGLRecord* material : materials) {
        if (!material)
            continue;
        const QVariantList key { billsID, integerOf(material->ID()) };
        // Looks for the pair of bill and material, so the same material may still be attached to
        // other bills.
        if (m_rows->FindKey(kIndexFind, key)) {
            attached << QStringLiteral("编号：%1 名称：%2").arg(textOf(material->Code()), textOf(material->Name()));
            continue;
        }
        // Each row is finished before the next material is handled, so that nextID and the search
        // above can take it into account.
        if (TDetailGLRecord* row = addRow(nextID(), billsID, material))
            row->EndUpdate();
    }
    if (!attached.isEmpty())
        ShowInfo(QStringLiteral("以下工料已添加至该清单，请勿重复添加：\n") + attached.join(QLatin1Char('\n')));
}

void TDetailGLData::ReplaceBillsMaterials(int billsID, const std::vector<TDetailGLRecord*>& rows)
{
    if (!IsOpen())
        return;
    // Taken before anything changes, since this list serves both the lock check and the deletion.
    // One locked row is enough to leave the whole bill as it is.
    const std::vector<TDetailGLRecord*> own = GetBillsMaterials(billsID);
    for (const TDetailGLRecord* row : own)
        if (integerOf(row->LockedPhaseID()) > 0)
            return;
    // The listed rows are read before any row goes: they may be the bill's own.
    struct Copy {
        TProjectGLRecord* material;
        int glID;
        int code;
        QVariant quantity;
    };
    std::vector<Copy> copies;
    for (const TDetailGLRecord* row : rows) {
        TProjectGLRecord* material = row->Material();
        // A row without a link gets a second chance through its GLID; if that finds no material
        // either, the row is not copied.
        if (!material && m_owner.ProjectGLData())
            material = m_owner.ProjectGLData()->FindRecord(integerOf(row->GLID()));
        if (material)
            copies.push_back(
                { material, integerOf(row->GLID()), integerOf(row->Code()), row->Quantity()->AsVariant() });
    }
    TndDataSet::UpdateGuard update(*m_rows);
    for (TDetailGLRecord* row : own)
        m_rows->DeleteRecord(row);
    // One lookup serves all the copies: after a largest ID of 7 they get 8, 9 and so on. A row
    // that could not be added leaves a gap.
    int id = nextID();
    for (const Copy& copy : copies) {
        TDetailGLRecord* row = addRow(id++, billsID, copy.material);
        if (!row)
            continue;
        // addRow filled in the material's own ID and code; the values of the copied row replace
        // them.
        row->GLID()->SetAsInteger(copy.glID);
        row->Code()->SetAsInteger(copy.code);
        row->Quantity()->SetAsVariant(copy.quantity);
        row->EndUpdate();
    }
}

// ---- data set events -------------------------------------------------------------

// The grouping of the rows is forgotten before a row may come, go or change
// bill, material or quantity, so that the handlers after the change (which
// read it) see the change.
void TDetailGLData::forgetGroups()
{
    m_groupsStale = true;
}

QString TDetailGLData::DeleteRefusal(const TndDataRecord& record) const
{
    const auto& row = static_cast<const TDetailGLRecord&>(record);
    if (integerOf(row.LockedPhaseID()) == 0)
        return {};
    return QStringLiteral("调差工料“%1”已被锁定，不可删除。").arg(Label(record));
}

QString TDetailGLData::Label(const TndDataRecord& record)
{
    const auto& row = static_cast<const TDetailGLRecord&>(record);
    const TProjectGLRecord* material = row.Material();
    // Without a linked material the name is empty, and trimming removes the space left after the
    // code.
    return QStringLiteral("%1 %2").arg(textOf(row.Code()), material ? textOf(material->Name()) : QString()).trimmed();
}

void TDetailGLData::beforeDeleteRecord(TndDataRecord* record, bool& allow)
{
    if (const QString refusal = DeleteRefusal(*record); !refusal.isEmpty())
        RejectWithError(allow, refusal);
    // A refused deletion leaves the rows as they were, so the grouping stays valid.
    if (allow)
        forgetGroups();
}

void TDetailGLData::beforeValueChange(TndValue* value, bool& allow)
{
    TDetailGLRecord* row = detailRecord(value->DataRecord());
    // Of a locked row only the quantity is held here. LockedPhaseID itself stays writable, which
    // TMaterialModule needs when it takes over stored locks.
    if (value == row->Quantity() && integerOf(row->LockedPhaseID()) > 0)
        RejectWithError(allow, QStringLiteral("当前调差工料已被锁定，不可修改数量。"));
    else if (isGrouped(*row, value))
        forgetGroups();
}
