#pragma once

#include "project/util/RoundUtils.h"

#include <QString>
#include <optional>
#include <vector>

class TBGLData;
class TBGLSelectInfo;

// A change-order bill one measured bill may draw on, as the change-order
// picker (变更令选择) lists it.
struct TBGLCandidate {
    int billID = 0;
    int orderID = 0;
    QString code; // the change order's
    QString name; // the change order's
    double available = 0;
};

// The arithmetic of the change-order picker: which change bills it offers,
// what it proposes when an order is ticked, which typed quantities it takes
// and when it closes. Fixed mode: the chosen quantities must add up to the
// given change quantity; free mode: their sum becomes it.
class TBGLPickRules
{
public:
    explicit TBGLPickRules(const RoundingDigits& digits)
        : m_digits(digits)
    {
    }

    // The change bills with the selection's B_Code, Name and Units (letter
    // case ignored) and a price equal after rounding, in the order of their
    // change orders and then as stored. Available := Quantity - UsedQuantity
    // + what the selection already takes from that order, rounded; those
    // with nothing available only with includeZero.
    std::vector<TBGLCandidate> Candidates(
        const TBGLData& data, const TBGLSelectInfo& selection, bool includeZero) const;

    // The quantity proposed for an order being ticked: in fixed mode what is
    // still missing of the change quantity, in free mode all that is
    // available, but never beyond what is available (for a negative change
    // quantity the larger of the two).
    double Propose(bool fixedMode, double changeQuantity, double chosenTotal, double available) const;
    // A typed quantity is taken when it lies between 0 and what is
    // available (after rounding).
    bool Accepts(double available, double quantity) const;
    // The quantity cell shows red: more than available.
    static bool IsOverRange(double available, double quantity);
    // The error that keeps the picker open at OK, or none.
    std::optional<QString> CheckClose(bool anyTicked, double chosenTotal, double changeQuantity) const;

    double Round(double x) const { return RoundQuantity(m_digits, x); }

private:
    RoundingDigits m_digits;
};
