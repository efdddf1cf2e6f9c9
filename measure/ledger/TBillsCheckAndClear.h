#pragma once

#include <QString>
#include <vector>

class TBillsCompileData;

// "检查清理": leaves of the ledger that lack a unit, a price or a quantity,
// and the deletion of those the user chose.
class TBillsCheckAndClear
{
public:
    struct Criteria {
        bool emptyUnits = false; // 单位为空
        bool zeroPrice = false; // 单价为0
        bool zeroQuantity = false; // 数量为0
        bool any() const { return emptyUnits || zeroPrice || zeroQuantity; }
    };
    // One leaf found.
    struct TNodeData {
        int id = 0;
        QString bCode;
        QString name;
        QString units;
        double price = 0;
        double quantity = 0;
    };

    explicit TBillsCheckAndClear(TBillsCompileData& compile);

    // The leaves, in tree order, meeting every ticked criterion that the
    // tree lets go. No criterion ticked: nothing (an empty result).
    std::vector<TNodeData> Search(const Criteria& criteria) const;
    // Deletes the nodes of these IDs that the tree lets go; answers the IDs
    // deleted.
    std::vector<int> Delete(const std::vector<int>& ids);

private:
    TBillsCompileData& m_compile;
};
