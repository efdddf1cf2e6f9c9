/*
 * Fills a tender's ledger and measurement pages by writing cell text through their data views, the
 * way a grid edit arrives, instead of setting record fields. The adding functions create a tree
 * node first, then pass its ID to TypeLedgerText, which finds the row again for each cell. The
 * returned ID is what later calls such as TypeMeasured need to reach the same leaf.
 */
#include "tests/reports/templates/LedgerTyping.h"

#include "dataset/TndDataView.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"

void TypeLedgerText(TProjectData& tender, int id, const char* field, const QString& text)
{
    TLedgerModules& ledger = *TLedgerModules::Of(tender);
    TndDataView& view = ledger.CompileData().ndvBillsCompile();
    // The row is looked up from the record on each call, because adding nodes can shift rows; the
    // ID is the stable handle. The field must name a column of the view, as the result of
    // FindColumn is used directly.
    const int row = view.IndexOfRecord(ledger.BillsData().FindRecord(id));
    view.SetCellText(row, view.FindColumn(QString::fromLatin1(field))->Index(), text);
}

int TypeLedgerBill(TProjectData& tender, const TypedBill& bill)
{
    TCompileBillsIDTree& tree = TLedgerModules::Of(tender)->CompileData().Tree();
    // chapter and item are child positions below node 1, not IDs or chapter numbers.
    return TypeLedgerBillUnder(tender, tree.FindNode(1)->GetChild(bill.chapter)->GetChild(bill.item)->ID(), bill);
}

int TypeLedgerNode(TProjectData& tender, int parentID, const char* code, const char* name)
{
    const int id = TLedgerModules::Of(tender)->CompileData().Tree().Add(parentID, -1)->ID();
    if (*code)
        TypeLedgerText(tender, id, "Code", QString::fromUtf8(code));
    TypeLedgerText(tender, id, "Name", QString::fromUtf8(name));
    return id;
}

int TypeLedgerBillUnder(TProjectData& tender, int parentID, const TypedBill& bill)
{
    const int id = TLedgerModules::Of(tender)->CompileData().Tree().Add(parentID, -1)->ID();
    if (*bill.code)
        TypeLedgerText(tender, id, "B_Code", QString::fromUtf8(bill.code));
    TypeLedgerText(tender, id, "Name", QString::fromUtf8(bill.name));
    TypeLedgerText(tender, id, "Units", QString::fromUtf8(bill.unit));
    TypeLedgerText(tender, id, "Price", QString::number(bill.price, 'f', 2));
    // QString::number keeps six significant digits by default, so 1234.567 is typed as 1234.57,
    // while the price above always gets two decimals.
    TypeLedgerText(tender, id, "OrgQuantity", QString::number(bill.quantity));
    return id;
}

int TypeLedgerItem(TProjectData& tender, int id, double price, double quantity)
{
    constexpr int kDaywork = 2, kPriceAdjustment = 7;
    TCompileBillsIDTree& tree = TLedgerModules::Of(tender)->CompileData().Tree();
    // From here id names the leaf that takes the figures, and that leaf is what the caller gets
    // back. Repeated calls overwrite this one.
    if (id == kPriceAdjustment)
        id = tree.FindNode(kPriceAdjustment)->GetChild(1)->ID(); // 价格指数调差
    if (id == kDaywork) {
        // Each daywork call adds another bill 101, unlike the other items, whose existing leaf is
        // typed over.
        id = tree.Add(tree.FindNode(kDaywork)->GetChild(0)->ID(), -1)->ID();
        TypeLedgerText(tender, id, "B_Code", QStringLiteral("101"));
        TypeLedgerText(tender, id, "Name", QStringLiteral("普工"));
        TypeLedgerText(tender, id, "Units", QStringLiteral("工日"));
    }
    TypeLedgerText(tender, id, "Price", QString::number(price, 'f', 2));
    TypeLedgerText(tender, id, "OrgQuantity", QString::number(quantity));
    return id;
}

int TypeLedgerSubItem(
    TProjectData& tender, int id, const char* bCode, const char* name, const char* unit, double price, double quantity)
{
    TCompileBillsIDTree& tree = TLedgerModules::Of(tender)->CompileData().Tree();
    const int sub = tree.Add(id, -1)->ID();
    if (*bCode)
        TypeLedgerText(tender, sub, "B_Code", QString::fromUtf8(bCode));
    TypeLedgerText(tender, sub, "Name", QString::fromUtf8(name));
    TypeLedgerText(tender, sub, "Units", QString::fromUtf8(unit));
    TypeLedgerText(tender, sub, "Price", QString::number(price, 'f', 2));
    TypeLedgerText(tender, sub, "OrgQuantity", QString::number(quantity));
    return sub;
}

void TypeMeasured(TProjectData& tender, int id, const char* field, double value)
{
    TndDataView& view = TMeasureModule::Of(tender)->MeasureData()->ndvBillsMeasure();
    // The measurement view is searched with the ledger's own record, so a ledger ID works here
    // unchanged.
    const int row = view.IndexOfRecord(TLedgerModules::Of(tender)->BillsData().FindRecord(id));
    view.SetCellText(row, view.FindColumn(QString::fromLatin1(field))->Index(), QString::number(value));
}

void OpenNewPeriod(TProjectData& tender)
{
    tender.AddPhase();
    // The count is read after AddPhase, so it is the new period's number; switching comes before
    // the initialisation so that this runs with the new period open.
    tender.SwitchPhase(tender.PhaseCount());
    tender.InitNewPhaseData();
}
