/*
 * Folds the ledger trees of several tenders into one tree of report rows and sums its top rows
 * into a total. Walk and WalkFixed turn ledger nodes into TGatherLedgerItem values, get the row of
 * each from MergeItem and hand both to the caller's carry, which puts the figures on the row. Rows
 * are found through text keys that begin with the parent row's ID, so a parent is merged before
 * its children. Hashes keyed by row pointer remember what a row itself does not tell, such as the
 * price it was made at. CalculateTotal reads the rows as they stand, so it belongs after the last
 * walk.
 */
#include "reports/memory/BillsGatherRows.h"

#include "dataset/TndIDTree.h"
#include "measure/ledger/BillsAmount.h"
#include "project/records/TBillsRecord.h"
#include "reports/TReportConfig.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

namespace
{

// Keeps the parts of a key apart: code "1" with B_Code "23" and code "12" with B_Code "3" would
// otherwise give the same key.
constexpr QChar kSep(1);
constexpr int kTemplateItemLimit = 100; // the ledger template's items have IDs below this

// The top level counts as parent -1; indexRow turns the root into nullptr so that storing and
// finding build the same prefix.
QString parentKey(const TCacheNode* parent)
{
    return QString::number(parent ? parent->ID() : -1) + kSep;
}

// The letters C, N and A keep the three kinds of key apart within the one hash. This kind compares
// codes exactly, while the other two fold case.
QString codeKey(const TCacheNode* parent, const QString& code, const QString& bCode)
{
    return parentKey(parent) + QLatin1Char('C') + code + kSep + bCode;
}

QString nameKey(const TCacheNode* parent, const QString& name)
{
    return parentKey(parent) + QLatin1Char('N') + name.toCaseFolded();
}

QString codeNameKey(const TCacheNode* parent, const QString& code, const QString& name, const QString& bCode)
{
    return parentKey(parent) + QLatin1Char('A') + code.toCaseFolded() + kSep + name.toCaseFolded() + kSep
        + bCode.toCaseFolded();
}

// The one of the rows that comes first among its siblings.
TReportCacheNode* firstInSiblingOrder(const std::vector<TReportCacheNode*>& rows)
{
    // Happens when findRow has rows of the right key but none at the item's price.
    if (rows.empty())
        return nullptr;
    if (rows.size() == 1)
        return rows.front();
    // The rows share a key and so a parent, which lets the first one's parent serve for all. The
    // order in the vector is the order of creation, which may differ from the order among the
    // siblings.
    for (TCacheNode* child : rows.front()->Parent()->Children()) {
        for (TReportCacheNode* row : rows) {
            if (row == child)
                return row;
        }
    }
    return rows.front();
}

} // namespace

// NameRowWithoutCodes keeps its default of false here; a caller that wants the other matching sets
// it afterwards.
TBillsGatherSettings ReportIniGatherSettings()
{
    const TReportConfig config;
    TBillsGatherSettings settings;
    settings.Level = config.GatherLevel;
    settings.XmjRule = config.XmjRule;
    settings.BillsRule = config.BillsRule;
    return settings;
}

// Node stays null here; Walk and WalkFixed set it after the call.
TGatherLedgerItem TGatherLedgerItem::Of(const TBillsRecord& bills)
{
    TGatherLedgerItem item;
    item.ID = static_cast<int>(FloatOf(bills.ID()));
    item.Code = TextOf(bills.Code());
    item.B_Code = TextOf(bills.B_Code());
    item.Name = TextOf(bills.Name());
    item.Units = TextOf(bills.Units());
    item.Price = FloatOf(bills.Price());
    item.Quantity = FloatOf(bills.Quantity());
    item.TotalPrice = FloatOf(bills.TotalPrice());
    item.DgnQuantity1 = FloatOf(bills.DgnQuantity1());
    item.DgnQuantity2 = FloatOf(bills.DgnQuantity2());
    item.DgnPrice = FloatOf(bills.DgnPrice());
    item.AddDealQuantity = FloatOf(bills.AddDealQuantity());
    item.AddDealTotalPrice = FloatOf(bills.AddDealTotalPrice());
    item.AddQcQuantity = FloatOf(bills.AddQcQuantity());
    item.AddQcTotalPrice = FloatOf(bills.AddQcTotalPrice());
    item.AddPcQuantity = FloatOf(bills.AddPcQuantity());
    item.AddPcTotalPrice = FloatOf(bills.AddPcTotalPrice());
    item.AddGatherQuantity = FloatOf(bills.AddGatherQuantity());
    item.AddGatherTotalPrice = FloatOf(bills.AddGatherTotalPrice());
    item.DealDgnQuantity1 = FloatOf(bills.DealDgnQuantity1());
    item.DealDgnQuantity2 = FloatOf(bills.DealDgnQuantity2());
    item.CDgnQuantity1 = FloatOf(bills.CDgnQuantity1());
    item.CDgnQuantity2 = FloatOf(bills.CDgnQuantity2());
    return item;
}

// Compares with exactly zero, so a negative or tiny value counts as a figure too. Price and
// DgnPrice are left out.
bool TGatherLedgerItem::HasFigures() const
{
    for (const double value : { Quantity, TotalPrice, DgnQuantity1, DgnQuantity2, AddDealQuantity, AddDealTotalPrice,
             AddQcQuantity, AddQcTotalPrice, AddPcQuantity, AddPcTotalPrice, AddGatherQuantity, AddGatherTotalPrice,
             DealDgnQuantity1, DealDgnQuantity2, CDgnQuantity1, CDgnQuantity2 })
        if (value != 0)
            return true;
    return false;
}

TBillsGatherRows::TBillsGatherRows(int slotCount, const TBillsGatherSettings& settings)
    : m_tree(std::make_unique<TReportCacheTree>(slotCount))
    , m_total(std::make_unique<TReportCacheNode>(nullptr, slotCount, -2))
    , m_settings(settings)
{
}

TBillsGatherRows::~TBillsGatherRows() = default;

namespace
{

// The parent itself is not added, so starting at the root leaves the root out. The cast needs the
// tree's nodes to be TReportCacheNode objects.
void appendDepthFirst(TCacheNode* parent, std::vector<TReportCacheNode*>& rows)
{
    for (TCacheNode* child : parent->Children()) {
        rows.push_back(static_cast<TReportCacheNode*>(child));
        appendDepthFirst(child, rows);
    }
}

} // namespace

std::vector<TReportCacheNode*> TBillsGatherRows::RowsInOrder() const
{
    std::vector<TReportCacheNode*> rows;
    rows.reserve(m_tree->Nodes().GetCount());
    appendDepthFirst(m_tree->Root(), rows);
    return rows;
}

// Starts from a fresh row, so a second call does not add to the first result; a reference taken
// from an earlier call or from Total() ends here. Amounts are summed, quantities and unit prices
// are not.
TReportCacheNode& TBillsGatherRows::CalculateTotal()
{
    // Summed over the root's children: a later tender may place a top row
    // before the row made first.
    m_total = std::make_unique<TReportCacheNode>(nullptr, m_tree->SlotCount(), -2);
    TReportCacheNode& total = *m_total;
    for (TCacheNode* node : m_tree->Root()->Children()) {
        const auto& row = *static_cast<const TReportCacheNode*>(node);
        // A row without a template item asks LedgerDeducts about ID 0. Top rows of 500, 200 and a
        // deducted 50 give 650.
        const double sign = LedgerDeducts(m_templateItem.value(&row)) ? -1 : 1;
        total.TotalPrice += sign * row.TotalPrice;
        total.AddDealTotalPrice += sign * row.AddDealTotalPrice;
        total.AddQcTotalPrice += sign * row.AddQcTotalPrice;
        total.AddPcTotalPrice += sign * row.AddPcTotalPrice;
        total.PASTotalPrice += sign * row.PASTotalPrice;
        total.PDTotalPrice += sign * row.PDTotalPrice;
        total.CDDTotalPrice += sign * row.CDDTotalPrice;
        total.ABTotalPrice += sign * row.ABTotalPrice;
        for (size_t i = 0; i < row.SlotTotalPrice.size(); ++i)
            total.SlotTotalPrice[i] += sign * row.SlotTotalPrice[i];
    }
    return total;
}

// Levels 0 to 3 limit the depth: level 1 lets items up to GetLevel() 2 pass, or 3 with an extra of
// 1. Level 4 lets items without a bill code pass at any depth, and other values let everything
// pass.
bool TBillsGatherRows::passesLevel(const TndIDTreeNode* item, int extra) const
{
    const int level = m_settings.Level;
    if (level >= 0 && level <= 3)
        return item->GetLevel() <= level + 1 + extra;
    if (level == 4) {
        const TBillsRecord* bills = BillsRecordOf(item);
        return !bills || TextOf(bills->B_Code()).isEmpty();
    }
    return true;
}

void TBillsGatherRows::Walk(const TndIDTreeNode* item, TReportCacheNode* parent, bool noBills, const Carry& carry)
{
    for (; item; item = item->GetNextSibling()) {
        // Returns rather than continues: the first refused item also ends the reading of the
        // siblings after it, so at level 4 a work item behind a bills item is not reached.
        if (!passesLevel(item, 0))
            return;
        const TBillsRecord* bills = BillsRecordOf(item);
        if (!bills)
            return;
        TGatherLedgerItem values = TGatherLedgerItem::Of(*bills);
        values.Node = item;
        if (noBills && values.IsBills())
            return;
        TReportCacheNode* row = mergeAndCarry(parent, values, !walksChildren(item, noBills), carry);
        Walk(item->GetFirstChild(), row, noBills, carry);
    }
}

// Applies Walk's own tests to the first child, which is enough because a refused first child ends
// its chain. The two must stay in step, or an item taken for a leaf would still get rows under it.
bool TBillsGatherRows::walksChildren(const TndIDTreeNode* item, bool noBills) const
{
    const TndIDTreeNode* child = item->GetFirstChild();
    const TBillsRecord* bills = child ? BillsRecordOf(child) : nullptr;
    return bills && passesLevel(child, 0) && !(noBills && !TextOf(bills->B_Code()).isEmpty());
}

// With a carry that adds up: tender A brings 100 as a leaf, then B brings 300 with sub-items. A's
// 100 moves to an own row and the row becomes 400. A leaf of 50 from C then makes the row 450 and
// the own row 150.
TReportCacheNode* TBillsGatherRows::mergeAndCarry(
    TReportCacheNode* parent, const TGatherLedgerItem& item, bool leaf, const Carry& carry)
{
    TReportCacheNode* row = MergeItem(parent, item);
    TReportCacheNode* own = nullptr;
    // An item without figures (a template item a tender leaves empty) takes
    // no row of its own.
    if (SplitOwnFigures && (!leaf || item.HasFigures())) {
        if (!leaf) {
            // The items met so far had nothing under them: their figures
            // move to a row of their own, as rows come under this one.
            if (m_leafFigures.remove(row) && !row->GetFirstChild())
                addOwnRow(*row, true);
        } else if (row->GetFirstChild()) {
            own = m_ownRows.value(row);
            if (!own)
                own = &addOwnRow(*row, false);
        } else {
            m_leafFigures.insert(row);
        }
    }
    // Comes after addOwnRow, whose copy must hold the earlier items' figures without this one's.
    carry(*row, item);
    if (own)
        carry(*own, item);
    return row;
}

// The new row is not passed to indexRow, so later items cannot join it through findRow; m_ownRows
// is the way back to it.
TReportCacheNode& TBillsGatherRows::addOwnRow(TReportCacheNode& row, bool carried)
{
    // Its work-item code is the row's: it shows none, so that it reads as a
    // part of the row and not as another item of that code.
    TReportCacheNode* own = m_tree->AddNode(&row, row.GetFirstChild());
    own->B_Code = row.B_Code;
    own->Name = row.Name;
    own->Units = row.Units;
    // Carried, it holds what the row holds so far, prices included.
    if (carried) {
        own->CopyValuesFrom(row);
        // Without the mark, CarryPrice could give the own row the next item's price although its
        // figures already mix several.
        if (m_pricesDiffer.contains(&row))
            m_pricesDiffer.insert(own);
    }
    // The row heads rows of several prices now: it shows none.
    row.Price = 0;
    // Set after the copy has read the mark, or a carried row would always count as one of
    // differing prices. From here on CarryPrice leaves the 0 alone.
    m_pricesDiffer.insert(&row);
    m_ownRows.insert(&row, own);
    return *own;
}

// At level 0 the item may stand at GetLevel() 2, but Walk still holds its children to 1, so such
// an item stays without rows under it. A null item does nothing.
void TBillsGatherRows::WalkFixed(const TndIDTreeNode* item, bool noBills, const Carry& carry)
{
    const TBillsRecord* bills = item ? BillsRecordOf(item) : nullptr;
    if (!bills || !passesLevel(item, 1))
        return;
    TGatherLedgerItem values = TGatherLedgerItem::Of(*bills);
    values.Node = item;
    if (noBills && values.IsBills())
        return;
    TReportCacheNode* row = mergeAndCarry(nullptr, values, !walksChildren(item, noBills), carry);
    Walk(item->GetFirstChild(), row, noBills, carry);
}

TReportCacheNode* TBillsGatherRows::findRow(TCacheNode* parent, const TGatherLedgerItem& item, int rule) const
{
    QString key;
    switch (rule) {
    case 0:
        // Items without codes would all share one code key whatever their names, so the name
        // decides for them.
        if (!item.Code.isEmpty() || !item.B_Code.isEmpty())
            key = codeKey(parent, item.Code, item.B_Code);
        else if (m_settings.NameRowWithoutCodes)
            key = codeNameKey(parent, item.Code, item.Name, item.B_Code);
        else
            key = nameKey(parent, item.Name);
        break;
    case 1:
        key = nameKey(parent, item.Name);
        break;
    case 2:
        key = codeNameKey(parent, item.Code, item.Name, item.B_Code);
        break;
    // An unknown rule matches nothing, so each item gets a new row.
    default:
        return nullptr;
    }
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd())
        return nullptr;
    if (!SplitBillsByPrice || !item.IsBills())
        return firstInSiblingOrder(*found);
    // Prices are compared exactly: bills at 12.5 and 12.51 get two rows. With no row at the price
    // the result is null and MergeItem makes one.
    std::vector<TReportCacheNode*> samePrice;
    for (TReportCacheNode* row : *found) {
        const auto price = m_billsPrice.constFind(row);
        if (price != m_billsPrice.constEnd() && *price == item.Price)
            samePrice.push_back(row);
    }
    return firstInSiblingOrder(samePrice);
}

// Stores the row under all three keys, since work items and bills may follow different rules. The
// codes and the name must be set before and stay unchanged after, as the keys are not renewed.
void TBillsGatherRows::indexRow(TReportCacheNode* row)
{
    const TCacheNode* parent = row->Parent() == m_tree->Root() ? nullptr : row->Parent();
    m_index[codeKey(parent, row->Code, row->B_Code)].push_back(row);
    m_index[nameKey(parent, row->Name)].push_back(row);
    m_index[codeNameKey(parent, row->Code, row->Name, row->B_Code)].push_back(row);
}

// The first item to arrive fixes the row's code, name and units; those that join later change none
// of them.
TReportCacheNode* TBillsGatherRows::MergeItem(TReportCacheNode* parent, const TGatherLedgerItem& item)
{
    const int rule = item.IsBills() ? m_settings.BillsRule : m_settings.XmjRule;
    if (TReportCacheNode* row = findRow(parent, item, rule))
        return row;
    // Without a code the row goes last; FindNextSibling says so as well.
    TReportCacheNode* next = m_tree->FindNextSibling(parent, item.Code, item.B_Code);
    TReportCacheNode* row = m_tree->AddNode(parent, next);
    row->SetCode(item.Code);
    row->B_Code = item.B_Code;
    row->Name = item.Name;
    row->Units = item.Units;
    indexRow(row);
    // A price of 0 is recorded as well, so that unpriced bills find one another when
    // SplitBillsByPrice is on.
    if (item.IsBills())
        m_billsPrice.insert(row, item.Price);
    // Taken from the item that makes the row; an item of another ID joining later does not change
    // how CalculateTotal counts it.
    if (!parent && item.ID > 0 && item.ID < kTemplateItemLimit)
        m_templateItem.insert(row, item.ID);
    return row;
}

// Prices 12, 12 and 15 leave 12, 12 and then 0, and a further 12 changes nothing. The mark in
// m_pricesDiffer tells this final 0 from the 0 of a row that has met no price yet.
void TBillsGatherRows::CarryPrice(TReportCacheNode& row, const TGatherLedgerItem& item)
{
    const double price = item.Price;
    if (m_pricesDiffer.contains(&row))
        return;
    if (price == 0) {
        if (item.HasFigures()) {
            m_pricesDiffer.insert(&row);
            row.Price = 0;
        }
        return;
    }
    if (row.Price != 0 && row.Price != price) {
        m_pricesDiffer.insert(&row);
        row.Price = 0;
        return;
    }
    row.Price = price;
}
