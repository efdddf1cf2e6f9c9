/*
 * Keeps the ledger's bills in one data set of TBillsRecord rows, together with the rules that hold
 * for those rows whichever view edits them. The constructor hangs the handlers on the data set
 * before it is opened; Open then connects, loads and adds the indexes. Lookups by ID go through
 * FindRecord, on which GetNodeValue and the ledger totals build, so they give null or 0 while the
 * data set is closed. Locks for periods and gather ticks are written straight to the records, and
 * Save brings the tree fields up to date before storing.
 */
#include "measure/ledger/TBillsData.h"

#include "dataset/TndADOProvider.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/ILedgerOwner.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsTreeFields.h"
#include "platform/UserInteraction.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/storage/BillsTemplateReader.h"
#include "project/util/AppPaths.h"

#include <algorithm>
#include <iterator>

namespace
{

const QString kTableName = QStringLiteral("Bills");
const QString kIndexID = QStringLiteral("idxID");
const QString kIndexSerialNo = QStringLiteral("idxSerialNo");

// The characters of a formula, which the component columns accept besides
// those of a number.
constexpr char kFormulaChars[] = "%()*+-./0123456789=[]^{}";

// The unchecked cast holds because the constructor names TBillsRecord as the record class of this
// data set. Null stays null.
TBillsRecord* billsRecord(TndDataRecord* record)
{
    return static_cast<TBillsRecord*>(record);
}

} // namespace

TBillsData::TBillsData(ILedgerOwner& owner)
    : m_owner(owner)
    , m_provider(std::make_unique<TndADOProvider>())
    , m_bills(std::make_unique<TndDataSet>(QStringLiteral("nddBills")))
    , m_treeFields(std::make_unique<TBillsTreeFields>(*m_bills))
{
    m_provider->SetTableName(kTableName);
    m_bills->SetProvider(m_provider.get());
    // Has to be set before any record is made, since every cast in billsRecord depends on it.
    m_bills->OnGetRecordClass = [](TndRecordClass& recordClass) { recordClass = ndRecordClass<TBillsRecord>(); };
    m_bills->AfterAddRecord = [this](TndDataRecord* record) { afterAddRecord(*billsRecord(record)); };
    m_bills->BeforeDeleteRecord
        = [this](TndDataRecord* record, bool& allow) { beforeDeleteRecord(*billsRecord(record), allow); };
    EnableDesignQuantityCheck();
}

// The tree fields were built on the data set, so they are released before it.
TBillsData::~TBillsData()
{
    // The data set goes before the provider it is bound to.
    m_treeFields.reset();
    m_bills.reset();
    m_provider.reset();
}

RoundingDigits TBillsData::Digits() const
{
    return m_owner.LedgerDigits();
}

// ---- open, close, save ---------------------------------------------------------

void TBillsData::Open(SqlDatabase& connection)
{
    // The connection is set before opening, because the data set loads through the provider. The
    // provider is given its address, so the caller must keep it alive while the ledger is in use.
    m_provider->SetConnection(&connection);
    m_bills->Open();
    addMissingIndexes();
    setFormulaInputChars();
}

void TBillsData::Close()
{
    m_bills->Close();
}

bool TBillsData::IsOpen() const
{
    return m_bills->Active();
}

void TBillsData::Save()
{
    // The tree fields are derived from the compile tree, so they can be refreshed only while that
    // view is open. It happens before the save so that the new values are stored by the same call.
    if (m_compile && m_compile->IsOpen())
        RefreshTreeFields(m_compile->Tree());
    m_bills->Save();
}

void TBillsData::addMissingIndexes()
{
    // An index already present is kept, so opening again adds no second one. FindRecord finds
    // nothing without the ID index.
    if (!m_bills->FindIndex(kIndexID))
        m_bills->AddIndex(kIndexID, QStringLiteral("ID"));
    if (!m_bills->FindIndex(kIndexSerialNo))
        m_bills->AddIndex(kIndexSerialNo, QStringLiteral("SerialNo"));
}

void TBillsData::setFormulaInputChars()
{
    const TndField* quantity = m_bills->FindField(QStringLiteral("Quantity"));
    if (!quantity)
        return;
    // Starts from the characters Quantity accepts and adds those of formulas, so the component
    // columns take at least what Quantity does. Quantity's own set is not changed.
    TndCharSet chars = quantity->TypeCharSet();
    for (const char* c = kFormulaChars; *c; ++c)
        chars.set(static_cast<unsigned char>(*c));
    for (const char* name :
        { "OrgQuantity", "OrgTotalPrice", "MisQuantity", "MisTotalPrice", "OthQuantity", "OthTotalPrice" }) {
        if (TndField* field = m_bills->FindField(QString::fromLatin1(name)))
            field->SetTypeCharSet(chars);
    }
}

// ---- the template and new periods ----------------------------------------------

void TBillsData::LoadTemplate()
{
    const BillsTemplateReader reader(GetTemplateXlsPath());
    TndDataSet::UpdateGuard update(*m_bills);
    // IDs, parents and next siblings are taken over as the template gives them, so the links
    // between its rows stay valid without renumbering.
    for (const BillsTemplateNode& node : reader.nodes()) {
        TBillsRecord* record = billsRecord(m_bills->AddRecord(true));
        if (!record)
            continue;
        record->ID()->SetAsInteger(node.id);
        record->ParentID()->SetAsInteger(node.parentId);
        record->NextSiblingID()->SetAsInteger(node.nextSiblingId);
        record->Code()->SetAsString(node.code);
        record->B_Code()->SetAsString(node.bCode);
        record->Name()->SetAsString(node.name);
        record->Units()->SetAsString(node.units);
        // Ends the update of the record after all its fields are set; further assignments belong
        // above this call.
        record->EndUpdate();
    }
}

// Locks level and information of every record. The price lock is written both ways: a record whose
// new price is 0 or missing loses a lock it had, whereas TakeOverLocks only adds locks.
void TBillsData::LockForNewPhase()
{
    TndDataSet::UpdateGuard update(*m_bills);
    for (int i = 0; i < m_bills->RecordCount(); ++i) {
        TBillsRecord* record = billsRecord(m_bills->Records(i));
        TMeasureBaseRecord::UpdateBooleanValue(record->LockedLevel(), true);
        TMeasureBaseRecord::UpdateBooleanValue(record->LockedInfo(), true);
        const bool changedPrice = record->NewPrice() && record->NewPrice()->AsFloat() != 0;
        TMeasureBaseRecord::UpdateBooleanValue(record->LockedNewPrice(), changedPrice);
    }
}

void TBillsData::TakeOverLocks()
{
    TndDataSet::UpdateGuard update(*m_bills);
    for (int i = 0; i < m_bills->RecordCount(); ++i) {
        TBillsRecord* record = billsRecord(m_bills->Records(i));
        // Must be read before the lock updates below, which would themselves make the record count
        // as modified.
        const bool edited = record->IsNew() || record->Modified();
        TMeasureBaseRecord::UpdateBooleanValue(record->LockedInfo(), true);
        TMeasureBaseRecord::UpdateBooleanValue(record->LockedLevel(), true);
        // Only sets the lock; one that already stands on a record without a new price is left
        // alone.
        if (record->NewPrice() && record->NewPrice()->AsFloat() != 0)
            TMeasureBaseRecord::UpdateBooleanValue(record->LockedNewPrice(), true);
        // The table holds these locks already: a record without edits of its
        // own is as stored, and the next save need not write it again.
        if (!edited)
            record->MarkSaved();
    }
}

// ---- values of the fixed nodes -------------------------------------------------

TBillsRecord* TBillsData::FindRecord(int id) const
{
    // Testing the index as well as the open state lets callers ask at any time; they get null
    // instead of a failed lookup.
    if (!IsOpen() || !m_bills->FindIndex(kIndexID))
        return nullptr;
    return billsRecord(m_bills->FindKey(kIndexID, id));
}

namespace
{

// A missing record, a missing field and an amount of 0 all give 0, so the result cannot tell
// whether the node exists.
double amountOf(const TBillsRecord* record, BillsAmount kind)
{
    if (!record)
        return 0;
    const TndValue* value = nullptr;
    switch (kind) {
    case BillsAmount::TotalPrice:
        value = record->TotalPrice();
        break;
    case BillsAmount::AddDeal:
        value = record->AddDealTotalPrice();
        break;
    case BillsAmount::AddQc:
        value = record->AddQcTotalPrice();
        break;
    case BillsAmount::AddPc:
        value = record->AddPcTotalPrice();
        break;
    case BillsAmount::AddGather:
        value = record->AddGatherTotalPrice();
        break;
    }
    return value ? value->AsFloat() : 0;
}

} // namespace

double TBillsData::GetNodeValue(int id, BillsAmount kind) const
{
    return amountOf(FindRecord(id), kind);
}

double TBillsData::GetBillsTotal(BillsAmount kind) const
{
    // LedgerTotal chooses which nodes count, and this supplies the wanted amount for each, so all
    // kinds of amount are totalled over the same nodes.
    return LedgerTotal([&](int id) { return GetNodeValue(id, kind); });
}

double TBillsData::LedgerTotal(const std::function<double(int id)>& figureOf) const
{
    // A single one of the template's total items is enough to treat the ledger as built from the
    // template. While the data set is closed none is found, and the result is 0 by way of the test
    // further down.
    const bool templateLedger = std::any_of(std::begin(kLedgerTotalItems), std::end(kLedgerTotalItems),
        [this](int id) { return FindRecord(id) != nullptr; });
    if (templateLedger)
        return LedgerTotalOf(figureOf);
    // A ledger built without the template's items (a workbook of the user's
    // own layout): its total is that of its top items.
    double total = 0;
    if (!IsOpen())
        return total;
    for (int i = 0; i < m_bills->RecordCount(); ++i) {
        const TBillsRecord* record = billsRecord(m_bills->Records(i));
        // Only rows with parent -1 are added, as their amounts already include the rows below. Top
        // items of 100 and 250 give 350, whatever their children hold. Rows without an ID are
        // passed over, since the figure is asked for by ID.
        if (record->ParentID() && record->ParentID()->AsInteger() == -1 && record->ID() && !record->ID()->IsNull())
            total += figureOf(record->ID()->AsInteger());
    }
    return total;
}

int TBillsData::GetMaxID() const
{
    // The search starts at kFirstFreeID, so a ledger that is closed, empty or holds only smaller
    // IDs gives that value. The result is a lower bound for new IDs, not itself a free one.
    int maxID = kFirstFreeID;
    if (!IsOpen())
        return maxID;
    for (int i = 0; i < m_bills->RecordCount(); ++i) {
        if (const TndValue* id = billsRecord(m_bills->Records(i))->ID())
            maxID = std::max(maxID, id->AsInteger());
    }
    return maxID;
}

// ---- rules of the data set -----------------------------------------------------

void TBillsData::DisableDesignQuantityCheck()
{
    // Removes the data set's whole BeforeValueChange handler, so any rule added to
    // beforeValueChange is switched off along with the design quantity check.
    m_bills->BeforeValueChange = nullptr;
    m_designCheckEnabled = false;
}

void TBillsData::EnableDesignQuantityCheck()
{
    m_bills->BeforeValueChange
        = [this](TndValue* value, const QVariant& newValue, bool& allow) { beforeValueChange(value, newValue, allow); };
    m_designCheckEnabled = true;
}

void TBillsData::beforeValueChange(TndValue* value, const QVariant& newValue, bool& allow)
{
    // Matches every field whose name contains this text, in any case, so all such fields share the
    // rule; other fields leave at once.
    if (!value->FieldName().contains(QLatin1String("DgnQuantity"), Qt::CaseInsensitive))
        return;
    // Clearing the field or setting it to 0 is allowed on every row, so a bill can still be rid of
    // a design quantity.
    if (ndIsNull(newValue) || newValue.toDouble() == 0)
        return;
    const TndValue* bCode = billsRecord(value->DataRecord())->B_Code();
    if (bCode && !bCode->AsString().isEmpty())
        RejectWithError(allow, QStringLiteral("仅项目节可以输入设计数量！"));
}

// Stamps each new record with the number of the period open at that moment.
void TBillsData::afterAddRecord(TBillsRecord& record)
{
    if (record.CreatePhaseID())
        record.CreatePhaseID()->SetAsInteger(m_owner.OpenPhaseNumber());
}

// Never refuses the deletion. It runs beforehand because the record's ID is still needed to remove
// its counterpart from the stage; without periods or a stage link nothing is done.
void TBillsData::beforeDeleteRecord(TBillsRecord& record, bool& allow)
{
    Q_UNUSED(allow);
    if (m_owner.PhaseCount() <= 0 || !record.ID())
        return;
    if (IBillsStageLink* stage = m_owner.StageLink())
        stage->DeleteBillsRecord(record.ID()->AsInteger());
}

// ---- ticks of the certificate gather ------------------------------------------

void TBillsData::SpreadGatherZJJL(TndIDTreeNode* node, TndIDTree& tree)
{
    // Passes on the tick the node holds now, so the node's own value must be set before the call.
    // A setting other than 1 or 2 spreads nothing.
    if (!node || !node->GetRecord())
        return;
    const TndValue* tick = billsRecord(node->GetRecord())->IsGatherZJJL();
    if (!tick)
        return;
    const bool ticked = tick->AsBoolean();
    const auto setTick = [ticked](const TndIDTreeNode* other) {
        if (other->GetRecord())
            TMeasureBaseRecord::UpdateBooleanValue(billsRecord(other->GetRecord())->IsGatherZJJL(), ticked);
    };

    switch (m_owner.GatherZJJLSelect()) {
    case 1: {
        // Every work-breakdown item of the node's level under the same
        // level-1 node (for a level-1 node: under its chapter).
        const int level = node->GetLevel();
        // From a node on level 3 the climb ends at its level-1 ancestor, and the level-3 rows
        // below that are ticked. A level-1 node would find no row of its own level below itself,
        // so it goes up one more.
        const TndIDTreeNode* top = node;
        while (top && top->GetLevel() > 1)
            top = top->Parent();
        if (top && level == 1)
            top = top->Parent();
        // A node on level 0 ends here, as does a level-1 node without a parent.
        if (!top || level < 1)
            return;
        // A node's descendants follow it without a gap: with top at position 10 and 6 descendants,
        // rows 11 to 16 are visited.
        const int first = top->FlatIndex() + 1;
        const int last = top->FlatIndex() + top->GetDescendantCount();
        for (int i = first; i <= last; ++i) {
            const TndIDTreeNode* other = tree.GetItem(i);
            if (!other || other->GetLevel() != level || !other->GetRecord())
                continue;
            // Bills on the same level are left out here, whereas setting 2 ticks all siblings
            // whether or not they have a B_Code.
            const TndValue* bCode = billsRecord(other->GetRecord())->B_Code();
            if (!bCode || bCode->AsString().isEmpty())
                setTick(other);
        }
        break;
    }
    case 2: {
        // A top-level node has no parent, so its siblings are taken from the tree's root.
        const TndIDTreeNode* owner = node->Parent() ? node->Parent() : tree.Root();
        for (const TndIDTreeNode* sibling : owner->Children())
            setTick(sibling);
        break;
    }
    default:
        break;
    }
}

int TBillsData::RefreshTreeFields(const TndIDTree& tree)
{
    return m_treeFields->Refresh(tree);
}

// Looks up the leaf's template item itself; a caller that already knows it can use the other
// overload and save the lookup.
bool IsListedBill(const TndIDTreeNode& leaf, bool measured)
{
    return IsListedBill(leaf, LedgerTemplateItemOf(leaf), measured);
}

bool IsListedBill(const TndIDTreeNode& leaf, int templateItem, bool measured)
{
    // A checked cast, unlike billsRecord, because the leaf may come from any tree; a node without
    // a bills record is simply not listed.
    const auto* bills = dynamic_cast<const TBillsRecord*>(leaf.GetRecord());
    if (!bills || !CountsAsBills(templateItem))
        return false;
    const TndValue* bCode = bills->B_Code();
    if (bCode && !bCode->IsNull() && !bCode->AsString().isEmpty())
        return true;
    const TndValue* amount = bills->TotalPrice();
    const bool priced = amount && !amount->IsNull() && amount->AsFloat() != 0;
    // Without a B_Code a row counts only if its ID is from kFirstFreeID upwards and it is measured
    // or has an amount. A row with amount 500 is listed at kFirstFreeID but not at one below it.
    return leaf.ID() >= TBillsData::kFirstFreeID && (measured || priced);
}

QString ListedBillSortKey(const QString& bCode)
{
    // The tilde follows digits and Latin letters in character order, so rows without a code sort
    // behind keys that begin with those.
    return bCode.isEmpty() ? QStringLiteral("~") : MakeCodeSortKey(bCode);
}
