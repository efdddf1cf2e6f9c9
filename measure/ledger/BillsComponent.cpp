/*
 * Maps each of a bill's three quantity components to the record members that hold its quantity,
 * amount, remembered amount and formula, so that ledger code can loop over components instead of
 * naming fields. componentOfField leads from a field name to a component, and the accessors lead
 * from a component to the record. Nothing is kept here: all state lives in the TBillsRecord passed
 * in.
 */
#include "measure/ledger/BillsComponent.h"

#include "dataset/TndValue.h"
#include "project/records/TBillsRecord.h"

namespace
{

// Oth leaves the switch and shares the final return, so every path yields a name; with no default
// label, a compiler can warn when a new component lacks a case.
const char* formulaField(BillsComponent component)
{
    switch (component) {
    case BillsComponent::Org:
        return "OrgFormula";
    case BillsComponent::Mis:
        return "MisFormula";
    case BillsComponent::Oth:
        break;
    }
    return "OthFormula";
}

} // namespace

std::optional<BillsComponent> componentOfField(const QString& field)
{
    if (isField(field, "OrgQuantity") || isField(field, "OrgTotalPrice"))
        return BillsComponent::Org;
    if (isField(field, "MisQuantity") || isField(field, "MisTotalPrice"))
        return BillsComponent::Mis;
    if (isField(field, "OthQuantity") || isField(field, "OthTotalPrice"))
        return BillsComponent::Oth;
    return std::nullopt;
}

bool isAmountField(const QString& field)
{
    return isField(field, "OrgTotalPrice") || isField(field, "MisTotalPrice") || isField(field, "OthTotalPrice");
}

TndValue* componentQuantity(const TBillsRecord& record, BillsComponent component)
{
    switch (component) {
    case BillsComponent::Org:
        return record.OrgQuantity();
    case BillsComponent::Mis:
        return record.MisQuantity();
    case BillsComponent::Oth:
        break;
    }
    return record.OthQuantity();
}

TndValue* componentAmount(const TBillsRecord& record, BillsComponent component)
{
    switch (component) {
    case BillsComponent::Org:
        return record.OrgTotalPrice();
    case BillsComponent::Mis:
        return record.MisTotalPrice();
    case BillsComponent::Oth:
        break;
    }
    return record.OthTotalPrice();
}

// A record without the amount field counts as 0, which lets sums add components without testing
// pointers.
double componentAmountValue(const TBillsRecord& record, BillsComponent component)
{
    const TndValue* amount = componentAmount(record, component);
    return amount ? amount->AsFloat() : 0;
}

double rememberedAmount(const TBillsRecord& record, BillsComponent component)
{
    switch (component) {
    case BillsComponent::Org:
        return record.RememberedOrgTotalPrice();
    case BillsComponent::Mis:
        return record.RememberedMisTotalPrice();
    case BillsComponent::Oth:
        break;
    }
    return record.RememberedOthTotalPrice();
}

// Unlike the getters, this has no fallback after the switch: a component added to the enum without
// a case here would be stored nowhere.
void setRememberedAmount(TBillsRecord& record, BillsComponent component, double amount)
{
    switch (component) {
    case BillsComponent::Org:
        record.SetRememberedOrgTotalPrice(amount);
        return;
    case BillsComponent::Mis:
        record.SetRememberedMisTotalPrice(amount);
        return;
    case BillsComponent::Oth:
        record.SetRememberedOthTotalPrice(amount);
        return;
    }
}

QString componentFormula(const TBillsRecord& record, BillsComponent component)
{
    const TndValue* formula = record.ValueByName(QLatin1String(formulaField(component)));
    return formula ? formula->AsString() : QString();
}

void setComponentFormula(TBillsRecord& record, BillsComponent component, const QString& formula)
{
    // Only a differing text is written, so retyping the same formula leaves the value untouched; a
    // record without the field is skipped.
    if (TndValue* value = record.ValueByName(QLatin1String(formulaField(component)));
        value && value->AsString() != formula)
        value->SetAsString(formula);
}
