#pragma once

#include "gather/subcontract/TstgGclSubGatherFileHelper.h"

#include <functional>
#include <vector>

// The items a bills-of-quantities import could not place, in the order
// found. ShowHint hands them to the window the program installs (a list the
// user can save as a workbook); without one, a warning names them.
class TstgGclFailList
{
public:
    using HintHandler = std::function<void(const TstgGclFailList& fails)>;
    static void SetHintHandler(HintHandler handler);

    void Add(const TstgGclSubGatherRow& row) { m_items.push_back(row); }
    int Count() const { return int(m_items.size()); }
    const TstgGclSubGatherRow& Item(int index) const { return m_items[size_t(index)]; }
    void ShowHint() const;

private:
    std::vector<TstgGclSubGatherRow> m_items;
};
