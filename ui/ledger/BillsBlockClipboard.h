#pragma once

#include "measure/ledger/TBillsClipboard.h"

#include <QString>

class TBillsData;
class TndIDTreeNode;

// The ledger's blocks of bills on the system clipboard, under the private
// format "Dl.BillsBlock" (named so that Qt maps it to the registered format
// of that name on Windows).
QString BillsBlockMimeType();

// Whether the clipboard offers a bills block.
bool HasBillsBlock();

// Copies node and its following siblings with their descendants, until
// rowCount grid rows are covered, onto the clipboard.
void CopyBillsBlock(TBillsData& bills, const TndIDTreeNode* node, int rowCount);

// Pastes the clipboard's block under, after or before target and
// recalculates the ledger. Answers the first pasted node (nullptr when the
// clipboard holds no block or an empty one). A bad block raises EQmError
// before the ledger changes.
TndIDTreeNode* PasteBillsBlock(TBillsData& bills, TndIDTreeNode* target, BillsPasteMode mode);
