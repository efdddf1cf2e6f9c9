#pragma once

#include "project/tender/ITenderDataHooks.h"
#include "project/util/RoundUtils.h"

#include <functional>
#include <vector>

class TBillsCacheTree;
class TProjectData;

// How the Excel imports write what they have read into the open tender's
// ledger: all in one step after the whole sheet was read.

// The tender's digits for quantities, prices and amounts.
RoundingDigits LedgerDigits(const TProjectData& tender);

// The cache tree's nodes in node-list order as bills, prices and quantities
// rounded with the digits; top-level nodes get topParentID.
std::vector<TImportedBill> BillsOfCacheTree(
    const TBillsCacheTree& tree, const RoundingDigits& digits, int topParentID = -1);

// Empty when the parents' sums of the bills, and those of the ledger's node
// underID (-1: none, the ledger is replaced) and its ancestors with what the
// bills add, fit the tender's digits; else the message naming the first
// item whose sum does not, with that sum.
QString ImportedSumsError(const TProjectData& tender, const std::vector<TImportedBill>& bills, int underID = -1);

// Hears the index of each bill once it is written, for the progress window.
using BillWritten = std::function<void(size_t index)>;

// How the progress window names a bill being written under a node: its item
// code, else its name.
QString BillCaption(const TImportedBill& bill);

// Every bill of the ledger is replaced by these; the trees are rebuilt and
// the ledger calculated in full.
void ReplaceLedger(TProjectData& tender, const std::vector<TImportedBill>& bills, const BillWritten& onWritten = {});

// The bills are added below the node parentID, after its last child (the
// bills whose ParentID is parentID form the new children in their order).
// With measureAdd set every new bill's IsMeasureAdd takes its value. Where
// the ledger's rules of change take no row below the node (a read-only
// view; a measured leaf, or a locked one while the tender is locked, made a
// parent) EQmError names it and nothing is written. When a
// record cannot be added, the records added so far go again and the ledger
// is as before. Then the trees are rebuilt, the parent node is made current
// and the ledger is calculated in full.
void AddBillsUnder(TProjectData& tender, int parentID, const std::vector<TImportedBill>& bills,
    std::optional<bool> measureAdd, const BillWritten& onWritten = {});
