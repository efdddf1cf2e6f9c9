#pragma once

#include <vector>

class TndIDTree;

// The most levels a bills tree may have (a top-level node is level 1): the
// ledger, a block of bills pasted into it, a take-off tree imported into it
// and a standard bill library. Real ledgers stay far below it; a tree from
// outside that goes deeper is refused before anything changes.
constexpr int kMaxBillsTreeLevels = 100;

// The level of each node of the tree (1 at the top), by flat position, in
// one pass over the flat list without recursion.
std::vector<int> NodeLevels(const TndIDTree& tree);

// The deepest level of the tree; 0 for an empty tree.
int DeepestLevel(const TndIDTree& tree);
