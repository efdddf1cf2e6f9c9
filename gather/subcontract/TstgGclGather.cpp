/*
 * Merges the leaf bills of several sub tenders into one list of items and words the warnings about
 * what that list cannot show. Execute runs through the tenders, and GatherTender sends a leaf bill
 * to the item with its number, name and unit or, when it does not qualify but holds a measure, to
 * a list of noted leaves. An item collects its contributions per tender and its prices with their
 * rows. Totals are summed once, after the last tender. The text functions only read the cache, so
 * they tell the whole story only after Execute.
 */
#include "gather/subcontract/TstgGclGather.h"

#include "dataset/TndValue.h"
#include "measure/ledger/TBillsData.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"

#include <QStringList>

namespace
{

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

// A missing price becomes 0 and is then compared like any other: bills priced 850 and not priced
// at all count as two prices.
double numberOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

// The separator keeps the three texts apart: without it, number "10" with name "1A" and number
// "101" with name "A" would give the same key.
QString keyOf(const QString& bCode, const QString& name, const QString& units)
{
    return bCode + QChar(0x1F) + name + QChar(0x1F) + units;
}

// "合同计量 2 km，金额 40000", the change measure likewise.
QString measureText(const QString& what, double quantity, double amount, const QString& units)
{
    return QStringLiteral("%1 %2 %3，金额 %4").arg(what, FloatToText(quantity), units, FloatToText(amount));
}

QString ungatheredLine(const TstgGclUngathered& leaf, const QString& tenderName)
{
    const TstgStageData& stage = leaf.Detail.StageData;
    QStringList measures;
    // A quantity or an amount alone is enough. The entries for amounts without a quantity carry
    // quantity 0, so a test of the quantity alone would leave their line without any measure.
    if (stage.DealQuantity != 0 || stage.DealTotalPrice != 0)
        measures << measureText(QStringLiteral("合同计量"), stage.DealQuantity, stage.DealTotalPrice, leaf.Units);
    if (stage.QcQuantity != 0 || stage.QcTotalPrice != 0)
        measures << measureText(QStringLiteral("数量变更计量"), stage.QcQuantity, stage.QcTotalPrice, leaf.Units);
    const QString named = leaf.Code.isEmpty() ? leaf.Name : leaf.Code + QLatin1Char(' ') + leaf.Name;
    return QStringLiteral("分包标段[%1] 第%2行 %3：%4")
        .arg(tenderName)
        .arg(leaf.Detail.SerialNo)
        .arg(named, measures.join(QStringLiteral("；")));
}

QString tenderNameOf(const TstgGatherGclCacheData& cache, int id)
{
    for (const TstgGatherSubTender& tender : cache.SubTenders()) {
        if (tender.ID == id)
            return tender.Name;
    }
    return QString();
}

// "分包标段[分包甲] 第4、9行 单价 850；分包标段[分包乙] 第2行 单价 880": each
// price with its rows, one group per tender.
QString priceSourcesText(const TstgGatherGclCacheData& cache, const TstgGatherGcl& item)
{
    QStringList groups;
    for (const TstgGclPriceSource& source : item.PriceSources) {
        // Regroups the rows of one price by tender, in the order the tenders first appear. Rows
        // (3, 4), (5, 2), (3, 9) give tender 3 with rows 4 and 9, then tender 5 with row 2.
        QList<int> tenders;
        for (const auto& row : source.Rows) {
            if (!tenders.contains(row.first))
                tenders << row.first;
        }
        for (int tender : tenders) {
            QStringList rows;
            for (const auto& [id, serialNo] : source.Rows) {
                if (id == tender)
                    rows << QString::number(serialNo);
            }
            groups << QStringLiteral("分包标段[%1] 第%2行 单价 %3")
                          .arg(tenderNameOf(cache, tender), rows.join(QStringLiteral("、")), FloatToText(source.Price));
        }
    }
    return groups.join(QStringLiteral("；"));
}

} // namespace

// Prices are matched by exact value, and a new one goes to the end. Prices 850, 880, 850 from rows
// 4, 2, 9 leave two sources: 850 with rows 4 and 9, and 880 with row 2.
void TstgGatherGcl::AddPriceSource(double price, int tenderID, int serialNo)
{
    for (TstgGclPriceSource& source : PriceSources) {
        if (source.Price == price) {
            source.Rows.emplace_back(tenderID, serialNo);
            return;
        }
    }
    PriceSources.push_back({ price, { { tenderID, serialNo } } });
}

QString PriceDifferencesText(const TstgGatherGclCacheData& cache)
{
    QStringList lines;
    for (const auto& item : cache.Items()) {
        // One source means that the bills agree on the price, however many rows it has.
        if (item->PriceSources.size() > 1)
            lines << QStringLiteral("%1 %2 %3：%4")
                         .arg(item->B_Code, item->Name, item->Units, priceSourcesText(cache, *item));
    }
    if (lines.isEmpty())
        return {};
    lines.prepend(QStringLiteral("以下清单的编号、名称、单位相同而单价不同，汇总结果合为一行，数量相加，"
                                 "单价取最先汇总的一个，请核对："));
    return lines.join(QStringLiteral("\r\n"));
}

QString GclGatherWarningText(const TstgGatherGclCacheData& cache)
{
    QStringList parts;
    // An empty part is skipped, so the joined text has no blank line, and it stays empty when both
    // parts are; the caller takes that as nothing to warn about.
    for (const QString& part : { UngatheredLeavesText(cache), PriceDifferencesText(cache) }) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral("\r\n"));
}

QString UngatheredLeavesText(const TstgGatherGclCacheData& cache)
{
    QStringList lines;
    // Writes the title only when leaves follow it, so three empty lists give an empty text.
    const auto section = [&](const QString& title, const std::vector<TstgGclUngathered>& leaves) {
        if (leaves.empty())
            return;
        lines << title;
        for (const TstgGclUngathered& leaf : leaves)
            lines << ungatheredLine(leaf, tenderNameOf(cache, leaf.TenderID));
    };
    section(
        QStringLiteral("以下计量没有清单编号，未计入汇总结果，也不会写入汇总文件，请另行处理："), cache.Ungathered());
    section(QStringLiteral("以下计量不在清单合计、计日工合计之下，不是工程量清单，未计入汇总结果，也不会写入汇总文件，"
                           "请另行处理："),
        cache.OutsideBills());
    section(
        QStringLiteral("以下清单的计量只有金额没有数量，汇总结果只列数量，导入总包时这些金额不会计入，请另行处理："),
        cache.AmountsWithoutQuantity());
    return lines.join(QStringLiteral("\r\n"));
}

// The first name given for an ID stays. The reference points into a vector and holds only until
// another tender is added.
const TstgGatherSubTender& TstgGatherGclCacheData::GetOrAddSubTender(int id, const QString& name)
{
    for (const TstgGatherSubTender& tender : m_subTenders) {
        if (tender.ID == id)
            return tender;
    }
    m_subTenders.push_back({ id, name });
    return m_subTenders.back();
}

// The price is not part of the key and is used only for a new item; a later bill with another
// price gets the same item back, its Price unchanged.
TstgGatherGcl& TstgGatherGclCacheData::GetOrAddGcl(
    const QString& bCode, const QString& name, const QString& units, double price)
{
    const QString key = keyOf(bCode, name, units);
    if (TstgGatherGcl* found = m_byKey.value(key))
        return *found;
    auto item = std::make_unique<TstgGatherGcl>();
    item->ID = int(m_items.size()) + 1;
    item->IndexCode = MakeCodeSortKey(bCode);
    item->B_Code = bCode;
    item->Name = name;
    item->Units = units;
    item->Price = price;
    m_items.push_back(std::move(item));
    // The map points at the item itself, not at its slot in the vector, so the pointers and the
    // returned reference stay valid while the list grows.
    m_byKey.insert(key, m_items.back().get());
    return *m_items.back();
}

void TstgGatherGclCacheData::CalculateTotals()
{
    for (const auto& item : m_items)
        item->StageData = item->SubTenderStages.CalculateTotals();
}

TstgSubTenderFileGatherGcl::TstgSubTenderFileGatherGcl(TstgGatherGclCacheData& cache)
    : m_cache(cache)
{
}

void TstgSubTenderFileGatherGcl::Execute(const QList<int>& ids)
{
    TstgSubTenderSource::ForEach(ids, OnProgress,
        [this](int id, const QString& name, const TMeasureBillsIDTree& tree) { GatherTender(id, name, tree); });
    m_cache.CalculateTotals();
}

void TstgSubTenderFileGatherGcl::noteUngathered(
    int id, const TndIDTreeNode& node, const TBillsRecord& bills, bool outsideBills)
{
    TstgSubTenderDetailData detail = DetailOf(node);
    // A leaf without a measure loses nothing by being left out, so it is not noted.
    if (detail.StageData.IsEmpty())
        return;
    // The code a user sees for the row: the work item's, else the bill's.
    QString code = textOf(bills.Code());
    if (code.isEmpty())
        code = textOf(bills.B_Code());
    TstgGclUngathered leaf { id, code, textOf(bills.Name()), textOf(bills.Units()), std::move(detail) };
    if (outsideBills)
        m_cache.AddOutsideBills(std::move(leaf));
    else
        m_cache.AddUngathered(std::move(leaf));
}

void TstgSubTenderFileGatherGcl::noteAmountWithoutQuantity(
    int id, const QString& bCode, const TBillsRecord& bills, const TstgSubTenderDetailData& detail)
{
    // Only the measures whose amount has no quantity: the others arrive.
    const TstgStageData& measured = detail.StageData;
    // Starts from an empty measure and copies just the amounts at risk. Contract quantity 0 with
    // amount 500 and change quantity 3 with amount 90 note the 500 alone; with both quantities
    // present nothing is noted.
    TstgSubTenderDetailData lost { detail.SerialNo, {} };
    if (measured.DealQuantity == 0)
        lost.StageData.DealTotalPrice = measured.DealTotalPrice;
    if (measured.QcQuantity == 0)
        lost.StageData.QcTotalPrice = measured.QcTotalPrice;
    if (lost.StageData.IsEmpty())
        return;
    m_cache.AddAmountWithoutQuantity({ id, bCode, textOf(bills.Name()), textOf(bills.Units()), std::move(lost) });
}

void TstgSubTenderFileGatherGcl::GatherTender(int id, const QString& name, const TMeasureBillsIDTree& tree)
{
    m_cache.GetOrAddSubTender(id, name);
    TLedgerTemplateItemWalk templateItems;
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TBillsIDTreeNode*>(tree.GetItem(i));
        const TBillsRecord* bills = node->GetBillsRecord();
        if (node->GetHasChildren() || !bills)
            continue;
        // Only a bill of the lists with its number is gathered. A leaf under
        // a fixed item other than the bills' two (奖励, 索赔, 价格调整...)
        // counts in that item's row, never as a bill, whatever its code.
        const int templateItem = templateItems.Of(*node);
        const QString bCode = textOf(bills->B_Code());
        if (bCode.isEmpty() || !IsListedBill(*node, templateItem, true)) {
            // The fixed item alone decides the list: a leaf under an item that holds no bills is
            // noted as outside the bills even when it also lacks a number.
            noteUngathered(id, *node, *bills, !CountsAsBills(templateItem));
            continue;
        }
        TstgGatherGcl& item
            = m_cache.GetOrAddGcl(bCode, textOf(bills->Name()), textOf(bills->Units()), numberOf(bills->Price()));
        TstgSubTenderStageData& entry = item.SubTenderStages.GetOrAddSubTenderStage(id);
        // Must come before the next two steps, which read the detail just added as the last one of
        // the entry.
        entry.AddDetail(*node);
        // Recorded for every gathered bill, the first included, so PriceSources starts with the
        // item's own Price. If tender A asks 850 and tender B 880, Price stays 850 and the second
        // source is what brings the item into the price warning.
        item.AddPriceSource(numberOf(bills->Price()), id, entry.Details.back().SerialNo);
        noteAmountWithoutQuantity(id, bCode, *bills, entry.Details.back());
    }
}
