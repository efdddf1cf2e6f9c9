/*
 * Measures how deep a tree goes by deriving each node's level from its parent's, which the same
 * forward pass has already filled in.
 */
#include "project/records/BillsTreeLevels.h"

#include "dataset/TndIDTree.h"

#include <algorithm>

std::vector<int> NodeLevels(const TndIDTree& tree)
{
    // The flat list is in tree order: a parent stands before its children.
    std::vector<int> levels(static_cast<size_t>(tree.GetCount()), 1);
    for (int i = 0; i < tree.GetCount(); ++i) {
        const TndIDTreeNode* parent = tree.GetItem(i)->Parent();
        // A parent without a position in the flat list has no level to read, so its child stays at
        // 1.
        if (parent && parent->FlatIndex() >= 0)
            levels[static_cast<size_t>(i)] = levels[static_cast<size_t>(parent->FlatIndex())] + 1;
    }
    return levels;
}

int DeepestLevel(const TndIDTree& tree)
{
    const std::vector<int> levels = NodeLevels(tree);
    return levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
}
