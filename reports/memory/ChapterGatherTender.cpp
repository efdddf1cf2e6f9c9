/*
 * Reads one selected tender for a report by chapters: its ledger leaves with their chapters,
 * single ledger items, the change total and the payment items with their parts. The constructor
 * opens the tender and the destructor releases it. Period values come from the measurement tree's
 * viewed stage where the tender has such a tree, else from m_stage, which period() fills from the
 * last period's table when it has to open that period itself. NotePeriodRead tells the manager
 * once which period and round the figures stand for. The free functions keep no state between
 * calls.
 */
#include "reports/memory/ChapterGatherTender.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPayFormula.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TStaffData.h"
#include "project/util/DealPaymentText.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <algorithm>

namespace
{

TChapterStageValues stageValuesOf(const TStageRecord& record)
{
    TChapterStageValues v;
    v.GatherQuantity = FloatOf(record.GatherQuantity());
    v.GatherTotalPrice = FloatOf(record.GatherTotalPrice());
    v.EndGatherQuantity = FloatOf(record.EndGatherQuantity());
    v.EndGatherTotalPrice = FloatOf(record.EndGatherTotalPrice());
    v.PreGatherQuantity = FloatOf(record.PreGatherQuantity());
    v.PreGatherTotalPrice = FloatOf(record.PreGatherTotalPrice());
    v.DealQuantity = FloatOf(record.DealQuantity());
    v.EndQcQuantity = FloatOf(record.EndQcQuantity());
    // Both kinds of change are added into one amount; readStageTable forms the same sum in its
    // query, so the two sources agree.
    v.EndChangeTotalPrice = FloatOf(record.EndQcTotalPrice()) + FloatOf(record.EndPcTotalPrice());
    return v;
}

// A leaf without a bill code that has a figure: a contract amount or
// quantity, or an amount or quantity in the period read.
bool hasFigure(const TBillsRecord& bills, const TChapterStageValues* stage)
{
    // A contract figure is enough by itself, even with no period values at hand.
    if (FloatOf(bills.TotalPrice()) != 0 || FloatOf(bills.Quantity()) != 0)
        return true;
    return stage
        && (stage->GatherTotalPrice != 0 || stage->EndGatherTotalPrice != 0 || stage->PreGatherTotalPrice != 0
            || stage->EndChangeTotalPrice != 0 || stage->GatherQuantity != 0 || stage->EndGatherQuantity != 0);
}

// A missing ID becomes -1, which LedgerChapterOf does not take for a template item.
int idOf(const TBillsRecord& record)
{
    return record.ID() && !record.ID()->IsNull() ? record.ID()->AsInteger() : -1;
}

} // namespace

// A leaf under a section under an item whose name gives chapter 2 answers { true, 2 }. Where
// chapter items are nested, the lowest one above the leaf decides.
TLedgerChapter LedgerChapterOf(const TBillsData& ledger, const TBillsRecord& leaf)
{
    const TBillsRecord* top = &leaf;
    // Up the parents to the nearest chapter item; a broken parent chain ends
    // after as many steps as the ledger has records.
    const TBillsRecord* item = &leaf;
    for (int steps = ledger.nddBills().RecordCount(); item && steps >= 0; --steps) {
        // The leaf's own name is not asked, and items with a bill code are passed over, so a bill
        // that is named like a chapter does not count as one.
        if (item != &leaf && TextOf(item->B_Code()).isEmpty()) {
            if (const int number = ChapterOfItemName(TextOf(item->Name())))
                return { true, number };
        }
        // Once the chain ends, this is the highest item reached, whose ID decides below.
        top = item;
        const int parent = item->ParentID() && !item->ParentID()->IsNull() ? item->ParentID()->AsInteger() : -1;
        item = parent >= 0 ? ledger.FindRecord(parent) : nullptr;
    }
    // Under no chapter item: the template's top-level items of fixed ID
    // other than the bills of the chapters (ID 1) are counted apart from
    // the chapters, as the ledger's totals count them.
    const int topID = idOf(*top);
    // Covers the IDs from 2 to just under kFirstFreeID.
    if (topID > 1 && topID < TBillsData::kFirstFreeID)
        return { false, 0 };
    return {};
}

// The bill code goes before the work-item code. A leaf whose key comes out empty gets a single
// space, which by character code stands ahead of digits and letters, so the result is never empty.
QString LeafSortKey(const TBillsRecord& leaf)
{
    const QString bCode = TextOf(leaf.B_Code());
    const QString key = MakeCodeSortKey(bCode.isEmpty() ? TextOf(leaf.Code()) : bCode);
    return key.isEmpty() ? QStringLiteral(" ") : key;
}

// Ignores case but not spaces around the names.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The order of the tests matters: CalcType 1 is the payable whatever its formula, and the bare
// formula bqwc is the completion for any other CalcType. The remaining parts need CalcType 0.
TPayRole PayRoleOf(int calcType, bool isMinus, const QString& formula, const QString& limit)
{
    const QString f = formula.trimmed();
    if (calcType == 1)
        return TPayRole::Payable;
    if (f.compare(QStringLiteral("bqwc"), Qt::CaseInsensitive) == 0)
        return TPayRole::Completion;
    // The advance and the retention are items of their own amount (CalcType
    // 0); the advance is paid and recovered up to what was agreed (limit
    // kgyfk), which an amount typed over the formula leaves in place.
    if (calcType != 0)
        return TPayRole::None;
    // The limit alone is enough, so an item whose formula was emptied is still recognised; isMinus
    // then tells recovery from payment.
    if (PayVariables::UsesCommencementAdvance(f) || PayVariables::UsesCommencementAdvance(limit))
        return isMinus ? TPayRole::AdvanceRecovery : TPayRole::Advance;
    // A deduction reckoned from the completion without any advance in its formula or limit. A
    // formula of bqwc alone does not get this far, as it has returned above.
    if (isMinus && PayVariables::UsesCompletion(f) && !PayVariables::UsesAdvance(f)
        && !PayVariables::UsesAdvance(limit))
        return TPayRole::Retention;
    return TPayRole::None;
}

namespace
{

// The parts of the default items by name. A tender's default item keeps the
// part of its definition: a typed amount empties its formula, never its
// place among the default items.
QHash<QString, TPayRole> defaultRoles()
{
    QHash<QString, TPayRole> roles;
    std::vector<DealPaymentDefault> defaults;
    try {
        defaults = readDealPaymentFile(dealPaymentTxtPath());
    } catch (const EDealPaymentFile&) {
        return roles; // without the file the formulas tell the parts
    }
    for (const DealPaymentDefault& entry : defaults) {
        // The file's definitions go through the same test as the tender's items, with rFormula as
        // the limit.
        const TPayRole role = PayRoleOf(entry.calcType, entry.isMinus, entry.formula, entry.rFormula);
        const QString key = entry.name.toCaseFolded();
        // The first definition of a name wins. Definitions without a part are not stored, so their
        // items keep what their own formula tells.
        if (entry.preDefined && role != TPayRole::None && !roles.contains(key))
            roles.insert(key, role);
    }
    return roles;
}

} // namespace

// Gives the definitions in record order, without period amounts; PayItems fills those in. The file
// of default items is read anew on each call.
std::vector<TChapterPayItem> PayItemsOf(const TDealPaymentData& data)
{
    const QHash<QString, TPayRole> defaults = defaultRoles();
    std::vector<TChapterPayItem> items;
    const TndDataSet& records = data.nddDealPayment();
    for (int i = 0; i < records.RecordCount(); ++i) {
        const TndDataRecord& record = *records.Records(i);
        const TndValue* id = record.ValueByName(DealPaymentColumns::kID);
        // Without an ID the item could not be matched with its row in the period, so it is left
        // out.
        if (!id || id->IsNull())
            continue;
        TChapterPayItem item;
        item.ID = id->AsInteger();
        item.Name = TextOf(record.ValueByName(DealPaymentColumns::kName));
        item.IsMinus = data.IsMinusOf(record);
        item.CalcType = data.CalcTypeOf(record);
        item.Role = PayRoleOf(item.CalcType, item.IsMinus, TextOf(record.ValueByName(DealPaymentColumns::kFormula)),
            TextOf(record.ValueByName(DealPaymentColumns::kRFormula)));
        const TndValue* preDefined = record.ValueByName(DealPaymentColumns::kPreDefined);
        const auto byDefinition = defaults.constFind(item.Name.trimmed().toCaseFolded());
        // The result item stays the payable whatever its name.
        if (preDefined && !preDefined->IsNull() && preDefined->AsBoolean() && byDefinition != defaults.constEnd()
            && item.Role != TPayRole::Payable) {
            // An advance with a typed amount and neither formula nor limit gets None from
            // PayRoleOf and becomes Advance again here. RoleByDefinition lets RoleItem prefer such
            // items.
            item.Role = *byDefinition;
            item.RoleByDefinition = true;
        }
        items.push_back(item);
    }
    return items;
}

// None matches nothing; otherwise asking for it would find all items that have no part.
bool PlaysRole(const TChapterPayItem& item, TPayRole role)
{
    return role != TPayRole::None && item.Role == role;
}

// Looks twice: an item with its part by definition wins over one told by its formula, even when it
// stands later in the list. The pointer leads into the given vector and lasts as long as that is
// left unchanged.
const TChapterPayItem* RoleItem(const std::vector<TChapterPayItem>& items, TPayRole role)
{
    const auto first = [&](bool byDefinition) -> const TChapterPayItem* {
        const auto it = std::find_if(items.begin(), items.end(),
            [&](const TChapterPayItem& i) { return PlaysRole(i, role) && i.RoleByDefinition == byDefinition; });
        return it != items.end() ? &*it : nullptr;
    };
    const TChapterPayItem* defined = first(true);
    return defined ? defined : first(false);
}

// Advances and their recoveries may be several and are all given in list order; any other part
// gives one item at most.
std::vector<const TChapterPayItem*> RoleItems(const std::vector<TChapterPayItem>& items, TPayRole role)
{
    std::vector<const TChapterPayItem*> found;
    if (role == TPayRole::Advance || role == TPayRole::AdvanceRecovery) {
        for (const TChapterPayItem& item : items)
            if (PlaysRole(item, role))
                found.push_back(&item);
    } else if (const TChapterPayItem* item = RoleItem(items, role)) {
        found.push_back(item);
    }
    return found;
}

namespace
{

// The name goes first, even when the item so named plays another part; the role helps when no item
// bears the name.
const TChapterPayItem* itemOf(const std::vector<TChapterPayItem>& items, const QString& name, TPayRole role)
{
    const auto it
        = std::find_if(items.begin(), items.end(), [&](const TChapterPayItem& i) { return SameName(i.Name, name); });
    return it != items.end() ? &*it : RoleItem(items, role);
}

} // namespace

// A tender that renamed its completion item still has it found, through the formula or the
// definition.
const TChapterPayItem* CompletionItem(const std::vector<TChapterPayItem>& items)
{
    return itemOf(items, kCompleted, TPayRole::Completion);
}

// Without an item of that name, the one with CalcType 1 is taken, as PayRoleOf gives the payable
// to no other.
const TChapterPayItem* PayableItem(const std::vector<TChapterPayItem>& items)
{
    return itemOf(items, kPayable, TPayRole::Payable);
}

// 30 of 120 gives 25. A whole of 0 gives 0 instead of a division by zero.
double PercentOf(double part, double whole)
{
    return whole != 0 ? part / whole * 100 : 0.0;
}

TChapterGatherTender::TChapterGatherTender(TMemoryReportManager& manager, const TSelectProject& entry)
    : m_manager(manager)
{
    const std::optional<TTenderListRecord> record
        = manager.FindTenderRecord ? manager.FindTenderRecord(entry.ProjectID) : std::nullopt;
    // An unset FindTenderRecord and an unknown ID end alike. The tender is opened after this
    // check, so the throw leaves none open; the destructor would not run to release it.
    if (!record)
        throw EQmError(QStringLiteral("标段列表中找不到所选的标段（ID %1），报表未生成。").arg(entry.ProjectID));
    m_name = record->Name;
    m_opened = manager.OpenSelectedTender(*record);
}

// The period was built on the tender, so it must be closed before the tender is released; left to
// the member's own destruction it would go too late.
TChapterGatherTender::~TChapterGatherTender()
{
    m_lastPeriod.reset();
    TMemoryReportManager::ReleaseTender(m_opened);
}

// A connected period is used as it is. A tender that is not owned here and has none connected
// gives null, and an owned one gets its last period opened.
TPhaseData* TChapterGatherTender::period()
{
    TProjectData& tender = Tender();
    if (m_opened.Owned == nullptr || tender.PhaseData().IsConnected())
        return tender.PhaseData().IsConnected() ? &tender.PhaseData() : nullptr;
    if (!m_periodTried) {
        // Set before the attempt, so a tender without periods or a failed opening is not tried
        // again; later calls then give null.
        m_periodTried = true;
        if (tender.PhaseCount() > 0) {
            auto phase = std::make_unique<TPhaseData>(tender);
            phase->OpenBasic(tender.GetPhaseFilePath(tender.PhaseCount()));
            // Handed over before readStageTable, which reads through m_lastPeriod. If OpenBasic
            // throws, the member stays empty.
            m_lastPeriod = std::move(phase);
            readStageTable();
        }
    }
    return m_lastPeriod.get();
}

TChapterGatherTender::TReadAt TChapterGatherTender::ReadAt()
{
    TPhaseData* phase = period();
    if (!phase)
        return {};
    TProjectData& tender = Tender();
    // The connected period counts at its viewed round, a period opened here at its last audit
    // round, the one whose table readStageTable reads.
    if (phase == &tender.PhaseData())
        return { tender.PhaseIndex(), phase->StageIndex() };
    return { tender.PhaseCount(), phase->GetAuditCount() };
}

void TChapterGatherTender::NotePeriodRead()
{
    if (m_periodNoted)
        return;
    // The public readers each call this first, and the flag keeps the manager from being told more
    // than once. A RoundText is asked for only when a period was read.
    m_periodNoted = true;
    const TReadAt at = ReadAt();
    TProjectData& tender = Tender();
    m_manager.NotePeriodRead(
        tender, at.Period, at.Period > 0 ? tender.StaffData().RoundText(at.Period, at.Stage) : QString());
}

void TChapterGatherTender::NoteNothingRead()
{
    // Sets the flag so that a later NotePeriodRead does not replace this note.
    m_periodNoted = true;
    m_manager.NotePeriodRead(Tender(), 0, QString());
}

void TChapterGatherTender::readStageTable()
{
    const QString table = TPhaseData::GetStageTableName(m_lastPeriod->GetAuditCount());
    // The table name is put into the text because SQL parameters cannot stand for names. COALESCE
    // is needed since NULL plus a number is NULL: an empty Qc amount beside a Pc amount of 40 must
    // give 40.
    SqlStatement select = m_lastPeriod->GetConnection().prepare(
        QStringLiteral("SELECT BillsID, GatherQuantity, GatherTotalPrice, EndGatherQuantity, EndGatherTotalPrice, "
                       "PreGatherQuantity, PreGatherTotalPrice, DealQuantity, EndQcQuantity, "
                       "COALESCE(EndQcTotalPrice, 0) + COALESCE(EndPcTotalPrice, 0) FROM \"%1\"")
            .arg(table));
    while (select.step()) {
        // The braces fill the fields in their declared order, so the columns of the query must
        // keep that order. Column 0 is the key and is left out.
        TChapterStageValues v { select.real(1), select.real(2), select.real(3), select.real(4), select.real(5),
            select.real(6), select.real(7), select.real(8), select.real(9) };
        // If a BillsID came twice, the later row would replace the earlier.
        m_stage.insert(static_cast<int>(select.int64(0)), v);
    }
}

// Offers leaves from one of two sources, the measurement tree or the ledger's records, and passes
// both through the same filter. A tender without ledger modules has its period noted but visits
// nothing.
void TChapterGatherTender::ForEachBill(const BillVisit& visit)
{
    NotePeriodRead();
    TProjectData& tender = Tender();
    const TLedgerModules* ledger = TLedgerModules::Of(tender);
    if (!ledger)
        return;
    const auto offer = [&](const TBillsRecord& bills, const TChapterStageValues* values) {
        const TLedgerChapter chapter = LedgerChapterOf(ledger->BillsData(), bills);
        // A leaf with a bill code is visited even when all its figures are zero; one without needs
        // a figure.
        if (chapter.Counted && (!TextOf(bills.B_Code()).isEmpty() || hasFigure(bills, values)))
            visit(bills, values, chapter.Number);
    };
    if (TMeasureBillsIDTree* tree = MeasureTreeOf(tender)) {
        const TStageData* stage = ViewedStageOf(tender);
        ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
            const TBillsRecord* bills = BillsRecordOf(node);
            if (!bills)
                return;
            const TStageRecord* record = stage ? stage->FindRecord(node->ID()) : nullptr;
            if (record) {
                // Lives on the stack for this one call, so the visitor must copy what it wants to
                // keep.
                const TChapterStageValues values = stageValuesOf(*record);
                offer(*bills, &values);
            } else {
                offer(*bills, nullptr);
            }
        });
        return;
    }
    // Called for its effect of filling m_stage. NotePeriodRead does not see to that when the
    // period was already noted, as after NoteNothingRead.
    period();
    const TndDataSet& records = ledger->BillsData().nddBills();
    for (int i = 0; i < records.RecordCount(); ++i) {
        const auto* bills = dynamic_cast<const TBillsRecord*>(records.Records(i));
        // A record whose leaf flag is missing is passed over like one that is no leaf.
        if (!bills || !bills->IsLeaf() || !bills->IsLeaf()->AsBoolean())
            continue;
        const auto it = m_stage.constFind(idOf(*bills));
        offer(*bills, it != m_stage.constEnd() ? &*it : nullptr);
    }
}

// An unknown ID, or an item named as a chapter, gives the default figures rather than an error.
TChapterItemFigures TChapterGatherTender::LedgerItem(int id)
{
    NotePeriodRead();
    TChapterItemFigures figures;
    TProjectData& tender = Tender();
    const TLedgerModules* ledger = TLedgerModules::Of(tender);
    const TBillsRecord* record = ledger ? ledger->BillsData().FindRecord(id) : nullptr;
    // A ledger of another layout may hold a chapter under that ID.
    if (!record || ChapterOfItemName(TextOf(record->Name())) != 0)
        return figures;
    figures.TotalPrice = FloatOf(record->TotalPrice());
    figures.Stage = stageOf(id);
    return figures;
}

// Chooses its source as ForEachBill does, so single items and leaves show the same period. An ID
// without values gives a default TChapterStageValues.
TChapterStageValues TChapterGatherTender::stageOf(int id)
{
    TProjectData& tender = Tender();
    if (MeasureTreeOf(tender)) {
        const TStageData* stage = ViewedStageOf(tender);
        const TStageRecord* values = stage ? stage->FindRecord(id) : nullptr;
        return values ? stageValuesOf(*values) : TChapterStageValues();
    }
    period();
    return m_stage.value(id);
}

double TChapterGatherTender::ChangeToPeriodEnd()
{
    NotePeriodRead();
    const TLedgerModules* ledger = TLedgerModules::Of(Tender());
    if (!ledger)
        return 0;
    // The ledger does the adding by its own rules and asks for each amount by ID, so this total
    // follows those of the ledger.
    return ledger->BillsData().LedgerTotal([this](int id) { return stageOf(id).EndChangeTotalPrice; });
}

std::vector<TChapterPayItem> TChapterGatherTender::PayItems()
{
    // Without the module the call ends before the period is noted.
    const auto* module = Tender().FindModule<TDealPaymentModule>();
    if (!module)
        return {};
    NotePeriodRead();
    std::vector<TChapterPayItem> items = PayItemsOf(module->Data());
    TPhaseData* phase = period();
    const TPhasePayModule* payModule = phase ? phase->FindModule<TPhasePayModule>() : nullptr;
    // Null when the period, its module or open data is lacking; the items are then still given,
    // with HasRow left as it was.
    const TPhasePayData* pay
        = payModule && payModule->Data() && payModule->Data()->IsOpen() ? payModule->Data() : nullptr;
    // The round the bills are read at: the viewed one of the open tender.
    const int stage = ReadAt().Stage;
    // The field names depend on the round, so they are made once for all items.
    const QString cur = TPhasePayData::TotalPriceField(stage);
    const QString end = TPhasePayData::EndTotalPriceField(stage);
    const QString pre = TPhasePayData::PreTotalPriceField(stage);
    for (TChapterPayItem& item : items) {
        if (const TndDataRecord* row = pay ? pay->FindRecord(item.ID) : nullptr) {
            item.HasRow = true;
            item.Cur = FloatOf(row->ValueByName(cur));
            item.End = FloatOf(row->ValueByName(end));
            item.Pre = FloatOf(row->ValueByName(pre));
        }
    }
    return items;
}
