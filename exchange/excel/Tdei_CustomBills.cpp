#include "exchange/excel/Tdei_CustomBills.h"

#include "exchange/excel/ExcelLedgerWriter.h"
#include "measure/ledger/BillsAmount.h"
#include "platform/UserInteraction.h"
#include "project/cache/TBillsCacheTree.h"
#include "project/storage/BillsTemplateReader.h"
#include "project/util/AppPaths.h"

namespace
{

constexpr int kFirstNewID = 101;
constexpr int kFixedIDLimit = 100;

TBillsCacheNode* billsNode(TCacheNode* node)
{
    return static_cast<TBillsCacheNode*>(node);
}

// The work item an itemised bill would go under: the nearest item with a
// code at or above the last row placed (as AddGclNodeUnderXmj finds it).
const TBillsCacheNode* itemAboveLastRow(const TBillsCacheTree& tree)
{
    for (TCacheNode* node = tree.LastNode(); node && node != tree.Root(); node = node->Parent()) {
        const TBillsCacheNode* item = billsNode(node);
        if (item->B_Code.isEmpty() && !item->Code.isEmpty())
            return item;
    }
    return nullptr;
}

// The fixed item of the ledger template (ID below 100) that a bill placed
// under parent would count in instead of the bills: the first fixed item up
// from parent, unless it holds bill items in the work items below it (the
// chapters, the daywork) and the bill stands in one of those. nullptr when
// no fixed item takes the bill.
const TBillsCacheNode* fixedItemTaking(TCacheNode* parent, const TCacheNode* root)
{
    for (TCacheNode* node = parent; node && node != root; node = node->Parent()) {
        if (node->ID() < kFixedIDLimit)
            return node == parent || !HoldsBillItems(node->ID()) ? billsNode(node) : nullptr;
    }
    return nullptr;
}

// A row as a message names it: "203-1-a 挖土方", "11 发包人索赔（扣减）".
QString codeAndName(const QString& code, const QString& name)
{
    return name.isEmpty() ? code : code + QLatin1Char(' ') + name;
}

} // namespace

Tdei_CustomBills::Tdei_CustomBills(TProjectData& tender)
    : TDetailExcelImport(tender)
{
}

Tdei_CustomBills::~Tdei_CustomBills() = default;

void Tdei_CustomBills::ImportFileWithOptions(const QString& fileName, bool withLevelCode, bool onlyXmj)
{
    m_withLevelCode = withLevelCode;
    m_onlyXmj = onlyXmj;
    ImportFile(fileName);
}

Tdei_CustomBills::Columns Tdei_CustomBills::ReadHeader(const ExcelRow& header)
{
    Columns cols;
    for (int c = 0; c < header.CellCount(); ++c) {
        const QString t = GetCellText(header, c);
        const auto is = [&](std::initializer_list<const char16_t*> texts) {
            for (const char16_t* text : texts) {
                if (t == QStringView(text))
                    return true;
            }
            return false;
        };
        if (t.contains(u"项目节"))
            cols.code = c;
        else if (is({ u"清单编号" }) || t.contains(u"子目号"))
            cols.bCode = c;
        else if (is({ u"名称" }))
            cols.name = c;
        else if (is({ u"单位" }))
            cols.units = c;
        else if (is({ u"单价" }))
            cols.price = c;
        else if (is({ u"清单数量", u"工程量", u"数量", u"施工图数量" }))
            cols.quantity = c;
        else if (is({ u"设计错漏数量" }))
            cols.misQuantity = c;
        else if (is({ u"其他错漏数量" }))
            cols.othQuantity = c;
        else if (is({ u"设计数量1", u"数量1" }))
            cols.dgnQuantity1 = c;
        else if (is({ u"设计数量2", u"数量2" }))
            cols.dgnQuantity2 = c;
        else if (is({ u"图号" }))
            cols.drawingCode = c;
        else if (is({ u"备注" }))
            cols.memo = c;
        else if (is({ u"层次编号" }))
            cols.levelCode = c;
    }
    return cols;
}

void Tdei_CustomBills::ImportTemplateToTree(TBillsCacheTree& tree, const QString& templateFile)
{
    const BillsTemplateReader reader(templateFile);
    const QChar separator = tree.Separator();
    tree.SetSeparator(u'.');
    int maxID = kFirstNewID - 1;
    for (const BillsTemplateRow& row : reader.rows())
        maxID = std::max(maxID, row.id.value_or(0));
    tree.AdjustNewID(maxID + 1);
    for (const BillsTemplateRow& row : reader.rows()) {
        TBillsCacheNode* node = tree.AddXmjNode(row.key, row.id.value_or(-1));
        node->Code = row.code;
        node->B_Code = row.bCode;
        node->Name = row.name;
        node->Units = row.units;
    }
    if (!separator.isNull())
        tree.SetSeparator(separator);
}

void Tdei_CustomBills::BeginImport()
{
    m_tree = std::make_unique<TBillsCacheTree>();
    m_tree->AdjustNewID(kFirstNewID);
    m_tree->SetSeparator(m_withLevelCode ? u'.' : u'-');
    m_tree->SetOrdered(true);
    m_templateTree = std::make_unique<TBillsCacheTree>();
    m_templateTree->AdjustNewID(kFirstNewID);
    m_templateTree->SetSeparator(u'.');
    m_placedFixedIDs.clear();
}

void Tdei_CustomBills::EndImport()
{
    m_templateTree.reset();
    m_tree.reset();
}

void Tdei_CustomBills::ReadData()
{
    ImportTemplateToTree(m_withLevelCode ? *m_templateTree : *m_tree, GetTemplateXlsPath());
    // The template's last item (the deduction 发包人索赔（扣减）) is no item
    // of the file: the rows are placed from the file's own items on.
    m_tree->ForgetLastNode();
    m_cols = ReadHeader(Sheet().Row(0));
    if (m_withLevelCode && m_cols.levelCode < 0) {
        // Without level codes every row would be skipped and the ledger
        // emptied: the ledger stays as it is.
        ShowError(QStringLiteral("导入的Excel格式有误！表头中没有“层次编号”列，0号台账未作改变。"));
        return;
    }
    for (int r = 1; r < Sheet().RowCount(); ++r) {
        ReadRow(r, [&] { readRow(r); });
        NoteRowRead(r + 1);
    }
    CheckNumbers();
    write();
}

int Tdei_CustomBills::fixedIDFor(const QString& code, const QString& name) const
{
    for (TCacheNode* item : m_templateTree->Nodes()) {
        const TBillsCacheNode* node = billsNode(item);
        if (node->Code == code && node->Name == name) {
            const bool fixed = node->ID() < kFixedIDLimit && !m_placedFixedIDs.contains(node->ID());
            return fixed ? node->ID() : -1;
        }
    }
    return -1;
}

void Tdei_CustomBills::readRow(int rowIndex)
{
    const ExcelRow& row = Sheet().Row(rowIndex);
    const QString levelCode = GetCellText(row, m_cols.levelCode);
    const QString code = GetCellText(row, m_cols.code);
    const QString bCode = GetCellText(row, m_cols.bCode);
    const QString name = GetCellText(row, m_cols.name);
    if ((m_withLevelCode && levelCode.isEmpty()) || (m_onlyXmj && code.isEmpty()))
        return;
    TBillsCacheNode* node = nullptr;
    if (m_withLevelCode) {
        node = m_tree->AddXmjNode(levelCode, fixedIDFor(code, name));
        if (node->ID() < kFixedIDLimit)
            m_placedFixedIDs.insert(node->ID());
    } else if (!bCode.isEmpty()) {
        node = placeItemisedBill(bCode, name);
    } else {
        node = m_tree->AddNodeByCodeName(code, name);
    }
    node->Code = code;
    node->B_Code = bCode;
    node->Name = name;
    node->Units = GetCellText(row, m_cols.units);
    node->DrawingCode = GetCellText(row, m_cols.drawingCode);
    node->MemoStr = GetCellText(row, m_cols.memo);
    node->Price = ReadFloat(rowIndex, m_cols.price);
    node->Quantity = ReadFloat(rowIndex, m_cols.quantity);
    node->MisQuantity = ReadFloat(rowIndex, m_cols.misQuantity);
    node->OthQuantity = ReadFloat(rowIndex, m_cols.othQuantity);
    node->DgnQuantity1 = ReadFloat(rowIndex, m_cols.dgnQuantity1);
    node->DgnQuantity2 = ReadFloat(rowIndex, m_cols.dgnQuantity2);
    const double price = node->Price;
    const double quantity = node->Quantity + node->MisQuantity + node->OthQuantity;
    CheckFigures(rowIndex,
        { { TenderFigure::Price, price }, { TenderFigure::Quantity, node->Quantity },
            { TenderFigure::Quantity, node->MisQuantity }, { TenderFigure::Quantity, node->OthQuantity },
            { TenderFigure::Quantity, quantity }, { TenderFigure::Quantity, node->DgnQuantity1 },
            { TenderFigure::Quantity, node->DgnQuantity2 }, { TenderFigure::Amount, price * node->Quantity },
            { TenderFigure::Amount, price * node->MisQuantity }, { TenderFigure::Amount, price * node->OthQuantity },
            { TenderFigure::Amount, price * quantity } });
}

TBillsCacheNode* Tdei_CustomBills::placeItemisedBill(const QString& bCode, const QString& name)
{
    const TBillsCacheNode* item = itemAboveLastRow(*m_tree);
    if (!item) {
        throw EExcelFile(QStringLiteral("清单“%1”之前没有项目节行，无法确定它在0号台账中的位置。"
                                        "分项清单格式中每条清单须排在它所属项目节（填有项目节编号）的行之后；"
                                        "不分项目节的清单请用“导入签约合同清单Excel”导入。未能导入，原数据未作改变。")
                             .arg(codeAndName(bCode, name)),
            QStringLiteral("bill %1 before any work item").arg(bCode));
    }
    TBillsCacheNode* bill = m_tree->AddGclNodeUnderXmj(bCode);
    // Where the bill lands, however the item's code led there: a code of the
    // file's own (11, 11-1) may reach a fixed item of the template as well
    // as the fixed item's own row.
    const TBillsCacheNode* fixed = fixedItemTaking(bill->Parent(), m_tree->Root());
    if (fixed && fixed == item) {
        throw EExcelFile(QStringLiteral("清单“%1”将直接放在台账模板的固定项目“%2”之下，固定项目之下不放清单。"
                                        "请在它之前加入它所属项目节（填有项目节编号）的行。未能导入，原数据未作改变。")
                             .arg(codeAndName(bCode, name), codeAndName(item->Code, item->Name)),
            QStringLiteral("bill %1 under the fixed item %2").arg(bCode).arg(item->ID()));
    }
    if (fixed) {
        throw EExcelFile(QStringLiteral("清单“%1”所属项目节“%2”的项目节编号落在台账模板的固定项目“%3”之下，"
                                        "固定项目之下不放清单。请把该项目节的项目节编号改为第100章至700章（如1-2-1）"
                                        "或计日工（如4-1）之下的编号。未能导入，原数据未作改变。")
                             .arg(codeAndName(bCode, name), codeAndName(item->Code, item->Name),
                                 codeAndName(fixed->Code, fixed->Name)),
            QStringLiteral("bill %1 of the item %2 under the fixed item %3").arg(bCode, item->Code).arg(fixed->ID()));
    }
    return bill;
}

void Tdei_CustomBills::write()
{
    NoteWriting();
    const std::vector<TImportedBill> bills = BillsOfCacheTree(*m_tree, LedgerDigits(Tender()));
    if (const QString error = ImportedSumsError(Tender(), bills); !error.isEmpty())
        throw EExcelFile(error + QStringLiteral("\n未能导入，原数据未作改变。"), QStringLiteral("sum out of range"));
    // Each bill is named by its work-breakdown code, else its item code,
    // else its name.
    ReplaceLedger(Tender(), bills, [&](size_t i) {
        const TImportedBill& bill = bills[i];
        NoteWritten(i, bills.size(),
            !bill.Code.isEmpty()         ? bill.Code
                : !bill.B_Code.isEmpty() ? bill.B_Code
                                         : bill.Name);
    });
}
