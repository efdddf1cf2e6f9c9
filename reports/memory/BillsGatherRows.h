#pragma once

#include "project/cache/TReportCacheTree.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TBillsRecord;
class TndIDTreeNode;

// The values of a ledger item that the gathers of several tenders read.
struct TGatherLedgerItem {
    const TndIDTreeNode* Node = nullptr; // the tree node read, during a walk
    int ID = 0;
    QString Code, B_Code, Name, Units;
    double Price = 0, Quantity = 0, TotalPrice = 0;
    double DgnQuantity1 = 0, DgnQuantity2 = 0, DgnPrice = 0;
    double AddDealQuantity = 0, AddDealTotalPrice = 0;
    double AddQcQuantity = 0, AddQcTotalPrice = 0;
    double AddPcQuantity = 0, AddPcTotalPrice = 0;
    double AddGatherQuantity = 0, AddGatherTotalPrice = 0;
    double DealDgnQuantity1 = 0, DealDgnQuantity2 = 0;
    double CDgnQuantity1 = 0, CDgnQuantity2 = 0;

    bool IsBills() const { return !B_Code.isEmpty(); }
    // Whether it holds a figure (a quantity or an amount, of the contract,
    // the design or the measurement); a price alone is none.
    bool HasFigures() const;
    static TGatherLedgerItem Of(const TBillsRecord& bills);
};

// The gather settings of "Report.ini": the lowest level shown (0..5) and the
// matching rules of work items and of bills (0 code, 1 name, 2 both).
struct TBillsGatherSettings {
    int Level = 5;
    int XmjRule = 0;
    int BillsRule = 0;
    // Rule 0, an item without codes: false joins any row of its name (the
    // gathers), true only a row without codes of its name (the comparison).
    bool NameRowWithoutCodes = false;
};
// The settings in section 汇总 of "Report.ini".
TBillsGatherSettings ReportIniGatherSettings();

// Merges the ledger trees of several tenders into one tree of report rows:
// an item joins the row of its key under its parent's row, else a new row is
// placed among its siblings in code order. The rows of a parent are found
// through hashed keys rather than by scanning the siblings, so a wide level
// costs no more than a narrow one; the result is the one the scans give.
class TBillsGatherRows
{
public:
    TBillsGatherRows(int slotCount, const TBillsGatherSettings& settings);
    ~TBillsGatherRows();

    // A bills item joins only a row made at its own price, so that a row's
    // price and its amounts agree (off: the row's price is the last one read).
    bool SplitBillsByPrice = false;

    // A row that some tenders' items with figures reach without items under
    // them (a claim priced on its own) while other tenders' items bring rows
    // under it (their sub-items of that claim) gets a row of its own first
    // under it, named as the item but without its work-item code, that holds
    // the figures of the former: so the row is the sum of the rows under it
    // and every tender's figures stand on a row without rows under it. Off:
    // such figures stay on the row alone (for callers that keep the rows'
    // values elsewhere).
    bool SplitOwnFigures = false;

    TReportCacheTree& Tree() { return *m_tree; }
    // The rows of the tree in depth-first order (a row, its children, then
    // its next sibling).
    std::vector<TReportCacheNode*> RowsInOrder() const;
    // The total row over the top-level rows, slot by slot: a row made from
    // the template item the ledger deducts (the employer's claims) is taken
    // off, as the ledger's total does. All zero until calculated.
    TReportCacheNode& CalculateTotal();
    const TReportCacheNode& Total() const { return *m_total; }

    // Called for each item merged, with its row.
    using Carry = std::function<void(TReportCacheNode& row, const TGatherLedgerItem& item)>;

    // Walks the item, its children and its next siblings under parent (the
    // top level when nullptr). noBills: a bills item ends its sibling chain.
    void Walk(const TndIDTreeNode* item, TReportCacheNode* parent, bool noBills, const Carry& carry);
    // A fixed item and its subtree as a top row, its siblings not read; the
    // level limit is one level more generous for the item itself.
    void WalkFixed(const TndIDTreeNode* item, bool noBills, const Carry& carry);

    // The row of the item under parent: found by the rule, else created.
    TReportCacheNode* MergeItem(TReportCacheNode* parent, const TGatherLedgerItem& item);

    // Sets a row's unit price from an item merged into it: the one price its
    // priced items agree on, or none (0) once two of them differ, or once an
    // item without a price brings figures (a work item's sums, an amount
    // entered alone), since no one price then gives the row's quantity and
    // amount. An item without a price or figures leaves it as it is.
    void CarryPrice(TReportCacheNode& row, const TGatherLedgerItem& item);

private:
    bool passesLevel(const TndIDTreeNode* item, int extra) const;
    // Whether the walk goes on into the item's children.
    bool walksChildren(const TndIDTreeNode* item, bool noBills) const;
    // Merges an item, carries it into its row and, when the row has its own
    // row (SplitOwnFigures), there too; answers the row.
    TReportCacheNode* mergeAndCarry(
        TReportCacheNode* parent, const TGatherLedgerItem& item, bool leaf, const Carry& carry);
    // The row of its own under row, first among its children, holding what
    // row holds so far when carried.
    TReportCacheNode& addOwnRow(TReportCacheNode& row, bool carried);
    TReportCacheNode* findRow(TCacheNode* parent, const TGatherLedgerItem& item, int rule) const;
    void indexRow(TReportCacheNode* row);

    std::unique_ptr<TReportCacheTree> m_tree;
    std::unique_ptr<TReportCacheNode> m_total;
    TBillsGatherSettings m_settings;
    // Per parent row: the rows by exact codes, by folded name and by folded
    // codes and name.
    QHash<QString, std::vector<TReportCacheNode*>> m_index;
    // The price each bills row was made at.
    QHash<const TReportCacheNode*, double> m_billsPrice;
    // The rows whose items came at different prices.
    QSet<const TReportCacheNode*> m_pricesDiffer;
    // The ledger template's item (an ID below 100) each top row was made from.
    QHash<const TReportCacheNode*, int> m_templateItem;
    // The rows that hold figures of items without items under them, and no
    // rows under them yet.
    QSet<const TReportCacheNode*> m_leafFigures;
    // The row of its own under a row.
    QHash<const TReportCacheNode*, TReportCacheNode*> m_ownRows;
};
