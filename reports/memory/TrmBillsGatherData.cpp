/*
 * Gathers the selected tenders into one of six report tables, chosen by the gather kind.
 * GetDataSet looks up the kind, empties the tables and sets up a Request, which carries the state
 * of one run through all later steps. gatherTender then reads each tender into the part of the
 * Request that its kind needs: the row tree, the bills list with its fixed items, or the
 * change-order flow. Only after the last tender does fillOutput compute the totals and write the
 * single table the kind names. A tender's slot is its index in the per-tender values throughout.
 */
#include "reports/memory/TrmBillsGatherData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/ledger/BillsAmount.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/BillsGatherKinds.h"
#include "reports/memory/EstimateBillsOutput.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderAccess.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TGclGatherList.h"
#include "reports/memory/TReportTable.h"

#include <algorithm>
#include <span>

namespace
{

// clang-format off
const TReportField kFxFields[] = {
    { "XiangCode", kText, 10 }, { "MuCode", kText, 10 }, { "JieCode", kText, 10 }, { "XiMuCode", kText, 30 },
    { "Code", kText, 50 }, { "B_Code", kText, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Price", kFloat }, { "AddDealQuantity", kFloat }, { "AddDealTotalPrice", kFloat }, { "AddQcQuantity", kFloat },
    { "AddQcTotalPrice", kFloat }, { "AddPcQuantity", kFloat }, { "AddPcTotalPrice", kFloat },
    { "AddGatherQuantity", kFloat }, { "AddGatherTotalPrice", kFloat }, { "Percent", kFloat },
    { "MemoStr", kWide, 100 }, { "Quantity", kFloat }, { "TotalPrice", kFloat },
    { "DgnQuantity1", kFloat }, { "DgnQuantity2", kFloat }, { "DgnQuantity", kText, 50 },
    { "DgnPrice2", kFloat }, { "DgnPrice1", kFloat }, { "DgnPrice", kText, 50 },
    { "RatioPercent", kFloat }, { "AddRatioPercent", kFloat },
    { "DealDgnQuantity1", kFloat }, { "DealDgnQuantity2", kFloat }, { "DealDgnQuantity", kText, 50 },
    { "DealDgnPrice1", kFloat }, { "DealDgnPrice2", kFloat }, { "DealDgnPrice", kText, 50 },
    { "CDgnQuantity1", kFloat }, { "CDgnQuantity2", kFloat }, { "CDgnQuantity", kText, 50 },
    { "CDgnPrice1", kFloat }, { "CDgnPrice2", kFloat }, { "CDgnPrice", kText, 50 },
    { "FinalDgnQuantity1", kFloat }, { "FinalDgnQuantity2", kFloat }, { "FinalDgnQuantity", kText, 50 },
    { "FinalDgnPrice1", kFloat }, { "FinalDgnPrice2", kFloat }, { "FinalDgnPrice", kText, 50 },
};
const TReportField kProjectFields[] = {
    { "ProjectID", kInt }, { "ProjectName", kWide, 100 },
    { "XiangCode", kText, 10 }, { "MuCode", kText, 10 }, { "JieCode", kText, 10 }, { "XiMuCode", kText, 30 },
    { "Code", kText, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Quantity", kFloat }, { "TotalPrice", kFloat }, { "P_Quantity", kFloat }, { "P_TotalPrice", kFloat },
    { "EcoIndex", kFloat }, { "Percent", kFloat }, { "MemoStr", kWide, 100 }, { "SerialNo", kInt },
    { "B_Code", kText, 50 }, { "P_Price", kFloat },
};
// IndexCode must stay in this list because the constructor sets it as the table's index.
const TReportField kGclFields[] = {
    { "B_Code", kText, 50 }, { "IndexCode", kText, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Price", kFloat }, { "AddDealQuantity", kFloat }, { "AddDealTotalPrice", kFloat }, { "AddQcQuantity", kFloat },
    { "AddQcTotalPrice", kFloat }, { "AddPcQuantity", kFloat }, { "AddPcTotalPrice", kFloat },
    { "AddGatherQuantity", kFloat }, { "AddGatherTotalPrice", kFloat }, { "Precent", kFloat },
    { "MemoStr", kWide, 100 }, { "Code", kText, 50 },
};
// ProjectID, SerialNo and IndexCode together form the table's index, so none of them can be
// dropped or renamed here alone.
const TReportField kProjectGclFields[] = {
    { "ProjectID", kInt }, { "ProjectName", kWide, 100 }, { "B_Code", kText, 50 }, { "IndexCode", kText, 50 },
    { "Name", kWide, 100 }, { "Units", kWide, 20 },
    { "Price", kFloat }, { "Quantity", kFloat }, { "TotalPrice", kFloat },
    { "P_Price", kFloat }, { "P_Quantity", kFloat }, { "P_TotalPrice", kFloat }, { "SerialNo", kInt },
    { "P_AddGatherQuantity", kFloat }, { "P_AddGatherTotalPrice", kFloat },
    { "AddGatherQuantity", kFloat }, { "AddGatherTotalPrice", kFloat }, { "Code", kText, 50 },
};
const TReportField kFlowFields[] = {
    { "MergeBGLCode", kWide, 100 }, { "BGLName", kWide, 100 }, { "ApprovalCode", kWide, 50 },
    { "Suggestion", kWide, 50 }, { "BGReason", kWide, 100 }, { "BGTotalPrice", kFloat },
    { "B_Code", kText, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Quantity", kFloat }, { "Price", kFloat }, { "TotalPrice", kFloat },
};
// clang-format on

constexpr int kFixedLimit = kLedgerTemplateIDLimit; // fixed items have IDs below this

// Copies field by field, so a figure added to both types reaches the bills list only when it is
// added here too. The Dgn quantities are not passed on.
TGclGatherItem gclItemOf(const TGatherLedgerItem& item)
{
    TGclGatherItem gcl;
    gcl.Code = item.Code;
    gcl.B_Code = item.B_Code;
    gcl.Name = item.Name;
    gcl.Units = item.Units;
    gcl.Price = item.Price;
    gcl.Quantity = item.Quantity;
    gcl.TotalPrice = item.TotalPrice;
    gcl.AddDealQuantity = item.AddDealQuantity;
    gcl.AddDealTotalPrice = item.AddDealTotalPrice;
    gcl.AddQcQuantity = item.AddQcQuantity;
    gcl.AddQcTotalPrice = item.AddQcTotalPrice;
    gcl.AddPcQuantity = item.AddPcQuantity;
    gcl.AddPcTotalPrice = item.AddPcTotalPrice;
    gcl.AddGatherQuantity = item.AddGatherQuantity;
    gcl.AddGatherTotalPrice = item.AddGatherTotalPrice;
    return gcl;
}

// Whether the bills list leaves the leaf to an amount row of its own: it
// stands under one of those items of the template (the daywork, where the
// list closes on 计日工支出合计), and the totals would count it twice.
bool inOwnRow(const TndIDTreeNode& leaf, std::span<const int> ownRowItems)
{
    // An empty ownRowItems finds nothing, so a kind without such items keeps all its leaves in the
    // list.
    return std::find(ownRowItems.begin(), ownRowItems.end(), LedgerTemplateItemOf(leaf)) != ownRowItems.end();
}

// Carries an item's values into its row: sums over the tenders, the
// tender's own price and gathered values in its slot (the last item wins).
// The row's price is set by the caller.
void carryValues(TReportCacheNode& row, const TGatherLedgerItem& item, int slot)
{
    // These sums also grow when several items of one tender fall into the same row: quantities of
    // 10 and 5 give 15, whether they come from one tender or two.
    row.Quantity += item.Quantity;
    row.TotalPrice += item.TotalPrice;
    row.DgnQuantity1 += item.DgnQuantity1;
    row.DgnQuantity2 += item.DgnQuantity2;
    row.AddDealQuantity += item.AddDealQuantity;
    row.AddDealTotalPrice += item.AddDealTotalPrice;
    row.AddQcQuantity += item.AddQcQuantity;
    row.AddQcTotalPrice += item.AddQcTotalPrice;
    row.AddPcQuantity += item.AddPcQuantity;
    row.AddPcTotalPrice += item.AddPcTotalPrice;
    row.DealDgnQuantity1 += item.DealDgnQuantity1;
    row.DealDgnQuantity2 += item.DealDgnQuantity2;
    row.CDgnQuantity1 += item.CDgnQuantity1;
    row.CDgnQuantity2 += item.CDgnQuantity2;
    // The slot must be below the slot count the row was made for, as it is used directly as an
    // index.
    const auto i = static_cast<size_t>(slot);
    row.SlotPrice[i] = item.Price;
    // The slot holds the gathered quantity and amount, not the Quantity and TotalPrice summed
    // above. Being assigned, a second item of the same tender in this row replaces the first: 4
    // and then 6 leave 6, not 10.
    row.SlotQuantity[i] = item.AddGatherQuantity;
    row.SlotTotalPrice[i] = item.AddGatherTotalPrice;
}

} // namespace

// Writes by field name, and an unknown name is an error, so this suits only tables that have all
// eight fields, such as those made from kFxFields and kProjectFields; kGclFields has no XiangCode.
void BillsGatherText::WriteRowCodes(TndRowWriter& out, const TReportCacheNode& row)
{
    out.Text("XiangCode", row.XiangCode);
    out.Text("MuCode", row.MuCode);
    out.Text("JieCode", row.JieCode);
    out.Text("XiMuCode", row.XimuCode);
    out.Text("Code", row.Code);
    out.Text("B_Code", row.B_Code);
    out.Text("Name", row.Name);
    out.Text("Units", row.Units);
}

// The first number decides whether there is a text at all: 12 and 3 give 12/3, 12 and 0 give 12,
// but 0 and 3 give an empty text.
QString BillsGatherText::PairText(double x1, double x2)
{
    if (x1 == 0)
        return {};
    QString text = FloatToText(x1);
    if (x2 != 0)
        text += QLatin1Char('/') + FloatToText(x2);
    return text;
}

// Divides first and rounds the quotient as a price: 100 over 8 is rounded from 12.5. A quantity of
// 0 gives 0 instead of a division by zero.
double BillsGatherText::RoundedRatio(double amount, double quantity, const RoundingDigits& digits)
{
    return quantity == 0 ? 0.0 : RoundPrice(digits, amount / quantity);
}

// The change from b to a in percent of b: 120 against 100 gives 20, 80 against 100 gives -20. With
// b at 0 there is no base to compare with, and the result is 0.
double BillsGatherText::Pct(double a, double b)
{
    return b == 0 ? 0.0 : (a - b) / b * 100;
}

// Defined here, where the types held by its unique_ptr members are complete, which unique_ptr
// needs in order to delete them.
TrmBillsGatherData::Request::~Request() = default;

// The six tables are made once and refilled in place by each request. Settings starts with the
// reader of the stored report settings and can be replaced before a gather.
TrmBillsGatherData::TrmBillsGatherData(TMemoryReportManager& manager)
    : Settings(ReportIniGatherSettings)
    , m_manager(manager)
    , m_fxBills(std::make_unique<TReportTable>(QStringLiteral("cdsFxBills"), kFxFields))
    , m_gclBills(std::make_unique<TReportTable>(QStringLiteral("cdsGclBills"), kGclFields))
    , m_projectBills(std::make_unique<TReportTable>(QStringLiteral("cdsProjectBills"), kProjectFields))
    , m_projectGclBills(std::make_unique<TReportTable>(QStringLiteral("cdsProjectGclBills"), kProjectGclFields))
    , m_bglFlow(std::make_unique<TReportTable>(QStringLiteral("cdsBGLFlow"), kFlowFields))
    , m_estimateBills(std::make_unique<TReportTable>(QStringLiteral("cdsEstimateBills"), EstimateBills::Fields()))
{
    m_gclBills->SetIndexFieldNames(QStringLiteral("IndexCode"));
    // The engine reads the records in the order written, so the rows have to be appended in this
    // order as well; setting the index does not replace that.
    m_projectGclBills->SetIndexFieldNames(QStringLiteral("ProjectID;SerialNo;IndexCode"));
}

TrmBillsGatherData::~TrmBillsGatherData() = default;

// This and the five accessors below hand out data sets that the module's tables own. They change
// with the next GetDataSet, and those that are not the output of its kind are then empty.
TndDataSet& TrmBillsGatherData::FxBills() const
{
    return m_fxBills->DataSet();
}

TndDataSet& TrmBillsGatherData::GclBills() const
{
    return m_gclBills->DataSet();
}

TndDataSet& TrmBillsGatherData::ProjectBills() const
{
    return m_projectBills->DataSet();
}

TndDataSet& TrmBillsGatherData::ProjectGclBills() const
{
    return m_projectGclBills->DataSet();
}

TndDataSet& TrmBillsGatherData::BGLFlow() const
{
    return m_bglFlow->DataSet();
}

TndDataSet& TrmBillsGatherData::EstimateBills() const
{
    return m_estimateBills->DataSet();
}

// Must pair each output with the table that fillOutput fills for it; otherwise the caller would
// get an empty data set while the rows went into another one.
TndDataSet* TrmBillsGatherData::outputOf(const TBillsGatherKind& kind) const
{
    switch (kind.Output) {
    case TGatherOutput::FxBills:
        return &FxBills();
    case TGatherOutput::GclBills:
        return &GclBills();
    case TGatherOutput::ProjectBills:
        return &ProjectBills();
    case TGatherOutput::EstimateBills:
        return &EstimateBills();
    case TGatherOutput::ProjectGclBills:
        return &ProjectGclBills();
    case TGatherOutput::BGLFlow:
        return &BGLFlow();
    }
    // Reached only for a value outside the listed outputs; without a default label the compiler
    // can warn when a new output has no case.
    return nullptr;
}

TndDataSet* TrmBillsGatherData::GetDataSet(const TMemoryReportRequest& request)
{
    // The rounding digits come from the tender of the request, not from the selected ones, so all
    // tenders are rounded alike. Without that tender the default digits apply.
    const RoundingDigits digits
        = request.Tender ? request.Tender->Properties().DecimalManager().GetRoundingDigits() : RoundingDigits {};
    // A request without arguments asks for kind 0.
    return GetDataSet(request.Args.value(0, 0), request.Selection, digits);
}

TndDataSet* TrmBillsGatherData::GetDataSet(
    int gatherKind, const QList<const TSelectProject*>& tenders, const RoundingDigits& digits)
{
    const TBillsGatherKind* kind = BillsGatherKindOf(gatherKind);
    // An unknown kind returns before the tables are reset, so the result of the previous request
    // stays as it was.
    if (!kind)
        return nullptr;
    TndDataSet* output = outputOf(*kind);
    // All six tables are emptied, not just the output, so that no table still shows the rows of an
    // earlier kind.
    for (TReportTable* table : { m_fxBills.get(), m_gclBills.get(), m_projectBills.get(), m_projectGclBills.get(),
             m_bglFlow.get(), m_estimateBills.get() })
        table->Reset();
    Request request;
    request.Spec = kind;
    request.SlotCount = int(tenders.size());
    request.Tenders = tenders;
    request.Digits = digits;
    // Gives each slot an empty name in advance, so that names can be assigned by index below and a
    // tender that is not visited still has its place.
    for (int i = 0; i < request.SlotCount; ++i)
        request.SlotNames.append(QString());
    // Rows are made with one place per tender. An empty Settings function falls back to default
    // settings instead of being called, which would throw.
    request.Rows
        = std::make_unique<TBillsGatherRows>(request.SlotCount, Settings ? Settings() : TBillsGatherSettings {});
    // The same flag goes to the row tree and to the bills list, so that both separate bills by
    // price in the same way.
    request.Rows->SplitBillsByPrice = kind->SplitByPrice;
    // Set for every kind, unlike the split by price, which the kind decides.
    request.Rows->SplitOwnFigures = true;
    request.GclList = std::make_unique<TGclGatherList>(request.SlotCount, kind->SplitByPrice);
    request.FixedList = std::make_unique<TFixedIDBillsList>(request.SlotCount);
    // Everything is gathered before a record is written: a tender that fails
    // leaves the tables empty, so nothing is drawn from a partial gather.
    ForEachSelectedTender(m_manager, tenders, [&](TProjectData& tender, const QString& name, int slot) {
        request.SlotNames[slot] = name;
        gatherTender(request, tender, slot);
    });
    // The names are handed on only now, when the loop has filled them in.
    request.Rows->Tree().SlotNames = request.SlotNames;
    request.GclList->SlotNames = request.SlotNames;
    fillOutput(request);
    return output;
}

void TrmBillsGatherData::gatherTender(Request& request, TProjectData& tender, int slot)
{
    const TCompileBillsIDTree* tree = CompileTreeOf(tender);
    // A tender without a compile tree adds no values, but its slot and name remain, so the places
    // of the other tenders do not shift.
    if (!tree)
        return;
    const TBillsGatherKind& spec = *request.Spec;
    const TGatherRoles roles = spec.Roles;
    // value gives a null pointer for a slot outside the selection, in which case the tender is
    // treated as one without a role.
    const TSelectProject* entry = request.Tenders.value(slot);
    const bool role = entry && EstimateBills::HoldsRole(roles, *entry);
    TBillsGatherRows& rows = *request.Rows;
    // Called by the walks for each row and the item that belongs to it. It holds rows by reference
    // and is used only within this call.
    const auto carry = [&rows, slot, role, roles, entry](TReportCacheNode& row, const TGatherLedgerItem& item) {
        if (role) {
            EstimateBills::CarryRole(roles, *entry, row, item); // a design tender adds nothing to the sums
        } else {
            // carryValues leaves the row's price alone, so CarryPrice has to deal with it here.
            rows.CarryPrice(row, item);
            carryValues(row, item, slot);
        }
    };
    switch (spec.Read) {
    // The three tree reads differ only in where the walk starts; each hands its items to carry.
    // The last two cases fill other parts of the Request and do not use carry.
    case TGatherRead::WholeTree:
        rows.Walk(tree->GetFirstNode(), nullptr, spec.WithoutBills, carry);
        break;
    case TGatherRead::FixedChildren:
        // Starts at the first child, so the fixed item itself gets no row from this read. A tender
        // without the item is passed over.
        if (const TndIDTreeNode* fixed = tree->FindNode(spec.FixedItem))
            rows.Walk(fixed->GetFirstChild(), nullptr, spec.WithoutBills, carry);
        break;
    case TGatherRead::FixedSubtree:
        // Here the walk is given the fixed item itself, not its first child.
        rows.WalkFixed(tree->FindNode(spec.FixedItem), spec.WithoutBills, carry);
        break;
    case TGatherRead::BillsList:
        gatherBillsList(request, tender, *tree, slot);
        break;
    case TGatherRead::ChangeOrders:
        // Adds to one Flow shared by the whole run, without regard to the slot.
        ReadChangeOrderFlow(tender, request.Flow);
        break;
    }
}

// One pass over the ledger feeds two lists, the bills and the fixed items; the tender's totals are
// added after it.
void TrmBillsGatherData::gatherBillsList(
    Request& request, TProjectData& tender, const TCompileBillsIDTree& tree, int slot)
{
    const TBillsGatherKind& spec = *request.Spec;
    ForEachNode(tree, [&](TndIDTreeNode* node) {
        const TBillsRecord* bills = BillsRecordOf(node);
        if (!bills)
            return;
        // Made once per node because both the bills list and the fixed items take their amounts
        // from it.
        const TGatherLedgerItem item = TGatherLedgerItem::Of(*bills);
        // A bill, or a work item priced without bills under it, whose amounts
        // the tender's totals hold as well; the leaves under the template's
        // other items (price adjustment, claims, provisional sums …) are no
        // bills: the amount rows show them, and the ledger's total deducts
        // some.
        if (!node->GetHasChildren() && IsListedBill(*node, item.AddGatherTotalPrice != 0)
            && !(spec.PricedBillsOnly && item.TotalPrice == 0) && !inOwnRow(*node, spec.OwnRowItems))
            request.GclList->Add(gclItemOf(item), slot);
        // This test does not depend on the one above: a fixed item with children is never a bill,
        // yet its own amounts are still recorded under its ID.
        if (spec.FixedItems && node->ID() < kFixedLimit)
            request.FixedList->Add(node->ID(), slot, item.TotalPrice, item.AddGatherTotalPrice);
    });
    if (!spec.TenderTotals)
        return;
    // Without a ledger no totals are recorded for this slot.
    if (const TLedgerModules* ledger = TLedgerModules::Of(tender)) {
        const TBillsData& bills = ledger->BillsData();
        // The totals go into the same list as the fixed items, under an ID reserved for them, and
        // come from the ledger instead of being summed from the listed bills, which leave out some
        // leaves.
        request.FixedList->Add(kGatherTenderTotals, slot, bills.GetBillsTotal(BillsAmount::TotalPrice),
            bills.GetBillsTotal(BillsAmount::AddGather));
    }
}

void TrmBillsGatherData::fillOutput(Request& request)
{
    const TBillsGatherKind& spec = *request.Spec;
    // The totals must be computed before the switch, since the rows are written from finished
    // sums, and after the last tender, since each one still adds to them.
    if (spec.ComputesRowTotal())
        request.Rows->CalculateTotal();
    if (spec.ComputesListTotal())
        request.GclList->CalculateTotal();
    // Only the table of the kind is filled; the other five stay empty from the reset in
    // GetDataSet.
    switch (spec.Output) {
    case TGatherOutput::FxBills:
        m_fxBills->Fill([&] { writeFxBills(request); });
        break;
    case TGatherOutput::GclBills:
        m_gclBills->Fill([&] { writeGclBills(request); });
        break;
    case TGatherOutput::ProjectBills:
        m_projectBills->Fill([&] { writeProjectBills(request); });
        break;
    case TGatherOutput::EstimateBills:
        m_estimateBills->Fill([&] {
            // The cast relies on the nodes of the row tree being TReportCacheNode objects.
            const auto* firstTop = static_cast<TReportCacheNode*>(request.Rows->Tree().Root()->GetFirstChild());
            EstimateBills::Write(
                *m_estimateBills, *request.Spec, request.Rows->RowsInOrder(), firstTop, request.Rows->Total());
        });
        break;
    case TGatherOutput::ProjectGclBills:
        m_projectGclBills->Fill([&] { writeProjectGclBills(request); });
        break;
    case TGatherOutput::BGLFlow:
        // Written straight from the Flow gathered by ReadChangeOrderFlow, so it needs neither the
        // row tree nor the bills list.
        m_bglFlow->Fill([&] { WriteChangeOrderFlow(*m_bglFlow, request.Flow); });
        break;
    }
}
