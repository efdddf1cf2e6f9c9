/*
 * Carries out bulk reads and rewrites on one open tender: replacing the ledger's bills or the
 * viewed stage's contract quantities, reloading the main tables, and collecting rows and totals.
 * The object keeps only a reference to the tender and looks up the module it needs in each call,
 * so a tender without that module gives an empty result or no action, except in the two replacing
 * methods, which throw. CloseMainTables has to run before the tables are replaced and
 * OpenMainTables after it. The bills trees are switched off and rebuilt by separate calls, because
 * they stand on the records being exchanged.
 */
#include "measure/imports/TTenderDataHooks.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/bookmarks/TBillsBookmarkData.h"
#include "measure/bookmarks/TBookmarkModule.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "platform/QmError.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"

namespace
{

// A missing field reads as empty text, so callers can pass a record's field pointer on without
// testing it.
QString valueText(const TndValue* value)
{
    return value ? value->AsString() : QString();
}

// A missing field counts as 0, which the result does not tell apart from a stored 0.
double valueNumber(const TndValue* value)
{
    return value ? value->AsFloat() : 0.0;
}

// The setters skip a null field silently: a record that lacks the column loses that value but the
// rest of the write goes on.
void setNumber(TndValue* value, double number)
{
    if (value)
        value->SetAsFloat(number);
}

void setText(TndValue* value, const QString& text)
{
    if (value)
        value->SetAsString(text);
}

void setInteger(TndValue* value, int number)
{
    if (value)
        value->SetAsInteger(number);
}

// The design-quantity check is on again when the replacement ends, whatever
// happened.
class DesignCheckOff
{
public:
    // Holds a reference, so the bills data must outlive the guard.
    explicit DesignCheckOff(TBillsData& bills)
        : m_bills(bills)
    {
        m_bills.DisableDesignQuantityCheck();
    }
    ~DesignCheckOff() { m_bills.EnableDesignQuantityCheck(); }
    DesignCheckOff(const DesignCheckOff&) = delete;
    DesignCheckOff& operator=(const DesignCheckOff&) = delete;

private:
    TBillsData& m_bills;
};

} // namespace

TTenderDataHooks::TTenderDataHooks(TProjectData& tender)
    : m_tender(tender)
{
}

TTenderDataHooks::~TTenderDataHooks() = default;

// The tender takes ownership of the hooks through the unique_ptr, while the hooks refer back to
// the tender; they must not be used once the tender is gone.
void AddTenderDataHooks(TProjectData& tender)
{
    tender.AddModule(std::make_unique<TTenderDataHooks>(tender), -1, -1);
}

// Tells the part from the module's dynamic type, the first match winning. A module of a new kind
// yields None until a cast for it is added here.
TenderPart TTenderDataHooks::PartOf(const ITenderModule& module) const
{
    if (dynamic_cast<const TLedgerModules*>(&module))
        return TenderPart::Ledger;
    if (dynamic_cast<const TMeasureModule*>(&module))
        return TenderPart::Measure;
    if (dynamic_cast<const TDealPaymentModule*>(&module))
        return TenderPart::DealPayment;
    if (dynamic_cast<const TBGLModule*>(&module))
        return TenderPart::ChangeOrders;
    if (dynamic_cast<const TDealPayFinalModule*>(&module))
        return TenderPart::DealPayFinal;
    if (dynamic_cast<const TDealBillsModule*>(&module))
        return TenderPart::DealBills;
    return TenderPart::None;
}

// ---- the ledger in bulk ------------------------------------------------------------

void TTenderDataHooks::DeactivateBillsTrees()
{
    if (TMeasureModule* measure = TMeasureModule::Of(m_tender); measure && measure->MeasureData())
        measure->MeasureData()->Tree().SetActive(false);
    if (TLedgerModules* ledger = TLedgerModules::Of(m_tender))
        ledger->CompileData().Tree().SetActive(false);
}

// Only data that is open is rebuilt, the ledger's tree before the measurement tree.
void TTenderDataHooks::RebuildBillsTrees()
{
    TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    if (ledger && ledger->CompileData().IsOpen())
        ledger->CompileData().RebuildTree();
    TMeasureModule* measure = TMeasureModule::Of(m_tender);
    if (measure && measure->MeasureData() && measure->MeasureData()->IsOpen())
        measure->MeasureData()->RebuildTree();
}

void TTenderDataHooks::CalculateLedger()
{
    TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    if (ledger && ledger->CompileData().IsOpen())
        ledger->CompileData().CalculateAll();
}

// Exchanges the whole ledger for the given list, in list order. IDs, parent IDs and next-sibling
// IDs are written as they come, so they must already agree with each other within the list.
// onWritten may be empty; otherwise it gets the index of each bill once its record is complete.
void TTenderDataHooks::ReplaceBills(
    const std::vector<TImportedBill>& bills, const std::function<void(size_t index)>& onWritten)
{
    TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    // Tested before anything is deleted, so a closed ledger leaves the existing bills untouched.
    if (!ledger || !ledger->BillsData().IsOpen())
        throw EQmError(QStringLiteral("当前标段没有打开台账，无法导入。"), QStringLiteral("ledger closed"));
    TBillsData& data = ledger->BillsData();
    const DesignCheckOff designCheckOff(data);
    TndDataSet& set = data.nddBills();
    // Declared after designCheckOff and therefore destroyed before it: the update ends while the
    // design-quantity check is still off, and only then is the check switched on again. Swapping
    // the two declarations would reverse that.
    const TndDataSet::UpdateGuard update(set);
    set.DeleteAll();
    for (size_t i = 0; i < bills.size(); ++i) {
        const TImportedBill& bill = bills[i];
        auto* record = static_cast<TBillsRecord*>(set.AddRecord(true));
        if (!record)
            throw EQmError(QStringLiteral("导入台账时无法添加清单[%1]。").arg(bill.Name));
        setInteger(record->ID(), bill.ID);
        setInteger(record->ParentID(), bill.ParentID);
        setInteger(record->NextSiblingID(), bill.NextSiblingID);
        setText(record->Code(), bill.Code);
        setText(record->B_Code(), bill.B_Code);
        setText(record->Name(), bill.Name);
        setText(record->Units(), bill.Units);
        setNumber(record->Price(), bill.Price);
        setNumber(record->OrgQuantity(), bill.OrgQuantity);
        // A zero quantity here, like an empty memo below, is not written and the field stays as
        // AddRecord left it; OrgQuantity and the design quantities are written even when 0.
        if (bill.MisQuantity != 0)
            setNumber(record->MisQuantity(), bill.MisQuantity);
        if (bill.OthQuantity != 0)
            setNumber(record->OthQuantity(), bill.OthQuantity);
        setNumber(record->DgnQuantity1(), bill.DgnQuantity1);
        setNumber(record->DgnQuantity2(), bill.DgnQuantity2);
        setText(record->DrawingCode(), bill.DrawingCode);
        if (!bill.MemoStr.isEmpty())
            setText(record->MemoStr(), bill.MemoStr);
        // Closes the record after its last field and before the callback, so that progress is
        // reported for finished bills only.
        record->EndUpdate();
        if (onWritten)
            onWritten(i);
    }
}

void TTenderDataHooks::CloseMainTables()
{
    // The ledger's and payment items' data sets stay open (their views and
    // trees are bound to their fields) and load again once the tables were
    // replaced; until then nothing follows the bills.
    DeactivateBillsTrees();
    // The measurement data lets go of its links to the stage records before the ledger loses its
    // stage link below.
    if (TMeasureModule* measure = TMeasureModule::Of(m_tender); measure && measure->MeasureData())
        measure->MeasureData()->ClearStageRecordLinks();
    if (TLedgerModules* ledger = TLedgerModules::Of(m_tender))
        ledger->SetStageLink(nullptr);
}

// Reloads each data set that is still open and passes over the others. The bills come first
// because the bookmark lists at the end are filtered over them. The trees are not rebuilt by a
// call here; RebuildBillsTrees is a step of its own.
void TTenderDataHooks::OpenMainTables()
{
    if (TLedgerModules* ledger = TLedgerModules::Of(m_tender); ledger && ledger->BillsData().IsOpen()) {
        ledger->BillsData().nddBills().Refresh();
        ledger->BindDecimalColumns();
    }
    if (TDealPaymentModule* payment = m_tender.FindModule<TDealPaymentModule>(); payment && payment->Data().IsOpen())
        payment->Data().nddDealPayment().Refresh();
    if (TDealBillsModule* contract = TDealBillsModule::Of(m_tender); contract && contract->Data().IsOpen())
        contract->Data().nddDealBills().Refresh();
    // The bookmark lists are filtered again over the bills just loaded.
    if (TBookmarkModule* bookmarks = TBookmarkModule::Of(m_tender);
        bookmarks && bookmarks->Data() && bookmarks->Data()->IsOpen())
        bookmarks->Data()->RefreshBillsBookmarks();
}

// ---- measurement -------------------------------------------------------------------

TStageData* TTenderDataHooks::viewedStage() const
{
    TMeasureModule* measure = TMeasureModule::Of(m_tender);
    return measure ? measure->StageData() : nullptr;
}

void TTenderDataHooks::MoveCurMeasureFlagsToHistory()
{
    TMeasureModule* measure = TMeasureModule::Of(m_tender);
    if (measure && measure->MeasureData() && measure->MeasureData()->IsOpen())
        measure->MeasureData()->MoveCurMeasureFlagsToHistory();
}

bool TTenderDataHooks::HasViewedStage() const
{
    return viewedStage() != nullptr;
}

// Gives one row per record of the viewed stage, in record order. A record whose bill is not in the
// ledger still gets a row, with its ID and quantity but BillsFound left at its default, so the
// caller can report it.
std::vector<TStageDealQuantity> TTenderDataHooks::ViewedStageDealQuantities() const
{
    std::vector<TStageDealQuantity> rows;
    TStageData* stage = viewedStage();
    TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    if (!stage || !ledger)
        return rows;
    const TCompileBillsIDTree& tree = ledger->CompileData().Tree();
    TndDataSet& set = stage->nddStage();
    rows.reserve(size_t(set.RecordCount()));
    for (int i = 0; i < set.RecordCount(); ++i) {
        const auto* record = static_cast<const TStageRecord*>(set.Records(i));
        TStageDealQuantity row;
        row.BillsID = record->BillsID() ? record->BillsID()->AsInteger() : 0;
        row.DealQuantity = valueNumber(record->DealQuantity());
        if (const TBillsRecord* bill = ledger->BillsData().FindRecord(row.BillsID)) {
            row.BillsFound = true;
            row.Name = valueText(bill->Name());
            // The tree decides whether the bill is a leaf, as it knows the actual children. The
            // stored IsLeaf flag is used only when the tree is inactive or has no node for the
            // bill, and a missing flag counts as not a leaf.
            const TndIDTreeNode* node = tree.Active() ? tree.FindNode(row.BillsID) : nullptr;
            row.IsLeaf = node ? !node->GetHasChildren() : (bill->IsLeaf() && bill->IsLeaf()->AsBoolean());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// No value means that the bill was not found; a bill that exists without a name gives empty text
// instead.
std::optional<QString> TTenderDataHooks::BillsName(int id) const
{
    TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    const TBillsRecord* bill = ledger ? ledger->BillsData().FindRecord(id) : nullptr;
    if (!bill)
        return std::nullopt;
    return valueText(bill->Name());
}

// Replaces the quantities of the whole stage rather than merging them: every record is cleared
// first, so a bill absent from the list ends with 0. If a bill is listed twice, the later quantity
// stands.
void TTenderDataHooks::ReplaceStageDealQuantities(const std::vector<std::pair<int, double>>& quantities)
{
    TStageData* stage = viewedStage();
    if (!stage)
        throw EQmError(QStringLiteral("当前没有打开的计量期，无法导入。"), QStringLiteral("no viewed stage"));
    {
        // The inner block ends both guards, the stage's first and the data set's second, before
        // the records are linked to the tree again. They are released on a throw as well.
        const TndDataSet::UpdateGuard setUpdate(stage->nddStage());
        const TStageData::UpdateGuard stageUpdate(*stage);
        TndDataSet& set = stage->nddStage();
        for (int i = 0; i < set.RecordCount(); ++i) {
            auto* record = static_cast<TStageRecord*>(set.Records(i));
            setNumber(record->DealQuantity(), 0);
            setNumber(record->DealTotalPrice(), 0);
            setInteger(record->DealFlag(), 0);
            setText(record->DealFormula(), QString());
            // With nothing measured in this period, the value up to its end equals the value up to
            // the previous one: with 30 before and 5 now, clearing the 5 puts the end quantity at
            // 30.
            setNumber(record->EndDealQuantity(), valueNumber(record->PreDealQuantity()));
            setNumber(record->EndDealTotalPrice(), valueNumber(record->PreDealTotalPrice()));
        }
        for (const auto& [billsID, quantity] : quantities) {
            // May add a record for a bill the stage had none for, which is why the clearing loop
            // runs to its end first.
            TStageRecord* record = stage->FindOrAddRecord(billsID);
            if (!record)
                throw EQmError(QStringLiteral("无法导入清单[ID: %1]的计量数量。").arg(billsID));
            setNumber(record->DealQuantity(), quantity);
        }
    }
    // Records may have been added above, so the tree's nodes are linked to the stage's records
    // afresh.
    if (TMeasureModule* measure = TMeasureModule::Of(m_tender); measure && measure->MeasureData())
        measure->MeasureData()->LinkStageRecords();
}

// ---- reports and summaries ---------------------------------------------------------

double TTenderDataHooks::LedgerTotal() const
{
    TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    return ledger && ledger->BillsData().IsOpen() ? ledger->BillsData().GetBillsTotal(BillsAmount::TotalPrice) : 0.0;
}

// period and kind are cast without a range check; callers must pass values of StagePeriod and
// MeasureKind.
double TTenderDataHooks::ViewedStageTotal(int period, int kind) const
{
    const TStageData* stage = viewedStage();
    return stage ? stage->GetBillsTotal(StagePeriod(period), MeasureKind(kind)) : 0.0;
}

void TTenderDataHooks::NumberLinkSerials()
{
    TDealPaymentModule* payment = m_tender.FindModule<TDealPaymentModule>();
    if (payment && payment->Data().IsOpen())
        payment->Data().NumberLinkSerials();
}

// Lists the measurement tree's bills in tree order. A node without a record is left out, so a
// row's index can be lower than its node's: three nodes with the middle one empty give two rows.
std::vector<TBillsSummaryRow> TTenderDataHooks::MeasureTreeRows() const
{
    std::vector<TBillsSummaryRow> rows;
    TMeasureModule* measure = TMeasureModule::Of(m_tender);
    if (!measure || !measure->MeasureData() || !measure->MeasureData()->IsOpen())
        return rows;
    const TMeasureBillsIDTree& tree = measure->MeasureData()->Tree();
    rows.reserve(size_t(tree.GetCount()));
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* bill = static_cast<const TBillsRecord*>(tree.GetItem(i)->GetRecord());
        if (!bill)
            continue;
        // The values go in by position and must follow the field order of TBillsSummaryRow. Price,
        // quantity and total are passed as text, so a missing number stays empty instead of
        // turning into 0.
        rows.push_back(
            { valueText(bill->Code()), valueText(bill->B_Code()), valueText(bill->Name()), valueText(bill->Units()),
                valueText(bill->Price()), valueText(bill->Quantity()), valueText(bill->TotalPrice()) });
    }
    return rows;
}
