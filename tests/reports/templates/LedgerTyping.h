#pragma once
// Typing a tender's ledger and periods as a user does in the ledger grid and
// with 新增一期计量, for the fixtures that print the shipped forms.

#include <QString>

class TProjectData;

// A bill typed under work item `item` of chapter `chapter` of the bills
// total (node 1 of the ledger template).
struct TypedBill {
    const char* code; // empty: a priced leaf without a bill code
    const char* name;
    const char* unit;
    double price;
    double quantity;
    int chapter;
    int item;
};

// Types a text into a field of the ledger node, through the ledger's view.
void TypeLedgerText(TProjectData& tender, int id, const char* field, const QString& text);

// Adds the bill at the end of its work item and types its texts and figures;
// returns its ID.
int TypeLedgerBill(TProjectData& tender, const TypedBill& bill);

// Adds a period and opens it, as 新增一期计量 does.
void OpenNewPeriod(TProjectData& tender);
