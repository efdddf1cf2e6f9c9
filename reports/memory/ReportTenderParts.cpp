/*
 * Gives the report modules their way into the parts of a tender, along with the helpers that walk
 * and group its bills. The accessors return pointers to data the tender's modules hold, so callers
 * must not free them and must test for nullptr. The walkers hand change orders, nodes or leaves to
 * a visitor, and the key functions turn a bill into a text under which matching bills meet.
 */
#include "reports/memory/ReportTenderParts.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/TReportTable.h"

#include <QScopeGuard>
#include <cstring>

TCompileBillsIDTree* CompileTreeOf(TProjectData& tender)
{
    const TLedgerModules* ledger = TLedgerModules::Of(tender);
    return ledger ? &ledger->CompileData().Tree() : nullptr;
}

TMeasureBillsIDTree* MeasureTreeOf(TProjectData& tender)
{
    const TMeasureModule* measure = TMeasureModule::Of(tender);
    // Data that exists but is not open counts as having no tree.
    if (!measure || !measure->MeasureData() || !measure->MeasureData()->IsOpen())
        return nullptr;
    return &measure->MeasureData()->Tree();
}

TStageData* ViewedStageOf(TProjectData& tender)
{
    const TMeasureModule* measure = TMeasureModule::Of(tender);
    return measure && tender.PhaseData().IsConnected() ? measure->StageData() : nullptr;
}

TDealBillsData* DealBillsOf(TProjectData& tender)
{
    const TDealBillsModule* deal = TDealBillsModule::Of(tender);
    return deal ? &deal->Data() : nullptr;
}

const TBGLData* OpenChangeOrdersOf(TProjectData& tender)
{
    const TBGLModule* module = TBGLModule::Of(tender);
    return module && module->Data().IsOpen() ? &module->Data() : nullptr;
}

void ForEachChangeOrder(const TBGLData& changes, const std::function<void(const TRecordSet& order, int orderID)>& visit)
{
    TRecordSet& orders = changes.cdsBGL();
    // The loop below moves the cursor of the tender's own record set, not of a copy, so its
    // position is noted first. A position of 0 or less names no row and is not restored.
    const int position = orders.RecNo();
    const auto restore = qScopeGuard([&orders, position] {
        if (position > 0)
            orders.SetRecNo(position);
    });
    for (orders.First(); !orders.Eof(); orders.Next()) {
        const TRecordField* id = orders.FindField(QStringLiteral("ID"));
        visit(orders, id ? id->AsInteger() : -1);
    }
}

QHash<int, std::vector<const TndDataRecord*>> ChangeBillsByOrder(const TBGLData& changes)
{
    QHash<int, std::vector<const TndDataRecord*>> billsByOrder;
    // The order ID is read as a floating value and cut to int, so it can be looked up with the
    // orderID that ForEachChangeOrder passes. The lists hold pointers to the stored rows, which
    // must not outlive changes.
    for (const TndDataRecord* bill : changes.AllBills())
        billsByOrder[static_cast<int>(ColumnFloat(bill, "BGID"))].push_back(bill);
    return billsByOrder;
}

QString CursorText(const TRecordSet& cursor, const char* field)
{
    const TRecordField* column = cursor.FindField(QLatin1String(field));
    return column ? column->AsString() : QString();
}

QString ColumnText(const TndDataRecord* record, const char* field)
{
    return record ? TextOf(record->ValueByName(QLatin1String(field))) : QString();
}

double ColumnFloat(const TndDataRecord* record, const char* field)
{
    return record ? FloatOf(record->ValueByName(QLatin1String(field))) : 0.0;
}

TBillsRecord* BillsRecordOf(const TndIDTreeNode* node)
{
    return node ? dynamic_cast<TBillsRecord*>(node->GetRecord()) : nullptr;
}

QString WorkItemCodeOf(TProjectData& tender, const TBillsRecord& leaf)
{
    const TLedgerModules* ledger = TLedgerModules::Of(tender);
    // The climb starts at the leaf itself and goes on while the item has a bill code. With 3
    // ledger records it takes at most 4 steps (3 down to 0); without a ledger it takes one, finds
    // no parent and yields an empty code.
    const TBillsRecord* item = &leaf;
    // Up the parents; a broken parent chain ends after as many steps as the
    // ledger has records.
    for (int steps = ledger ? ledger->BillsData().nddBills().RecordCount() : 0;
         item && !TextOf(item->B_Code()).isEmpty() && steps >= 0; --steps) {
        // A missing parent ID becomes -1, which ends the climb without an item, as a negative
        // stored ID does.
        const int parent = item->ParentID() && !item->ParentID()->IsNull() ? item->ParentID()->AsInteger() : -1;
        item = parent >= 0 && ledger ? ledger->BillsData().FindRecord(parent) : nullptr;
    }
    // The bill code is tested again because the loop also ends when its steps run out, with the
    // item still being a bill.
    return item && TextOf(item->B_Code()).isEmpty() ? TextOf(item->Code()) : QString();
}

void ForEachLeaf(const TndIDTree& tree, const std::function<void(TndIDTreeNode*)>& visit)
{
    ForEachNode(tree, [&visit](TndIDTreeNode* node) {
        if (!node->GetHasChildren())
            visit(node);
    });
}

namespace
{

// Visits depth first; the recursion goes as deep as the tree.
void visitBranch(TndIDTreeNode* node, const std::function<void(TndIDTreeNode*)>& visit)
{
    visit(node);
    for (TndIDTreeNode* child : node->Children())
        visitBranch(child, visit);
}

} // namespace

void ForEachNode(const TndIDTree& tree, const std::function<void(TndIDTreeNode*)>& visit)
{
    // The root only holds the top items together and is not visited itself.
    if (!tree.Root())
        return;
    for (TndIDTreeNode* top : tree.Root()->Children())
        visitBranch(top, visit);
}

QString ExactGroupKey(const QString& bCode, const QString& name, const QString& units, double price)
{
    // The price enters the key by its bit pattern, without rounding: 0.1 + 0.2 and 0.3 differ in
    // the last bits and so make two groups.
    char bits[sizeof(double)];
    std::memcpy(bits, &price, sizeof bits);
    // -0 and 0 are the same price.
    if (price == 0)
        std::memset(bits, 0, sizeof bits);
    QString key = bCode.toCaseFolded();
    // The separator keeps neighbouring fields apart; without it code "1" with name "2a" and code
    // "12" with name "a" would share a key.
    key += QChar(0x1f);
    key += name.toCaseFolded();
    key += QChar(0x1f);
    key += units.toCaseFolded();
    key += QChar(0x1f);
    // As hex the 8 bytes become 16 plain characters, so no raw byte can appear as a separator or a
    // zero character.
    key += QLatin1String(QByteArray(bits, sizeof bits).toHex());
    return key;
}

QString ListedBillGroupKey(int leafID, const QString& bCode, const QString& name, const QString& units, double price)
{
    // Leaf 42 gets the character 0x1e followed by "42". Such a key holds no 0x1f, while every
    // ExactGroupKey holds three, so the two kinds never coincide.
    if (bCode.isEmpty())
        return QStringLiteral("\x1e%1").arg(leafID);
    return ExactGroupKey(bCode, name, units, price);
}

TReportDealPair FindDealPair(const TDealBillsData* deal, const QString& bCode)
{
    TReportDealPair pair;
    if (!deal)
        return pair;
    // Found tells a bill without a row from one whose row holds zeros.
    if (const TndDataRecord* row = deal->LocateByB_Code(bCode)) {
        pair.Found = true;
        pair.Quantity = FloatOf(row->ValueByName(QStringLiteral("Quantity")));
        pair.TotalPrice = FloatOf(row->ValueByName(QStringLiteral("TotalPrice")));
    }
    return pair;
}
