#include "gather/subcontract/TstgGclGather.h"

#include "dataset/TndValue.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"

namespace
{

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

double numberOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

QString keyOf(const QString& bCode, const QString& name, const QString& units)
{
    return bCode + QChar(0x1F) + name + QChar(0x1F) + units;
}

} // namespace

const TstgGatherSubTender& TstgGatherGclCacheData::GetOrAddSubTender(int id, const QString& name)
{
    for (const TstgGatherSubTender& tender : m_subTenders) {
        if (tender.ID == id)
            return tender;
    }
    m_subTenders.push_back({ id, name });
    return m_subTenders.back();
}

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

void TstgSubTenderFileGatherGcl::GatherTender(int id, const QString& name, const TMeasureBillsIDTree& tree)
{
    m_cache.GetOrAddSubTender(id, name);
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TBillsIDTreeNode*>(tree.GetItem(i));
        const TBillsRecord* bills = node->GetBillsRecord();
        if (node->GetHasChildren() || !bills)
            continue;
        const QString bCode = textOf(bills->B_Code());
        if (bCode.isEmpty())
            continue;
        TstgGatherGcl& item
            = m_cache.GetOrAddGcl(bCode, textOf(bills->Name()), textOf(bills->Units()), numberOf(bills->Price()));
        item.SubTenderStages.GetOrAddSubTenderStage(id).AddDetail(*node);
    }
}
