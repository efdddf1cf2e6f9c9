#pragma once

#include <QString>
#include <memory>
#include <vector>

class TStageRecord;
class TndIDTreeNode;

// The measured values of one bills item in a sub-contract gather, or a sum of
// such items: the contract measure and the quantity-change measure of the
// period, with the change orders of the latter as parallel ";" lists.
struct TstgStageData {
    double DealQuantity = 0;
    double DealTotalPrice = 0;
    double QcQuantity = 0;
    double QcTotalPrice = 0;
    QString QcBGLCode;
    QString QcBGLNum;

    void Clear() { *this = TstgStageData(); }
    // No quantity and no amount of either measure.
    bool IsEmpty() const { return DealQuantity == 0 && DealTotalPrice == 0 && QcQuantity == 0 && QcTotalPrice == 0; }
    // Adds the numbers; equal change-order codes add their quantities, new
    // codes are appended.
    void Add(const TstgStageData& other);
    void LoadFromStageRecord(const TStageRecord& record);
};

// One bills item of one sub tender merged into a gather node or item.
struct TstgSubTenderDetailData {
    // The item's row in its tender: its flat position in the measurement
    // tree, counted from 1.
    int SerialNo = 0;
    TstgStageData StageData;
};

// A detail from a node of a tender's measurement tree: its flat position + 1
// and the values of its stage record (zero without one).
TstgSubTenderDetailData DetailOf(const TndIDTreeNode& source);

// What one sub tender contributed to one gather node or item.
class TstgSubTenderStageData
{
public:
    explicit TstgSubTenderStageData(int tenderID)
        : TenderID(tenderID)
    {
    }

    int TenderID;
    // The sum of the details (CalculateTotals).
    TstgStageData StageData;
    std::vector<TstgSubTenderDetailData> Details;

    // A detail from a node of the tender's measurement tree: its flat
    // position + 1 and the values of its stage record (zero without one).
    void AddDetail(const TndIDTreeNode& source);
    void CalculateTotals();
};

// The contributions of the sub tenders to one node or item, one entry per
// tender in the order the tenders first contributed.
class TstgSubTenderStages
{
public:
    TstgSubTenderStageData& GetOrAddSubTenderStage(int tenderID);
    const std::vector<std::unique_ptr<TstgSubTenderStageData>>& Items() const { return m_items; }
    // nullptr when the tender contributed nothing here.
    const TstgSubTenderStageData* Find(int tenderID) const;
    // Each entry's sum of its details, and the sum of the entries.
    TstgStageData CalculateTotals();

private:
    std::vector<std::unique_ptr<TstgSubTenderStageData>> m_items;
};
