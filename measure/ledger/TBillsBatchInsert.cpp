/*
 * Turns a grid of positions and bill columns into ledger rows: an item per named position, and
 * below it a leaf per filled quantity of a described bill. Check and Apply both start from
 * parentNode, which fixes the place from the selected node. Check builds the same rows as plain
 * figures and tests their sums without touching the tree, while Apply writes them and
 * recalculates. Apply repeats the Refusal test but does not run Check, so a caller that wants the
 * figures verified has to call Check first.
 */
#include "measure/ledger/TBillsBatchInsert.h"

#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/ledger/BillsSums.h"
#include "measure/ledger/TBillsCompileData.h"
#include "platform/QmError.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"

#include <QStringList>
#include <algorithm>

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
    // Splitting gives at least one piece even for an empty text, so constLast has something to
    // read; "1-" fails because its last piece is empty.
    beginCode.split(QLatin1Char('-')).constLast().toInt(&ok);
    return ok;
}

int TBillsBatchInsert::BeginNumber(const QString& beginCode)
{
    bool ok = false;
    const int number = beginCode.trimmed().toInt(&ok);
    return ok ? number : 1;
}

// Base code "1-2", row 3 and begin number 5 give 3 + 5 - 1 = 7, so "1-2-7"; row 1 gets the begin
// number itself.
QString TBillsBatchInsert::MakePositionCode(const QString& baseCode, int row, int beginNumber)
{
    return baseCode + QLatin1Char('-') + QString::number(row + beginNumber - 1);
}

TndIDTreeNode* TBillsBatchInsert::parentNode(Mode mode) const
{
    TndIDTreeNode* selected = m_compile.Tree().GetSelected();
    if (!selected || (mode == Mode::After && !selected->Parent()))
        return nullptr;
    return mode == Mode::Child ? selected : selected->Parent();
}

QString TBillsBatchInsert::Refusal(Mode mode) const
{
    const auto* parent = static_cast<const TBillsIDTreeNode*>(parentNode(mode));
    if (!parent)
        return {};
    if (mode == Mode::Child)
        return m_compile.RefusalOfBillsBelow(parent);
    // A parent was found, so a node is selected and GetSelected can be dereferenced. The rules are
    // asked about the same slot Apply fills, just before the selected node's next sibling.
    const TBillsRefusal refusal
        = m_compile.Tree().AddRefusalOf(parent->ID(), m_compile.Tree().GetSelected()->GetNextSiblingID());
    return refusal ? refusal.Message() : QString();
}

QString TBillsBatchInsert::Check(
    Mode mode, const std::vector<Position>& positions, const std::vector<Bill>& bills) const
{
    const TndIDTreeNode* parent = parentNode(mode);
    if (!parent)
        return {};
    const RoundingDigits digits = m_compile.Digits();
    // The new items and leaves as they would join the ledger, for their
    // sums: IDs of their own below -1.
    std::vector<TNewBillAmounts> added;
    // A position with two quantities takes -2 for its item and -3 and -4 for its leaves; the next
    // position goes on from -5.
    int nextID = -2;
    for (const Position& position : positions) {
        const auto quantity = std::find_if(position.quantities.cbegin(), position.quantities.cend(),
            [](const std::optional<double>& q) { return q.has_value(); });
        if (position.name.isEmpty()) {
            // A row with neither name nor quantity is just a gap in the grid.
            if (quantity == position.quantities.cend())
                continue;
            return QStringLiteral(
                "部位数量复核表第%1行填有数量，但没有部位名称，无法插入。请填写部位名称，或清空该行的数量。")
                .arg(position.row);
        }
        const int itemID = nextID--;
        added.push_back({ itemID, parent->ID(), QStringLiteral("部位“%1”").arg(position.name), {} });
        for (size_t n = 0; n < position.quantities.size(); ++n) {
            if (!position.quantities[n])
                continue;
            // A quantity beyond the last bill has no bill to belong to and is refused like one
            // under an undescribed bill; Apply would pass over both silently.
            const Bill* bill = n < bills.size() ? &bills[n] : nullptr;
            const QString column = QStringLiteral("清单%1").arg(n + 1);
            if (!bill || (bill->bCode.isEmpty() && bill->name.isEmpty())) {
                return QStringLiteral("部位“%1”的“%2”列填有数量，但%2没有编号和名称，无法插入。"
                                      "请填写%2的编号或名称，或清空该列的数量。")
                    .arg(position.name, column);
            }
            // Rounded first, as Apply stores them, so the amount tested comes from the stored
            // figures: with two price decimals, a price of 10.126 and a quantity of 2 are tested
            // as 10.13 * 2 = 20.26, not 20.252.
            const double price = RoundPrice(digits, bill->price);
            const double quantity = RoundQuantity(digits, *position.quantities[n]);
            const TenderFigureValue figures[] = { { TenderFigure::Price, price }, { TenderFigure::Quantity, quantity },
                { TenderFigure::Amount, price * quantity } };
            const QString named = BillNameInMessage(QString(), bill->bCode, bill->name);
            if (const QString error = FigureRangeError(digits, figures); !error.isEmpty())
                return QStringLiteral("部位“%1”的%2（%3）：%4").arg(position.name, named, column, error);
            // The quantity counts as Org alone, since Apply fills only OrgQuantity.
            added.push_back({ nextID--, itemID, named, PricedAmounts(price, { quantity, 0, 0 }, digits) });
        }
    }
    return NewBillsSumsError(added, parent, digits);
}

std::vector<TndIDTreeNode*> TBillsBatchInsert::Apply(
    Mode mode, const QString& beginCode, const std::vector<Position>& positions, const std::vector<Bill>& bills)
{
    TCompileBillsIDTree& tree = m_compile.Tree();
    const TndIDTreeNode* selected = tree.GetSelected();
    const TndIDTreeNode* parent = parentNode(mode);
    if (!parent)
        return {};
    if (const QString refusal = Refusal(mode); !refusal.isEmpty())
        throw EQmError(refusal);
    const int parentID = parent->ID();
    // Read once, before anything is added: each new item goes in front of this same sibling, so
    // with A selected and B next, P1 and P2 end up as A, P1, P2, B.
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
            // A cell holding 0 still has a value and gets its leaf; only a cell without a number
            // is skipped.
            if ((bill.bCode.isEmpty() && bill.name.isEmpty()) || !position.quantities[n])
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
    // Only prices and quantities were written above, no amounts; one recalculation from the
    // parent, after the last leaf, brings the branch up to date.
    m_compile.RecalculateNode(parentID);
    return inserted;
}
