#pragma once

#include "measure/measurement/MeasureKind.h"
#include "measure/measurement/TStageValueChange.h"

#include <array>

class IMeasureOwner;
class TMeasureBillsIDTreeNode;
class TndField;
class TndValue;
class TStageData;
class TStageRecord;

// The change rules of a stage table: the two value handlers of its data set.
// When a leaf's current quantity, formula or amount of one kind has been
// stored, the rule of that kind makes the amount (TMeasureConductor::
// AmountOfQuantity), carries the differences into the End values, every
// ancestor's sums and the gather, and announces one TStageValueChange to the
// measurement's conductor, which runs the rest. Any other value of a leaf is
// announced as StageColumn::Other. Values of parents are sums the rules write
// themselves and are left alone.
class TStageRules
{
public:
    TStageRules(TStageData& stage, IMeasureOwner& owner);
    TStageRules(const TStageRules&) = delete;
    TStageRules& operator=(const TStageRules&) = delete;

    // The fields the rules react to, found again once the table is open;
    // forgotten when it closes.
    void ResolveFields();
    void ForgetFields();

    // The rules stay off while suspended (nested suspensions count) and the
    // handlers are attached again when the last one ends with the table open.
    void Suspend();
    void Resume();
    bool Suspended() const { return m_suspended > 0; }

    // Price or NewPrice of the bill changed: each kind's quantity (formula
    // evaluated again) and amount are rewritten with the rules attached, so
    // that each write runs the rule of its kind.
    void RecalculateForPriceChange(int billsID);

private:
    struct RuleField {
        TndField* field = nullptr;
        MeasureKind kind = MeasureKind::Deal;
        StageColumn column = StageColumn::Quantity;
    };

    void attach();
    void detach();
    const RuleField* ruleFieldOf(const TndValue* value) const;

    void beforeValueChange(TndValue* value);
    void afterValueChanged(TndValue* value);
    // The rule of one kind; the change it announces.
    TStageValueChange applyKindRule(const RuleField& rule, TStageRecord& record, TMeasureBillsIDTreeNode& node);
    void announce(const TStageValueChange& change);
    void recalculateKindForPrice(TStageRecord& record, MeasureKind kind, double price, double newPrice);

    TStageData& m_stage;
    IMeasureOwner& m_owner;
    std::array<RuleField, 9> m_ruleFields {};
    int m_suspended = 0;
    // The current quantity and amount of the kind whose value is changing.
    double m_oldQuantity = 0;
    double m_oldTotalPrice = 0;
};
