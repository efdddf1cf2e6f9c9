/*
 * Reads a flat sheet into a cache tree and then adds that tree to the ledger under ParentID.
 * findHeader learns the columns and leaves m_row on the first data row; from there readGroup
 * descends through the level columns and readBill takes the bill of one row. These methods share
 * m_row as their cursor, and each data row is consumed by moving it on. The ledger is changed at
 * the very end, in write, after the figures and sums have been checked.
 */
#include "exchange/excel/TPlaneFxBillsExcelImport.h"

#include "exchange/excel/ExcelLedgerWriter.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/UserInteraction.h"
#include "project/cache/TBillsCacheTree.h"
#include "project/tender/TProjectData.h"

TPlaneFxBillsExcelImport::TPlaneFxBillsExcelImport(TProjectData& tender)
    : TDetailExcelImport(tender)
{
}

TPlaneFxBillsExcelImport::~TPlaneFxBillsExcelImport() = default;

void TPlaneFxBillsExcelImport::BeginImport()
{
    m_tree = std::make_unique<TBillsCacheTree>();
    // New IDs are set to start above the ledger's greatest, so that the imported nodes do not
    // clash with existing ones: with 250 as the greatest, from 251.
    if (TLedgerModules* ledger = TLedgerModules::Of(Tender()); ledger && ledger->BillsData().IsOpen())
        m_tree->AdjustNewID(ledger->BillsData().GetMaxID() + 1);
}

void TPlaneFxBillsExcelImport::EndImport()
{
    m_tree.reset();
}

bool TPlaneFxBillsExcelImport::findHeader()
{
    UpdateProgressPro(QStringLiteral("正在识别Excel数据格式"), 0, 2, 0);
    // The search ends with the row that holds "第1层", and the increment has then already moved
    // m_row to the row below it. Bill headers in rows above are taken too; a header met twice
    // keeps the later column.
    for (; m_row < Sheet().RowCount() && m_levelCols[0] < 0; ++m_row) {
        const ExcelRow& row = Sheet().Row(m_row);
        for (int c = 0; c < row.CellCount(); ++c) {
            const QString t = GetCellRawText(row, c);
            for (int level = 0; level < 7; ++level) {
                if (t == QStringLiteral("第%1层").arg(level + 1))
                    m_levelCols[level] = c;
            }
            int* roles[]
                = { &m_bCodeCol, &m_nameCol, &m_unitsCol, &m_quantityCol, &m_priceCol, &m_drawingCol, &m_memoCol };
            const char16_t* headers[] = { u"清单号", u"清单名称", u"单位", u"数量", u"单价", u"图号", u"备注" };
            for (int i = 0; i < 7; ++i) {
                if (t == QStringView(headers[i]))
                    *roles[i] = c;
            }
        }
    }
    return m_levelCols[0] >= 0;
}

void TPlaneFxBillsExcelImport::ReadData()
{
    if (!findHeader()) {
        ShowError(QStringLiteral("导入的Excel格式有误！"));
        return;
    }
    UpdateProgressPro(QStringLiteral("正在解析平面台账数据"), 0, 2, 0);
    // Each path through readGroup moves m_row on by at least one row, which is what ends this
    // loop.
    while (m_row < Sheet().RowCount()) {
        readGroup(1, nullptr);
        NoteRowRead(m_row);
    }
    CheckNumbers();
    write();
}

void TPlaneFxBillsExcelImport::readGroup(int level, TBillsCacheNode* parent)
{
    const int col = m_levelCols[level - 1];
    const ExcelRow& row = Sheet().Row(m_row);
    // A row too short to reach this level's column is skipped whole, with any bill in it.
    if (col >= row.CellCount()) {
        ++m_row;
        return;
    }
    const QString text = GetCellText(row, col);
    // The merged height of the level cell tells which rows belong to it: at row 4 with a span of 3
    // these are rows 4 to 6, and end is 7. The minimum of 1 keeps a cell with span 0 from stalling
    // the cursor.
    const int end = m_row + std::max(1, row.cells[size_t(col)].rowSpan);
    // An empty first level leaves nothing to hang a bill on, so the row is skipped. An empty
    // deeper level means the bills belong directly to the item above.
    if (text.isEmpty()) {
        if (level == 1) {
            ++m_row;
            return;
        }
        while (m_row < end && m_row < Sheet().RowCount())
            readBill(parent);
        return;
    }
    TBillsCacheNode* node = m_tree->FindChildByCodeName(parent, QString(), text);
    if (!node) {
        node = m_tree->AddBillsNode(parent, nullptr, -1);
        node->Name = text;
    }
    // The array counts from 0, so m_levelCols[level] is the next level's column. Level 7 is tested
    // first, because index 7 would lie past the end.
    const bool deepest = level == 7 || m_levelCols[level] < 0;
    while (m_row < end && m_row < Sheet().RowCount()) {
        if (deepest)
            readBill(node);
        else
            readGroup(level + 1, node);
    }
}

void TPlaneFxBillsExcelImport::checkBill(const TBillsCacheNode& bill)
{
    CheckFigures(m_row,
        { { TenderFigure::Price, bill.Price }, { TenderFigure::Quantity, bill.Quantity },
            { TenderFigure::Amount, bill.Price * bill.Quantity } });
}

void TPlaneFxBillsExcelImport::readBill(TBillsCacheNode* parent)
{
    const ExcelRow& row = Sheet().Row(m_row);
    const QString bCode = GetCellText(row, m_bCodeCol);
    if (!bCode.isEmpty()) {
        const QString name = GetCellText(row, m_nameCol);
        const QString units = GetCellText(row, m_unitsCol);
        const double price = ReadFloat(m_row, m_priceCol);
        const double quantity = ReadFloat(m_row, m_quantityCol);
        if (TBillsCacheNode* same = m_tree->FindBillsChild(parent, bCode, name, units, price)) {
            // The drawing number and memo of the first row stay. The summed quantity is checked
            // again, as two quantities that fit may add up to one that does not.
            same->Quantity += quantity;
            checkBill(*same);
        } else {
            TBillsCacheNode* bill = m_tree->AddBillsNode(parent, nullptr, -1);
            bill->B_Code = bCode;
            bill->Name = name;
            bill->Units = units;
            bill->Quantity = quantity;
            bill->Price = price;
            bill->DrawingCode = GetCellText(row, m_drawingCol);
            bill->MemoStr = GetCellText(row, m_memoCol);
            checkBill(*bill);
        }
    }
    // A row without a bill code adds nothing but is still consumed; the loops in readGroup rely on
    // it.
    ++m_row;
}

void TPlaneFxBillsExcelImport::write()
{
    NoteWriting();
    const std::vector<TImportedBill> bills = BillsOfCacheTree(*m_tree, LedgerDigits(Tender()), ParentID);
    if (const QString error = ImportedSumsError(Tender(), bills, ParentID); !error.isEmpty())
        throw EExcelFile(error + QStringLiteral("\n未能导入，原数据未作改变。"), QStringLiteral("sum out of range"));
    std::optional<bool> measureAdd;
    // Stays empty while the tender has no phases; with phases it is true for a tender that is not
    // unlocked.
    if (Tender().PhaseCount() > 0)
        measureAdd = !Tender().IsTenderUnlocked();
    AddBillsUnder(
        Tender(), ParentID, bills, measureAdd, [&](size_t i) { NoteWritten(i, bills.size(), BillCaption(bills[i])); });
}
