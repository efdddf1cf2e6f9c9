#pragma once

#include "project/tender/TenderParts.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class ITenderModule;

// One node of the measurement tree as the bills summary lists it: the node's
// fields as their text.
struct TBillsSummaryRow {
    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    QString Price;
    QString Quantity;
    QString TotalPrice;
};

// One bill of a ledger that replaces the tender's ledger (the take-off
// import), in the order it is added.
struct TImportedBill {
    int ID = 0;
    int ParentID = -1;
    int NextSiblingID = -1;
    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double OrgQuantity = 0;
    double MisQuantity = 0;
    double OthQuantity = 0;
    double DgnQuantity1 = 0;
    double DgnQuantity2 = 0;
    QString DrawingCode;
    QString MemoStr;
};

// A contract quantity of the viewed stage with what the tender's ledger says
// of its bill.
struct TStageDealQuantity {
    int BillsID = 0;
    double DealQuantity = 0;
    bool BillsFound = false;
    bool IsLeaf = false;
    QString Name;
};

// What the tender's partial opens, imports, report tables and summaries ask
// of the data modules of the layers above. The layer that installs the
// modules adds one module implementing it; a tender without it opens its
// modules by their open steps alone and has nothing of this to offer.
class ITenderDataHooks
{
public:
    virtual ~ITenderDataHooks() = default;

    // The part a module of the tender stands for; None for one not named here
    // (the tender then goes by the module's open step).
    virtual TenderPart PartOf(const ITenderModule& module) const = 0;

    // ---- the ledger in bulk
    // The measurement tree, then the compile tree, stop following the bills.
    virtual void DeactivateBillsTrees() = 0;
    // The compile tree, then the measurement tree, are built again.
    virtual void RebuildBillsTrees() = 0;
    // "台账计算" over the whole ledger.
    virtual void CalculateLedger() = 0;
    // Every bill is replaced by the rows, in their order, with the check
    // that refuses design quantities on bills off meanwhile. The trees stay
    // as they are; the caller rebuilds them. onWritten, when set, hears the
    // index of each row once its bill is written.
    virtual void ReplaceBills(
        const std::vector<TImportedBill>& bills, const std::function<void(size_t index)>& onWritten)
        = 0;
    // Around a replacement of the ledger's and payment items' tables in the
    // main database: CloseMainTables stops the bills trees and drops the
    // links into the bills; OpenMainTables loads both tables again (the
    // caller then rebuilds the trees and relinks the measurement). Modules
    // whose tables stay are not touched, so no edit of theirs is lost.
    virtual void CloseMainTables() = 0;
    virtual void OpenMainTables() = 0;

    // ---- measurement
    // A received period: every bill's current measure flag goes to history.
    virtual void MoveCurMeasureFlagsToHistory() = 0;
    // A stage is viewed (its period open with its stage table).
    virtual bool HasViewedStage() const = 0;
    // Every record of the viewed stage with its bill.
    virtual std::vector<TStageDealQuantity> ViewedStageDealQuantities() const = 0;
    // The name of the ledger's bill; nullopt when the ledger has none.
    virtual std::optional<QString> BillsName(int id) const = 0;
    // With the viewed stage in update mode: the contract measure of every
    // record is cleared (End back to Pre), then each bill's record (found or
    // added) takes its contract quantity; nothing is recalculated. The
    // measurement links its stage records again afterwards.
    virtual void ReplaceStageDealQuantities(const std::vector<std::pair<int, double>>& quantities) = 0;

    // ---- reports and summaries
    // The ledger's contract total (nodes 1 + 2 + 3 + 7 + 15 - 16 + 34 + 9).
    virtual double LedgerTotal() const = 0;
    // The viewed stage's total of a period (1 current, 2 end, 3 previous)
    // and kind (1 contract, 2 quantity change, 3 unit-price change, 4
    // gather); 0 without a viewed stage.
    virtual double ViewedStageTotal(int period, int kind) const = 0;
    // The payment items number their report serials.
    virtual void NumberLinkSerials() = 0;
    // Every node of the measurement tree in tree order.
    virtual std::vector<TBillsSummaryRow> MeasureTreeRows() const = 0;
};
