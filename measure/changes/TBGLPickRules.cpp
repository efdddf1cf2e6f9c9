/*
 * Works out which change bills a measured bill may draw on and how much of each. Candidates
 * filters and sorts the stored bills against a selection and computes what is available; Propose,
 * Accepts and IsOverRange then work on that figure, and CheckClose judges the final sum. The class
 * keeps only the rounding digits, so each answer depends on its arguments alone. Quantities may be
 * negative, which is why the comparisons come in mirrored pairs.
 */
#include "measure/changes/TBGLPickRules.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndValue.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLSelectInfo.h"

#include <algorithm>

namespace
{

QString text(const TndDataRecord& record, const char* name)
{
    const TndValue* value = record.ValueByName(QLatin1String(name));
    return value && !value->IsNull() ? value->AsString() : QString();
}

double number(const TndDataRecord& record, const char* name)
{
    const TndValue* value = record.ValueByName(QLatin1String(name));
    return value && !value->IsNull() ? value->AsFloat() : 0;
}

int integer(const TndDataRecord& record, const char* name)
{
    const TndValue* value = record.ValueByName(QLatin1String(name));
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What the selection already takes from the order of that code.
double takenFrom(const TBGLSelectInfo& selection, const QString& code)
{
    // GetCount is the smaller of the two list sizes, so both indexes stay in range. The first
    // entry with the code counts, and a quantity text that is not a number yields 0.
    for (int i = 0; i < selection.GetCount(); ++i) {
        if (sameText(selection.Codes()[i], code))
            return selection.Nums()[i].toDouble();
    }
    return 0;
}

} // namespace

std::vector<TBGLCandidate> TBGLPickRules::Candidates(
    const TBGLData& data, const TBGLSelectInfo& selection, bool includeZero) const
{
    std::vector<const TndDataRecord*> bills = data.AllBills();
    // Order by change order, then as stored (by ID).
    std::stable_sort(bills.begin(), bills.end(), [](const TndDataRecord* a, const TndDataRecord* b) {
        const int orderA = integer(*a, "BGID");
        const int orderB = integer(*b, "BGID");
        // The ID breaks ties within one order, so the listing does not depend on the order in
        // which AllBills returns the records.
        return orderA != orderB ? orderA < orderB : integer(*a, "ID") < integer(*b, "ID");
    });
    std::vector<TBGLCandidate> candidates;
    for (const TndDataRecord* bill : bills) {
        // The price difference is rounded, not compared exactly: with two price digits, 10.004
        // against 10.00 leaves 0.004, which rounds to 0 and matches, while 10.01 does not.
        if (!sameText(text(*bill, "B_Code"), selection.B_Code) || !sameText(text(*bill, "Name"), selection.Name)
            || !sameText(text(*bill, "Units"), selection.Units)
            || RoundPrice(m_digits, number(*bill, "Price") - selection.Price) != 0)
            continue;
        // Code and name shown to the user come from the order, so a bill whose order is not found
        // cannot be offered.
        const TndDataRecord* order = data.FindOrder(integer(*bill, "BGID"));
        if (!order)
            continue;
        TBGLCandidate candidate;
        candidate.billID = integer(*bill, "ID");
        candidate.orderID = integer(*bill, "BGID");
        candidate.code = text(*order, "Code");
        candidate.name = text(*order, "Name");
        // The selection's own draw is added back: quantity 10, used 7 and 3 already taken by this
        // selection give 6.
        candidate.available
            = Round(number(*bill, "Quantity") - number(*bill, "UsedQuantity") + takenFrom(selection, candidate.code));
        // The exact test against 0 works because the figure has just been rounded.
        if (candidate.available == 0 && !includeZero)
            continue;
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

double TBGLPickRules::Propose(bool fixedMode, double changeQuantity, double chosenTotal, double available) const
{
    // Fixed mode with change 10 and 4 chosen wants 6: 8 available proposes 6, 5 available proposes
    // 5. With change -10, -4 chosen and -3 available it wants -6, and the larger value, -3, is
    // proposed.
    const double wanted = fixedMode ? Round(changeQuantity - chosenTotal) : available;
    return changeQuantity >= 0 ? std::min(available, wanted) : std::max(available, wanted);
}

bool TBGLPickRules::Accepts(double available, double quantity) const
{
    // Rounding comes before the range test, so with two digits 5.004 is taken when 5 is available.
    // With -5 available the range is -5 to 0, and with 0 available only 0 passes.
    const double v = Round(quantity);
    return available >= 0 ? v >= 0 && Round(available - v) >= 0 : v <= 0 && Round(v - available) >= 0;
}

bool TBGLPickRules::IsOverRange(double available, double quantity)
{
    return (available > 0 && available < quantity) || (available < 0 && available > quantity);
}

std::optional<QString> TBGLPickRules::CheckClose(bool anyTicked, double chosenTotal, double changeQuantity) const
{
    if (!anyTicked)
        return QStringLiteral("请选择变更令！");
    // Both sides are rounded so that binary remainders, as in 0.1 + 0.2 against 0.3, do not keep
    // the picker open.
    if (Round(chosenTotal) != Round(changeQuantity))
        return QStringLiteral("所选变更令的变更数量合计必须等于清单的变更数量");
    return std::nullopt;
}
