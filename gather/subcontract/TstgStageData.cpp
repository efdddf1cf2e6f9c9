/*
 * Turns stage records into plain numbers and sums them upward: a tree node becomes a detail, the
 * details sum into their tender's entry, and the entries sum into the total of a gather node or
 * item. Adding a detail leaves the sums as they were, so CalculateTotals has to run after the last
 * one is in. A missing record or a null field counts as zero or as an empty text.
 */
#include "gather/subcontract/TstgStageData.h"

#include "dataset/TndValue.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TStageRecord.h"
#include "project/util/TextUtils.h"

namespace
{

double numberOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

} // namespace

void TstgStageData::Add(const TstgStageData& other)
{
    DealQuantity += other.DealQuantity;
    DealTotalPrice += other.DealTotalPrice;
    QcQuantity += other.QcQuantity;
    QcTotalPrice += other.QcTotalPrice;
    MergeCodeQuantityLists(QcBGLCode, QcBGLNum, other.QcBGLCode, other.QcBGLNum);
}

void TstgStageData::LoadFromStageRecord(const TStageRecord& record)
{
    DealQuantity = numberOf(record.DealQuantity());
    DealTotalPrice = numberOf(record.DealTotalPrice());
    QcQuantity = numberOf(record.QcQuantity());
    QcTotalPrice = numberOf(record.QcTotalPrice());
    QcBGLCode = textOf(record.QcBGLCode());
    QcBGLNum = textOf(record.QcBGLNum());
}

TstgSubTenderDetailData DetailOf(const TndIDTreeNode& source)
{
    TstgSubTenderDetailData detail;
    detail.SerialNo = source.FlatIndex() + 1;
    // The cast gives null for a node of another type; such a detail keeps its zero values but
    // still carries its serial number.
    if (const auto* node = dynamic_cast<const TMeasureBillsIDTreeNode*>(&source); node && node->StageRecord())
        detail.StageData.LoadFromStageRecord(*node->StageRecord());
    return detail;
}

void TstgSubTenderStageData::AddDetail(const TndIDTreeNode& source)
{
    Details.push_back(DetailOf(source));
}

void TstgSubTenderStageData::CalculateTotals()
{
    // Clearing first makes the call repeatable; without it a second call would add the details on
    // top of the old sum.
    StageData.Clear();
    for (const TstgSubTenderDetailData& detail : Details)
        StageData.Add(detail.StageData);
}

TstgSubTenderStageData& TstgSubTenderStages::GetOrAddSubTenderStage(int tenderID)
{
    for (const auto& item : m_items) {
        if (item->TenderID == tenderID)
            return *item;
    }
    // The entry lives behind its own pointer, so the reference returned here stays valid when
    // m_items grows later.
    m_items.push_back(std::make_unique<TstgSubTenderStageData>(tenderID));
    return *m_items.back();
}

const TstgSubTenderStageData* TstgSubTenderStages::Find(int tenderID) const
{
    for (const auto& item : m_items) {
        if (item->TenderID == tenderID)
            return item.get();
    }
    return nullptr;
}

TstgStageData TstgSubTenderStages::CalculateTotals()
{
    TstgStageData total;
    for (const auto& item : m_items) {
        item->CalculateTotals();
        total.Add(item->StageData);
    }
    return total;
}
