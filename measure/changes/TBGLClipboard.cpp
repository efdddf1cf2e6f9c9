/*
 * Turns whole change orders with their bills into an XML block, and such a block back into new
 * rows. Copying collects nodes from the orders view, drops characters the block cannot carry and
 * writes the document. Pasting parses the document, checks the figures against the tender's digits
 * and only then appends rows through the data cursors. m_nodes is the hand-over between the steps:
 * CopyBlock and LoadXml fill it, SaveXml and PasteBlock read it. Appending is undone per order,
 * not per block.
 */
#include "measure/changes/TBGLClipboard.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndField.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/BlockDocument.h"
#include "measure/changes/IChangeOrderOwner.h"
#include "measure/changes/TBGLData.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/util/RecordIDs.h"
#include "project/util/RoundUtils.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{

// Writer and reader share the root and list names. Orders and bills are recognised by their depth
// when read, so the last two names matter to SaveXml alone.
const QString kRoot = QStringLiteral("BGLBlock_M");
const QString kNodes = QStringLiteral("BGLBlockNodes");
const QString kNode = QStringLiteral("BGLNode");
const QString kBill = QStringLiteral("BGBill");

QString blockError(const QString& what)
{
    return QStringLiteral("剪贴板中的变更令块数据有误：%1").arg(what);
}

// A null record, an unknown column and a null value all give empty text, so a copied row always
// yields a full set of attributes. floatOf and integerOf follow the same rule with 0.
QString textOf(const TndDataRecord* record, const char* name)
{
    const TndValue* value = record ? record->ValueByName(QLatin1String(name)) : nullptr;
    return value && !value->IsNull() ? value->AsString() : QString();
}

double floatOf(const TndDataRecord* record, const char* name)
{
    const TndValue* value = record ? record->ValueByName(QLatin1String(name)) : nullptr;
    return value && !value->IsNull() ? value->AsFloat() : 0;
}

int integerOf(const TndDataRecord* record, const char* name)
{
    const TndValue* value = record ? record->ValueByName(QLatin1String(name)) : nullptr;
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

// Takes the eight values a block carries. The ID and the creating period stay behind, because
// appendOrder sets both anew in the receiving tender.
TBGLNode orderNodeOf(const TndDataRecord* order)
{
    TBGLNode node;
    node.Code = textOf(order, "Code");
    node.Name = textOf(order, "Name");
    node.TotalPrice = floatOf(order, "TotalPrice");
    node.Pos_Reason = textOf(order, "Pos_Reason");
    node.Direction = textOf(order, "Direction");
    node.DrawingCode = textOf(order, "DrawingCode");
    node.ApprovalCode = textOf(order, "ApprovalCode");
    node.BGLType = textOf(order, "BGLType");
    return node;
}

// UsedQuantity is not carried along: what the source tender has drawn on a bill says nothing about
// the pasted one.
TBGBillsNode billNodeOf(const TndDataRecord* bill)
{
    TBGBillsNode node;
    node.B_Code = textOf(bill, "B_Code");
    node.Name = textOf(bill, "Name");
    node.Units = textOf(bill, "Units");
    node.Price = floatOf(bill, "Price");
    node.Quantity = floatOf(bill, "Quantity");
    node.TotalPrice = floatOf(bill, "TotalPrice");
    return node;
}

// Reads the attributes of one element of a block; `where` names the element
// in messages ("第2个变更令").
class AttributeReader
{
public:
    AttributeReader(const QXmlStreamAttributes& attributes, QString where)
        : m_attributes(attributes)
        , m_where(std::move(where))
    {
    }
    // A missing attribute reads as empty text, just like an empty one.
    QString text(const char* name) const { return m_attributes.value(QLatin1String(name)).toString(); }
    // Stops the whole block at the first value that ReadBlockFloat cannot read; the message names
    // the element, the attribute and the text found there.
    double number(const char* name) const
    {
        const QString value = text(name);
        if (const std::optional<double> x = ReadBlockFloat(value))
            return *x;
        throw EQmError(
            blockError(QStringLiteral("%1的%2“%3”不是数字。").arg(m_where, QString::fromLatin1(name), value)));
    }

private:
    // A reference, not a copy, so the attributes must outlive this reader. In LoadXml the
    // temporary from reader.attributes() lives until the call to readOrder or readBill has
    // returned.
    const QXmlStreamAttributes& m_attributes;
    QString m_where;
};

// position counts from 1 and serves the messages only.
TBGLNode readOrder(const QXmlStreamAttributes& attributes, int position)
{
    const AttributeReader read(attributes, QStringLiteral("第%1个变更令").arg(position));
    TBGLNode node;
    node.Code = read.text("Code");
    node.Name = read.text("Name");
    node.TotalPrice = read.number("TotalPrice");
    node.Pos_Reason = read.text("Pos_Reason");
    node.Direction = read.text("Direction");
    node.DrawingCode = read.text("DrawingCode");
    node.ApprovalCode = read.text("ApprovalCode");
    node.BGLType = read.text("BGLType");
    // The measurement keeps the codes an amount draws on as a ";" list.
    if (node.Code.trimmed().isEmpty())
        throw EQmError(blockError(QStringLiteral("第%1个变更令的变更令号为空。").arg(position)));
    // In such a list an order coded "A;B" would read as the two codes "A" and "B".
    if (node.Code.contains(QLatin1Char(';')))
        throw EQmError(blockError(QStringLiteral("变更令号“%1”含有';'。").arg(node.Code)));
    return node;
}

// codes: the bill codes of the order so far, case-folded.
TBGBillsNode readBill(const QXmlStreamAttributes& attributes, const TBGLNode& order, QSet<QString>& codes)
{
    // The bill being read is not in order.Bills yet, hence the plus one: with two bills stored,
    // this one is named as the third.
    const AttributeReader read(
        attributes, QStringLiteral("变更令“%1”的第%2条清单").arg(order.Code).arg(order.Bills.size() + 1));
    TBGBillsNode bill;
    bill.B_Code = read.text("B_Code");
    bill.Name = read.text("Name");
    bill.Units = read.text("Units");
    bill.Price = read.number("Price");
    bill.Quantity = read.number("Quantity");
    bill.TotalPrice = read.number("TotalPrice");
    // A measured change draws on an order's bill by its code.
    const QString key = bill.B_Code.toCaseFolded();
    // The folded key matches TBGLData::applyOne, which compares bill codes without regard to case
    // and takes the first hit; with both "c-1" and "C-1" in an order the second could not be
    // reached. Two bills with empty codes count as repeated too.
    if (codes.contains(key))
        throw EQmError(blockError(QStringLiteral("变更令“%1”中存在同编号变更清单“%2”。").arg(order.Code, bill.B_Code)));
    codes.insert(key);
    return bill;
}

// The first figure of an order of the block, rounded as it is stored, that
// the tender's digits cannot hold: a bill's price, quantity or amount, the
// sum of the bills' amounts or the order's total. Empty when all fit.
QString blockFiguresError(const TBGLNode& node, const RoundingDigits& digits)
{
    // The running sum is checked with every bill, because amounts that fit singly may not fit
    // together. If the limit were 100, amounts of 60 and 50 would each pass, but the sum of 110
    // would be reported at the second bill.
    double sum = 0;
    for (const TBGBillsNode& bill : node.Bills) {
        const double amount = RoundTotalPrice(digits, bill.TotalPrice);
        sum = RoundTotalPrice(digits, sum + amount);
        if (QString error = TBGLData::BillFiguresError(
                digits, RoundPrice(digits, bill.Price), RoundQuantity(digits, bill.Quantity), amount, sum);
            !error.isEmpty())
            return error;
    }
    // The order's total is an attribute of its own and need not equal the sum of the bills, so it
    // gets its own check.
    return FigureRangeError(TenderFigure::Amount, digits, RoundTotalPrice(digits, node.TotalPrice));
}

QString tooLarge()
{
    return QStringLiteral("变更令块超过%1行（变更令与清单合计）。").arg(TBGLClipboard::kMaxBlockRows);
}

// Enables the controls of a record set again on every path.
class ControlsOff
{
public:
    explicit ControlsOff(TRecordSet& set)
        : m_set(set)
    {
        m_set.DisableControls();
    }
    ~ControlsOff() { m_set.EnableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    TRecordSet& m_set;
};

// The codes of pasted orders: each the code itself when no order has it,
// else the first "code[n]" no order has. The codes in use are read once and
// each code keeps where its numbering got to, so a block of many orders with
// one code takes linear time: every "code[n]" is tried at most once.
class CodePicker
{
public:
    // Reads the stored rows rather than the view. Null codes take up no name, and without a Code
    // column nothing counts as taken.
    explicit CodePicker(const TRecordSet& orders)
    {
        const TndDataSet& rows = orders.Rows();
        const TndField* code = rows.FindField(QStringLiteral("Code"));
        m_taken.reserve(rows.RecordCount());
        for (int i = 0; code && i < rows.RecordCount(); ++i) {
            const TndValue* value = rows.Records(i)->Values(code->Index());
            if (value && !value->IsNull())
                m_taken.insert(value->AsString());
        }
    }

    // Example: with "X" and "X[1]" in use, the first pick of "X" tries 1, then 2, and gives
    // "X[2]"; the next pick of "X" goes straight on to "X[3]". The comparison is case-sensitive.
    QString pick(const QString& code)
    {
        QString candidate = code;
        if (m_taken.contains(candidate)) {
            // The reference stays valid through the loop, since only m_taken is consulted there
            // and m_next does not change its size.
            int& next = m_next[code];
            do
                candidate = QStringLiteral("%1[%2]").arg(code).arg(++next);
            while (m_taken.contains(candidate));
        }
        // Recorded at once, so that a later order of the same block cannot be given this code.
        m_taken.insert(candidate);
        return candidate;
    }

private:
    QSet<QString> m_taken;
    QHash<QString, int> m_next; // the last n tried for a code
};

} // namespace

TBGLClipboard::TBGLClipboard(TBGLData& data)
    : m_data(data)
{
}

// ---- copying -------------------------------------------------------------------

QByteArray TBGLClipboard::CopyBlock(int first, int count)
{
    // Cleared before the check, so that closed data gives a block without orders instead of the
    // previous copy.
    m_nodes.clear();
    if (!m_data.IsOpen())
        return SaveXml();
    const TRecordSet& view = m_data.cdsBGLView();
    // Clips the range to the view. With 5 rows, first 3 and count 4, end is 5 and rows 3 and 4 are
    // copied; with first -1 and count 3, end is 2 and rows 0 and 1 are copied. A negative count
    // copies nothing.
    const int end = std::min(view.RecordCount(), first + std::max(count, 0));
    int rows = 0;
    for (int i = std::max(first, 0); i < end; ++i) {
        const TndDataRecord* order = view.RecordAt(i);
        if (!order)
            break;
        TBGLNode node = orderNodeOf(order);
        for (const TndDataRecord* bill : m_data.billsOf(integerOf(order, "ID")))
            node.Bills.push_back(billNodeOf(bill));
        // Counts an order as one row plus its bills, the same way LoadXml does, so a block that
        // passes here also passes the row limit on pasting.
        rows += 1 + static_cast<int>(node.Bills.size());
        if (rows > kMaxBlockRows)
            throw EQmError(QStringLiteral("复制的变更令超过%1行，请分块复制。").arg(kMaxBlockRows));
        m_nodes.push_back(std::move(node));
    }
    // Has to come before SaveXml, which writes the texts as they stand in the nodes.
    dropUnwritableCharacters();
    return SaveXml();
}

void TBGLClipboard::dropUnwritableCharacters()
{
    QStringList orders;
    for (TBGLNode& node : m_nodes) {
        // One flag covers the order and its bills, so an order is named once however many of its
        // texts lost something.
        bool any = false;
        auto clean = [&any](QString& text) {
            bool dropped = false;
            text = BlockWritableText(text, &dropped);
            any = any || dropped;
        };
        for (QString* text : { &node.Code, &node.Name, &node.Pos_Reason, &node.Direction, &node.DrawingCode,
                 &node.ApprovalCode, &node.BGLType })
            clean(*text);
        for (TBGBillsNode& bill : node.Bills)
            for (QString* text : { &bill.B_Code, &bill.Name, &bill.Units })
                clean(*text);
        // Code and name are already cleaned here, so the message itself shows none of the dropped
        // characters.
        if (any)
            orders << QStringLiteral("%1 %2").arg(node.Code, node.Name).trimmed();
    }
    TellDroppedControlCharacters(QStringLiteral("变更令"), orders);
}

// The writer builds plain text without an XML declaration; EncodeBlockDocument turns that text
// into the bytes of the document.
QByteArray TBGLClipboard::SaveXml() const
{
    QString body;
    QXmlStreamWriter writer(&body);
    writer.setAutoFormatting(true);
    writer.writeStartElement(kRoot);
    writer.writeStartElement(kNodes);
    for (const TBGLNode& node : m_nodes) {
        writer.writeStartElement(kNode);
        writer.writeAttribute(QStringLiteral("Code"), node.Code);
        writer.writeAttribute(QStringLiteral("Name"), node.Name);
        writer.writeAttribute(QStringLiteral("TotalPrice"), BlockFloatText(node.TotalPrice));
        writer.writeAttribute(QStringLiteral("Pos_Reason"), node.Pos_Reason);
        writer.writeAttribute(QStringLiteral("Direction"), node.Direction);
        writer.writeAttribute(QStringLiteral("DrawingCode"), node.DrawingCode);
        writer.writeAttribute(QStringLiteral("ApprovalCode"), node.ApprovalCode);
        writer.writeAttribute(QStringLiteral("BGLType"), node.BGLType);
        for (const TBGBillsNode& bill : node.Bills) {
            // A bill has attributes only. The stream reader still reports a start and an end for
            // an empty element, which keeps the depth count in LoadXml balanced.
            writer.writeEmptyElement(kBill);
            writer.writeAttribute(QStringLiteral("B_Code"), bill.B_Code);
            writer.writeAttribute(QStringLiteral("Name"), bill.Name);
            writer.writeAttribute(QStringLiteral("Units"), bill.Units);
            writer.writeAttribute(QStringLiteral("Price"), BlockFloatText(bill.Price));
            writer.writeAttribute(QStringLiteral("Quantity"), BlockFloatText(bill.Quantity));
            writer.writeAttribute(QStringLiteral("TotalPrice"), BlockFloatText(bill.TotalPrice));
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return EncodeBlockDocument(body);
}

// ---- reading -------------------------------------------------------------------

void TBGLClipboard::LoadXml(const QByteArray& document)
{
    // Emptied first and filled only at the very end, so after an exception no nodes are held,
    // neither old ones nor part of the new ones.
    m_nodes.clear();
    // The size is tested in bytes, before any decoding or parsing is spent on the document.
    if (document.size() > kMaxBlockDocumentBytes)
        throw EQmError(blockError(QStringLiteral("变更令块过大。")));
    const std::optional<QString> text = DecodeBlockDocument(document);
    if (!text)
        throw EQmError(blockError(QStringLiteral("文字编码无法识别。")));
    QXmlStreamReader reader(*text);
    std::vector<TBGLNode> nodes;
    QSet<QString> billCodes;
    int rows = 0;
    int depth = 0; // 1 the root, 2 BGLBlockNodes, 3 an order, 4 a bill
    bool inNodes = false;
    bool nodesSeen = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // The end tag still carries the depth of its element: leaving depth 2 closes the list,
            // and only then does the count go down.
            if (depth == 2)
                inNodes = false;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 1 && reader.name() != kRoot)
            throw EQmError(blockError(QStringLiteral("不是变更令块。")));
        // Only the first BGLBlockNodes element is read; orders in a second one are skipped.
        if (depth == 2 && reader.name() == kNodes && !nodesSeen) {
            inNodes = nodesSeen = true;
            continue;
        }
        // Skipped elements have already been counted in depth, so their end tags bring it back to
        // the right level.
        if (!inNodes || depth < 3 || depth > 4)
            continue;
        // Counted before the element is read, so the row after the last permitted one stops the
        // block without being stored.
        if (++rows > kMaxBlockRows)
            throw EQmError(blockError(tooLarge()));
        if (depth == 3) {
            nodes.push_back(readOrder(reader.attributes(), static_cast<int>(nodes.size()) + 1));
            // Bill codes have to differ within one order only; the same code may return in the
            // next.
            billCodes.clear();
        } else {
            // A depth of 4 inside the list implies an enclosing element at depth 3, which has
            // pushed its order, so back() is there.
            nodes.back().Bills.push_back(readBill(reader.attributes(), nodes.back(), billCodes));
        }
    }
    // A syntax error ends the loop just as the end of the text does, so it shows only here. A
    // document that breaks off half way is refused this way, although its first orders were read.
    if (reader.hasError())
        throw EQmError(blockError(reader.errorString()), reader.errorString());
    m_nodes = std::move(nodes);
}

// ---- pasting -------------------------------------------------------------------

std::vector<int> TBGLClipboard::PasteBlock(const QByteArray& document, int createPhaseID)
{
    LoadXml(document);
    std::vector<int> created;
    // A block without orders is answered before the open check, so it raises nothing even when the
    // change orders are closed.
    if (m_nodes.empty())
        return created;
    if (!m_data.IsOpen())
        throw EQmError(QStringLiteral("变更令未打开，无法粘贴。"));
    const RoundingDigits digits = m_data.m_owner.ChangeOrderDigits();
    // A separate pass before the first append: if the third order has a figure that does not fit,
    // the first two are not added either.
    for (const TBGLNode& node : m_nodes)
        if (const QString error = blockFiguresError(node, digits); !error.isEmpty())
            throw EQmError(QStringLiteral("变更令“%1”：%2").arg(node.Code, error));
    // Settles what is being edited in the views, bills before orders, before rows are appended
    // behind them.
    m_data.cdsBGBillsView().CheckBrowseMode();
    m_data.cdsBGLView().CheckBrowseMode();
    // Lives to the end of the method, so the view's controls come back when an append throws as
    // well.
    const ControlsOff controls(m_data.cdsBGLView());
    created.reserve(m_nodes.size());
    // Made after the views are settled, so a code just entered there counts as taken. One picker
    // serves the whole block, which is what keeps its orders apart.
    CodePicker codes(m_data.cdsBGL());
    for (const TBGLNode& node : m_nodes) {
        const int orderID = appendOrder(node, codes.pick(node.Code), createPhaseID);
        appendBills(orderID, node);
        created.push_back(orderID);
    }
    return created;
}

int TBGLClipboard::appendOrder(const TBGLNode& node, const QString& code, int createPhaseID)
{
    // Writes through the data cursor, not through the view that TBGLData::Open hands to the rules.
    TRecordSet& orders = m_data.cdsBGL();
    // A fresh ID for every order: the largest in use plus one, at this moment.
    const int orderID = GetNewIDOfIndex(orders);
    const RoundingDigits digits = m_data.m_owner.ChangeOrderDigits();
    orders.Append();
    try {
        orders.FieldByName(QStringLiteral("ID")).SetAsInteger(orderID);
        // Rounded exactly as in blockFiguresError; the two must stay alike, or a figure other than
        // the checked one is stored.
        orders.FieldByName(QStringLiteral("TotalPrice")).SetAsFloat(RoundTotalPrice(digits, node.TotalPrice));
        orders.FieldByName(QStringLiteral("Code")).SetAsString(code);
        orders.FieldByName(QStringLiteral("Name")).SetAsString(node.Name);
        orders.FieldByName(QStringLiteral("Pos_Reason")).SetAsString(node.Pos_Reason);
        orders.FieldByName(QStringLiteral("Direction")).SetAsString(node.Direction);
        orders.FieldByName(QStringLiteral("DrawingCode")).SetAsString(node.DrawingCode);
        orders.FieldByName(QStringLiteral("ApprovalCode")).SetAsString(node.ApprovalCode);
        orders.FieldByName(QStringLiteral("BGLType")).SetAsString(node.BGLType);
        orders.FieldByName(QStringLiteral("CreatePhaseID")).SetAsInteger(createPhaseID);
        orders.Post();
    } catch (...) {
        // Drops the half-filled row, so the cursor is not left in an unfinished append.
        orders.Cancel();
        throw;
    }
    return orderID;
}

void TBGLClipboard::appendBills(int orderID, const TBGLNode& node)
{
    TRecordSet& bills = m_data.cdsBGBills();
    const RoundingDigits digits = m_data.m_owner.ChangeOrderDigits();
    try {
        for (const TBGBillsNode& bill : node.Bills) {
            // Asked again for each bill once the previous one is posted, so that the previous ID
            // counts as in use.
            const int billID = GetNewIDOfIndex(bills);
            bills.Append();
            bills.FieldByName(QStringLiteral("ID")).SetAsInteger(billID);
            bills.FieldByName(QStringLiteral("BGID")).SetAsInteger(orderID);
            bills.FieldByName(QStringLiteral("B_Code")).SetAsString(bill.B_Code);
            bills.FieldByName(QStringLiteral("Name")).SetAsString(bill.Name);
            bills.FieldByName(QStringLiteral("Units")).SetAsString(bill.Units);
            bills.FieldByName(QStringLiteral("Price")).SetAsFloat(RoundPrice(digits, bill.Price));
            bills.FieldByName(QStringLiteral("Quantity")).SetAsFloat(RoundQuantity(digits, bill.Quantity));
            bills.FieldByName(QStringLiteral("TotalPrice")).SetAsFloat(RoundTotalPrice(digits, bill.TotalPrice));
            bills.Post();
        }
    } catch (...) {
        // No order is left with part of its bills.
        bills.Cancel();
        // The unfinished bill is cancelled first, because deleting moves the same cursor. Then the
        // posted bills go, and the order last.
        m_data.deleteBillsOf(orderID);
        if (m_data.cdsBGL().Locate(QStringLiteral("ID"), orderID))
            m_data.cdsBGL().Delete();
        throw;
    }
}
