// Change orders copied as a block out of one tender and pasted into another:
// fresh IDs and codes, the values and the tender's digits, and the checks
// that refuse a bad block before anything changes.

#include "measure/changes/TBGLClipboard.h"

#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/IChangeOrderOwner.h"
#include "measure/changes/TBGLData.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/storage/TUpdateDB.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Stands in for the tender that owns the change orders. Only the digits can vary: a test may set
// them after the data is open, and the next paste rounds by the new ones.
class Owner final : public IChangeOrderOwner
{
public:
    // In the order quantity, price, amount: with { 2, 1, 0 } the rounding test gets 100.01, 12.3
    // and 1235.
    RoundingDigits digits { 3, 2, 0 };
    RoundingDigits ChangeOrderDigits() const override { return digits; }
    int ViewedPhase() const override { return 1; }
    // No ledger bill is ever found, so what a pasted bill holds in these tests cannot come from
    // the ledger.
    std::optional<TLedgerBillInfo> FindLedgerBill(const QString&) const override { return std::nullopt; }
    int PostGetInfoJson(const QString&, const QStringList&, QString&) override { return 1; }
};

// One tender's change orders over its own database.
struct Tender {
    // The steps build on each other: Update creates the tables, the SQL fills them, and only then
    // does data open over them. The checks here are EXPECT because gtest's ASSERT macros return
    // from the function, which a constructor does not allow.
    explicit Tender(const char* sql)
        : db(SqlDatabase::open(QDir(dir.path()).filePath(QStringLiteral("Main.dat"))))
    {
        EXPECT_TRUE(TUpdateProjectDB().Update(db));
        // The seed SQL holds Chinese text as UTF-8 bytes, hence the explicit conversion.
        db.exec(QString::fromUtf8(sql));
        data.Open(db);
    }
    // Reads through the tender's own record sets rather than by SQL, so a test sees what data
    // holds after a paste.
    QVariant stored(TRecordSet& rows, int id, const char* column)
    {
        return rows.Lookup(QStringLiteral("ID"), id, QString::fromLatin1(column));
    }
    QVariant order(int id, const char* column) { return stored(data.cdsBGL(), id, column); }
    QVariant bill(int id, const char* column) { return stored(data.cdsBGBills(), id, column); }
    // Every row as text, to tell that nothing changed.
    QStringList rows()
    {
        // Walks both record sets from First to Eof, which moves their cursors; a test that checks
        // a cursor must do so without calling this before.
        QStringList lines;
        for (TRecordSet* set : { &data.cdsBGL(), &data.cdsBGBills() })
            for (set->First(); !set->Eof(); set->Next()) {
                QStringList values;
                for (int i = 0; i < set->FieldCount(); ++i)
                    values << set->Fields(i)->AsString();
                lines << values.join(QLatin1Char('|'));
            }
        return lines;
    }
    // The IDs of the bills of an order, in ID order.
    QList<int> billsOf(int orderID)
    {
        // Scans all bills and keeps those whose BGID matches. Nothing is sorted here: the ID order
        // is the order in which the record set is walked, and tests that index the result, such as
        // bills[2], depend on it.
        QList<int> ids;
        TRecordSet& bills = data.cdsBGBills();
        for (bills.First(); !bills.Eof(); bills.Next())
            if (bills.FieldByName(QStringLiteral("BGID")).AsInteger() == orderID)
                ids << bills.FieldByName(QStringLiteral("ID")).AsInteger();
        return ids;
    }

    // The order of these members matters. The database file lies in dir, and data is built on
    // owner, so each must be constructed after what it uses. Destruction runs backwards: data goes
    // first and the directory is removed last.
    QTemporaryDir dir;
    SqlDatabase db;
    Owner owner;
    TBGLData data { owner };
};

// The source: BG-1 with three bills, YD-2 from the web service with one,
// BG-3 without bills, in view (ID) order.
const char* const kSource
    = "INSERT INTO BGL (ID, Code, Name, TotalPrice, Pos_Reason, Direction, DrawingCode, ApprovalCode, BGLType,"
      " CreatePhaseID, ExecutionRate, IsCloud, WebID) VALUES "
      "(1, 'BG-1', '路基加宽\"<&>', 1650, '桩号K1+200 左侧加宽', '增加挖方', 'S-01', '交批〔2024〕5号', '较大', 1, 10, "
      "0, 0),"
      "(2, 'YD-2', '桥梁变更', 800, '', '', '', '', '一般', 2, 0, 1, 77),"
      "(3, 'BG-3', '排水', 0, '', '', '', '', '', 2, 0, 0, 0);"
      "INSERT INTO BGBills (ID, BGID, B_Code, Name, Units, Price, Quantity, TotalPrice, UsedQuantity) VALUES "
      "(1, 1, '203-1', '挖土方', 'm3', 10, 100, 1000, 15), (2, 1, '204-1', '填方', 'm3', 5, 100, 500, 0),"
      "(3, 2, '401-1', '桥面', 'm2', 8, 100, 800, 0), (4, 1, '205-1a', '护坡', 'm2', 1.5, 100, 150, 0);";

// The target already holds BG-1 and IDs up to 9 with a gap, and bills up to 12.
const char* const kTarget = "INSERT INTO BGL (ID, Code, Name, TotalPrice, CreatePhaseID) VALUES "
                            "(1, 'BG-1', '原有', 0, 1), (9, 'BG-9', '原有', 0, 1);"
                            "INSERT INTO BGBills (ID, BGID, B_Code, Name, Units, Price, Quantity, TotalPrice) VALUES "
                            "(12, 9, '203-1', '挖土方', 'm3', 10, 1, 10);";

// Gives each test two tenders with separate databases, so IDs and codes of one can clash with the
// other's only through a paste. ui is handed to nobody, yet the warnings of a copy arrive in it;
// it is declared first so that it outlives both tenders.
class ChangeOrderBlock : public testing::Test
{
protected:
    ScriptedInteraction ui;
    Tender source { kSource };
    Tender target { kTarget };
};

TEST_F(ChangeOrderBlock, PastesIntoAnotherTenderWithFreshIDsAndCodes)
{
    // CopyBlock takes the first view row and the number of rows, here all three orders. The second
    // argument of PasteBlock is the period that becomes the CreatePhaseID of the pasted orders.
    const QByteArray block = TBGLClipboard(source.data).CopyBlock(0, 3);
    const std::vector<int> ids = TBGLClipboard(target.data).PasteBlock(block, 2);
    ASSERT_EQ(ids.size(), 3u);
    // Starts with the IDs the target already has, so one loop shows that the new IDs avoid those
    // and also differ from each other.
    QSet<int> seen { 1, 9 };
    for (int id : ids) {
        EXPECT_FALSE(seen.contains(id)) << id;
        seen.insert(id);
    }

    // The target has a BG-1 of its own, so the pasted one gets a suffix; YD-2 and BG-3 are free
    // there and keep their codes.
    EXPECT_EQ(target.order(ids[0], "Code").toString(), QStringLiteral("BG-1[1]"));
    EXPECT_EQ(target.order(ids[1], "Code").toString(), QStringLiteral("YD-2"));
    EXPECT_EQ(target.order(ids[2], "Code").toString(), QStringLiteral("BG-3"));
    EXPECT_EQ(target.order(ids[0], "Name").toString(), QStringLiteral("路基加宽\"<&>"));
    EXPECT_EQ(target.order(ids[0], "Pos_Reason").toString(), QStringLiteral("桩号K1+200 左侧加宽"));
    EXPECT_EQ(target.order(ids[0], "Direction").toString(), QStringLiteral("增加挖方"));
    EXPECT_EQ(target.order(ids[0], "ApprovalCode").toString(), QStringLiteral("交批〔2024〕5号"));
    EXPECT_EQ(target.order(ids[0], "BGLType").toString(), QStringLiteral("较大"));
    EXPECT_DOUBLE_EQ(target.order(ids[0], "TotalPrice").toDouble(), 1650);
    // The order was created in period 1 of the source; the 2 comes from the paste.
    EXPECT_EQ(target.order(ids[0], "CreatePhaseID").toInt(), 2);
    // What the measurement drew and what came from the web service stay behind.
    EXPECT_TRUE(target.order(ids[0], "ExecutionRate").isNull());
    EXPECT_FALSE(target.order(ids[1], "IsCloud").toBool());

    const QList<int> bills = target.billsOf(ids[0]);
    ASSERT_EQ(bills.size(), 3);
    // 12 is the one bill ID in use in the target.
    QSet<int> billIDs { 12 };
    for (int id : bills) {
        EXPECT_FALSE(billIDs.contains(id)) << id;
        billIDs.insert(id);
    }
    EXPECT_EQ(target.bill(bills[0], "B_Code").toString(), QStringLiteral("203-1"));
    // The third bill of BG-1 has ID 4 in the source, since ID 3 belongs to YD-2. Finding 205-1a
    // here shows that bills follow their order and keep their sequence.
    EXPECT_EQ(target.bill(bills[2], "B_Code").toString(), QStringLiteral("205-1a"));
    EXPECT_DOUBLE_EQ(target.bill(bills[2], "Price").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(target.bill(bills[0], "Quantity").toDouble(), 100);
    EXPECT_DOUBLE_EQ(target.bill(bills[0], "TotalPrice").toDouble(), 1000);
    // The source bill has 15 used; a pasted bill starts with no used quantity at all, not with 0.
    EXPECT_TRUE(target.bill(bills[0], "UsedQuantity").isNull());
    EXPECT_EQ(target.billsOf(ids[1]).size(), 1);
    EXPECT_TRUE(target.billsOf(ids[2]).isEmpty());
}

TEST_F(ChangeOrderBlock, PastingTwiceCountsTheCodeOn)
{
    // The block is pasted back into the tender it came from, where BG-1 itself is taken. The first
    // paste therefore gets [1], and the second finds [1] taken as well and gets [2].
    const QByteArray block = TBGLClipboard(source.data).CopyBlock(0, 1);
    const std::vector<int> first = TBGLClipboard(source.data).PasteBlock(block, 2);
    const std::vector<int> second = TBGLClipboard(source.data).PasteBlock(block, 2);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(source.order(first[0], "Code").toString(), QStringLiteral("BG-1[1]"));
    EXPECT_EQ(source.order(second[0], "Code").toString(), QStringLiteral("BG-1[2]"));
    EXPECT_NE(first[0], second[0]);
    const QList<int> a = source.billsOf(first[0]);
    const QList<int> b = source.billsOf(second[0]);
    ASSERT_EQ(a.size(), 3);
    ASSERT_EQ(b.size(), 3);
    // 1 to 4 are all the bill IDs of the source, including the one of YD-2, so a new bill may
    // replace neither a seeded bill nor one of the first paste.
    for (int id : b)
        EXPECT_FALSE(a.contains(id) || QList<int>({ 1, 2, 3, 4 }).contains(id)) << id;
    // The source order keeps its own bills.
    EXPECT_EQ(source.billsOf(1), QList<int>({ 1, 2, 4 }));
}

TEST_F(ChangeOrderBlock, CopiesOnlyTheOrdersThatExist)
{
    // The object is kept in a variable because Nodes holds the copied orders after CopyBlock
    // returns.
    TBGLClipboard copy(source.data);
    copy.CopyBlock(1, 5); // from YD-2 into the grid's extension row
    // Five rows are asked for from row 1 on, but only rows 1 and 2 hold orders; the rest are
    // skipped without an error.
    ASSERT_EQ(copy.Nodes().size(), 2u);
    EXPECT_EQ(copy.Nodes()[0].Code, QStringLiteral("YD-2"));
    EXPECT_EQ(copy.Nodes()[1].Code, QStringLiteral("BG-3"));
    EXPECT_TRUE(copy.Nodes()[1].Bills.empty());
    // The view's own cursor did not move.
    EXPECT_EQ(source.data.cdsBGLView().FieldByName(QStringLiteral("ID")).AsInteger(), 1);

    // A block copied from below the last order holds none and pastes none.
    const QByteArray empty = TBGLClipboard(source.data).CopyBlock(3, 2);
    // An empty block is still a valid document: it pastes nothing and returns no IDs instead of
    // raising an error.
    EXPECT_TRUE(TBGLClipboard(target.data).PasteBlock(empty, 2).empty());
    EXPECT_EQ(target.data.cdsBGL().RecordCount(), 2);
}

TEST_F(ChangeOrderBlock, WritesGbkTextAndReadsItBack)
{
    const QByteArray block = TBGLClipboard(source.data).CopyBlock(0, 1);
    EXPECT_TRUE(block.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));
    // GB18030 is a superset of GB2312, so it decodes whatever the declared encoding covers and
    // more.
    QStringDecoder gbk("GB18030");
    const QString text = gbk.decode(block);
    // Asked only after the decode, because the decoder records errors while it converts.
    EXPECT_FALSE(gbk.hasError());
    EXPECT_TRUE(text.contains(QStringLiteral("<BGLBlock_M>")));
    // Compares raw bytes: the name must stand in the block as encoded text, not as numeric
    // character references, which would decode just as well.
    EXPECT_TRUE(block.contains(QByteArray(QStringEncoder("GB18030").encode(QStringLiteral("路基加宽")))));
    EXPECT_TRUE(text.contains(QStringLiteral("<BGBill B_Code=\"205-1a\"")));

    TBGLClipboard read(target.data);
    // LoadXml fills Nodes without a paste, so the parsed values can be checked before any rounding
    // or renaming.
    read.LoadXml(block);
    ASSERT_EQ(read.Nodes().size(), 1u);
    // The quote, the angle brackets and the ampersand are XML markup, so the name survives only if
    // it is escaped on writing and restored on reading.
    EXPECT_EQ(read.Nodes()[0].Name, QStringLiteral("路基加宽\"<&>"));
    EXPECT_DOUBLE_EQ(read.Nodes()[0].Bills[2].Price, 1.5);
}

// Tab and line breaks travel in the block; other control characters cannot,
// and the copy names the orders that lose them.
TEST_F(ChangeOrderBlock, ControlCharactersTravelOrTheCopySaysTheyCannot)
{
    // SQLite's char() puts the control characters in: 1 in the order's name, 31 in a bill's name,
    // and 9, the tab, in Direction.
    Tender odd { "INSERT INTO BGL (ID, Code, Name, TotalPrice, Direction, CreatePhaseID) VALUES "
                 "(1, 'BG-1', '路基' || char(1) || '加宽', 10, '增加' || char(9) || '挖方', 1);"
                 "INSERT INTO BGBills (ID, BGID, B_Code, Name, Units, Price, Quantity, TotalPrice) VALUES "
                 "(1, 1, '203-1', '挖' || char(31) || '土方', 'm3', 1, 10, 10);" };
    const QByteArray block = TBGLClipboard(odd.data).CopyBlock(0, 1);
    // Two texts lose a character, one in the order and one in its bill, but the user gets a single
    // warning.
    ASSERT_EQ(ui.texts(IUserInteraction::Kind::Warning).size(), 1);
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Warning).front().contains(QStringLiteral("BG-1 路基加宽")));
    TBGLClipboard read(target.data);
    read.LoadXml(block);
    ASSERT_EQ(read.Nodes().size(), 1u);
    EXPECT_EQ(read.Nodes()[0].Name, QStringLiteral("路基加宽"));
    // XML readers turn a raw tab in an attribute value into a space, so text kept in an attribute
    // must carry it as a character reference to come back as a tab.
    EXPECT_EQ(read.Nodes()[0].Direction, QStringLiteral("增加\t挖方"));
    EXPECT_EQ(read.Nodes()[0].Bills[0].Name, QStringLiteral("挖土方"));
}

TEST_F(ChangeOrderBlock, RoundsToTheTargetsDigits)
{
    // Set after the tender was opened, so the paste has to ask the owner for the digits rather
    // than rely on those it had at opening.
    target.owner.digits = { 2, 1, 0 };
    // Written by hand to carry more decimals than the target keeps. It is plain ASCII, so its
    // bytes are valid GB2312 as they stand.
    const QByteArray block = "<?xml version=\"1.0\" encoding=\"GB2312\"?><BGLBlock_M><BGLBlockNodes>"
                             "<BGLNode Code=\"R-1\" TotalPrice=\"1234.56\">"
                             "<BGBill B_Code=\"203-1\" Price=\"12.345\" Quantity=\"100.005\" TotalPrice=\"1234.56\"/>"
                             "</BGLNode></BGLBlockNodes></BGLBlock_M>";
    const std::vector<int> ids = TBGLClipboard(target.data).PasteBlock(block, 1);
    ASSERT_EQ(ids.size(), 1u);
    const int bill = target.billsOf(ids[0]).value(0);
    EXPECT_DOUBLE_EQ(target.bill(bill, "Price").toDouble(), 12.3);
    // The double nearest to 100.005 lies slightly below it, so cutting at the binary value would
    // give 100.00; the decimal half has to round up.
    EXPECT_DOUBLE_EQ(target.bill(bill, "Quantity").toDouble(), 100.01);
    // The block's own amount is rounded, 1234.56 to 1235. It is not worked out again from the
    // rounded figures, as 12.3 * 100.01 would give 1230.
    EXPECT_DOUBLE_EQ(target.bill(bill, "TotalPrice").toDouble(), 1235);
    EXPECT_DOUBLE_EQ(target.order(ids[0], "TotalPrice").toDouble(), 1235);
}

// Wraps order nodes in a complete document. The dtd goes between the XML declaration and the root
// element, the only place where XML allows a DOCTYPE. Unlike a copied block it declares UTF-8, so
// the reader has to follow the declaration.
QByteArray blockOf(const QString& nodes, const QString& dtd = {})
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + dtd.toUtf8()
        + QStringLiteral("<BGLBlock_M><BGLBlockNodes>%1</BGLBlockNodes></BGLBlock_M>").arg(nodes).toUtf8();
}

// Put in front of a bad order in many cases: a paste that wrote orders while still checking would
// leave OK-1 behind. It also makes the bad order the second one, which the messages count from 1.
const QString kGoodOrder = QStringLiteral(
    "<BGLNode Code=\"OK-1\" TotalPrice=\"10\"><BGBill B_Code=\"1\" Price=\"1\" Quantity=\"10\" TotalPrice=\"10\"/>"
    "</BGLNode>");

TEST_F(ChangeOrderBlock, ABadBlockChangesNothing)
{
    // As many bills as a block may have rows; together with the order around them that is one row
    // too many.
    QString many;
    for (int i = 0; i < TBGLClipboard::kMaxBlockRows; ++i)
        many += QStringLiteral("<BGBill B_Code=\"%1\" Price=\"1\" Quantity=\"1\" TotalPrice=\"1\"/>").arg(i);
    // Some cases sit on a fine line. "inf" is refused although number parsers often accept it.
    // 203-1a and 203-1A count as the same bill code, while order codes are compared exactly. Two
    // amounts of 6e14 add up to 1.2e15, more than the 1e15 refused for a single order, so the sum
    // of the bills is checked too.
    const struct {
        const char* name;
        QByteArray document;
        const char* message; // a part of the error shown
    } cases[] = {
        { "broken XML", blockOf(kGoodOrder + QStringLiteral("<BGLNode Code=\"X\" TotalPrice=\"1\">")), "有误" },
        { "not a document", QByteArray("变更令"), "有误" },
        { "another root", QByteArray("<BillsBlock_M><BGLBlockNodes/></BillsBlock_M>"), "不是变更令块" },
        { "an order total that is no number",
            blockOf(kGoodOrder + QStringLiteral("<BGLNode Code=\"X\" TotalPrice=\"12a\"/>")),
            "第2个变更令的TotalPrice“12a”不是数字" },
        { "a bill quantity that is no number",
            blockOf(kGoodOrder
                + QStringLiteral("<BGLNode Code=\"X\" TotalPrice=\"1\"><BGBill B_Code=\"1\" Price=\"1\" "
                                 "Quantity=\"1,5\" TotalPrice=\"1\"/></BGLNode>")),
            "变更令“X”的第1条清单的Quantity“1,5”不是数字" },
        { "an infinite price",
            blockOf(kGoodOrder
                + QStringLiteral("<BGLNode Code=\"X\" TotalPrice=\"1\"><BGBill B_Code=\"1\" Price=\"inf\" "
                                 "Quantity=\"1\" TotalPrice=\"1\"/></BGLNode>")),
            "Price“inf”不是数字" },
        { "a missing number", blockOf(kGoodOrder + QStringLiteral("<BGLNode Code=\"X\"/>")), "TotalPrice“”不是数字" },
        { "an empty code", blockOf(kGoodOrder + QStringLiteral("<BGLNode Code=\" \" TotalPrice=\"1\"/>")),
            "第2个变更令的变更令号为空" },
        { "a code holding ';'", blockOf(kGoodOrder + QStringLiteral("<BGLNode Code=\"A;B\" TotalPrice=\"1\"/>")),
            "含有';'" },
        { "a bill code twice in one order",
            blockOf(QStringLiteral("<BGLNode Code=\"X\" TotalPrice=\"1\">"
                                   "<BGBill B_Code=\"203-1a\" Price=\"1\" Quantity=\"1\" TotalPrice=\"1\"/>"
                                   "<BGBill B_Code=\"203-1A\" Price=\"1\" Quantity=\"1\" TotalPrice=\"1\"/>"
                                   "</BGLNode>")),
            "同编号变更清单" },
        { "an entity that refers to itself",
            blockOf(QStringLiteral("<BGLNode Code=\"&a;\" TotalPrice=\"1\"/>"),
                QStringLiteral("<!DOCTYPE BGLBlock_M [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>")),
            "有误" },
        { "an account number as a bill's quantity",
            blockOf(kGoodOrder
                + QStringLiteral("<BGLNode Code=\"X\" TotalPrice=\"1\"><BGBill B_Code=\"1\" Price=\"1\" "
                                 "Quantity=\"6222021234567890123\" TotalPrice=\"1\"/></BGLNode>")),
            "变更令“X”：数量超出允许范围" },
        { "an order total beyond the digits",
            blockOf(kGoodOrder + QStringLiteral("<BGLNode Code=\"X\" TotalPrice=\"1e15\"/>")),
            "变更令“X”：金额超出允许范围" },
        { "bill amounts whose sum is beyond the digits",
            blockOf(QStringLiteral("<BGLNode Code=\"X\" TotalPrice=\"1\">"
                                   "<BGBill B_Code=\"1\" Price=\"1\" Quantity=\"1\" TotalPrice=\"6e14\"/>"
                                   "<BGBill B_Code=\"2\" Price=\"1\" Quantity=\"1\" TotalPrice=\"6e14\"/>"
                                   "</BGLNode>")),
            "变更令“X”：金额超出允许范围" },
        { "more rows than a block may hold",
            blockOf(QStringLiteral("<BGLNode Code=\"BIG\" TotalPrice=\"1\">%1</BGLNode>").arg(many)), "超过" },
    };
    // Taken once, before the first case, and compared after each, so the case that leaves a row
    // behind is the first to fail.
    const QStringList before = target.rows();
    for (const auto& c : cases) {
        // Adds the case's name to a failure; without it the loop would not tell which block was at
        // fault.
        SCOPED_TRACE(c.name);
        try {
            // If no error is thrown, ADD_FAILURE records it and the loop goes on, whereas FAIL
            // would end the test and hide the remaining cases.
            TBGLClipboard(target.data).PasteBlock(c.document, 1);
            ADD_FAILURE() << "pasted";
        } catch (const EQmError& error) {
            EXPECT_TRUE(error.userMessage().contains(QString::fromUtf8(c.message)))
                << error.userMessage().toStdString();
        }
        EXPECT_EQ(target.rows(), before);
    }
}

TEST_F(ChangeOrderBlock, OrdersOfOneCodeTakeTheFreeNumbersInTurn)
{
    // Leaves a hole in the numbering: BG-1 and BG-1[2] are taken, BG-1[1] is free.
    Tender gaps { "INSERT INTO BGL (ID, Code, Name, TotalPrice, CreatePhaseID) VALUES "
                  "(1, 'BG-1', '原有', 0, 1), (9, 'BG-9', '原有', 0, 1), (20, 'BG-1[2]', '原有', 0, 1);" };
    // Each code is settled with the earlier ones of the same block already counted. BG-1 takes
    // [1], skips the stored [2], then takes [3] and [4]. A pasted BG-1[1] is treated as a whole
    // code, so it gets its own suffix and becomes BG-1[1][1] rather than the next BG-1 number,
    // which leaves [5] for the last BG-1.
    const struct {
        const char* code;
        const char* pasted;
    } cases[] = {
        { "BG-1", "BG-1[1]" }, { "BG-1", "BG-1[3]" }, // BG-1[2] is taken
        { "BG-1", "BG-1[4]" }, { "BG-1[1]", "BG-1[1][1]" }, // pasted just before
        { "BG-9", "BG-9[1]" }, { "BG-1", "BG-1[5]" }, { "NEW", "NEW" }, { "NEW", "NEW[1]" },
        { "bg-1", "bg-1" }, // codes compare exactly
    };
    QString orders;
    for (const auto& c : cases)
        orders += QStringLiteral("<BGLNode Code=\"%1\" TotalPrice=\"1\"/>").arg(QString::fromUtf8(c.code));
    // All orders go in with one paste, so clashes inside a block are tested and not only those
    // with stored orders.
    const std::vector<int> ids = TBGLClipboard(gaps.data).PasteBlock(blockOf(orders), 1);
    ASSERT_EQ(ids.size(), std::size(cases));
    // Relies on PasteBlock returning the IDs in the order of the block, so ids[i] belongs to
    // cases[i].
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(gaps.order(ids[i], "Code").toString(), QString::fromUtf8(cases[i].pasted)) << cases[i].code;
}

} // namespace
