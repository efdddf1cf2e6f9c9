/*
 * Merges bills into one row per code, name, units and price. Add finds the candidates through a
 * hash of the case-folded texts and lets Matches decide among them by price. Each bill is also
 * noted in Relas with its chainage item, so a merged row leads back to its sources. m_items owns
 * the rows and the hash only points to them, so both are emptied together.
 */
#include "gather/partition/TtpGatherGcl.h"

#include "project/util/RoundUtils.h"

#include <cmath>

namespace
{
constexpr double kBillPriceTolerance = 0.0001;

bool sameBillText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString textKey(const TtpGatherTreeNode& bills)
{
    // The separator keeps code "1" with name "2a" apart from code "12" with name "a".
    return bills.B_Code.toCaseFolded() + QChar(0x1F) + bills.Name.toCaseFolded() + QChar(0x1F)
        + bills.Units.toCaseFolded();
}
} // namespace

bool TtpGatherGcl::Matches(const TtpGatherTreeNode& bills) const
{
    return sameBillText(B_Code, bills.B_Code) && sameBillText(Name, bills.Name) && sameBillText(Units, bills.Units)
        && std::abs(Price - bills.Price) < kBillPriceTolerance;
}

TtpGatherGcl* TtpGatherGclList::Add(TtpGatherTreeNode* bills, TtpGatherTreeNode* pegNode)
{
    TtpGatherGcl* target = nullptr;
    QList<TtpGatherGcl*>& sameText = m_byText[textKey(*bills)];
    for (TtpGatherGcl* item : sameText) {
        // The price compared is that of the row's first bill: a row begun at 10 takes 10.00006,
        // but 10.00012 begins another.
        if (item->Matches(*bills)) {
            target = item;
            break;
        }
    }
    if (target) {
        target->Quantity += bills->Quantity;
        target->TotalPrice += bills->TotalPrice;
    } else {
        auto item = std::make_unique<TtpGatherGcl>();
        item->ID = m_nextID++;
        item->IndexCode = MakeCodeSortKey(bills->B_Code);
        item->B_Code = bills->B_Code;
        item->Name = bills->Name;
        item->Units = bills->Units;
        item->Price = bills->Price;
        item->Quantity = bills->Quantity;
        item->TotalPrice = bills->TotalPrice;
        m_items.push_back(std::move(item));
        target = m_items.back().get();
        // The pointer stays good when m_items grows, since only the owning pointers move.
        sameText.append(target);
    }
    target->Relas.append(TtpGatherGclRela { bills, pegNode });
    return target;
}

void TtpGatherGclList::Clear()
{
    m_items.clear();
    m_byText.clear();
    m_nextID = 0;
}
