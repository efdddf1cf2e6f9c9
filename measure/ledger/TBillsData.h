#pragma once

#include "measure/ledger/BillsAmount.h"
#include "project/util/RoundUtils.h"

#include <QString>
#include <functional>
#include <memory>

class ILedgerOwner;
class SqlDatabase;
class TBillsCompileData;
class TBillsTreeFields;
class TBillsRecord;
class TndADOProvider;
class TndDataSet;
class TndIDTree;
class TndIDTreeNode;
class TndValue;

// The contract ledger of one open tender (0号台账): every work-breakdown item
// and bill of quantities as one record of the table "Bills", in the one data
// set that the compile and measurement views, the bookmarks and the gathers
// look at. The module loads and saves the table, fills a new tender's ledger
// from the template workbook, refreshes the columns that derive from the tree
// before each save, locks the ledger when a period begins, answers the values
// of the template's fixed nodes and refuses design quantities on bills.
class TBillsData
{
public:
    // IDs 1..99 belong to the template's fixed nodes; IDs made in the program
    // start here.
    static constexpr int kFirstFreeID = kLedgerTemplateIDLimit;
    // The material price adjustment node, computed by the materials module.
    static constexpr int kMaterialAdjustmentID = kLedgerMaterialAdjustment;

    explicit TBillsData(ILedgerOwner& owner);
    ~TBillsData();
    TBillsData(const TBillsData&) = delete;
    TBillsData& operator=(const TBillsData&) = delete;

    ILedgerOwner& Owner() const { return m_owner; }
    TndDataSet& nddBills() const { return *m_bills; }
    TndADOProvider& ndpBills() const { return *m_provider; }

    // Binds the provider to the main database and loads the table; adds the
    // indexes "idxID" and "idxSerialNo" when missing and lets formulas be
    // typed into the six component columns. Errors reach the caller.
    void Open(SqlDatabase& connection);
    void Close();
    bool IsOpen() const;
    // RefreshTreeFields over the compile tree when the compile view is open,
    // then writes the changes through the provider.
    void Save();
    // Fills an empty ledger from "Data/Template.xls" of the program folder.
    void LoadTemplate();
    // A period begins: every record gets LockedLevel and LockedInfo, and
    // LockedNewPrice when it has a changed unit price.
    void LockForNewPhase();
    // The lock written straight into the table on a received submission or
    // reply (LockBills) holds at once in memory too, for saved and unsaved
    // bills alike: every record gets LockedInfo and LockedLevel, and those
    // with a changed unit price LockedNewPrice. No lock is lifted. A record
    // without edits of its own then counts as stored (the table holds the
    // same), so the next save does not write it again.
    void TakeOverLocks();

    // The values of the fixed nodes that payment formulas and reports read:
    // the record with that ID, 0 for a missing record or another kind.
    double GetNodeValue(int id, BillsAmount kind) const;
    double GetNode1Value(BillsAmount kind) const { return GetNodeValue(1, kind); }
    double GetNode2Value(BillsAmount kind) const { return GetNodeValue(2, kind); }
    double GetNode3Value(BillsAmount kind) const { return GetNodeValue(3, kind); }
    double GetNode7Value(BillsAmount kind) const { return GetNodeValue(7, kind); }
    double GetNode9Value(BillsAmount kind) const { return GetNodeValue(9, kind); }
    double GetNode15Value(BillsAmount kind) const { return GetNodeValue(15, kind); }
    double GetNode16Value(BillsAmount kind) const { return GetNodeValue(16, kind); }
    double GetNode34Value(BillsAmount kind) const { return GetNodeValue(34, kind); }
    // Nodes 1 + 2 + 3 + 7 + 15 - 16 + 34 + 9 of the kind, unrounded.
    double GetBillsTotal(BillsAmount kind) const;
    // The ledger's total of a figure of its nodes, figureOf(node ID): in a
    // ledger of the template, of the items that make its total
    // (LedgerTotalOf); in a ledger without them, of its top-level items.
    // GetBillsTotal is that of the nodes' own amounts; a report takes it of
    // the nodes' figures in a period.
    double LedgerTotal(const std::function<double(int id)>& figureOf) const;
    // The largest ID, at least 100.
    int GetMaxID() const;
    // The record with that ID (index "idxID"); nullptr when none or closed.
    TBillsRecord* FindRecord(int id) const;

    // The check that refuses design quantities on bills; bulk importers
    // switch it off around their work.
    void DisableDesignQuantityCheck();
    void EnableDesignQuantityCheck();
    bool DesignQuantityCheckEnabled() const { return m_designCheckEnabled; }

    // Spreads the IsGatherZJJL tick of node by the option GatherZJJLSelect
    // (1: the nodes of its level under the same chapter, 2: its siblings).
    void SpreadGatherZJJL(TndIDTreeNode* node, TndIDTree& tree);

    // Writes, for every node of the tree in tree order, the columns that
    // derive from the tree and the codes: SerialNo, IsLeaf, LeafXmjParentID,
    // ChapterParentID, NodeLevel, the code parts, IndexCode and B_CodeChapter.
    // Only values that differ are written, so an unchanged ledger stays
    // unchanged. Returns the number of records it changed.
    int RefreshTreeFields(const TndIDTree& tree);

    // The compile module registers itself here (nullptr when it goes).
    void SetCompileData(TBillsCompileData* compile) { m_compile = compile; }
    TBillsCompileData* CompileData() const { return m_compile; }

    // The tender's digits for ledger values.
    RoundingDigits Digits() const;

private:
    void beforeValueChange(TndValue* value, const QVariant& newValue, bool& allow);
    void afterAddRecord(TBillsRecord& record);
    void beforeDeleteRecord(TBillsRecord& record, bool& allow);
    void addMissingIndexes();
    void setFormulaInputChars();

    ILedgerOwner& m_owner;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_bills;
    TBillsCompileData* m_compile = nullptr;
    bool m_designCheckEnabled = true;
    std::unique_ptr<TBillsTreeFields> m_treeFields;
};

// Whether a ledger leaf is a bill of the lists of bills: a leaf the ledger
// counts among its bills (CountsAsBills: under 第100章至700章清单合计, under
// 计日工合计 or under an item of the user's) with a bill code, or a priced or
// measured leaf of the user's there without one (a lump sum typed without a
// code), which is paid like any bill and so listed on a row of its own, as
// the certificate and the bills payment statement count it. A leaf under any
// other item of the template counts in that item's row, never as a bill:
// 7-2 价格指数调差, a sub-item of 暂估价调整, 索赔, 奖励 or 发包人索赔（扣减）
// with a code or without, and the template's own leaves.
bool IsListedBill(const TndIDTreeNode& leaf, bool measured);
// The same where the leaf's template item (LedgerTemplateItemOf) is known.
bool IsListedBill(const TndIDTreeNode& leaf, int templateItem, bool measured);
// The sort key of a list's row of a bill code: the code's sort key; a leaf
// without a code follows every coded bill.
QString ListedBillSortKey(const QString& bCode);
