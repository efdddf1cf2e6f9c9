#pragma once

#include "project/schema/FieldName.h"

#include <QString>
#include <optional>

class TBillsRecord;
class TndValue;

// The three quantity components of a leaf bill, each with its quantity,
// amount and last typed formula: Org (施工图原设计), Mis (设计错漏增减) and Oth
// (其他错漏增减).
enum class BillsComponent { Org, Mis, Oth };

inline constexpr BillsComponent kBillsComponents[] = { BillsComponent::Org, BillsComponent::Mis, BillsComponent::Oth };

// The component whose quantity or amount the field is (OrgQuantity,
// OrgTotalPrice, ...); nullopt for any other field.
std::optional<BillsComponent> componentOfField(const QString& field);
// One of OrgTotalPrice, MisTotalPrice, OthTotalPrice.
bool isAmountField(const QString& field);

TndValue* componentQuantity(const TBillsRecord& record, BillsComponent component);
TndValue* componentAmount(const TBillsRecord& record, BillsComponent component);
double componentAmountValue(const TBillsRecord& record, BillsComponent component);
// The amount last passed to the ancestors.
double rememberedAmount(const TBillsRecord& record, BillsComponent component);
void setRememberedAmount(TBillsRecord& record, BillsComponent component, double amount);
// The formula text last typed for the component (OrgFormula, ...).
QString componentFormula(const TBillsRecord& record, BillsComponent component);
void setComponentFormula(TBillsRecord& record, BillsComponent component, const QString& formula);
