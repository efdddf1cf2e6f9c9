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

// Adds a node at the end of the children of node parentID and types its
// 项目节编号 (none when empty: a section the user names by its chainage) and
// name; returns its ID.
int TypeLedgerNode(TProjectData& tender, int parentID, const char* code, const char* name);

// Adds the bill at the end of the children of node parentID (a node of the
// user's, not the template's work item its chapter and item name) and types
// it; returns its ID.
int TypeLedgerBillUnder(TProjectData& tender, int parentID, const TypedBill& bill);

// Types a price and a contract quantity on one of the ledger template's items
// outside the chapters: on its own leaf (by its fixed ID), for the price
// adjustment (价格调整, ID 7) on its 价格指数调差 (材料价差调整 comes from the
// materials), for the daywork (计日工合计, ID 2) on a bill typed under its
// 劳务, 101 普工 (工日). Returns the leaf's ID.
int TypeLedgerItem(TProjectData& tender, int id, double price, double quantity);

// Adds a sub-item of the user's below one of the ledger template's items
// outside the chapters (暂估价调整, 索赔, 奖励, 发包人索赔（扣减）, by its
// fixed ID), with a bill code or without one (empty), and types its name,
// unit, price and contract quantity. Returns its ID.
int TypeLedgerSubItem(
    TProjectData& tender, int id, const char* bCode, const char* name, const char* unit, double price, double quantity);

// Types a quantity into a column of the measurement page (CurDealQuantity …)
// on the row of the leaf.
void TypeMeasured(TProjectData& tender, int id, const char* field, double value);

// Adds a period and opens it, as 新增一期计量 does.
void OpenNewPeriod(TProjectData& tender);
