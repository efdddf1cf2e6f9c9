/*
 * Builds one table row for each leaf bills item found under a qualifying work item. GetDataSet
 * walks the compiled ledger tree, isPlanItem picks the work items, collectBills gathers the leaves
 * below each, and the row writer joins the work item's columns with the leaf's own. The table is a
 * member that is reset on each call, so a later call replaces the rows behind a data set returned
 * earlier.
 */
#include "reports/memory/TrmGclBillsPlaneData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "project/util/UtilityLib.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

namespace
{

const TReportField kFields[] = { { "PreCode", kText, 50 }, { "LastCode", kText, 10 }, { "Code", kText, 50 },
    { "XmjName", kWide, 200 }, { "XmjUnits", kWide, 20 }, { "Peg", kWide, 50 }, { "BeginPeg", kWide, 50 },
    { "EndPeg", kWide, 50 }, { "NameBuWei", kWide, 200 }, { "DrawingCode", kWide, 50 }, { "B_Code", kText, 50 },
    { "Name", kWide, 200 }, { "Units", kWide, 20 }, { "Quantity", kFloat } };

// The column comes in as a pointer to a TBillsRecord getter, so one null check serves every text
// column. A node without a record reads as empty text and therefore fails the code tests below.
QString textOf(const TndIDTreeNode* node, TndValue* (TBillsRecord::*column)() const)
{
    const TBillsRecord* bills = BillsRecordOf(node);
    return bills ? TextOf((bills->*column)()) : QString();
}

bool isPlanItem(const TndIDTreeNode* node)
{
    if (textOf(node, &TBillsRecord::Code).isEmpty())
        return false;
    // Only direct children are tested: one child with a B_Code and no Code is enough, while bills
    // that stand deeper don't qualify this node. A node without children gives false.
    return std::any_of(node->Children().begin(), node->Children().end(), [](const TndIDTreeNode* child) {
        return textOf(child, &TBillsRecord::Code).isEmpty() && !textOf(child, &TBillsRecord::B_Code).isEmpty();
    });
}

// The name of the nearest chainage node, the item itself or above it.
QString pegOf(const TndIDTreeNode* node)
{
    for (; node; node = node->Parent()) {
        const QString name = textOf(node, &TBillsRecord::Name);
        // The full-width tilde becomes a plain one here because GetDataSet looks only for '~' when
        // it splits the range.
        if (IsPegText(name))
            return QString(name).replace(QChar(0xFF5E), QLatin1Char('~'));
    }
    return {};
}

void collectBills(const TndIDTreeNode* node, std::vector<const TndIDTreeNode*>& bills)
{
    for (const TndIDTreeNode* child : node->Children()) {
        // Only leaves are listed. A bills item with children is replaced by the leaves below it,
        // at whatever depth, so a parent's quantity isn't listed beside those of its parts.
        if (!child->GetHasChildren()) {
            // A coded sub-item of one of the template's items outside the
            // bills (索赔 …) counts in that item, no bill.
            if (!textOf(child, &TBillsRecord::B_Code).isEmpty() && CountsAsBills(LedgerTemplateItemOf(*child)))
                bills.push_back(child);
        } else {
            collectBills(child, bills);
        }
    }
}

} // namespace

TrmGclBillsPlaneData::TrmGclBillsPlaneData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsGclBillsPlane"), kFields))
{
}

TrmGclBillsPlaneData::~TrmGclBillsPlaneData() = default;

TndDataSet* TrmGclBillsPlaneData::GetDataSet(const TMemoryReportRequest& request)
{
    return request.Tender ? GetDataSet(*request.Tender) : nullptr;
}

TndDataSet* TrmGclBillsPlaneData::GetDataSet(TProjectData& tender)
{
    m_table->Reset();
    m_table->Fill([&] {
        const TCompileBillsIDTree* tree = CompileTreeOf(tender);
        // This leaves only the fill lambda: the caller still gets the data set, with no rows
        // added.
        if (!tree)
            return;
        ForEachNode(*tree, [&](TndIDTreeNode* item) {
            if (!isPlanItem(item))
                return;
            const QString code = textOf(item, &TBillsRecord::Code);
            const QString peg = pegOf(item);
            const qsizetype tilde = peg.indexOf(QLatin1Char('~'));
            std::vector<const TndIDTreeNode*> bills;
            collectBills(item, bills);
            for (const TndIDTreeNode* bill : bills) {
                TReportRowWriter row(*m_table, m_table->Append());
                row.Text("PreCode", GetPrefixOfCode(code, QLatin1Char('-')));
                row.Text("LastCode", GetLastSetmentOfCode(code, QLatin1Char('-')));
                row.Text("Code", code);
                row.Text("XmjName", textOf(item, &TBillsRecord::Name));
                row.Text("XmjUnits", textOf(item, &TBillsRecord::Units));
                row.Text("Peg", peg);
                // "K1+000~K2+000" gives K1+000 and K2+000. A text without a tilde goes whole into
                // EndPeg and leaves BeginPeg empty; with no chainage found, both are empty.
                row.Text("BeginPeg", tilde < 0 ? QString() : peg.left(tilde));
                row.Text("EndPeg", tilde < 0 ? peg : peg.mid(tilde + 1));
                row.Text("NameBuWei", item->Parent() ? textOf(item->Parent(), &TBillsRecord::Name) : QString());
                row.Text("DrawingCode", textOf(item, &TBillsRecord::DrawingCode));
                row.Text("B_Code", textOf(bill, &TBillsRecord::B_Code));
                row.Text("Name", textOf(bill, &TBillsRecord::Name));
                row.Text("Units", textOf(bill, &TBillsRecord::Units));
                const TBillsRecord* record = BillsRecordOf(bill);
                row.Float("Quantity", record ? FloatOf(record->Quantity()) : 0.0);
            }
        });
    });
    return &m_table->DataSet();
}
