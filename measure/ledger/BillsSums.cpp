#include "measure/ledger/BillsSums.h"

#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "project/records/TBillsRecord.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace
{

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

// The sum as the ledger would show it; one no number can hold in scientific
// notation.
QString sumText(double sum, int places)
{
    if (!std::isfinite(sum) || std::fabs(sum) >= 1e21)
        return QString::number(sum, 'g', 6);
    return QString::number(sum, 'f', std::clamp(places, 0, 6));
}

} // namespace

QString BillNameInMessage(const QString& code, const QString& bCode, const QString& name)
{
    const auto named = [&name](const QString& key) { return name.isEmpty() ? key : key + QLatin1Char(' ') + name; };
    if (!bCode.isEmpty())
        return QStringLiteral("清单“%1”").arg(named(bCode));
    if (!code.isEmpty())
        return QStringLiteral("项目节“%1”").arg(named(code));
    return QStringLiteral("“%1”").arg(name);
}

QString BillNameInMessage(const TBillsRecord& record)
{
    return BillNameInMessage(textOf(record.Code()), textOf(record.B_Code()), textOf(record.Name()));
}

QString ParentSumsError(const QString& parentName, const BillsComponentAmounts& sums, const RoundingDigits& digits)
{
    double total = 0;
    for (const double sum : sums)
        total += sum;
    // The total is what the user sees first; a component can only overflow
    // where the total does not when the others go the other way.
    std::vector<double> figures { total };
    figures.insert(figures.end(), sums.begin(), sums.end());
    for (const double sum : figures) {
        const double rounded = RoundTotalPrice(digits, sum);
        if (const QString error = FigureRangeError(TenderFigure::Amount, digits, rounded); !error.isEmpty())
            return QStringLiteral("%1的金额合计将为%2。%3").arg(parentName, sumText(rounded, digits.totalPrice), error);
    }
    return {};
}

BillsComponentAmounts PricedAmounts(double price, const BillsComponentAmounts& quantities, const RoundingDigits& digits)
{
    BillsComponentAmounts amounts {};
    for (size_t i = 0; i < amounts.size(); ++i)
        amounts[i] = RoundTotalPrice(digits, price * quantities[i]);
    return amounts;
}

QString NewBillsSumsError(
    const std::vector<TNewBillAmounts>& bills, const TndIDTreeNode* under, const RoundingDigits& digits)
{
    QHash<int, size_t> byID;
    for (size_t i = 0; i < bills.size(); ++i)
        byID.insert(bills[i].id, i);
    QHash<int, bool> hasChildren;
    for (const TNewBillAmounts& bill : bills) {
        if (byID.contains(bill.parentID))
            hasChildren.insert(bill.parentID, true);
    }
    // Each leaf's amounts go up its chain of new parents; what leaves the
    // new bills at the top goes to the existing node below which they join.
    std::vector<BillsComponentAmounts> sums(bills.size(), BillsComponentAmounts {});
    BillsComponentAmounts intoExisting {};
    for (const TNewBillAmounts& leaf : bills) {
        if (hasChildren.value(leaf.id))
            continue;
        int parent = leaf.parentID;
        // A chain longer than the bills is a cycle: it is walked once.
        for (size_t steps = 0;; ++steps) {
            const auto it = byID.constFind(parent);
            if (it == byID.cend() || steps > bills.size()) {
                for (size_t c = 0; c < intoExisting.size(); ++c)
                    intoExisting[c] += leaf.amounts[c];
                break;
            }
            for (size_t c = 0; c < intoExisting.size(); ++c)
                sums[*it][c] += leaf.amounts[c];
            parent = bills[*it].parentID;
        }
    }
    // The nearest item first: bills come in tree order, parents before their
    // children.
    for (size_t i = bills.size(); i-- > 0;) {
        if (!hasChildren.value(bills[i].id))
            continue;
        if (const QString error = ParentSumsError(bills[i].name, sums[i], digits); !error.isEmpty())
            return error;
    }
    return AncestorSumsError(under, intoExisting, digits);
}

QString AncestorSumsError(
    const TndIDTreeNode* first, const BillsComponentAmounts& changes, const RoundingDigits& digits)
{
    for (const TndIDTreeNode* node = first; node; node = node->Parent()) {
        const auto* record = static_cast<const TBillsRecord*>(node->GetRecord());
        if (!record)
            continue;
        BillsComponentAmounts sums {};
        for (size_t c = 0; c < sums.size(); ++c)
            sums[c] = componentAmountValue(*record, kBillsComponents[c]) + changes[c];
        if (QString error = ParentSumsError(BillNameInMessage(*record), sums, digits); !error.isEmpty())
            return error;
    }
    return {};
}
