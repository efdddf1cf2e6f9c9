// Blocks of bills copied out of one ledger and pasted into another: the
// structure, new IDs, rounding to the target's digits, and the checks that
// refuse a bad block before the ledger changes.

#include "tests/measure/LedgerFixture.h"
#include "tests/support/QtPrinters.h"

#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsClipboard.h"
#include "platform/QmError.h"
#include "project/records/BillsTreeLevels.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"

#include <QStringDecoder>

namespace
{

// The standard ledger with a three-level branch under chapter 1:
//   200 [1-3] 路基
//     201 [1-3-1] 挖方
//       202 bill 203-1-a  Price 12.345, OrgQuantity 10.12345
//       203 bill 203-1-b  OrgQuantity 1.5
//     204 [1-3-2] 填方
//   210 [1-4] 路面
LedgerRows ledgerWithBranch()
{
    LedgerRows rows = standardLedger();
    rows.add(200, 1, QStringLiteral("1-3"), {}, QStringLiteral("路基"));
    rows.add(201, 200, QStringLiteral("1-3-1"), {}, QStringLiteral("挖方"));
    rows.add(202, 201, {}, QStringLiteral("203-1-a"), QStringLiteral("挖土方𠀀"))
        .with("Units", QStringLiteral("m3"))
        .with("Price", 12.345)
        .with("OrgQuantity", 10.12345)
        .with("OrgTotalPrice", 124.97)
        .with("Quantity", 10.12345)
        .with("TotalPrice", 124.97)
        .with("DrawingCode", QStringLiteral("S-1"));
    rows.add(203, 201, {}, QStringLiteral("203-1-b")).with("OrgQuantity", 1.5).with("Quantity", 1.5);
    rows.add(204, 200, QStringLiteral("1-3-2"), {}, QStringLiteral("填方"));
    rows.add(210, 1, QStringLiteral("1-4"), {}, QStringLiteral("路面"));
    return rows;
}

// The shape of a subtree: code and name of each node, indented by depth.
QStringList shapeOf(const TndIDTreeNode* node, int depth = 0)
{
    const auto* record = static_cast<const TBillsRecord*>(node->GetRecord());
    QStringList lines { QString(depth * 2, QLatin1Char(' ')) + record->Code()->AsString() + QLatin1Char('|')
        + record->B_Code()->AsString() + QLatin1Char('|') + record->Name()->AsString() };
    for (const TndIDTreeNode* child : node->Children())
        lines += shapeOf(child, depth + 1);
    return lines;
}

TndIDTreeNode* nodeOf(LedgerTender& tender, int id)
{
    return tender.compile->Tree().FindNode(id);
}

// A document with the given BillsBlockNode lines.
QByteArray documentOf(const QString& nodes)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<BillsBlock_M><BillsBlockNodes>") + nodes
        + QStringLiteral("</BillsBlockNodes></BillsBlock_M>"))
        .toUtf8();
}

QString nodeXml(int id, int parent, int next, const QString& price = QStringLiteral("1"))
{
    QString xml = QStringLiteral("<BillsBlockNode ID=\"%1\" ParentID=\"%2\" NextSiblingID=\"%3\" CalcType=\"0\"")
                      .arg(id)
                      .arg(parent)
                      .arg(next);
    for (const char* name : { "Price", "OrgQuantity", "OrgTotalPrice", "MisQuantity", "MisTotalPrice", "OthQuantity",
             "OthTotalPrice", "Quantity", "TotalPrice", "DgnQuantity1", "DgnQuantity2" })
        xml += QStringLiteral(" %1=\"%2\"")
                   .arg(QString::fromLatin1(name), QLatin1String(name) == QLatin1String("Price") ? price : "0");
    return xml + QStringLiteral(" Name=\"n%1\"/>").arg(id);
}

} // namespace

TEST(BillsClipboard, ThreeLevelBlockPastesAsChildIntoAnotherTender)
{
    ScriptedInteraction ui;
    LedgerTender source(RoundingDigits { 5, 3, 2 });
    source.open(ledgerWithBranch());
    LedgerTender target(RoundingDigits { 2, 2, 0 });
    target.open(standardLedger());

    const QByteArray block = TBillsClipboard(*source.bills).CopyBlock(nodeOf(source, 200), 5);
    // The document declares GB2312 and carries the name outside it in GBK's
    // superset, so it survives.
    EXPECT_TRUE(block.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));
    EXPECT_FALSE(block.contains("挖土方"));

    TndIDTreeNode* pasted = TBillsClipboard(*target.bills).Paste(nodeOf(target, 110), BillsPasteMode::Child, block);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Parent(), nodeOf(target, 110));
    EXPECT_EQ(shapeOf(pasted), shapeOf(nodeOf(source, 200)));
    // New IDs, none of the source's.
    for (int i = pasted->FlatIndex(); i <= pasted->FlatIndex() + pasted->GetDescendantCount(); ++i) {
        const int id = target.compile->Tree().GetItem(i)->ID();
        EXPECT_GE(id, 100);
        EXPECT_TRUE(id < 200 || id > 210) << id;
    }
    const TBillsRecord* bill = static_cast<TBillsRecord*>(pasted->GetChild(0)->GetChild(0)->GetRecord());
    EXPECT_EQ(bill->B_Code()->AsString(), QStringLiteral("203-1-a"));
    EXPECT_EQ(bill->Name()->AsString(), QStringLiteral("挖土方𠀀"));
    EXPECT_EQ(bill->Units()->AsString(), QStringLiteral("m3"));
    EXPECT_EQ(bill->DrawingCode()->AsString(), QStringLiteral("S-1"));
    // Quantities and amounts to the target's digits; the price as it was.
    EXPECT_DOUBLE_EQ(bill->OrgQuantity()->AsFloat(), 10.12);
    EXPECT_DOUBLE_EQ(bill->Quantity()->AsFloat(), 10.12);
    EXPECT_DOUBLE_EQ(bill->OrgTotalPrice()->AsFloat(), 125);
    EXPECT_DOUBLE_EQ(bill->Price()->AsFloat(), 12.345);
}

TEST(BillsClipboard, AdjacentSiblingsPasteInOrderAfterTheTarget)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(ledgerWithBranch());
    // Rows of 201 (with its two bills) and 204: four rows.
    const QByteArray block = TBillsClipboard(*tender.bills).CopyBlock(nodeOf(tender, 201), 4);
    TBillsClipboard paste(*tender.bills);
    TndIDTreeNode* first = paste.Paste(nodeOf(tender, 101), BillsPasteMode::After, block);
    ASSERT_EQ(paste.Nodes().size(), 4u);

    const TndIDTreeNode* item = nodeOf(tender, 100);
    QStringList children;
    for (const TndIDTreeNode* child : item->Children())
        children << static_cast<TBillsRecord*>(child->GetRecord())->Name()->AsString();
    EXPECT_EQ(children.mid(0, 4),
        (QStringList {
            QStringLiteral("节点101"), QStringLiteral("挖方"), QStringLiteral("填方"), QStringLiteral("节点102") }));
    EXPECT_EQ(first->GetChildCount(), 2);
}

TEST(BillsClipboard, BeforeTheTargetAndOnAChapterKeepTheShape)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(ledgerWithBranch());
    const QByteArray block = TBillsClipboard(*tender.bills).CopyBlock(nodeOf(tender, 200), 1);

    TndIDTreeNode* before = TBillsClipboard(*tender.bills).Paste(nodeOf(tender, 210), BillsPasteMode::Before, block);
    EXPECT_EQ(before->GetNextSibling(), nodeOf(tender, 210));
    EXPECT_EQ(shapeOf(before), shapeOf(nodeOf(tender, 200)));

    // With a chapter selected new nodes go into the chapter; the block's own
    // levels still hold.
    tender.compile->Tree().SetSelectedIndex(nodeOf(tender, 7)->FlatIndex());
    TndIDTreeNode* onChapter = TBillsClipboard(*tender.bills).Paste(nodeOf(tender, 54), BillsPasteMode::After, block);
    EXPECT_EQ(onChapter->Parent(), nodeOf(tender, 7));
    EXPECT_EQ(shapeOf(onChapter), shapeOf(nodeOf(tender, 200)));
}

// The block is XML: tab and line breaks travel in it, other control
// characters cannot. Those are never lost without a word: the copy names the
// bills that had them, and the rest of each text arrives.
TEST(BillsClipboard, ControlCharactersTravelOrTheCopySaysTheyCannot)
{
    struct Case {
        const char* what;
        QString name; // of bill 202, copied
        QString pasted;
        bool warned;
    };
    const QString plain = QStringLiteral("挖土方");
    const Case cases[] = {
        { "plain", plain, plain, false },
        { "tab", QStringLiteral("挖\t土方"), QStringLiteral("挖\t土方"), false },
        { "line breaks", QStringLiteral("挖\r\n土方"), QStringLiteral("挖\r\n土方"), false },
        { "start of heading", QStringLiteral("挖\x01土方"), plain, true },
        { "vertical tab", QStringLiteral("挖\x0b土方"), plain, true },
        { "unit separator", QStringLiteral("挖土方\x1f"), plain, true },
        { "non-character U+FFFF", QStringLiteral("挖土") + QChar(0xFFFF) + QStringLiteral("方"), plain, true },
        { "lone surrogate", QStringLiteral("挖土方") + QChar(0xD800), plain, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInteraction ui;
        LedgerTender tender;
        LedgerRows rows = ledgerWithBranch();
        tender.open(rows);
        static_cast<TBillsRecord*>(nodeOf(tender, 202)->GetRecord())->Name()->SetAsString(c.name);
        const QByteArray block = TBillsClipboard(*tender.bills).CopyBlock(nodeOf(tender, 202), 1);
        if (c.warned) {
            ASSERT_EQ(ui.texts(IUserInteraction::Kind::Warning).size(), 1);
            EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Warning).front().contains(QStringLiteral("203-1-a 挖土方")));
        } else {
            EXPECT_TRUE(ui.messages().isEmpty());
        }
        TndIDTreeNode* pasted = TBillsClipboard(*tender.bills).Paste(nodeOf(tender, 203), BillsPasteMode::After, block);
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(static_cast<TBillsRecord*>(pasted->GetRecord())->Name()->AsString(), c.pasted);
    }
}

TEST(BillsClipboard, EmptyRowsCopyAnEmptyBlockThatPastesNothing)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(standardLedger());
    const int count = tender.compile->Tree().GetCount();
    const QByteArray block = TBillsClipboard(*tender.bills).CopyBlock(nullptr, 3);
    EXPECT_EQ(TBillsClipboard(*tender.bills).Paste(nodeOf(tender, 100), BillsPasteMode::Child, block), nullptr);
    EXPECT_EQ(tender.compile->Tree().GetCount(), count);
}

TEST(BillsClipboard, FloatsAreCLocaleTextAndReadBack)
{
    ScriptedInteraction ui;
    LedgerTender tender(RoundingDigits { 6, 4, 2 });
    tender.open(ledgerWithBranch());
    TBillsClipboard copy(*tender.bills);
    const QByteArray block = copy.CopyBlock(nodeOf(tender, 202), 1);
    EXPECT_TRUE(block.contains("Price=\"12.345\"")) << block.constData();
    EXPECT_TRUE(block.contains("OrgQuantity=\"10.12345\""));
    TBillsClipboard read(*tender.bills);
    read.LoadXml(block);
    ASSERT_EQ(read.Nodes().size(), 1u);
    EXPECT_DOUBLE_EQ(read.Nodes()[0].OrgQuantity, 10.12345);
    EXPECT_EQ(read.Nodes()[0].Name, QStringLiteral("挖土方𠀀"));
}

// Blocks that must be refused whole, with the ledger as it was.
TEST(BillsClipboard, BadBlocksAreRefusedBeforeAnyChange)
{
    struct Case {
        const char* what;
        QByteArray document;
    };
    const Case cases[] = {
        { "a child that is its own parent's sibling", documentOf(nodeXml(1, -1, -1) + nodeXml(2, 1, 1)) },
        { "a node that is its own child", documentOf(nodeXml(1, 1, -1)) },
        { "a sibling chain that loops", documentOf(nodeXml(1, -1, 2) + nodeXml(2, -1, 3) + nodeXml(3, -1, 2)) },
        { "a price that is no number", documentOf(nodeXml(1, -1, -1) + nodeXml(2, 1, -1, QStringLiteral("abc"))) },
        { "an infinite price", documentOf(nodeXml(1, -1, -1, QStringLiteral("inf"))) },
        { "a missing number", documentOf(QStringLiteral("<BillsBlockNode ID=\"1\"/>")) },
        { "another root", QByteArray("<?xml version=\"1.0\"?><Other><BillsBlockNodes/></Other>") },
        { "broken XML", documentOf(nodeXml(1, -1, -1)).left(60) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInteraction ui;
        LedgerTender tender;
        tender.open(standardLedger());
        const int count = tender.compile->Tree().GetCount();
        TBillsClipboard paste(*tender.bills);
        EXPECT_THROW(paste.Paste(nodeOf(tender, 110), BillsPasteMode::Child, c.document), EQmError);
        EXPECT_EQ(tender.compile->Tree().GetCount(), count);
    }
}

// A block whose bills' figures, or whose sums in its items or in the items it
// goes below, the target tender's digits cannot hold is refused before any
// change, naming the bill or the item and the sum.
TEST(BillsClipboard, ABlockWhoseFiguresOrSumsGoBeyondTheDigitsIsRefusedNamingTheItem)
{
    // An item (code) or a bill (bill code) priced by its quantity.
    const auto node = [](int id, int parent, int next, const char* code, const char* bCode, const char* price,
                          const char* quantity) {
        return QStringLiteral("<BillsBlockNode ID=\"%1\" ParentID=\"%2\" NextSiblingID=\"%3\" CalcType=\"0\" "
                              "Code=\"%4\" B_Code=\"%5\" Name=\"n%1\" Price=\"%6\" OrgQuantity=\"%7\" "
                              "OrgTotalPrice=\"0\" MisQuantity=\"0\" MisTotalPrice=\"0\" OthQuantity=\"0\" "
                              "OthTotalPrice=\"0\" Quantity=\"%7\" TotalPrice=\"0\" DgnQuantity1=\"0\" "
                              "DgnQuantity2=\"0\"/>")
            .arg(id)
            .arg(parent)
            .arg(next)
            .arg(QLatin1String(code), QLatin1String(bCode), QLatin1String(price), QLatin1String(quantity));
    };
    struct Case {
        const char* what;
        QByteArray document;
        const char* message;
    };
    const Case cases[] = {
        { "a bill's price", documentOf(node(1, -1, -1, "", "203-1", "1e200", "1")),
            "清单“203-1 n1”：单价超出允许范围" },
        { "a bill's amount", documentOf(node(1, -1, -1, "", "203-1", "1e10", "1e6")),
            "清单“203-1 n1”：金额超出允许范围" },
        { "two bills under an item of the block",
            documentOf(node(1, -1, -1, "1-2-1", "", "0", "0") + node(2, 1, 3, "", "203-1", "1e8", "6e6")
                + node(3, 1, -1, "", "203-2", "1e8", "6e6")),
            "项目节“1-2-1 n1”的金额合计将为1200000000000000。金额超出允许范围" },
        { "two bills under the target",
            documentOf(node(2, -1, 3, "", "203-1", "1e8", "6e6") + node(3, -1, -1, "", "203-2", "1e8", "6e6")),
            "项目节“1-2 节点110”的金额合计将为1200000000000000。金额超出允许范围" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInteraction ui;
        LedgerTender tender;
        tender.open(standardLedger());
        const int count = tender.compile->Tree().GetCount();
        const double total = tender.number(1, "TotalPrice");
        try {
            TBillsClipboard(*tender.bills).Paste(nodeOf(tender, 110), BillsPasteMode::Child, c.document);
            ADD_FAILURE() << "the block was pasted";
        } catch (const EQmError& error) {
            EXPECT_TRUE(error.userMessage().startsWith(QString::fromUtf8(c.message)))
                << error.userMessage().toStdString();
        }
        EXPECT_EQ(tender.compile->Tree().GetCount(), count);
        EXPECT_EQ(tender.number(1, "TotalPrice"), total);
    }
}

// Blocks whose links leave nodes outside the walk from the first node: each
// would lose those nodes without a word, so each is refused whole.
TEST(BillsClipboard, BlocksThatWouldPasteOnlyInPartAreRefusedWhole)
{
    struct Case {
        const char* what;
        QString nodes;
        int left; // nodes the links do not reach
    };
    const Case cases[] = {
        { "two roots", nodeXml(1, -1, -1) + nodeXml(2, -1, -1) + nodeXml(3, 2, -1), 2 },
        { "a node whose parent is not in the block", nodeXml(1, -1, -1) + nodeXml(2, 1, -1) + nodeXml(3, 99, -1), 1 },
        { "a sibling link to a missing ID", nodeXml(1, -1, 5) + nodeXml(2, -1, -1), 1 },
        { "a child chain that starts after its head", nodeXml(1, -1, -1) + nodeXml(3, 1, -1) + nodeXml(2, 1, 3), 1 },
        { "an ID twice", nodeXml(1, -1, 2) + nodeXml(2, -1, -1) + nodeXml(2, -1, -1), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInteraction ui;
        LedgerTender tender;
        tender.open(standardLedger());
        const int count = tender.compile->Tree().GetCount();
        try {
            TBillsClipboard(*tender.bills).Paste(nodeOf(tender, 110), BillsPasteMode::Child, documentOf(c.nodes));
            ADD_FAILURE() << "pasted";
        } catch (const EQmError& error) {
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("共有%1个节点无法接入，未粘贴").arg(c.left)))
                << error.userMessage().toStdString();
        }
        EXPECT_EQ(tender.compile->Tree().GetCount(), count);
    }

    // The last copied sibling still names its next sibling in the source
    // tree, which is not in the block: the block pastes whole.
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(standardLedger());
    const int count = tender.compile->Tree().GetCount();
    TBillsClipboard paste(*tender.bills);
    paste.Paste(nodeOf(tender, 110), BillsPasteMode::Child, documentOf(nodeXml(1, 7, 2) + nodeXml(2, 7, 77)));
    EXPECT_EQ(tender.compile->Tree().GetCount(), count + 2);
}

// A block may not take the ledger deeper than it may go. Under node 110
// (level 2) the first pasted node can land on level 3: a chain of 98 nodes
// fits, chains of 99 and more do not.
TEST(BillsClipboard, AChainTooDeepForTheLedgerIsRefusedBeforeAnyChange)
{
    const struct {
        int nodes;
        bool pastes;
    } cases[] = { { kMaxBillsTreeLevels - 2, true }, { kMaxBillsTreeLevels - 1, false }, { 5000, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nodes);
        ScriptedInteraction ui;
        LedgerTender tender;
        tender.open(standardLedger());
        const int count = tender.compile->Tree().GetCount();
        QString chain;
        for (int i = 1; i <= c.nodes; ++i)
            chain += nodeXml(i, i - 1, -1);
        TBillsClipboard paste(*tender.bills);
        if (c.pastes) {
            ASSERT_NE(paste.Paste(nodeOf(tender, 110), BillsPasteMode::Child, documentOf(chain)), nullptr);
            tender.compile->CalculateAll();
            EXPECT_EQ(tender.compile->Tree().GetCount(), count + c.nodes);
            EXPECT_EQ(DeepestLevel(tender.compile->Tree()), kMaxBillsTreeLevels);
            continue;
        }
        try {
            paste.Paste(nodeOf(tender, 110), BillsPasteMode::Child, documentOf(chain));
            ADD_FAILURE() << "pasted";
        } catch (const EQmError& error) {
            EXPECT_EQ(error.userMessage(),
                QStringLiteral("粘贴后台账将深达%1层，超过了最多100层的限制，未粘贴。").arg(c.nodes + 2));
        }
        EXPECT_EQ(tender.compile->Tree().GetCount(), count);
    }
}

TEST(BillsClipboard, BlocksOverTheLimitAreRefused)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(standardLedger());
    // Valid nodes, each the next sibling of the one before, one too many.
    QString nodes;
    for (int i = 1; i <= TBillsClipboard::kMaxBlockNodes + 1; ++i)
        nodes += nodeXml(i, -1, i + 1);
    const int count = tender.compile->Tree().GetCount();
    try {
        TBillsClipboard(*tender.bills).Paste(nodeOf(tender, 110), BillsPasteMode::Child, documentOf(nodes));
        FAIL() << "no error";
    } catch (const EQmError& error) {
        EXPECT_TRUE(error.userMessage().contains(QString::number(TBillsClipboard::kMaxBlockNodes)));
    }
    EXPECT_EQ(tender.compile->Tree().GetCount(), count);
}
