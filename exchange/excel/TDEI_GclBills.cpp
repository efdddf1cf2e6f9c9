/*
 * Turns a fixed-column sheet of bill items into ledger bills under a chosen node. The rows first
 * go into a TGclCacheTree, which supplies their IDs, parents and sibling order; once CheckNumbers
 * has passed, write flattens the tree into a list and hands it to AddBillsUnder. The tree lives
 * from BeginImport to EndImport, and imports should start through ImportFileToParent, which sets
 * the parent they need.
 */
#include "exchange/excel/TDEI_GclBills.h"

#include "exchange/excel/ExcelLedgerWriter.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/UserInteraction.h"
#include "project/cache/TGclCacheTree.h"
#include "project/tender/TProjectData.h"

namespace
{

enum Column { kCode, kName, kUnits, kQuantity, kPrice };

} // namespace

TDEI_GclBills::TDEI_GclBills(TProjectData& tender)
    : TDetailExcelImport(tender)
{
}

TDEI_GclBills::~TDEI_GclBills() = default;

void TDEI_GclBills::ImportFileToParent(const QString& fileName, int parentID)
{
    // Set before ImportFile, because the writing already happens inside that call.
    m_parentID = parentID;
    ImportFile(fileName);
}

void TDEI_GclBills::BeginImport()
{
    m_tree = std::make_unique<TGclCacheTree>();
    // The tree's IDs become the IDs of the new bills, so they start above the highest in the
    // ledger: after 57 the first is 58.
    if (TLedgerModules* ledger = TLedgerModules::Of(Tender()); ledger && ledger->BillsData().IsOpen())
        m_tree->AdjustNewID(ledger->BillsData().GetMaxID() + 1);
}

void TDEI_GclBills::EndImport()
{
    m_tree.reset();
}

void TDEI_GclBills::ReadData()
{
    for (int r = 1; r < Sheet().RowCount(); ++r) {
        NoteRowRead(r);
        const ExcelRow& row = Sheet().Row(r);
        const QString code = GetCellText(row, kCode);
        const QString name = GetCellText(row, kName);
        // A row with a name but no code is still taken; only rows lacking both are skipped.
        if (code.isEmpty() && name.isEmpty())
            continue;
        TGclCacheNode* node = m_tree->AddGclNode(code, name);
        node->B_Code = code;
        node->Name = name;
        node->Units = GetCellText(row, kUnits);
        node->Price = ReadFloat(r, kPrice);
        node->Quantity = ReadFloat(r, kQuantity);
        CheckFigures(r,
            { { TenderFigure::Price, node->Price }, { TenderFigure::Quantity, node->Quantity },
                { TenderFigure::Amount, node->Price * node->Quantity } });
    }
    CheckNumbers();
    write();
}

void TDEI_GclBills::write()
{
    NoteWriting();
    const RoundingDigits digits = LedgerDigits(Tender());
    std::vector<TImportedBill> bills;
    bills.reserve(size_t(m_tree->Nodes().GetCount()));
    for (TCacheNode* item : m_tree->Nodes()) {
        const auto* node = static_cast<const TGclCacheNode*>(item);
        TImportedBill bill;
        bill.ID = node->ID();
        // The tree's own root does not exist in the ledger, so its direct children are hung on the
        // chosen node. Deeper nodes keep the parent ID the tree gave them.
        bill.ParentID = node->Parent() == m_tree->Root() ? m_parentID : node->GetParentID();
        bill.NextSiblingID = node->GetNextSiblingID();
        bill.B_Code = node->B_Code;
        bill.Name = node->Name;
        bill.Units = node->Units;
        bill.Price = RoundPrice(digits, node->Price);
        bill.OrgQuantity = RoundQuantity(digits, node->Quantity);
        bills.push_back(std::move(bill));
    }
    AddBillsUnder(Tender(), m_parentID, bills, std::nullopt,
        [&](size_t i) { NoteWritten(i, bills.size(), BillCaption(bills[i])); });
}
