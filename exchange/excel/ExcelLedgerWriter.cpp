/*
 * Turns a cache tree read from a sheet into a flat list of bills, checks their sums and writes
 * them into the open ledger, either replacing it or adding below one node. The bills travel by ID:
 * parent and next sibling are plain numbers until the trees are rebuilt from the records. Both
 * writing paths first make sure that the ledger and its hooks are there, then switch the trees off
 * for as long as records change. A guard object turns them on again and calculates the ledger,
 * also when the writing throws.
 */
#include "exchange/excel/ExcelLedgerWriter.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/ledger/BillsSums.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "project/cache/TBillsCacheTree.h"
#include "project/records/BillsChangeGate.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"

namespace
{

// Throws when the tender has no ledger or its bills are not open, so callers use the reference
// without a check of their own.
TLedgerModules& ledgerOf(const TProjectData& tender)
{
    TLedgerModules* ledger = TLedgerModules::Of(tender);
    if (!ledger || !ledger->BillsData().IsOpen())
        throw EQmError(QStringLiteral("当前标段没有打开台账，无法导入。"), QStringLiteral("ledger closed"));
    return *ledger;
}

ITenderDataHooks& hooksOf(const TProjectData& tender)
{
    ITenderDataHooks* hooks = tender.DataHooks();
    if (!hooks)
        throw EQmError(QStringLiteral("当前标段没有打开台账，无法导入。"), QStringLiteral("no data hooks"));
    return *hooks;
}

// The ledger's rules of change for rows added below the node (-1: at the
// top): nothing is written where they refuse.
void refuseRowsBelow(const TCompileBillsIDTree& tree, int parentID)
{
    const TndIDTreeNode* parent = parentID == -1 ? nullptr : tree.FindNode(parentID);
    if (const TBillsRefusal refusal = BillsAddRefusal(tree, parent))
        throw EQmError(refusal.Message(), QStringLiteral("rows below node %1 refused").arg(parentID));
}

// An empty text is not written, so the field keeps what the new record started with. A record
// without the field is passed over.
void setText(TndValue* value, const QString& text)
{
    if (value && !text.isEmpty())
        value->SetAsString(text);
}

// Zero counts as nothing to write, just as an empty text does, so an imported 0 leaves the field
// as it was.
void setNumber(TndValue* value, double number)
{
    if (value && number != 0)
        value->SetAsFloat(number);
}

// The three IDs are written even when they are -1, since they alone place the record in the tree.
// No amount is written here: amounts come from the calculation that follows.
void writeBill(TBillsRecord& record, const TImportedBill& bill)
{
    record.ID()->SetAsInteger(bill.ID);
    record.ParentID()->SetAsInteger(bill.ParentID);
    record.NextSiblingID()->SetAsInteger(bill.NextSiblingID);
    setText(record.Code(), bill.Code);
    setText(record.B_Code(), bill.B_Code);
    setText(record.Name(), bill.Name);
    setText(record.Units(), bill.Units);
    setNumber(record.Price(), bill.Price);
    setNumber(record.OrgQuantity(), bill.OrgQuantity);
    setNumber(record.MisQuantity(), bill.MisQuantity);
    setNumber(record.OthQuantity(), bill.OthQuantity);
    setNumber(record.DgnQuantity1(), bill.DgnQuantity1);
    setNumber(record.DgnQuantity2(), bill.DgnQuantity2);
    setText(record.DrawingCode(), bill.DrawingCode);
    setText(record.MemoStr(), bill.MemoStr);
}

// The trees follow the bills again and the ledger is calculated, whatever
// the writing left.
class TreesOff
{
public:
    // Lives for one block of writing. The destructor rebuilds before it calculates, because the
    // calculation needs trees that match the new records.
    explicit TreesOff(ITenderDataHooks& hooks)
        : m_hooks(hooks)
    {
        m_hooks.DeactivateBillsTrees();
    }
    ~TreesOff()
    {
        m_hooks.RebuildBillsTrees();
        m_hooks.CalculateLedger();
    }
    TreesOff(const TreesOff&) = delete;
    TreesOff& operator=(const TreesOff&) = delete;

private:
    ITenderDataHooks& m_hooks;
};

} // namespace

RoundingDigits LedgerDigits(const TProjectData& tender)
{
    return ledgerOf(tender).BillsData().Digits();
}

std::vector<TImportedBill> BillsOfCacheTree(const TBillsCacheTree& tree, const RoundingDigits& digits, int topParentID)
{
    std::vector<TImportedBill> bills;
    bills.reserve(size_t(tree.Nodes().GetCount()));
    for (TCacheNode* item : tree.Nodes()) {
        const auto* node = static_cast<const TBillsCacheNode*>(item);
        TImportedBill bill;
        bill.ID = node->ID();
        // Top-level nodes hang below the cache tree's own root, which has no counterpart in the
        // ledger, so their parent becomes topParentID. With topParentID 12 a top-level node is
        // written as a child of ledger node 12, while deeper nodes keep the parent ID they have.
        bill.ParentID = node->Parent() == tree.Root() ? topParentID : node->GetParentID();
        bill.NextSiblingID = node->GetNextSiblingID();
        bill.Code = node->Code;
        bill.B_Code = node->B_Code;
        bill.Name = node->Name;
        bill.Units = node->Units;
        // Rounded here, before the sums are checked and the records written, so that both work
        // with the same figures.
        bill.Price = RoundPrice(digits, node->Price);
        bill.OrgQuantity = RoundQuantity(digits, node->Quantity);
        bill.MisQuantity = RoundQuantity(digits, node->MisQuantity);
        bill.OthQuantity = RoundQuantity(digits, node->OthQuantity);
        bill.DgnQuantity1 = RoundQuantity(digits, node->DgnQuantity1);
        bill.DgnQuantity2 = RoundQuantity(digits, node->DgnQuantity2);
        bill.DrawingCode = node->DrawingCode;
        bill.MemoStr = node->MemoStr;
        bills.push_back(std::move(bill));
    }
    return bills;
}

QString ImportedSumsError(const TProjectData& tender, const std::vector<TImportedBill>& bills, int underID)
{
    TLedgerModules& ledger = ledgerOf(tender);
    const RoundingDigits digits = ledger.BillsData().Digits();
    std::vector<TNewBillAmounts> amounts;
    amounts.reserve(bills.size());
    for (const TImportedBill& bill : bills) {
        // The amounts are worked out from the price and the three quantities in the way the ledger
        // prices them. Parent IDs go along so that the sums can be built up the tree before any
        // record exists.
        amounts.push_back({ bill.ID, bill.ParentID, BillNameInMessage(bill.Code, bill.B_Code, bill.Name),
            PricedAmounts(bill.Price, { bill.OrgQuantity, bill.MisQuantity, bill.OthQuantity }, digits) });
    }
    const TndIDTreeNode* under = underID >= 0 ? ledger.CompileData().Tree().FindNode(underID) : nullptr;
    return NewBillsSumsError(amounts, under, digits);
}

QString BillCaption(const TImportedBill& bill)
{
    return bill.B_Code.isEmpty() ? bill.Name : bill.B_Code;
}

void ReplaceLedger(TProjectData& tender, const std::vector<TImportedBill>& bills, const BillWritten& onWritten)
{
    // Called only for its exception: a closed ledger is refused before the trees are switched off.
    ledgerOf(tender);
    ITenderDataHooks& hooks = hooksOf(tender);
    // Declared before the writing so that its destructor runs after it, on success and on failure
    // alike.
    const TreesOff trees(hooks);
    hooks.ReplaceBills(bills, onWritten);
}

void AddBillsUnder(TProjectData& tender, int parentID, const std::vector<TImportedBill>& bills,
    std::optional<bool> measureAdd, const BillWritten& onWritten)
{
    TCompileBillsIDTree& tree = ledgerOf(tender).CompileData().Tree();
    // Comes before anything is changed, so a refusal needs no undoing.
    refuseRowsBelow(tree, parentID);
    // A leaf the bills go below becomes a parent: what it had of its own
    // goes once the bills are in.
    const TndIDTreeNode* parent = parentID == -1 ? nullptr : tree.FindNode(parentID);
    const bool firstRows = parent && !parent->GetHasChildren();
    // Read while the parent is still a leaf. Once the bills are in and the trees rebuilt, this
    // state can no longer be told from the tree.
    const QString ownFigures = firstRows ? BillsOwnFigures(parent) : QString();
    TBillsData& data = ledgerOf(tender).BillsData();
    ITenderDataHooks& hooks = hooksOf(tender);
    TndDataSet& set = data.nddBills();
    // The parent's last child links on to the first new child.
    TBillsRecord* lastChild = nullptr;
    // Has to run before the bills are added: the last new child also has this parent and no next
    // sibling, and would be found in place of the old one.
    for (int i = 0; i < set.RecordCount(); ++i) {
        auto* record = static_cast<TBillsRecord*>(set.Records(i));
        if (record->ParentID()->AsInteger() == parentID && record->NextSiblingID()->AsInteger() == -1)
            lastChild = record;
    }
    int firstNewChild = -1;
    // The first bill directly below the parent, which need not be the first of the list. If there
    // is none the ID stays -1 and no link is made.
    for (const TImportedBill& bill : bills) {
        if (bill.ParentID == parentID) {
            firstNewChild = bill.ID;
            break;
        }
    }
    {
        // The order of the declarations matters: the update guard is destroyed first and the trees
        // are rebuilt after it, when the data set has finished its update.
        const TreesOff trees(hooks);
        data.DisableDesignQuantityCheck();
        const TndDataSet::UpdateGuard update(set);
        std::vector<TndDataRecord*> added;
        try {
            for (size_t i = 0; i < bills.size(); ++i) {
                const TImportedBill& bill = bills[i];
                auto* record = static_cast<TBillsRecord*>(set.AddRecord(true));
                if (!record)
                    throw EQmError(
                        QStringLiteral("无法添加清单[%1]。").arg(bill.B_Code.isEmpty() ? bill.Name : bill.B_Code));
                added.push_back(record);
                writeBill(*record, bill);
                if (measureAdd)
                    record->IsMeasureAdd()->SetAsBoolean(*measureAdd);
                record->EndUpdate();
                // Runs inside the try block, so an exception from the callback takes back the
                // added records too.
                if (onWritten)
                    onWritten(i);
            }
            // Done last, so that a failure in the loop leaves the old sibling chain untouched and
            // deleting the new records is enough. If the last child is 7 and the new children are
            // 20 and 21, 7 now points to 20 and 21 ends the chain.
            if (lastChild && firstNewChild >= 0)
                lastChild->NextSiblingID()->SetAsInteger(firstNewChild);
        } catch (...) {
            // Removes the records in reverse order, the newest first. The check is switched on
            // again before the exception goes on to the caller.
            for (auto it = added.rbegin(); it != added.rend(); ++it)
                set.DeleteRecord(*it);
            data.EnableDesignQuantityCheck();
            throw;
        }
        data.EnableDesignQuantityCheck();
    }
    // Stands after the block because it needs the rebuilt tree. The node is looked up again by its
    // ID, since the pointer taken above dates from before the rebuild.
    if (firstRows && firstNewChild >= 0)
        tree.ParentGainedRows(tree.FindNode(parentID), ownFigures);
    TBillsCompileData& compile = ledgerOf(tender).CompileData();
    if (TBillsRecord* parentRecord = data.FindRecord(parentID))
        compile.ndvBillsCompile().GotoRecord(parentRecord);
}
