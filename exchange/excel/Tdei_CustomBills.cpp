/*
 * Replaces the ledger with the bills of a sheet, in one of two layouts. With level codes, rows are
 * placed by those codes in an empty tree, and the template tree serves to recognise fixed items;
 * otherwise the template starts the tree, and rows are placed by item code or below the work item
 * before them. readRow places and fills one node per accepted row and logs it in m_placedRows.
 * After the last row, checkPlacedRows looks for rows the ledger's total would miss or that stand
 * where none may, and write replaces the ledger once the checks have passed.
 */
#include "exchange/excel/Tdei_CustomBills.h"

#include "exchange/excel/ExcelLedgerWriter.h"
#include "measure/ledger/BillsAmount.h"
#include "measure/ledger/BillsSums.h"
#include "platform/UserInteraction.h"
#include "project/cache/TBillsCacheTree.h"
#include "project/records/BillsChangeGate.h"
#include "project/storage/BillsTemplateReader.h"
#include "project/util/AppPaths.h"

#include <QHash>

namespace
{

// IDs below 100 mark the template's fixed items. Numbering new nodes from 101 keeps them out of
// that range, so a plain comparison of the ID tells the two apart.
constexpr int kFirstNewID = 101;
constexpr int kFixedIDLimit = 100;

TBillsCacheNode* billsNode(TCacheNode* node)
{
    // The cast is unchecked: pass nodes of a TBillsCacheTree.
    return static_cast<TBillsCacheNode*>(node);
}

const TBillsCacheNode* billsNode(const TCacheNode* node)
{
    return static_cast<const TBillsCacheNode*>(node);
}

// The work item an itemised bill would go under: the nearest item with a
// code at or above the last row placed (as AddGclNodeUnderXmj finds it).
const TBillsCacheNode* itemAboveLastRow(const TBillsCacheTree& tree)
{
    // Bills and items without a code are passed over on the way up. The result is null when the
    // climb ends at the root, or when no row has been placed since ForgetLastNode.
    for (TCacheNode* node = tree.LastNode(); node && node != tree.Root(); node = node->Parent()) {
        const TBillsCacheNode* item = billsNode(node);
        if (item->B_Code.isEmpty() && !item->Code.isEmpty())
            return item;
    }
    return nullptr;
}

// Where a row's node stands as the ledger's total reads it. The total is
// that of the template's fixed items (ID below 100); of their items only the
// chapters (第100章至700章清单合计) and the daywork (计日工合计) hold what
// the file brings.
struct Landing {
    enum Kind {
        Counted, // below the chapters or the daywork
        OnFixedItem, // the node is a fixed item of the template
        UnderFixedItem, // below a fixed item that takes no bills
        OnTotal, // a bill right below the chapters' or the daywork's total
        Uncounted, // below no fixed item: no total counts it
    };
    Kind kind = Counted;
    const TBillsCacheNode* fixed = nullptr;
};

Landing landingOf(const TBillsCacheNode& node, const TCacheNode* root, bool bill)
{
    if (node.ID() < kFixedIDLimit)
        return { Landing::OnFixedItem, &node };
    // The nearest fixed ancestor decides, and the climb stops there. Below a total that holds
    // bills, a bill directly under it is OnTotal, while a work item there, or a bill under such an
    // item, is Counted, which the empty braces return.
    for (TCacheNode* up = node.Parent(); up && up != root; up = up->Parent()) {
        if (up->ID() >= kFixedIDLimit)
            continue;
        if (!HoldsBillItems(up->ID()))
            return { Landing::UnderFixedItem, billsNode(up) };
        if (bill && up == node.Parent())
            return { Landing::OnTotal, billsNode(up) };
        return {};
    }
    return { Landing::Uncounted, nullptr };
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
    // Set before ImportFile, because BeginImport and readRow choose the layout by these options.
    m_withLevelCode = withLevelCode;
    m_onlyXmj = onlyXmj;
    ImportFile(fileName);
}

Tdei_CustomBills::Columns Tdei_CustomBills::ReadHeader(const ExcelRow& header)
{
    // Headers are compared by exact text, except the two tested with contains. The first matching
    // branch wins, so a header containing "项目节" is the item code whatever else it says. When two
    // columns fit one role the later one is kept: "工程量" in column 4 and "数量" in column 6 give 6.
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
    // The template's keys are split at dots, while an itemised import splits its codes at dashes,
    // so the tree's own separator is put back afterwards.
    const QChar separator = tree.Separator();
    tree.SetSeparator(u'.');
    // New IDs have to start above all IDs the template brings, before its first row is added;
    // otherwise a row without an ID could take one that a later row carries. A greatest ID of 45
    // gives 101 as the next, one of 130 gives 131.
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
    m_placedRows.clear();
    m_tree = std::make_unique<TBillsCacheTree>();
    m_tree->AdjustNewID(kFirstNewID);
    // Level codes are split at dots (1.2.1), work item codes at dashes (1-2-2).
    m_tree->SetSeparator(m_withLevelCode ? u'.' : u'-');
    m_tree->SetOrdered(true);
    m_templateTree = std::make_unique<TBillsCacheTree>();
    m_templateTree->AdjustNewID(kFirstNewID);
    m_templateTree->SetSeparator(u'.');
    m_placedFixedIDs.clear();
}

void Tdei_CustomBills::EndImport()
{
    // The placed rows point to nodes of m_tree, so they are dropped before the trees are freed.
    m_placedRows.clear();
    m_templateTree.reset();
    m_tree.reset();
}

void Tdei_CustomBills::ReadData()
{
    // With level codes the template goes into a tree of its own, used for looking up fixed items,
    // and m_tree starts empty. Otherwise the template's items are the start of the imported tree
    // itself, and rows with their codes can land on them.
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
    // These checks need the whole sheet: a later row can replace an earlier one or become its
    // child. They come before write, so a row they reject leaves the ledger as it was.
    CheckNumbers();
    checkPlacedRows();
    write();
}

const TBillsCacheNode* Tdei_CustomBills::fixedItemFor(const QString& code, const QString& name) const
{
    for (TCacheNode* item : m_templateTree->Nodes()) {
        const TBillsCacheNode* node = billsNode(item);
        // Code and name must both match exactly. The first match settles it: if its ID is not a
        // fixed one the answer is null, without looking further.
        if (node->Code == code && node->Name == name)
            return node->ID() < kFixedIDLimit ? node : nullptr;
    }
    return nullptr;
}

void Tdei_CustomBills::checkFixedItemPlace(
    const TBillsCacheNode& node, const TBillsCacheNode& fixed, const QString& levelCode) const
{
    const TCacheNode* parent = node.Parent();
    const TCacheNode* templateParent = fixed.Parent();
    const bool atTop = parent == m_tree->Root();
    const bool templateAtTop = templateParent == m_templateTree->Root();
    // The two nodes belong to different trees, so their parents are compared by ID and not by
    // address, and each root is recognised in its own tree. Either both stand at the top level, or
    // both stand below a parent with the same ID.
    if (atTop ? templateAtTop : !templateAtTop && parent->ID() == templateParent->ID())
        return;
    const auto nameOf = [](const TCacheNode* item) {
        const TBillsCacheNode* bills = billsNode(item);
        return BillNameInMessage(bills->Code, bills->B_Code, bills->Name);
    };
    const QString place = templateAtTop ? QStringLiteral("只能放在第一级（层次编号中不含“.”）")
                                        : QStringLiteral("只能放在%1之下").arg(nameOf(templateParent));
    const QString stands = atTop ? QStringLiteral("放在第一级") : QStringLiteral("放在%1之下").arg(nameOf(parent));
    // The row's code and name are the fixed item's.
    throw EExcelFile(QStringLiteral("%1是台账模板的固定项目，%2；层次编号“%3”却把它%4，"
                                    "台账合计会按固定项目另计它的金额。"
                                    "请改正该行的层次编号，或改正它的项目节编号或名称。未能导入，原数据未作改变。")
                         .arg(nameOf(&fixed), place, levelCode, stands),
        QStringLiteral("fixed item %1 placed by level code %2").arg(fixed.ID()).arg(levelCode));
}

void Tdei_CustomBills::readRow(int rowIndex)
{
    const ExcelRow& row = Sheet().Row(rowIndex);
    const QString levelCode = GetCellText(row, m_cols.levelCode);
    const QString sheetCode = GetCellText(row, m_cols.code);
    const QString bCode = GetCellText(row, m_cols.bCode);
    const QString name = GetCellText(row, m_cols.name);
    // A row without a level code has no place in that layout. With m_onlyXmj, rows without a work
    // item code, such as plain bills, are left out.
    if ((m_withLevelCode && levelCode.isEmpty()) || (m_onlyXmj && sheetCode.isEmpty()))
        return;
    // An itemised row is placed by its code as the template writes codes, so
    // that "１１" or "011" is the deduction's 11 and "1-2-2." the item 1-2-2.
    const QString code = m_withLevelCode ? sheetCode : ItemCodeOfCell(sheetCode);
    TBillsCacheNode* node = nullptr;
    const TBillsCacheNode* item = nullptr;
    if (m_withLevelCode) {
        const TBillsCacheNode* fixed = fixedItemFor(code, name);
        // A fixed ID is given out once: a second row with the same code and name asks for a new ID
        // with -1. Its place is still checked against the template below.
        const bool takesFixedID = fixed && !m_placedFixedIDs.contains(fixed->ID());
        node = m_tree->AddXmjNode(levelCode, takesFixedID ? fixed->ID() : -1);
        if (fixed)
            checkFixedItemPlace(*node, *fixed, levelCode);
        // Goes by the ID the node really has, which need not be the one asked for.
        if (node->ID() < kFixedIDLimit)
            m_placedFixedIDs.insert(node->ID());
    } else if (!bCode.isEmpty()) {
        // Looked up before the bill is placed, while the last node is still that of the row
        // before. It is also kept with the placed row, so that a message can name the item.
        item = itemAboveLastRow(*m_tree);
        node = placeItemisedBill(item, bCode, name);
    } else {
        // A row with a code goes where its code puts it (below its code
        // prefix, else at the top), not below the work item of the rows
        // before it: 12 or 011 after the bills of 1-7-2 is no part of 1-7-2.
        if (!code.isEmpty())
            m_tree->ForgetLastNode();
        node = m_tree->AddNodeByCodeName(code, name);
    }
    // When the row landed on an existing node, its values overwrite those there. The codes and
    // name are therefore logged in m_placedRows as well, where the replaced row can still be
    // named.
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
    // The three quantities are checked one by one and as a sum, and so are their amounts: price 10
    // with 3, 2 and 1 gives 30, 20, 10 and 60. Parts of opposite sign could hide behind a sum that
    // fits.
    const double quantity = node->Quantity + node->MisQuantity + node->OthQuantity;
    CheckFigures(rowIndex,
        { { TenderFigure::Price, price }, { TenderFigure::Quantity, node->Quantity },
            { TenderFigure::Quantity, node->MisQuantity }, { TenderFigure::Quantity, node->OthQuantity },
            { TenderFigure::Quantity, quantity }, { TenderFigure::Quantity, node->DgnQuantity1 },
            { TenderFigure::Quantity, node->DgnQuantity2 }, { TenderFigure::Amount, price * node->Quantity },
            { TenderFigure::Amount, price * node->MisQuantity }, { TenderFigure::Amount, price * node->OthQuantity },
            { TenderFigure::Amount, price * quantity } });
    // Tests the parts and not their sum, since 5 and -5 add up to 0 but are still figures.
    const bool hasQuantity = node->Quantity != 0 || node->MisQuantity != 0 || node->OthQuantity != 0;
    // The two flags differ: a price of 12 without a quantity counts as having figures but no
    // amount. The level code is logged just in the layout that uses it, and closedParentError
    // words its advice by whether it is empty.
    m_placedRows.push_back({ rowIndex, node, item, sheetCode, bCode, name, price != 0 || hasQuantity,
        price != 0 && hasQuantity, m_withLevelCode ? levelCode : QString() });
}

TBillsCacheNode* Tdei_CustomBills::placeItemisedBill(
    const TBillsCacheNode* item, const QString& bCode, const QString& name)
{
    // Since ReadData forgets the template's last node, a bill ahead of the file's first work item
    // finds none here and ends the import, instead of sliding under a template item.
    if (!item) {
        throw EExcelFile(QStringLiteral("清单“%1”之前没有项目节行，无法确定它在0号台账中的位置。"
                                        "分项清单格式中每条清单须排在它所属项目节（填有项目节编号）的行之后；"
                                        "不分项目节的清单请用“导入签约合同清单Excel”导入。未能导入，原数据未作改变。")
                             .arg(codeAndName(bCode, name)),
            QStringLiteral("bill %1 before any work item").arg(bCode));
    }
    return m_tree->AddGclNodeUnderXmj(bCode);
}

void Tdei_CustomBills::checkPlacedRows() const
{
    // Inserting replaces the entry for the same node, so each node ends up with its last row. The
    // map has to be complete before the first check. It holds pointers into m_placedRows, which
    // must not grow while it is in use.
    LastRows lastRows;
    lastRows.reserve(qsizetype(m_placedRows.size()));
    for (const PlacedRow& row : m_placedRows)
        lastRows.insert(row.node, &row);
    for (const PlacedRow& row : m_placedRows) {
        // By level codes a later row of the same code replaces an earlier
        // one, and the fixed items are placed by their codes and names.
        const QString error = m_withLevelCode ? QString() : placementError(row, lastRows);
        if (!error.isEmpty())
            FailAtRow(row.rowIndex, error + QStringLiteral("未能导入，原数据未作改变。"),
                QStringLiteral("row %1 would not count in the ledger's total").arg(row.rowIndex + 1));
        // Runs in both layouts, and comes second, so that a placement error with its more precise
        // advice is reported first.
        const QString closed = closedParentError(row, lastRows);
        if (!closed.isEmpty())
            FailAtRow(row.rowIndex, closed + QStringLiteral("未能导入，原数据未作改变。"),
                QStringLiteral("row %1 below a row that takes none").arg(row.rowIndex + 1));
    }
}

QString Tdei_CustomBills::closedParentError(const PlacedRow& row, const LastRows& lastRows) const
{
    // Starts at the parent: a row that lands on the closed item itself is no error here, just one
    // at any depth below it.
    const TCacheNode* closed = row.node->Parent();
    while (closed && closed != m_tree->Root() && !BillsTakesNoRowsBelow(closed->ID()))
        closed = closed->Parent();
    if (!closed || closed == m_tree->Root())
        return {};
    const QString label = shownAs(*billsNode(closed), lastRows);
    const QString mend = row.levelCode.isEmpty()
        ? QStringLiteral("请删去该行，或改正它的项目节编号。")
        : QStringLiteral("请删去该行，或改正它的层次编号“%1”。").arg(row.levelCode);
    return QStringLiteral("%1将落在“%2”之下：%3。")
               .arg(BillNameInMessage(row.code, row.bCode, row.name), label, BillsNoRowsBelowReason(label))
        + mend;
}

QString Tdei_CustomBills::shownAs(const TBillsCacheNode& node, const LastRows& lastRows)
{
    // The sheet's own text is preferred, because the node may hold a rewritten code: a cell "１１"
    // is stored as 11, but the user has to find it as typed. Template items without a row are
    // named by their own code and name.
    if (const PlacedRow* row = lastRows.value(&node))
        return codeAndName(row->code, row->name);
    return codeAndName(node.Code, node.Name);
}

// Checks in order where the row stands, whether a later row took its node, and whether it has rows
// below it. The first problem found is returned; empty text means the row may stay.
QString Tdei_CustomBills::placementError(const PlacedRow& row, const LastRows& lastRows) const
{
    const bool bill = !row.bCode.isEmpty();
    const QString shown = BillNameInMessage(row.code, row.bCode, row.name);
    const QString renumber
        = QStringLiteral("请把%1的项目节编号改为第100章至700章（如1-2-1）或计日工（如4-1）之下的编号。");
    // A work item without price and quantities brings no money, so it may stand anywhere as far as
    // the total is concerned.
    if (bill || row.hasFigures) {
        const Landing landing = landingOf(*row.node, m_tree->Root(), bill);
        const QString fixed = landing.fixed ? codeAndName(landing.fixed->Code, landing.fixed->Name) : QString();
        const auto item = [&] { return bill && row.item ? shownAs(*row.item, lastRows) : QString(); };
        switch (landing.kind) {
        case Landing::Counted:
            break;
        case Landing::OnFixedItem:
            return bill ? QStringLiteral("%1将落在台账模板的固定项目“%2”上，固定项目不取Excel表中的清单。"
                                         "请改正该清单的编号或它所属项目节的项目节编号。")
                              .arg(shown, fixed)
                        : QStringLiteral("%1填有单价或数量，它是台账模板的固定项目“%2”，"
                                         "固定项目不取Excel表中的单价、数量和金额。请删去该行的单价和数量。")
                              .arg(shown, fixed);
        case Landing::UnderFixedItem:
        case Landing::OnTotal:
            // landingOf reports OnTotal for bills alone, so a row that is no bill is here because
            // of UnderFixedItem.
            if (!bill) {
                return QStringLiteral("%1填有单价或数量，它的项目节编号落在台账模板的固定项目“%2”之下，"
                                      "固定项目之下不取Excel表中的金额。")
                           .arg(shown, fixed)
                    + renumber.arg(QStringLiteral("它"));
            }
            // When the nearest work item is the fixed item itself, the row of the bill's own item
            // is missing before it. Otherwise that item exists but has a code leading to the wrong
            // place, and the advice is to renumber it.
            if (row.item == landing.fixed) {
                return QStringLiteral("%1将直接放在台账模板的固定项目“%2”之下，固定项目之下不放清单。"
                                      "请在它之前加入它所属项目节（填有项目节编号）的行。")
                    .arg(shown, fixed);
            }
            return QStringLiteral("%1所属项目节“%2”的项目节编号落在台账模板的固定项目“%3”之下，固定项目之下不放清单。")
                       .arg(shown, item(), fixed)
                + renumber.arg(QStringLiteral("该项目节"));
        case Landing::Uncounted:
            return (bill ? QStringLiteral("%1所属项目节“%2”的项目节编号").arg(shown, item())
                         : QStringLiteral("%1填有单价或数量，它的项目节编号").arg(shown))
                + QStringLiteral("不在台账模板的第100章至700章清单合计或计日工合计之下，台账合计不计入它的金额。")
                + renumber.arg(bill ? QStringLiteral("该项目节") : QStringLiteral("它"));
        }
    }
    // Not null, as checkPlacedRows entered each row's node. If rows with index 4 and 8 share a
    // node, the first is reported and the message names sheet row 9. A replaced row without an
    // amount is let through, since no money is lost.
    const PlacedRow* replacedBy = lastRows.value(row.node);
    if (row.hasAmount && replacedBy != &row) {
        return QStringLiteral("%1与第%2行落在0号台账的同一节点上（项目节编号相同，或同一项目节下清单编号相同），"
                              "第%2行将取代它，它的金额不计入台账。请删去重复的行或改正编号。")
            .arg(shown)
            .arg(replacedBy->rowIndex + 1);
    }
    // Holds for bills and work items alike, and relies on all rows being placed, because the
    // children come from later rows.
    if (row.hasAmount && row.node->Children().GetCount() > 0) {
        return QStringLiteral("%1填有单价和数量，其下又有清单或子项：台账中它的金额是其下各项的合计，"
                              "它本身的金额不计入。请把单价和数量移到其下的清单，或删去其下的行。")
            .arg(shown);
    }
    return {};
}

void Tdei_CustomBills::write()
{
    NoteWriting();
    // The tree is converted with the tender's digits first, and the sums are tested on that same
    // list, so what is checked is what ReplaceLedger receives. A sum out of range throws before
    // the ledger is touched.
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
