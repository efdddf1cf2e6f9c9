/*
 * Groups a tender's bills by code, name, units and price and sums them. Execute walks the leaves
 * of the measurement tree and files each as a detail of its group, linked to the work-breakdown
 * row above it. Contract and change bills then join the same groups or make new ones. The sums
 * follow once all sources are in, first per group, then over the groups. Nodes refer to each other
 * by plain pointers, so the result given to OnGathered holds until the callback returns and the
 * run is cleared.
 */
#include "measure/gathers/TGclGatherModel.h"

#include "dataset/TndValue.h"
#include "measure/ledger/TBillsData.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/properties/TCalcDecimal.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"

#include <QHashFunctions>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace
{

// Units apart within which two unit prices count as one.
constexpr double kPriceTolerance = 0.001;

// Null and a missing value count as 0, so the sums need no test of their own. A Float's stored
// real is taken directly, other types are converted.
double number(const TndValue* value)
{
    if (!value || value->IsNull())
        return 0.0;
    return value->DataType() == TndFieldType::Float ? value->RawReal() : value->AsFloat();
}

QString text(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

// A text column's text without a copy; another type's as AsString writes it,
// kept in scratch.
QStringView textView(const TndValue* value, QString& scratch)
{
    // The view points into the value or into scratch and holds as long as neither changes. Texts
    // used side by side therefore need a scratch each.
    if (!value || value->IsNull())
        return {};
    if (ndIsTextType(value->DataType()))
        return value->RawText();
    scratch = value->AsString();
    return scratch;
}

// Codes up to 32 take in the space, the tab and line breaks, but not the full-width space U+3000,
// which stays part of the text.
bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

// The text without its trailing blanks (and control characters).
QString trimmedRight(QStringView text)
{
    // Cuts by the same test as appendKeyText, so the texts a group shows end where its key's texts
    // end.
    qsizetype end = text.size();
    while (end > 0 && isBlankOrControl(text[end - 1]))
        --end;
    return text.left(end).toString();
}

// The text of a group key being built.
using KeyBuffer = QVarLengthArray<char16_t, 256>;

// Appends the text as group keys compare it: trailing blanks cut, ASCII
// letters in lower case, behind its length so that the three texts of a key
// never run into each other.
void appendKeyText(KeyBuffer& key, QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlankOrControl(text[end - 1]))
        --end;
    const qsizetype start = key.size();
    // One unit for the length, then the text: "AB " becomes 2, a, b. The pairs "ab", "c" and "a",
    // "bc" give 2ab1c and 1a2bc and stay apart, where plain joining would make abc of both.
    key.resize(start + 1 + end);
    char16_t* out = key.data() + start;
    *out++ = static_cast<char16_t>(std::min<qsizetype>(end, 0xFFFF));
    const char16_t* chars = text.utf16();
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = chars[i];
        // Letters outside ASCII, full-width ones among them, are kept as they are and have to
        // match exactly.
        out[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
    }
}

// A chainage text holds a K before its kilometres: the many names without
// one are passed over before the full test.
bool isPeg(const QString& name)
{
    const bool hasK = std::any_of(name.begin(), name.end(), [](QChar c) { return c == u'K' || c == u'k'; });
    return hasK && IsPegText(name);
}

const TBillsRecord* billsOf(const TndIDTreeNode* node)
{
    // An unchecked cast: the node has to come from a bills tree. The record may be null, and the
    // callers test for that.
    return static_cast<const TBillsIDTreeNode*>(node)->GetBillsRecord();
}

bool hasBillCode(const TndIDTreeNode* node)
{
    const TBillsRecord* bills = billsOf(node);
    QString scratch;
    // A row without a record counts as uncoded, so the search for a leaf item stops at it.
    return bills && !textView(bills->B_Code(), scratch).isEmpty();
}

} // namespace

// ---- amounts ---------------------------------------------------------------------

std::span<const TGclAmounts::Member> TGclAmounts::Members()
{
// The list macro gives the name and the member pointer of each amount, so an amount added to the
// list appears here and in Add alike. The array is static, which keeps the returned span valid.
#define QM_GCL_AMOUNT_ENTRY(name) Member { #name, &TGclAmounts::name },
    static constexpr std::array kMembers { QM_GCL_AMOUNTS(QM_GCL_AMOUNT_ENTRY) };
#undef QM_GCL_AMOUNT_ENTRY
    return kMembers;
}

void TGclAmounts::Add(const TGclAmounts& other)
{
#define QM_GCL_AMOUNT_ADD(name) name += other.name;
    QM_GCL_AMOUNTS(QM_GCL_AMOUNT_ADD)
#undef QM_GCL_AMOUNT_ADD
}

// ---- the groups by their texts ---------------------------------------------------

// The groups of each text key in creation order. A key's texts are found
// through a hash; the price is compared within the key's groups only, in
// creation order, which gives the group a search of all groups would.
class TGclGatherModel::GroupIndex
{
public:
    // The first group of the key whose price lies within the tolerance;
    // nullptr when none. The key stays in the buffer for add().
    TGclNode* find(QStringView bCode, QStringView name, QStringView units, double price)
    {
        // The price stays out of the key, because values within a tolerance of each other need not
        // hash alike; it is compared afterwards.
        m_buffer.clear();
        appendKeyText(m_buffer, bCode);
        appendKeyText(m_buffer, name);
        appendKeyText(m_buffer, units);
        const auto found = m_groups.find(QStringView(m_buffer.constData(), m_buffer.size()));
        if (found == m_groups.end())
            return nullptr;
        for (TGclNode* group : found->second) {
            // Compares with the price of the bill that made the group, not with the latest one.
            // After a group at 10.0000 a bill at 10.0008 joins it, while one at 10.0016 starts a
            // group of its own although it lies close to the second bill.
            if (std::abs(group->Price - price) < kPriceTolerance)
                return group;
        }
        return nullptr;
    }
    // Files the group under the key of the last find.
    void add(TGclNode* group)
    {
        // Has to follow a find that returned nullptr, with no other find in between, since the key
        // is taken from the buffer. Groups of the same texts with different prices line up under
        // one key.
        m_groups[QString(reinterpret_cast<const QChar*>(m_buffer.constData()), m_buffer.size())].push_back(group);
    }

private:
    // The transparent hash and comparison let find search with a view of the buffer; a QString is
    // built when a group is filed.
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView key) const { return qHash(key); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };
    std::unordered_map<QString, std::vector<TGclNode*>, Hash, Equal> m_groups;
    KeyBuffer m_buffer;
};

// ---- the model -------------------------------------------------------------------

TGatherSource GatherSourceOf(TProjectData& tender)
{
    // The source holds plain pointers into the tender, so the tender has to outlive it.
    TGatherSource source;
    if (const TMeasureModule* measure = TMeasureModule::Of(tender)) {
        // While the measurement data is missing or closed no tree is set, and the gather takes the
        // contract and change bills alone.
        if (const TBillsMeasureData* data = measure->MeasureData(); data && data->IsOpen())
            source.tree = &data->Tree();
    }
    source.decimal = &tender.Properties().DecimalManager().ProjectDecimal();
    // Found by interface, so the gather does not depend on the modules behind it. Without such a
    // module that source is skipped.
    source.dealBills = tender.FindModule<IGatherDealBills>();
    source.changeOrders = tender.FindModule<IGatherChangeOrders>();
    return source;
}

TGclGatherModel::TGclGatherModel(TProjectData& tender)
    : TGclGatherModel(GatherSourceOf(tender))
{
}

TGclGatherModel::TGclGatherModel(const TGatherSource& source)
    : m_source(source)
{
}

// Defaulted here, after GroupIndex is defined, since deleting it needs the complete type.
TGclGatherModel::~TGclGatherModel() = default;

void TGclGatherModel::reset()
{
    m_groups.clear();
    m_groupStore.clear();
    m_leafItems.clear();
    m_leafStore.clear();
    m_leafByID.clear();
    // The remembered parent has to go too: a node of a later run could lie at the same address and
    // would be given an item that no longer exists.
    m_lastBillParent = nullptr;
    m_lastLeafItem = nullptr;
    m_details.clear();
    m_dealDetails.clear();
    m_changeDetails.clear();
    m_groupIndex.reset();
    m_totals.reset();
    // Numbering restarts in each run, so a group's ID equals its place in m_groups.
    m_groupCounter = 0;
    m_detailCounter = 0;
    m_dealCounter = 0;
    m_changeCounter = 0;
}

void TGclGatherModel::Execute()
{
    reset();
    // What the run made goes also when a step or the callback fails.
    struct Cleanup {
        TGclGatherModel& model;
        ~Cleanup() { model.reset(); }
    } cleanup { *this };
    m_groupIndex = std::make_unique<GroupIndex>();
    // Made anew for each run, because sumTotals adds onto what is there.
    m_totals = std::make_unique<TGatherNode>();
    // The ledger comes first, so in a shared group its spelling and price are the ones kept, and
    // its groups stand before those that contract or change bills add.
    gatherLeafBills();
    if (DealDetails)
        gatherDealBills();
    if (ChangeDetails)
        gatherChangeBills();
    // Waits for all sources, since a change bill may add to a group the ledger made. sumTotals in
    // turn reads the sums written here.
    sumGroups();
    sumTotals();
    if (OnGathered)
        OnGathered(m_groups, m_leafItems, *m_totals);
}

TGclNode& TGclGatherModel::groupOf(QStringView bCode, QStringView name, QStringView units, double price)
{
    if (TGclNode* group = m_groupIndex->find(bCode, name, units, price))
        return *group;
    // The key of the failed find is still in the buffer for add, so nothing may be looked up
    // between the two calls.
    TGclNode& group = newGroup(bCode, name, units, price);
    m_groupIndex->add(&group);
    return group;
}

// Does not file the group in the index; groupOf does that for its own. A group made directly from
// here is not found by later bills, so none can join it.
TGclNode& TGclGatherModel::newGroup(QStringView bCode, QStringView name, QStringView units, double price)
{
    TGclNode& group = m_groupStore.emplace();
    group.ID = m_groupCounter++;
    group.B_Code = trimmedRight(bCode);
    group.Name = trimmedRight(name);
    group.Units = trimmedRight(units);
    // The sort key is made from the code already trimmed, so trailing blanks do not affect the
    // order.
    group.IndexCode = MakeCodeSortKey(group.B_Code);
    group.Price = price;
    m_groups.push_back(&group);
    return group;
}

void TGclGatherModel::gatherUncodedLeaf(const TMeasureBillsIDTreeNode& node)
{
    // Taken without a test: the caller has made sure that the node has a record.
    const TBillsRecord& bills = *node.GetBillsRecord();
    const TStageRecord* stage = node.StageRecord();
    // Either this period's amount or the one up to its end is enough, so a leaf measured earlier
    // and idle now still counts as measured.
    const bool measured
        = stage && (number(stage->GatherTotalPrice()) != 0 || number(stage->EndGatherTotalPrice()) != 0);
    if (!IsListedBill(node, measured))
        return;
    QString scratch[2];
    // Goes past groupOf on purpose of the row count: two uncoded leaves with the same name, units
    // and price stay two rows.
    TGclNode& group
        = newGroup({}, textView(bills.Name(), scratch[0]), textView(bills.Units(), scratch[1]), number(bills.Price()));
    // Replaces the key that newGroup made from the empty code.
    group.IndexCode = ListedBillSortKey(group.B_Code);
    addDetail(group, node);
}

void TGclGatherModel::gatherLeafBills()
{
    if (!m_source.tree)
        return;
    const TMeasureBillsIDTree& tree = *m_source.tree;
    // The flat tree order fixes the order in which groups are made and in which their details are
    // listed.
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        if (node->GetHasChildren())
            continue;
        const TBillsRecord* bills = node->GetBillsRecord();
        // A leaf under one of the template's items outside the bills (7-2
        // 价格指数调差, a sub-item of 索赔 …) counts in that item, coded or not.
        if (!bills || !CountsAsBills(LedgerTemplateItemOf(*node)))
            continue;
        // One scratch for each text, as the three views have to hold together until groupOf
        // returns.
        QString scratch[3];
        const QStringView bCode = textView(bills->B_Code(), scratch[0]);
        if (bCode.isEmpty()) {
            if (UncodedLeaves)
                gatherUncodedLeaf(*node);
            continue;
        }
        TGclNode& group = groupOf(
            bCode, textView(bills->Name(), scratch[1]), textView(bills->Units(), scratch[2]), number(bills->Price()));
        addDetail(group, *node);
    }
    // Needs the details of all groups complete; the contract and change bills gathered later add
    // none of this kind.
    listLeafItemsOfGroups();
}

void TGclGatherModel::listLeafItemsOfGroups()
{
    // Each leaf item once per group, in the order of the group's details:
    // the group that listed an item last is noted by the item's ordinal.
    std::vector<int> listedBy(m_leafItems.size(), -1);
    // With details of the items A, B and A, the second A carries the group's ID already and is
    // passed over. The initial -1 matches no group, as IDs start at 0.
    for (TGclNode* group : m_groups) {
        for (const TDetailGclNode* detail : group->DetailGcl) {
            const TLeafXmjNode* item = detail->LeafXmj;
            if (!item || listedBy[static_cast<size_t>(item->Ordinal)] == group->ID)
                continue;
            listedBy[static_cast<size_t>(item->Ordinal)] = group->ID;
            group->LeafXmj.push_back(item);
        }
    }
}

const TDetailGclNode& TGclGatherModel::addDetail(TGclNode& group, const TMeasureBillsIDTreeNode& node)
{
    const TBillsRecord& bills = *node.GetBillsRecord();
    TDetailGclNode& detail = m_details.emplace();
    detail.ID = m_detailCounter++;
    detail.BillsID = node.ID();
    detail.TreeSerialNo = node.FlatIndex();
    detail.OrgQuantity = number(bills.OrgQuantity());
    detail.OrgTotalPrice = number(bills.OrgTotalPrice());
    detail.MisQuantity = number(bills.MisQuantity());
    detail.MisTotalPrice = number(bills.MisTotalPrice());
    detail.OthQuantity = number(bills.OthQuantity());
    detail.OthTotalPrice = number(bills.OthTotalPrice());
    detail.Quantity = number(bills.Quantity());
    detail.TotalPrice = number(bills.TotalPrice());
    // Without a stage record the period amounts keep their initial values. The Add amounts below
    // come from the bills record and are read in either case.
    if (const TStageRecord* stage = node.StageRecord()) {
        detail.CurDealQuantity = number(stage->DealQuantity());
        detail.CurDealTotalPrice = number(stage->DealTotalPrice());
        detail.CurQcQuantity = number(stage->QcQuantity());
        detail.CurQcTotalPrice = number(stage->QcTotalPrice());
        detail.CurGatherQuantity = number(stage->GatherQuantity());
        detail.CurGatherTotalPrice = number(stage->GatherTotalPrice());
        detail.PreDealQuantity = number(stage->PreDealQuantity());
        detail.PreDealTotalPrice = number(stage->PreDealTotalPrice());
        detail.PreQcQuantity = number(stage->PreQcQuantity());
        detail.PreQcTotalPrice = number(stage->PreQcTotalPrice());
        detail.PreGatherQuantity = number(stage->PreGatherQuantity());
        detail.PreGatherTotalPrice = number(stage->PreGatherTotalPrice());
        detail.EndDealQuantity = number(stage->EndDealQuantity());
        detail.EndDealTotalPrice = number(stage->EndDealTotalPrice());
        detail.EndQcQuantity = number(stage->EndQcQuantity());
        detail.EndQcTotalPrice = number(stage->EndQcTotalPrice());
        detail.EndGatherQuantity = number(stage->EndGatherQuantity());
        detail.EndGatherTotalPrice = number(stage->EndGatherTotalPrice());
        detail.PM_PreTotalPrice = number(stage->PM_PreTotalPrice());
        detail.PM_TotalPrice = number(stage->PM_TotalPrice());
    }
    detail.AddDealQuantity = number(bills.AddDealQuantity());
    detail.AddDealTotalPrice = number(bills.AddDealTotalPrice());
    detail.AddQcQuantity = number(bills.AddQcQuantity());
    detail.AddQcTotalPrice = number(bills.AddQcTotalPrice());
    detail.AddGatherQuantity = number(bills.AddGatherQuantity());
    detail.AddGatherTotalPrice = number(bills.AddGatherTotalPrice());
    detail.LeafXmj = leafItemOf(&node);
    group.DetailGcl.push_back(&detail);
    // The group is summed here as it grows, so every amount of the detail has to be set before
    // this step. sumGroups does not add them again.
    group.Add(detail);
    return detail;
}

const TLeafXmjNode* TGclGatherModel::leafItemOf(const TndIDTreeNode* bill)
{
    // Bills side by side share their item.
    if (bill->Parent() == m_lastBillParent && m_lastBillParent)
        return m_lastLeafItem;
    // Climbs past the coded rows to the nearest one without a bill code. With an uncoded row over
    // 403 over 403-1, the bill 403-1 belongs to that uncoded row. The result is nullptr when there
    // is no such row.
    const TndIDTreeNode* item = bill->Parent();
    while (item && hasBillCode(item))
        item = item->Parent();
    const TLeafXmjNode* leaf = nullptr;
    if (item) {
        // Bills under different coded parents can have the same item, so it is looked up by its ID
        // before one is made.
        leaf = m_leafByID.value(item->ID());
        if (!leaf)
            leaf = makeLeafItem(item);
    }
    // Noted also when no item was found, so the bills beside this one need not climb in vain.
    m_lastBillParent = bill->Parent();
    m_lastLeafItem = leaf;
    return leaf;
}

const TLeafXmjNode* TGclGatherModel::makeLeafItem(const TndIDTreeNode* item)
{
    // The rows from the top down to the item, their records and names.
    QVarLengthArray<const TBillsRecord*, 16> records;
    for (const TndIDTreeNode* node = item; node; node = node->Parent())
        records.append(billsOf(node));
    // Collected from the item upwards, then turned round, so that the index is the level and 0 the
    // top row.
    std::reverse(records.begin(), records.end());
    const int itemLevel = static_cast<int>(records.size()) - 1;
    // A row without a record gets an empty name instead of being left out, which keeps names and
    // records in step by level.
    QVarLengthArray<QString, 16> names;
    for (const TBillsRecord* record : records)
        names.append(record ? text(record->Name()) : QString());
    // A level below the item reads as empty, so an item at level 2 has nothing at level 3.
    const auto nameAt = [&](int level) { return level >= 0 && level <= itemLevel ? names[level] : QString(); };
    // The nearest chainage row, the item or above it.
    int pegLevel = -1;
    for (int level = itemLevel; level >= 0 && pegLevel < 0; --level) {
        if (isPeg(names[level]))
            pegLevel = level;
    }

    TLeafXmjNode& leaf = m_leafStore.emplace();
    // The place the item gets in m_leafItems at the end; listLeafItemsOfGroups uses it as an
    // index.
    leaf.Ordinal = static_cast<int>(m_leafItems.size());
    const TBillsRecord* bills = records[itemLevel];
    leaf.ID = item->ID();
    leaf.Code = bills ? text(bills->Code()) : QString();
    leaf.Name = names[itemLevel];
    leaf.Units = bills ? text(bills->Units()) : QString();
    leaf.Peg = pegLevel >= 0 ? names[pegLevel] : QString();
    leaf.NameDanWei = nameAt(1);
    // Take levels 0 to 5 named A, B, K1+000, C, D and E, with E the item. The chainage row is
    // level 2, so NameFenBu is C, NameFenXiang is "D;" and Position is "D;E". With a plain name X
    // at level 2, NameFenBu is X, and NameFenXiang and Position are both C.
    const bool pegAboveItem = pegLevel >= 0 && pegLevel < itemLevel;
    leaf.NameFenBu = pegAboveItem ? nameAt(pegLevel + 1) : nameAt(2);
    if (pegLevel >= 0) {
        // If the item is itself the chainage row, the names from level 3 to the row above it are
        // joined; otherwise those after NameFenBu. With the chainage row right above the item the
        // start lies past the item and the text stays empty.
        const int first = pegLevel == itemLevel ? 3 : pegLevel + 2;
        qsizetype length = 0;
        for (int level = first; level < itemLevel; ++level)
            length += names[level].size() + 1;
        leaf.NameFenXiang.reserve(length);
        for (int level = first; level < itemLevel; ++level)
            leaf.NameFenXiang.append(names[level]).append(QLatin1Char(';'));
    } else {
        leaf.NameFenXiang = nameAt(3);
    }
    leaf.NameUnit = leaf.Name;
    // The joined names end in a semicolon or are empty, so the item's name can follow directly.
    leaf.Position = pegAboveItem ? leaf.NameFenXiang + leaf.Name : leaf.NameFenXiang;
    // Takes the item's own drawing code or else the nearest one above it; it stays empty when no
    // row has one.
    for (int level = itemLevel; level >= 0 && leaf.DrawingCode.isEmpty(); --level)
        leaf.DrawingCode = records[level] ? text(records[level]->DrawingCode()) : QString();

    m_leafItems.push_back(&leaf);
    m_leafByID.insert(leaf.ID, &leaf);
    return &leaf;
}

void TGclGatherModel::gatherDealBills()
{
    if (!m_source.dealBills)
        return;
    for (const TGatherDealBill& bill : m_source.dealBills->GatherDealBills()) {
        // A contract bill that matches no ledger bill makes a group without ledger details, so the
        // bill still shows.
        TGclNode& group = groupOf(bill.B_Code, bill.Name, bill.Units, bill.Price);
        TDetailDealNode& detail = m_dealDetails.emplace();
        detail.ID = m_dealCounter++;
        detail.Quantity = bill.Quantity;
        detail.TotalPrice = bill.TotalPrice;
        group.DetailDeal.push_back(&detail);
    }
}

void TGclGatherModel::gatherChangeBills()
{
    if (!m_source.changeOrders)
        return;
    for (const TGatherChangeBill& bill : m_source.changeOrders->GatherChangeBills()) {
        // The group is made also for a bill whose change order is gone.
        TGclNode& group = groupOf(bill.B_Code, bill.Name, bill.Units, bill.Price);
        const std::optional<TGatherChangeOrder> order = m_source.changeOrders->FindGatherChangeOrder(bill.BGID);
        // Such a bill gets no detail, and since sumGroups adds up the details, its amounts do not
        // count either.
        if (!order)
            continue;
        TDetailBGLNode& detail = m_changeDetails.emplace();
        detail.ID = m_changeCounter++;
        detail.BGBillsID = bill.ID;
        detail.BGID = bill.BGID;
        detail.Code = order->Code;
        detail.Name = order->Name;
        detail.ApprovalCode = order->ApprovalCode;
        detail.DrawingCode = order->DrawingCode;
        detail.Quantity = bill.Quantity;
        detail.TotalPrice = bill.TotalPrice;
        group.DetailBGL.push_back(&detail);
    }
}

RoundingDigits TGclGatherModel::digits() const
{
    // Without decimal settings the default digits apply.
    return m_source.decimal ? m_source.decimal->GetRoundingDigits() : RoundingDigits();
}

void TGclGatherModel::sumGroups()
{
    const RoundingDigits digits = this->digits();
    for (TGclNode* group : m_groups) {
        // The detail bills' values were added as each detail was made, in
        // the order of the list.
        group->DealQuantity = group->DealTotalPrice = 0;
        group->BGLQuantity = group->BGLTotalPrice = 0;
        // Contract and change amounts go into sums of their own; the ledger's Quantity and
        // TotalPrice are not touched by them.
        for (const TDetailDealNode* detail : group->DetailDeal) {
            group->DealQuantity += detail->Quantity;
            group->DealTotalPrice += detail->TotalPrice;
        }
        for (const TDetailBGLNode* detail : group->DetailBGL) {
            group->BGLQuantity += detail->Quantity;
            group->BGLTotalPrice += detail->TotalPrice;
        }
        // The base is the ledger's Quantity and TotalPrice, not DealQuantity and DealTotalPrice.
        // Each sum is rounded once, after adding.
        group->Deal_BGLQuantity = RoundQuantity(digits, group->Quantity + group->BGLQuantity);
        group->Deal_BGLTotalPrice = RoundTotalPrice(digits, group->TotalPrice + group->BGLTotalPrice);
        // A ledger total of 900 with changes of 100 and 250 gathered up to this period gives 25. A
        // sum that rounds to 0 gives 0 in place of a division by zero.
        group->Deal_BGLPercent = group->Deal_BGLTotalPrice == 0
            ? 0
            : SafeRoundTo(-2, 0, group->EndGatherTotalPrice / group->Deal_BGLTotalPrice * 100);
    }
}

void TGclGatherModel::sumTotals()
{
    TGatherNode& totals = *m_totals;
    // Group IDs run from 0 to the count less 1, so this ID belongs to no group and no detail
    // refers to it.
    totals.ID = static_cast<int>(m_groups.size()) + 1;
    const RoundingDigits digits = this->digits();
    for (const TGclNode* group : m_groups) {
        totals.OrgTotalPrice += group->OrgTotalPrice;
        totals.MisTotalPrice += group->MisTotalPrice;
        totals.OthTotalPrice += group->OthTotalPrice;
        totals.TotalPrice += group->TotalPrice;
        totals.CurDealTotalPrice += group->CurDealTotalPrice;
        totals.CurQcTotalPrice += group->CurQcTotalPrice;
        totals.CurGatherTotalPrice += group->CurGatherTotalPrice;
        totals.PreDealTotalPrice += group->PreDealTotalPrice;
        totals.PreQcTotalPrice += group->PreQcTotalPrice;
        totals.PreGatherTotalPrice += group->PreGatherTotalPrice;
        totals.EndDealTotalPrice += group->EndDealTotalPrice;
        totals.EndQcTotalPrice += group->EndQcTotalPrice;
        totals.EndGatherTotalPrice += group->EndGatherTotalPrice;
        totals.AddDealTotalPrice += group->AddDealTotalPrice;
        totals.AddQcTotalPrice += group->AddQcTotalPrice;
        totals.AddGatherTotalPrice += group->AddGatherTotalPrice;
        // A group whose price rounds to 0 keeps its contract amount on its own row but out of the
        // total. With two price digits that holds for a price of 0.004.
        if (RoundPrice(digits, group->Price) != 0)
            totals.DealTotalPrice += group->DealTotalPrice;
        totals.BGLTotalPrice += group->BGLTotalPrice;
    }
    // Rounds the full sums once instead of adding the groups' rounded values: with two digits,
    // three groups of 0.004 give 0.01, where the rounded ones would add up to 0.
    totals.Deal_BGLTotalPrice = RoundTotalPrice(digits, totals.TotalPrice + totals.BGLTotalPrice);
    // Taken from the totals, not as a mean of the groups' percentages: 50 of 100 and 0 of 300 give
    // 12.5, not 25.
    totals.Deal_BGLPercent = totals.Deal_BGLTotalPrice == 0
        ? 0
        : SafeRoundTo(-2, 0, totals.EndGatherTotalPrice / totals.Deal_BGLTotalPrice * 100);
}
