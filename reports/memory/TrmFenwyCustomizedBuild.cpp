/*
 * Merges the bills and payment items of several tenders into shared nodes and adds these up by
 * chapter. The caller passes each tender once to GatherBills and GatherPayItems, and equal bills
 * or equally named items meet in one node. Sum comes once, after the last tender, because it adds
 * onto the chapter sums without clearing them. The nodes live in m_nodes, while the chapters and
 * m_index only hold pointers to them.
 */
#include "reports/memory/TrmFenwyCustomizedBuild.h"

#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/ChapterGatherTender.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <cstring>

namespace
{

// clang-format off
// The chapters of set one; chapters 8 and 9 swap names in the second style.
const char* const kChapterNames[9] = { "总 则", "路 基", "路 面", "桥梁、涵洞工程", "隧 道", "安全设计及预埋管线",
    "绿化及环境保护工程", "房建工程", "机电工程" };
// clang-format on

// A bill is one node per chapter: the same bill under two chapters of the
// ledgers counts in each.
QString nodeKey(
    const QString& bCode, const QString& name, const QString& units, double price, int calcType, int chapter)
{
    // The price enters the key by its bytes, so prices that differ only in the last bit stay apart
    // instead of meeting after rounding to text. The 0x1f separators stop neighbouring texts from
    // running together, as "1" + "23" and "12" + "3" would.
    char bits[sizeof(double)];
    std::memcpy(bits, &price, sizeof bits);
    return bCode + QChar(0x1f) + name + QChar(0x1f) + units + QChar(0x1f)
        + QString::fromLatin1(QByteArray(bits, sizeof bits).toHex()) + QChar(0x1f) + QString::number(calcType)
        + QChar(0x1f) + QString::number(chapter);
}

fenwy::TPayNode& payNodeIn(std::vector<fenwy::TPayNode>& list, const QString& name)
{
    // Names must match exactly, and the list keeps the order in which the names were first met.
    for (fenwy::TPayNode& node : list) {
        if (node.Name == name)
            return node;
    }
    // The reference returned points into the vector, so it holds only until the next new name is
    // appended.
    list.push_back({ name });
    return list.back();
}

} // namespace

void fenwy::TPayNode::add(double cur, double end, double pre)
{
    // All three parameters are doubles in the order cur, end, pre; swapped arguments would compile
    // unnoticed.
    Cur += cur;
    End += end;
    Pre += pre;
}

TrmFenwyCustomizedData::Build::Build(int tenderCount, bool firstStyle)
    : Payable { kPayable }
    , Completed { kCompleted }
    , m_tenderCount(tenderCount)
    , m_firstStyle(firstStyle)
{
    for (int number = 1; number <= 9; ++number) {
        TGclChapter& chapter = m_chapters[number - 1];
        chapter.Number = number;
        chapter.CodeText = QStringLiteral("第%1章").arg(number * 100);
        // In the second style 17 - 8 = 9 and 17 - 9 = 8, so chapter 8 takes the ninth name and
        // chapter 9 the eighth. Number and CodeText do not swap.
        const int nameAt = !firstStyle && number >= 8 ? 17 - number : number; // 8 <-> 9
        chapter.Name = QString::fromUtf8(kChapterNames[nameAt - 1]);
        chapter.Tender.resize(tenderCount);
    }
    // Takes the bills that belong to none of the chapters 1 to 9. Its Tender list stays empty, so
    // it must not be indexed by tender.
    m_chapter19.Number = 19;
    m_chapter19.Name = QStringLiteral("非标准清单");
    m_chapter20.Number = 20;
    m_chapter20.Name = QStringLiteral("第100章至900章合计");
    m_chapter20.Tender.resize(tenderCount);
}

void TrmFenwyCustomizedData::Build::GatherBills(TChapterGatherTender& tender, int position)
{
    tender.ForEachBill([&](const TBillsRecord& bills, const TChapterStageValues* stage, int chapter) {
        // The position must be below the tender count given to the constructor, as it indexes the
        // node's per-tender lists unchecked.
        TGclNode& node = nodeOf(bills, chapter);
        const QString workItem = WorkItemCodeOf(tender.Tender(), bills);
        node.WorkItem.Add(workItem);
        node.TenderWorkItem[position].Add(workItem);
        Amounts add;
        add.Quantity = FloatOf(bills.Quantity());
        add.TotalPrice = FloatOf(bills.TotalPrice());
        // A bill without stage values still counts with its contract quantity and price; its
        // period amounts stay 0.
        if (stage) {
            add.CurGatherQuantity = stage->GatherQuantity;
            add.CurGatherTotalPrice = stage->GatherTotalPrice;
            add.EndGatherQuantity = stage->EndGatherQuantity;
            add.EndGatherTotalPrice = stage->EndGatherTotalPrice;
            add.CurDealQuantity = stage->DealQuantity;
            node.PreGatherQuantity += stage->PreGatherQuantity;
            node.PreGatherTotalPrice += stage->PreGatherTotalPrice;
            node.ChangeTotalPrice += stage->EndChangeTotalPrice;
        }
        addInto(node.Sum, add);
        addInto(node.Tender[position], add);
    });
}

void TrmFenwyCustomizedData::Build::GatherPayItems(TChapterGatherTender& tender)
{
    // The completed and payable pointers point into this vector, so it must stay unchanged while
    // they are in use.
    const std::vector<TChapterPayItem> items = tender.PayItems();
    const TChapterPayItem* completed = CompletionItem(items);
    const TChapterPayItem* payable = PayableItem(items);
    for (const TChapterPayItem& item : items) {
        if (&item == completed || &item == payable || SameName(item.Name, kCompleted) || SameName(item.Name, kPayable)
            || SameName(item.Name, kPaid))
            continue;
        // The node is made even when the item has no row, so the name is listed with zero amounts.
        TPayNode& node = payNodeIn(item.IsMinus ? Deductions : Additions, item.Name);
        if (item.HasRow)
            node.add(item.Cur, item.End, item.Pre);
    }
    addItem(completed, Completed);
    addItem(payable, Payable);
    // Rebuilt from the whole list and assigned, not added, so calling this once per tender does
    // not count earlier tenders twice.
    AdditionSum = sumOf(Additions);
    DeductionSum = sumOf(Deductions);
}

void TrmFenwyCustomizedData::Build::Sum()
{
    // Has to run before the loops below, which read the node totals it replaces.
    if (m_firstStyle)
        recomputeByPrice();
    for (TGclChapter& chapter : m_chapters) {
        for (const TGclNode* node : chapter.Nodes) {
            addInto(chapter.Sum, node->Sum.TotalPrice, node->Sum.CurGatherTotalPrice, node->Sum.EndGatherTotalPrice,
                node->PreGatherTotalPrice);
            chapter.Sum.ChangeTotalPrice += node->ChangeTotalPrice;
            for (int i = 0; i < m_tenderCount; ++i) {
                const Amounts& t = node->Tender[i];
                addInto(chapter.Tender[i], t.TotalPrice, t.CurGatherTotalPrice, t.EndGatherTotalPrice, 0);
            }
        }
        // The chapter's own sum is complete here. Nodes of 100 and 50 make a chapter of 150, which
        // goes into chapter 20 once; chapter 19 is not in m_chapters and so stays out of that
        // total.
        addInto(m_chapter20.Sum, chapter.Sum.TotalPrice, chapter.Sum.CurGatherTotalPrice,
            chapter.Sum.EndGatherTotalPrice, chapter.Sum.PreGatherTotalPrice);
        m_chapter20.Sum.ChangeTotalPrice += chapter.Sum.ChangeTotalPrice;
        for (int i = 0; i < m_tenderCount; ++i) {
            const ChapterSums& t = chapter.Tender[i];
            addInto(m_chapter20.Tender[i], t.TotalPrice, t.CurGatherTotalPrice, t.EndGatherTotalPrice, 0);
        }
    }
}

std::vector<const fenwy::TGclNode*> TrmFenwyCustomizedData::Build::SortedNodes(const TGclChapter& chapter)
{
    // Sorts a copy of the pointers; the chapter keeps its nodes in the order they were gathered.
    std::vector<const TGclNode*> nodes(chapter.Nodes.begin(), chapter.Nodes.end());
    SortByTextKey(nodes, [](const TGclNode* n) { return n->IndexCode; });
    return nodes;
}

void TrmFenwyCustomizedData::Build::addInto(Amounts& sum, const Amounts& add)
{
    sum.Quantity += add.Quantity;
    sum.TotalPrice += add.TotalPrice;
    sum.CurGatherQuantity += add.CurGatherQuantity;
    sum.CurGatherTotalPrice += add.CurGatherTotalPrice;
    sum.EndGatherQuantity += add.EndGatherQuantity;
    sum.EndGatherTotalPrice += add.EndGatherTotalPrice;
    sum.CurDealQuantity += add.CurDealQuantity;
}

void TrmFenwyCustomizedData::Build::addInto(ChapterSums& sum, double total, double cur, double end, double pre)
{
    sum.TotalPrice += total;
    sum.CurGatherTotalPrice += cur;
    sum.EndGatherTotalPrice += end;
    sum.PreGatherTotalPrice += pre;
}

void TrmFenwyCustomizedData::Build::addItem(const TChapterPayItem* item, TPayNode& node)
{
    // The item is null when the tender has none playing this part; the node then keeps what
    // earlier tenders gave.
    if (item && item->HasRow)
        node.add(item->Cur, item->End, item->Pre);
}

fenwy::TPayNode TrmFenwyCustomizedData::Build::sumOf(const std::vector<TPayNode>& list)
{
    TPayNode sum;
    for (const TPayNode& node : list)
        sum.add(node.Cur, node.End, node.Pre);
    return sum;
}

fenwy::TGclNode& TrmFenwyCustomizedData::Build::nodeOf(const TBillsRecord& bills, int ledgerChapter)
{
    const QString bCode = TextOf(bills.B_Code());
    const QString name = TextOf(bills.Name());
    const QString units = TextOf(bills.Units());
    const double price = FloatOf(bills.Price());
    // A missing or null CalcType counts as 0, which also makes the node subject to
    // recomputeByPrice.
    const int calcType = bills.CalcType() && !bills.CalcType()->IsNull() ? bills.CalcType()->AsInteger() : 0;
    // The chapter the bill stands under in its ledger; its code's only
    // where it stands under none.
    const int number = ledgerChapter != 0 ? ledgerChapter : ChapterOfCode(bCode);
    // The chapter is settled before the key is built, so a bill coded 203-1 under no chapter
    // shares its node with the same bill under chapter 2.
    const QString key = nodeKey(bCode, name, units, price, calcType, number);
    if (TGclNode* found = m_index.value(key))
        return *found;
    // Appending to a deque leaves existing elements where they are, which keeps the pointers in
    // m_index and the chapters valid. A vector would move them.
    TGclNode& node = m_nodes.emplace_back();
    node.B_Code = bCode;
    // Taken from the first bill met; later bills with the same key leave it as it is.
    node.IndexCode = LeafSortKey(bills);
    node.Name = name;
    node.Units = units;
    node.Price = price;
    node.CalcType = calcType;
    node.Tender.resize(m_tenderCount);
    node.TenderWorkItem.resize(m_tenderCount);
    // The number serves as index number - 1 below, so it must be at least 1; anything above 9 goes
    // to chapter 19.
    m_index.insert(key, &node);
    (number <= 9 ? m_chapters[number - 1] : m_chapter19).Nodes.push_back(&node);
    return node;
}

void TrmFenwyCustomizedData::Build::recomputeByPrice()
{
    // Replaces the summed money by price times summed quantity, which works because the price is
    // part of the node's key. At price 10.5, quantities 1 and 3 from two tenders give 42. Nodes of
    // another CalcType keep their gathered amounts, and ChangeTotalPrice is left alone everywhere,
    // as no change quantity is kept.
    for (TGclNode& node : m_nodes) {
        if (node.CalcType != 0)
            continue;
        const auto byPrice = [&node](Amounts& a) {
            a.TotalPrice = node.Price * a.Quantity;
            a.CurGatherTotalPrice = node.Price * a.CurGatherQuantity;
            a.EndGatherTotalPrice = node.Price * a.EndGatherQuantity;
        };
        byPrice(node.Sum);
        node.PreGatherTotalPrice = node.Price * node.PreGatherQuantity;
        for (Amounts& t : node.Tender)
            byPrice(t);
    }
}
