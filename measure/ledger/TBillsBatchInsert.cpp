#include "measure/ledger/TBillsBatchInsert.h"

#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"

#include <QStringList>

namespace
{

TBillsRecord* billsOf(const TndIDTreeNode* node)
{
    return node ? static_cast<TBillsRecord*>(node->GetRecord()) : nullptr;
}

QString codeOf(const TndIDTreeNode* node)
{
    const TBillsRecord* record = billsOf(node);
    return record && record->Code() && !record->Code()->IsNull() ? record->Code()->AsString() : QString();
}

} // namespace

TBillsBatchInsert::TBillsBatchInsert(TBillsCompileData& compile)
    : m_compile(compile)
{
}

QString TBillsBatchInsert::BaseCode(Mode mode) const
{
    const TndIDTreeNode* selected = m_compile.Tree().GetSelected();
    if (!selected)
        return {};
    return mode == Mode::Child ? codeOf(selected) : codeOf(selected->Parent());
}

bool TBillsBatchInsert::IsValidBeginCode(const QString& beginCode)
{
    bool ok = false;
    beginCode.split(QLatin1Char('-')).constLast().toInt(&ok);
    return ok;
}

int TBillsBatchInsert::BeginNumber(const QString& beginCode)
{
    bool ok = false;
    const int number = beginCode.trimmed().toInt(&ok);
    return ok ? number : 1;
}

QString TBillsBatchInsert::MakePositionCode(const QString& baseCode, int row, int beginNumber)
{
    return baseCode + QLatin1Char('-') + QString::number(row + beginNumber - 1);
}

std::vector<TndIDTreeNode*> TBillsBatchInsert::Apply(
    Mode mode, const QString& beginCode, const std::vector<Position>& positions, const std::vector<Bill>& bills)
{
    TCompileBillsIDTree& tree = m_compile.Tree();
    const TndIDTreeNode* selected = tree.GetSelected();
    if (!selected || (mode == Mode::After && !selected->Parent()))
        return {};
    const int parentID = mode == Mode::Child ? selected->ID() : selected->GetParentID();
    const int nextSiblingID = mode == Mode::Child ? -1 : selected->GetNextSiblingID();
    const QString baseCode = BaseCode(mode);
    const int beginNumber = BeginNumber(beginCode);
    const RoundingDigits digits = m_compile.Digits();

    std::vector<TndIDTreeNode*> inserted;
    for (const Position& position : positions) {
        if (position.name.isEmpty())
            continue;
        TndIDTreeNode* item = tree.Add(parentID, nextSiblingID);
        TBillsRecord* record = billsOf(item);
        if (!record)
            continue;
        TMeasureBaseRecord::UpdateStringValue(record->Code(), MakePositionCode(baseCode, position.row, beginNumber));
        TMeasureBaseRecord::UpdateStringValue(record->Name(), position.name);
        TMeasureBaseRecord::UpdateStringValue(record->DrawingCode(), position.drawingCode);
        inserted.push_back(item);
        for (size_t n = 0; n < bills.size() && n < position.quantities.size(); ++n) {
            const Bill& bill = bills[n];
            if (bill.bCode.isEmpty() || !position.quantities[n])
                continue;
            // Placed exactly under its item, whatever node is selected.
            TBillsRecord* billRecord = billsOf(tree.AddNodeWithID(item->ID(), -1, 0));
            if (!billRecord)
                continue;
            TMeasureBaseRecord::UpdateStringValue(billRecord->B_Code(), bill.bCode);
            TMeasureBaseRecord::UpdateStringValue(billRecord->Name(), bill.name);
            TMeasureBaseRecord::UpdateStringValue(billRecord->Units(), bill.units);
            TMeasureBaseRecord::UpdateFloatValue(billRecord->Price(), RoundPrice(digits, bill.price));
            TMeasureBaseRecord::UpdateFloatValue(
                billRecord->OrgQuantity(), RoundQuantity(digits, *position.quantities[n]));
            TMeasureBaseRecord::UpdateStringValue(billRecord->DrawingCode(), bill.drawingCode);
        }
    }
    m_compile.RecalculateNode(parentID);
    return inserted;
}
