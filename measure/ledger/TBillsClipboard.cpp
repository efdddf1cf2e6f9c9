/*
 * Turns ledger subtrees into an XML block and such a block back into ledger nodes, with m_nodes as
 * the store both halves use. Copying fills it from the tree, strips the texts and writes them out.
 * Pasting fills it anew from the document, derives an ordered list of steps from the links and
 * adds nodes in that order. The checks on links, place, depth and figures come before the first
 * node is added, since added nodes are not taken back. Recalculation comes last, once the rows are
 * in.
 */
#include "measure/ledger/TBillsClipboard.h"

#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/BlockDocument.h"
#include "measure/ledger/BillsSums.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/records/BillsTreeLevels.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/RoundUtils.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <optional>

namespace
{

const QString kRoot = QStringLiteral("BillsBlock_M");
const QString kNodes = QStringLiteral("BillsBlockNodes");
const QString kNode = QStringLiteral("BillsBlockNode");

QString blockError(const QString& what)
{
    return QStringLiteral("剪贴板中的清单块数据有误：%1").arg(what);
}

// The 24 values of a block node, in the order the document lists them.
enum class Kind { Integer, Float, Text };
// One row of the value table: kind says which of the three member pointers is set, the other two
// being null. So kind has to be tested before a row's pointer is applied to a node.
struct Attribute {
    const char* name;
    Kind kind;
    int TBillsBlockNode::*integer;
    double TBillsBlockNode::*number;
    QString TBillsBlockNode::*text;
};

constexpr Attribute intAttr(const char* name, int TBillsBlockNode::*member)
{
    return { name, Kind::Integer, member, nullptr, nullptr };
}
constexpr Attribute floatAttr(const char* name, double TBillsBlockNode::*member)
{
    return { name, Kind::Float, nullptr, member, nullptr };
}
constexpr Attribute textAttr(const char* name, QString TBillsBlockNode::*member)
{
    return { name, Kind::Text, nullptr, nullptr, member };
}

// Writing, reading and the stripping of control characters all run over this table, so a value
// listed here travels in the document without further code. blockNodeOf and writeNodeValues name
// the fields by hand, though: a new value needs a line in both, or it travels as its default and
// is dropped at the paste.
const Attribute kAttributes[] = {
    intAttr("ID", &TBillsBlockNode::ID),
    intAttr("ParentID", &TBillsBlockNode::ParentID),
    intAttr("NextSiblingID", &TBillsBlockNode::NextSiblingID),
    textAttr("Code", &TBillsBlockNode::Code),
    textAttr("B_Code", &TBillsBlockNode::B_Code),
    textAttr("Name", &TBillsBlockNode::Name),
    textAttr("Units", &TBillsBlockNode::Units),
    floatAttr("Price", &TBillsBlockNode::Price),
    floatAttr("OrgQuantity", &TBillsBlockNode::OrgQuantity),
    floatAttr("OrgTotalPrice", &TBillsBlockNode::OrgTotalPrice),
    floatAttr("MisQuantity", &TBillsBlockNode::MisQuantity),
    floatAttr("MisTotalPrice", &TBillsBlockNode::MisTotalPrice),
    floatAttr("OthQuantity", &TBillsBlockNode::OthQuantity),
    floatAttr("OthTotalPrice", &TBillsBlockNode::OthTotalPrice),
    floatAttr("Quantity", &TBillsBlockNode::Quantity),
    floatAttr("TotalPrice", &TBillsBlockNode::TotalPrice),
    intAttr("CalcType", &TBillsBlockNode::CalcType),
    textAttr("DrawingCode", &TBillsBlockNode::DrawingCode),
    textAttr("Alias", &TBillsBlockNode::Alias),
    floatAttr("DgnQuantity1", &TBillsBlockNode::DgnQuantity1),
    floatAttr("DgnQuantity2", &TBillsBlockNode::DgnQuantity2),
    textAttr("MemoStr", &TBillsBlockNode::MemoStr),
    textAttr("DealCode", &TBillsBlockNode::DealCode),
    textAttr("DealCompany", &TBillsBlockNode::DealCompany),
};

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

double floatOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsFloat() : 0;
}

int integerOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

// A null field becomes empty text or 0, so the block does not tell null from empty. A node without
// a record still yields its three links, which planPaste needs to join its neighbours.
TBillsBlockNode blockNodeOf(const TndIDTreeNode* node)
{
    TBillsBlockNode block;
    block.ID = node->ID();
    block.ParentID = node->GetParentID();
    block.NextSiblingID = node->GetNextSiblingID();
    const auto* record = static_cast<const TBillsRecord*>(node->GetRecord());
    if (!record)
        return block;
    block.Code = textOf(record->Code());
    block.B_Code = textOf(record->B_Code());
    block.Name = textOf(record->Name());
    block.Units = textOf(record->Units());
    block.Price = floatOf(record->Price());
    block.OrgQuantity = floatOf(record->OrgQuantity());
    block.OrgTotalPrice = floatOf(record->OrgTotalPrice());
    block.MisQuantity = floatOf(record->MisQuantity());
    block.MisTotalPrice = floatOf(record->MisTotalPrice());
    block.OthQuantity = floatOf(record->OthQuantity());
    block.OthTotalPrice = floatOf(record->OthTotalPrice());
    block.Quantity = floatOf(record->Quantity());
    block.TotalPrice = floatOf(record->TotalPrice());
    block.CalcType = integerOf(record->CalcType());
    block.DrawingCode = textOf(record->DrawingCode());
    block.Alias = textOf(record->Alias());
    block.DgnQuantity1 = floatOf(record->DgnQuantity1());
    block.DgnQuantity2 = floatOf(record->DgnQuantity2());
    block.MemoStr = textOf(record->MemoStr());
    block.DealCode = textOf(record->DealCode());
    block.DealCompany = textOf(record->DealCompany());
    return block;
}

// position counts from 1 and serves the message. A missing attribute arrives as empty text, which
// a Text value accepts and an Integer refuses, as toInt fails on it.
void readAttribute(TBillsBlockNode& node, const Attribute& attribute, const QString& text, int position)
{
    const auto bad = [&] {
        return EQmError(blockError(QStringLiteral("第%1个节点的%2“%3”不是数字。")
                                       .arg(position)
                                       .arg(QString::fromLatin1(attribute.name), text)));
    };
    switch (attribute.kind) {
    case Kind::Text:
        node.*attribute.text = text;
        return;
    case Kind::Integer: {
        bool ok = false;
        // Takes whole decimal numbers: " 7 " reads as 7, while "7.5" or a number beyond the range
        // of int is refused.
        const int n = text.trimmed().toInt(&ok, 10);
        if (!ok)
            throw bad();
        node.*attribute.integer = n;
        return;
    }
    case Kind::Float:
        if (const auto x = ReadBlockFloat(text))
            node.*attribute.number = *x;
        else
            throw bad();
        return;
    }
}

// Refuses, before any change, a block that would take the ledger deeper
// than it may go. firstLevel: the level the block's first node can reach
// (one below the target at most, whatever the mode). Steps are in paste
// order, each placed by an earlier one.
template <class Steps> void checkLevels(const Steps& steps, int firstLevel)
{
    // levels runs parallel to steps, and an anchor's index is lower than that of the step it
    // places, so one pass is enough. With firstLevel 4, a node A, its child B, B's sibling C and
    // A's sibling D get 4, 5, 5 and 4: a Child step goes one deeper, an After step stays on its
    // anchor's level.
    std::vector<int> levels(steps.size());
    int deepest = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        levels[i] = step.anchor < 0
            ? firstLevel
            : levels[static_cast<size_t>(step.anchor)] + (step.mode == BillsPasteMode::Child ? 1 : 0);
        deepest = std::max(deepest, levels[i]);
    }
    if (deepest > kMaxBillsTreeLevels)
        throw EQmError(QStringLiteral("粘贴后台账将深达%1层，超过了最多%2层的限制，未粘贴。")
                           .arg(deepest)
                           .arg(kMaxBillsTreeLevels));
}

} // namespace

// Steps refer to each other by position in the list, not by ID. The source IDs are thus never
// handed to the target tree, where the same numbers may belong to other bills.
struct TBillsClipboard::PasteStep {
    int block; // index into m_nodes
    int anchor; // the step whose new node it is placed by; -1 is the target
    BillsPasteMode mode;
};

TBillsClipboard::TBillsClipboard(TBillsData& bills)
    : m_bills(bills)
{
}

// ---- copying -------------------------------------------------------------------

QByteArray TBillsClipboard::CopyBlock(const TndIDTreeNode* node, int rowCount)
{
    m_nodes.clear();
    // The budget is counted in rows but spent in whole subtrees, so the last one may overshoot it.
    // With rowCount 5, a node with 2 descendants leaves 2, its next sibling with 3 descendants
    // brings that to -2, and 7 nodes are copied.
    int remaining = rowCount;
    while (node && remaining > 0) {
        const int size = node->GetDescendantCount() + 1;
        if (static_cast<qsizetype>(m_nodes.size()) + size > kMaxBlockNodes)
            throw EQmError(QStringLiteral("复制的清单超过%1个节点，请分块复制。").arg(kMaxBlockNodes));
        addSubtree(node);
        remaining -= size;
        node = node->GetNextSibling();
    }
    // Has to come before SaveXml, which writes the texts as they stand. It alters m_nodes itself,
    // so Nodes() agrees with the document.
    dropUnwritableCharacters();
    return SaveXml();
}

void TBillsClipboard::dropUnwritableCharacters()
{
    // The block cannot carry control characters; the user is told which
    // bills lose them rather than finding them gone after the paste.
    QStringList bills;
    for (TBillsBlockNode& node : m_nodes) {
        bool any = false;
        for (const Attribute& attribute : kAttributes) {
            if (attribute.kind != Kind::Text)
                continue;
            bool dropped = false;
            node.*attribute.text = BlockWritableText(node.*attribute.text, &dropped);
            any = any || dropped;
        }
        if (any)
            bills << QStringLiteral("%1 %2").arg(node.B_Code.isEmpty() ? node.Code : node.B_Code, node.Name).trimmed();
    }
    TellDroppedControlCharacters(QStringLiteral("清单"), bills);
}

void TBillsClipboard::addSubtree(const TndIDTreeNode* node)
{
    // The subtree's nodes follow each other in the flat list in tree order.
    const TndIDTree* tree = node->Tree();
    const int first = node->FlatIndex();
    const int last = first + node->GetDescendantCount();
    for (int i = first; i <= last; ++i)
        m_nodes.push_back(blockNodeOf(tree->GetItem(i)));
}

QByteArray TBillsClipboard::SaveXml() const
{
    QString body;
    QXmlStreamWriter writer(&body);
    writer.setAutoFormatting(true);
    writer.writeStartElement(kRoot);
    writer.writeStartElement(kNodes);
    for (const TBillsBlockNode& node : m_nodes) {
        writer.writeEmptyElement(kNode);
        for (const Attribute& attribute : kAttributes) {
            const QString name = QString::fromLatin1(attribute.name);
            switch (attribute.kind) {
            case Kind::Integer:
                writer.writeAttribute(name, QString::number(node.*attribute.integer));
                break;
            case Kind::Float:
                writer.writeAttribute(name, BlockFloatText(node.*attribute.number));
                break;
            case Kind::Text:
                writer.writeAttribute(name, node.*attribute.text);
                break;
            }
        }
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return EncodeBlockDocument(body);
}

// ---- reading -------------------------------------------------------------------

void TBillsClipboard::LoadXml(const QByteArray& document)
{
    // The held nodes go first, and the new ones are collected in a local list that is moved over
    // at the end: a document that fails on the way leaves the object without nodes, not with half
    // a block.
    m_nodes.clear();
    if (document.size() > kMaxBlockBytes)
        throw EQmError(blockError(QStringLiteral("清单块过大。")));
    const std::optional<QString> text = DecodeBlockDocument(document);
    if (!text)
        throw EQmError(blockError(QStringLiteral("文字编码无法识别。")));
    QXmlStreamReader reader(*text);
    std::vector<TBillsBlockNode> nodes;
    int depth = 0; // 1 inside the root, 2 inside BillsBlockNodes
    bool inNodes = false;
    bool nodesSeen = false;
    while (!reader.atEnd()) {
        // depth rises at a start tag and falls after an end tag, so a node element is met at 3 and
        // the list's own end tag while depth is still 2. Elements nested deeper, standing outside
        // the list or in a second list are passed over, and so is plain text.
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 2 && inNodes)
                inNodes = false;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 1 && reader.name() != kRoot)
            throw EQmError(blockError(QStringLiteral("不是清单块。")));
        if (depth == 2 && reader.name() == kNodes && !nodesSeen) {
            inNodes = true;
            nodesSeen = true;
        } else if (depth == 3 && inNodes) {
            if (static_cast<qsizetype>(nodes.size()) >= kMaxBlockNodes)
                throw EQmError(blockError(QStringLiteral("节点超过%1个。").arg(kMaxBlockNodes)));
            TBillsBlockNode node;
            const QXmlStreamAttributes attributes = reader.attributes();
            const int position = static_cast<int>(nodes.size()) + 1;
            for (const Attribute& attribute : kAttributes)
                readAttribute(node, attribute, attributes.value(QLatin1String(attribute.name)).toString(), position);
            nodes.push_back(std::move(node));
        }
    }
    // The loop also ends on a parse error, for instance in a document cut off halfway, so the
    // nodes collected count only after this test.
    if (reader.hasError())
        throw EQmError(blockError(reader.errorString()), reader.errorString());
    m_nodes = std::move(nodes);
}

// ---- pasting -------------------------------------------------------------------

std::vector<TBillsClipboard::PasteStep> TBillsClipboard::planPaste() const
{
    // The first node of a parent and the node of an ID, in block order.
    QHash<int, int> firstChild;
    QHash<int, int> byID;
    // Runs backwards because a later insert replaces an earlier one. The entry that stays is the
    // one with the lowest index: the first child in block order and, for a repeated ID, the first
    // node that has it.
    for (int i = static_cast<int>(m_nodes.size()) - 1; i >= 0; --i) {
        firstChild.insert(m_nodes[static_cast<size_t>(i)].ParentID, i);
        byID.insert(m_nodes[static_cast<size_t>(i)].ID, i);
    }
    std::vector<PasteStep> steps;
    std::vector<char> taken(m_nodes.size(), 0);
    // Depth-first as the paste goes: a node, its first child's chain, then
    // its next sibling; an explicit stack, as a block may be deep.
    struct Frame {
        int step;
        int phase;
    };
    std::vector<Frame> stack;
    // A block node is taken once at most, so the walk ends even when links run in a circle. A node
    // that names itself as parent, for example, is found again as its own first child and refused.
    const auto take = [&](int block, int anchor, BillsPasteMode mode) {
        if (taken[static_cast<size_t>(block)])
            throw EQmError(blockError(QStringLiteral("节点的上下级或前后关系构成循环，未粘贴。")));
        taken[static_cast<size_t>(block)] = 1;
        steps.push_back({ block, anchor, mode });
        stack.push_back({ static_cast<int>(steps.size()) - 1, 0 });
    };
    // Needs at least one node, which Paste makes sure of. The mode given here is a placeholder
    // that Paste overwrites with the caller's.
    take(0, -1, BillsPasteMode::Child);
    // For a node A with children B and C and a sibling D the steps come out as A, B as child of A,
    // C after B, D after A. An anchor is therefore in the list before the steps that need it.
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const TBillsBlockNode& node = m_nodes[static_cast<size_t>(steps[static_cast<size_t>(frame.step)].block)];
        const int step = frame.step;
        if (frame.phase == 0) {
            // The phase is set before take is called, because take pushes onto the stack, which
            // may move its frames and leave the reference dangling. The step number was copied out
            // above for the same reason.
            frame.phase = 1;
            if (const auto it = firstChild.constFind(node.ID); it != firstChild.cend())
                take(*it, step, BillsPasteMode::Child);
        } else if (frame.phase == 1) {
            frame.phase = 2;
            // A sibling that is not in the block ends the chain without an error: the last subtree
            // copied may well point at a source row that was left out.
            if (node.NextSiblingID != -1) {
                if (const auto it = byID.constFind(node.NextSiblingID); it != byID.cend())
                    take(*it, step, BillsPasteMode::After);
            }
        } else {
            stack.pop_back();
        }
    }
    return steps;
}

void TBillsClipboard::refuseUnreachedNodes(const std::vector<PasteStep>& steps) const
{
    // The walk reaches every node of a block copied out of a tree. One it
    // misses (a second root, a parent or a sibling that is not in the block)
    // would be dropped without a word: the block is refused whole instead.
    if (steps.size() == m_nodes.size())
        return;
    // planPaste takes a node once at most, so equal sizes would have meant that all were reached.
    // The message names the first node missed, counted from 1, and how many were missed: 5 nodes
    // and 3 steps give 2.
    std::vector<char> reached(m_nodes.size(), 0);
    for (const PasteStep& step : steps)
        reached[static_cast<size_t>(step.block)] = 1;
    const auto missed = std::find(reached.cbegin(), reached.cend(), 0);
    const auto position = static_cast<size_t>(missed - reached.cbegin());
    const TBillsBlockNode& node = m_nodes[position];
    throw EQmError(blockError(QStringLiteral("第%1个节点（%2）与块中其余节点没有上下级或前后关系，"
                                             "共有%3个节点无法接入，未粘贴。")
                                  .arg(position + 1)
                                  .arg(node.B_Code.isEmpty() ? node.Code + QLatin1Char(' ') + node.Name
                                                             : node.B_Code + QLatin1Char(' ') + node.Name)
                                  .arg(m_nodes.size() - steps.size())));
}

TndIDTreeNode* TBillsClipboard::Paste(TndIDTreeNode* target, BillsPasteMode mode, const QByteArray& document)
{
    // Reading replaces whatever CopyBlock left in m_nodes, so the paste follows the document
    // given, not the last copy made with this object.
    LoadXml(document);
    if (m_nodes.empty() || !target)
        return nullptr;
    TBillsCompileData* compile = m_bills.CompileData();
    if (!compile)
        throw EQmError(QStringLiteral("台账未打开，无法粘贴。"));
    TCompileBillsIDTree& tree = compile->Tree();
    refuseFirstPlace(tree, target, mode);
    std::vector<PasteStep> steps = planPaste();
    refuseUnreachedNodes(steps);
    steps.front().mode = mode;
    checkLevels(steps, target->GetLevel() + 2);
    refuseFiguresBeyondDigits(mode == BillsPasteMode::Child ? target : target->Parent());

    const QSet<int> parents = parentsInBlock();
    std::vector<TndIDTreeNode*> created;
    created.reserve(steps.size());
    // created grows by one node per step, so a step's anchor index finds the node which that
    // earlier step made. Skipping a step here would shift the later anchors onto wrong nodes.
    for (const PasteStep& step : steps) {
        TndIDTreeNode* anchor = step.anchor < 0 ? target : created[static_cast<size_t>(step.anchor)];
        int parentID = anchor->ID();
        int nextSiblingID = -1;
        // The neighbours are asked for at the moment of placing. With X followed by Y in the
        // ledger, A pasted after X asks for Y as its next sibling; A's block sibling D then finds
        // Y behind A and goes between the two. Pasted before X, A asks for X itself.
        if (step.mode != BillsPasteMode::Child) {
            parentID = anchor->GetParentID();
            nextSiblingID = step.mode == BillsPasteMode::After ? anchor->GetNextSiblingID() : anchor->ID();
        }
        // The first node goes where the tree's placing rule puts it; the rest
        // is placed exactly, so the block keeps its shape whatever is selected.
        TndIDTreeNode* node
            = step.anchor < 0 ? tree.Add(parentID, nextSiblingID) : tree.AddNodeWithID(parentID, nextSiblingID, 0);
        if (!node)
            throw EQmError(QStringLiteral("清单块未能完整粘贴，已粘贴的节点保留。"));
        const TBillsBlockNode& block = m_nodes[static_cast<size_t>(step.block)];
        writeNodeValues(node, block, parents.contains(block.ID));
        created.push_back(node);
    }
    // The block's figures were written after its rows went in: the row it
    // went below is calculated, and what the block adds goes up to its
    // ancestors; at the top level each of the block's top nodes is.
    const int under = created.front()->GetParentID();
    // The parent is read from the created node, not from the IDs asked for, as the tree's rule may
    // have placed it elsewhere. Under an existing row, that one row is recalculated. A parent of
    // -1 is the top level, where block roots A and D are recalculated one by one.
    for (const TndIDTreeNode* node : created) {
        if (under == -1 && node->GetParentID() == -1)
            compile->RecalculateNode(node->ID());
    }
    if (under != -1)
        compile->RecalculateNode(under);
    return created.front();
}

// The set also holds the ParentID of the block's top nodes, which is a row of the source ledger or
// -1. The callers look up IDs of the block's own nodes, so that entry is not what they ask about.
QSet<int> TBillsClipboard::parentsInBlock() const
{
    QSet<int> parents;
    for (const TBillsBlockNode& node : m_nodes)
        parents.insert(node.ParentID);
    return parents;
}

void TBillsClipboard::refuseFirstPlace(
    const TCompileBillsIDTree& tree, const TndIDTreeNode* target, BillsPasteMode mode)
{
    // Only the first node goes below an existing row; the others go below
    // the block's own new nodes, which take them.
    const bool child = mode == BillsPasteMode::Child;
    const int parentID = child ? target->ID() : target->GetParentID();
    // These are the same parent and next sibling that Paste works out for its first step. The two
    // have to stay alike, or the place tested is not the place asked for.
    const int nextSiblingID = child ? -1 : mode == BillsPasteMode::After ? target->GetNextSiblingID() : target->ID();
    if (const TBillsRefusal refusal = tree.AddRefusalOf(parentID, nextSiblingID))
        throw EQmError(refusal.Message());
}

void TBillsClipboard::refuseFiguresBeyondDigits(const TndIDTreeNode* under) const
{
    // Quantities and component amounts are rounded by the tender's digits first, as writeFigures
    // does, so that the test meets the values to be stored and not the longer ones a document may
    // hold.
    const RoundingDigits digits = m_bills.Digits();
    const QSet<int> parents = parentsInBlock();
    std::vector<TNewBillAmounts> bills;
    bills.reserve(m_nodes.size());
    for (const TBillsBlockNode& node : m_nodes) {
        const QString name = BillNameInMessage(node.Code, node.B_Code, node.Name);
        const BillsComponentAmounts quantities { RoundQuantity(digits, node.OrgQuantity),
            RoundQuantity(digits, node.MisQuantity), RoundQuantity(digits, node.OthQuantity) };
        // A leaf with typed amounts (CalcType 1) keeps them; the others are
        // priced by their quantities, as the calculation after the paste does.
        const BillsComponentAmounts amounts = node.CalcType == 1
            ? BillsComponentAmounts { RoundTotalPrice(digits, node.OrgTotalPrice),
                  RoundTotalPrice(digits, node.MisTotalPrice), RoundTotalPrice(digits, node.OthTotalPrice) }
            : PricedAmounts(node.Price, quantities, digits);
        // Parents are left out here, as writeNodeValues gives them no price, quantities or
        // amounts. A leaf's three parts are tested along with their sum, since parts that fit
        // singly may not fit together: were 999 the limit, 600 and 500 would pass but their sum of
        // 1100 would not.
        if (!parents.contains(node.ID)) {
            const TenderFigureValue figures[] = { { TenderFigure::Price, node.Price },
                { TenderFigure::Quantity, quantities[0] }, { TenderFigure::Quantity, quantities[1] },
                { TenderFigure::Quantity, quantities[2] },
                { TenderFigure::Quantity, quantities[0] + quantities[1] + quantities[2] },
                { TenderFigure::Amount, amounts[0] }, { TenderFigure::Amount, amounts[1] },
                { TenderFigure::Amount, amounts[2] }, { TenderFigure::Amount, amounts[0] + amounts[1] + amounts[2] },
                { TenderFigure::Quantity, node.DgnQuantity1 }, { TenderFigure::Quantity, node.DgnQuantity2 } };
            if (const QString error = FigureRangeError(digits, figures); !error.isEmpty())
                throw EQmError(QStringLiteral("%1：%2未粘贴。").arg(name, error));
        }
        bills.push_back({ node.ID, node.ParentID, name, amounts });
    }
    if (const QString error = NewBillsSumsError(bills, under, digits); !error.isEmpty())
        throw EQmError(error + QStringLiteral("未粘贴。"));
}

namespace
{

// A leaf's price, quantities and amounts as the block holds them.
void writeFigures(TBillsRecord& record, const TBillsBlockNode& block, const RoundingDigits& digits)
{
    // The price is handed over as the block has it, while quantities and amounts are rounded by
    // the digits of the tender pasted into, which may differ from those of the source.
    TMeasureBaseRecord::UpdateFloatValue(record.Price(), block.Price);
    TMeasureBaseRecord::UpdateFloatValue(record.OrgQuantity(), RoundQuantity(digits, block.OrgQuantity));
    TMeasureBaseRecord::UpdateFloatValue(record.OrgTotalPrice(), RoundTotalPrice(digits, block.OrgTotalPrice));
    TMeasureBaseRecord::UpdateFloatValue(record.MisQuantity(), RoundQuantity(digits, block.MisQuantity));
    TMeasureBaseRecord::UpdateFloatValue(record.MisTotalPrice(), RoundTotalPrice(digits, block.MisTotalPrice));
    TMeasureBaseRecord::UpdateFloatValue(record.OthQuantity(), RoundQuantity(digits, block.OthQuantity));
    TMeasureBaseRecord::UpdateFloatValue(record.OthTotalPrice(), RoundTotalPrice(digits, block.OthTotalPrice));
    TMeasureBaseRecord::UpdateFloatValue(record.Quantity(), RoundQuantity(digits, block.Quantity));
    TMeasureBaseRecord::UpdateFloatValue(record.TotalPrice(), RoundTotalPrice(digits, block.TotalPrice));
    TMeasureBaseRecord::UpdateIntegerValue(record.CalcType(), block.CalcType);
}

} // namespace

// The block's ID, ParentID and NextSiblingID are not written: the new node has its identity and
// place from the tree. Texts and the two Dgn quantities go to parents as well as leaves.
void TBillsClipboard::writeNodeValues(TndIDTreeNode* node, const TBillsBlockNode& block, bool parentInBlock) const
{
    auto* record = static_cast<TBillsRecord*>(node->GetRecord());
    if (!record)
        return;
    const RoundingDigits digits = m_bills.Digits();
    TMeasureBaseRecord::UpdateStringValue(record->Code(), block.Code);
    TMeasureBaseRecord::UpdateStringValue(record->B_Code(), block.B_Code);
    TMeasureBaseRecord::UpdateStringValue(record->Name(), block.Name);
    TMeasureBaseRecord::UpdateStringValue(record->Units(), block.Units);
    if (!parentInBlock)
        writeFigures(*record, block, digits);
    TMeasureBaseRecord::UpdateStringValue(record->DrawingCode(), block.DrawingCode);
    TMeasureBaseRecord::UpdateStringValue(record->Alias(), block.Alias);
    TMeasureBaseRecord::UpdateFloatValue(record->DgnQuantity1(), RoundQuantity(digits, block.DgnQuantity1));
    TMeasureBaseRecord::UpdateFloatValue(record->DgnQuantity2(), RoundQuantity(digits, block.DgnQuantity2));
    TMeasureBaseRecord::UpdateStringValue(record->MemoStr(), block.MemoStr);
    TMeasureBaseRecord::UpdateStringValue(record->DealCode(), block.DealCode);
    TMeasureBaseRecord::UpdateStringValue(record->DealCompany(), block.DealCompany);
}
