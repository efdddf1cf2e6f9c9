// The change orders and their bills: the rules of typed rows, totals,
// execution rates, the used quantities of selections and the import from
// the web service.

#include "measure/changes/TBGLData.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/IChangeOrderOwner.h"
#include "measure/changes/TBGLSelectInfo.h"
#include "platform/SqlDatabase.h"
#include "project/storage/TUpdateDB.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using Kind = IUserInteraction::Kind;

// Runs TBGLData against a small project database and a scripted owner, checking how change orders
// and their bills react to typed edits, deletions, imports and selections. Tests move the order
// view first and then the bill view, which shows the bills of the current order, edit through the
// fields and post. A refusal shows up as an EAbort on posting, with its message collected in the
// scripted interaction, or as an EQmError on deleting. The owner supplies rounding digits, the
// viewed phase, ledger data and the answers of the web service, and tests alter it to steer an
// outcome. Opening the data again without saving brings back the rows of the database, which lets
// the table-driven tests share one fixture.
class FakeOwner final : public IChangeOrderOwner
{
public:
    // Quantities and prices keep two decimals and amounts none, so 123.5 becomes 124 as an amount.
    // The expected totals below depend on these digits.
    RoundingDigits digits { 2, 2, 0 };
    int phase = 3;
    // Keys must be inserted in upper case, because FindLedgerBill converts the code it is asked
    // for to upper case before looking it up.
    QHash<QString, TLedgerBillInfo> ledger;
    int webAnswer = 1;
    QStringList requests;

    RoundingDigits ChangeOrderDigits() const override { return digits; }
    int ViewedPhase() const override { return phase; }
    std::optional<TLedgerBillInfo> FindLedgerBill(const QString& bCode) const override
    {
        const auto it = ledger.constFind(bCode.toUpper());
        return it == ledger.constEnd() ? std::nullopt : std::optional<TLedgerBillInfo>(*it);
    }
    int PostGetInfoJson(const QString& path, const QStringList& fields, QString& reply) override
    {
        // The request is kept as one line, the path, a space and the fields joined by an
        // ampersand, so a test can compare the whole traffic as a string list.
        requests.append(path + QLatin1Char(' ') + fields.join(QLatin1Char('&')));
        // Only the answer 1 counts as success and leaves the reply empty. With another answer the
        // reply text ends up as the reason in the message the user sees.
        reply = webAnswer == 1 ? QString() : QStringLiteral("失败");
        return webAnswer;
    }
};

class ChangeOrders : public testing::Test
{
public:
    ChangeOrders()
        : db(SqlDatabase::open(QDir(dir.path()).filePath(QStringLiteral("Main.dat"))))
    {
        // The tables must exist before the INSERT statements below run. EXPECT is used because the
        // ASSERT macros of GoogleTest cannot be used in a constructor.
        EXPECT_TRUE(TUpdateProjectDB().Update(db));
        // Order 1 "BG-1" with two bills, one of them drawn upon; order 2 from
        // the web service; order 3 without bills.
        db.exec(QStringLiteral(
            "INSERT INTO BGL (ID, Code, Name, TotalPrice, CreatePhaseID, ExecutionRate, IsCloud, WebID) VALUES "
            "(1, 'BG-1', '路基加宽', 1500, 1, 10, 0, 0), (2, 'YD-2', '桥梁变更', 800, 2, 0, 1, 77), "
            "(3, 'BG-3', '排水', 0, 4, 0, 0, 0);"
            "INSERT INTO BGBills (ID, BGID, B_Code, Name, Units, Price, Quantity, TotalPrice, UsedQuantity) VALUES "
            "(1, 1, '203-1', '挖土方', 'm3', 10, 100, 1000, 15), (2, 1, '204-1', '填方', 'm3', 5, 100, 500, 0), "
            "(3, 2, '401-1', '桥面', 'm2', 8, 100, 800, 0), (4, 1, '205-1a', '护坡', 'm2', 20, 0, 0, 0);"));
        owner.ledger.insert(QStringLiteral("203-2"), { QStringLiteral("挖石方"), QStringLiteral("m3"), 30 });
        data.Open(db);
    }

    TRecordSet& orders() { return data.cdsBGLView(); }
    TRecordSet& bills() { return data.cdsBGBillsView(); }
    // A failed ASSERT leaves only this helper, not the test that called it. Call this before
    // gotoBill, since moving to another order changes which bills the bill view holds.
    void gotoOrder(int id) { ASSERT_TRUE(orders().Locate(QStringLiteral("ID"), id)); }
    void gotoBill(int id) { ASSERT_TRUE(bills().Locate(QStringLiteral("ID"), id)); }
    TRecordField& order(const char* name) { return orders().FieldByName(QString::fromLatin1(name)); }
    TRecordField& bill(const char* name) { return bills().FieldByName(QString::fromLatin1(name)); }
    // Reads the full record sets in memory, not the views and not the database file. To check what
    // was really written, a test has to save, close and open again first. A table name other than
    // BGL selects the bills.
    QVariant stored(const QString& table, int id, const QString& column)
    {
        TRecordSet& rows = table == QLatin1String("BGL") ? data.cdsBGL() : data.cdsBGBills();
        return rows.Lookup(QStringLiteral("ID"), id, column);
    }
    // Posts and tells whether the post went through.
    bool post(TRecordSet& set)
    {
        // Only EAbort counts as a refusal and becomes false. Another exception passes through and
        // fails the test, so an unexpected error is not mistaken for a rule at work.
        try {
            set.Post();
            return true;
        } catch (const EAbort&) {
            return false;
        }
    }

    ScriptedInteraction ui;
    QTemporaryDir dir;
    // Members are built in the order of declaration and destroyed in reverse. The directory must
    // come before the database opened inside it, and the owner before the data that is constructed
    // with it.
    SqlDatabase db;
    FakeOwner owner;
    TBGLData data { owner };
};

// Codes and quantities are two lists separated by semicolons and paired by position. The release
// flag marks the selection whose quantities are given back, as opposed to the one that draws.
// Name, unit and price stay empty or 0 because these tests match bills by code alone.
TBGLSelectInfo selection(const QString& bCode, bool release, const QString& codes, const QString& nums)
{
    TBGLSelectInfo info(bCode, QString(), QString(), 0, release, 0);
    info.SetBGLCodeText(codes);
    info.SetBGLNumText(nums);
    return info;
}

TEST_F(ChangeOrders, TheRulesOfATypedOrderInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<void(ChangeOrders&)> edit;
        bool posted;
        Kind kind;
        QString message;
        QString codeAfter; // of the view's current order, or "-" when the edit was dropped
    };
    // A refused edit normally stays open with the typed text, so BG-9 and BG;3 are still visible
    // afterwards. The emptied code is different: the old BG-3 is back after the refusal. The new
    // order without a code is dropped silently, and a repeated code is not refused but posted with
    // a suffix.
    const Case cases[] = {
        { "an order from the web service",
            [](ChangeOrders& t) {
                t.gotoOrder(2);
                t.orders().Edit();
                t.order("Name").SetAsString(QStringLiteral("改"));
            },
            false, Kind::Warning, QStringLiteral("当前变更令不允许编辑。"), QStringLiteral("YD-2") },
        { "an emptied code",
            [](ChangeOrders& t) {
                t.gotoOrder(3);
                t.orders().Edit();
                t.order("Code").SetAsString(QString());
            },
            false, Kind::Warning, QStringLiteral("变更令号不允许为空，如需删除，请点击右键进行删除。"),
            QStringLiteral("BG-3") },
        { "a new order without a code",
            [](ChangeOrders& t) {
                t.orders().Append();
                t.order("Name").SetAsString(QStringLiteral("无号"));
            },
            false, Kind::Info, QString(), QStringLiteral("-") },
        { "renaming an order whose bills were drawn upon",
            [](ChangeOrders& t) {
                t.gotoOrder(1);
                t.orders().Edit();
                t.order("Code").SetAsString(QStringLiteral("BG-9"));
            },
            false, Kind::Error, QStringLiteral("当前变更令下变更清单已被应用到清单，不可修改！"),
            QStringLiteral("BG-9") },
        { "a code with a semicolon",
            [](ChangeOrders& t) {
                t.gotoOrder(3);
                t.orders().Edit();
                t.order("Code").SetAsString(QStringLiteral("BG;3"));
            },
            false, Kind::Error, QStringLiteral("变更令号不可输入';'，请使用其他符号代替！"), QStringLiteral("BG;3") },
        { "a code another order has",
            [](ChangeOrders& t) {
                t.gotoOrder(3);
                t.orders().Edit();
                t.order("Code").SetAsString(QStringLiteral("BG-1"));
            },
            true, Kind::Info, QString(), QStringLiteral("BG-1[1]") },
        { "an unchanged code of an order with drawn bills",
            [](ChangeOrders& t) {
                // Order 1 has drawn bills, yet changing its name goes through: the lock concerns a
                // changed code, not the order as a whole.
                t.gotoOrder(1);
                t.orders().Edit();
                t.order("Name").SetAsString(QStringLiteral("路基加宽二"));
            },
            true, Kind::Info, QString(), QStringLiteral("BG-1") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeOrders* fresh = this;
        data.Open(db); // back to the stored rows
        ui.clear();
        c.edit(*fresh);
        // Taken before the post, because a dropped row returns the set to Browse. Without it the
        // later check for Browse would also pass if the edit had never begun.
        const bool editing = fresh->orders().State() != TRecordSetState::Browse;
        EXPECT_EQ(post(fresh->orders()), c.posted);
        if (c.message.isEmpty())
            EXPECT_TRUE(ui.messages().isEmpty());
        else
            EXPECT_EQ(ui.texts(c.kind), QStringList { c.message });
        if (c.codeAfter == QLatin1String("-")) {
            EXPECT_TRUE(editing);
            EXPECT_EQ(fresh->orders().State(), TRecordSetState::Browse);
            // The three orders of the fixture remain, so the row appended without a code is gone
            // and not merely left unposted.
            EXPECT_EQ(fresh->data.cdsBGL().RecordCount(), 3);
        } else {
            EXPECT_EQ(fresh->order("Code").AsString(), c.codeAfter);
        }
        // A refused post leaves the set in edit state. Cancelling ends that before the next case
        // opens the data again.
        fresh->orders().Cancel();
    }
}

TEST_F(ChangeOrders, RepeatedCodesGetNumberedSuffixes)
{
    // The first repeat gets [1] and the second [2], since BG-1[1] is taken by then. A code that is
    // still free, such as the last one, stays as it was given.
    data.AddBGL(QStringLiteral("BG-1"));
    data.AddBGL(QStringLiteral("BG-1"));
    data.AddBGL(QStringLiteral("新-1"));
    QStringList codes;
    for (orders().First(); !orders().Eof(); orders().Next())
        codes.append(order("Code").AsString());
    EXPECT_EQ(codes, QStringList({ "BG-1", "YD-2", "BG-3", "BG-1[1]", "BG-1[2]", "新-1" }));
    // The fixture's highest ID is 3, so the first added order has ID 4. Its phase comes from the
    // owner's viewed phase, which is 3.
    EXPECT_EQ(stored(QStringLiteral("BGL"), 4, QStringLiteral("CreatePhaseID")).toInt(), 3);
}

TEST_F(ChangeOrders, TheRulesOfATypedBill)
{
    struct Case {
        const char* name;
        int billID;
        const char* field;
        QVariant value;
        QString message; // the error, empty when the post goes through
    };
    // Bill 1 has 15 drawn, which locks its code and price but not its quantity: 14 is refused,
    // while 15 and 120 pass. Bill 2 has nothing drawn, so its code may change, provided no other
    // bill of the order has it. That comparison ignores case, so 205-1A collides with the 205-1a
    // of bill 4.
    const Case cases[] = {
        { "the code of a drawn bill", 1, "B_Code", QStringLiteral("203-9"),
            QStringLiteral("变更令已被应用至清单，不可修改！") },
        { "the price of a drawn bill", 1, "Price", 11.0, QStringLiteral("变更令已被应用至清单，不可修改！") },
        { "lowering a drawn bill below what was drawn", 1, "Quantity", 14.0,
            QStringLiteral("变更清单的清单数量应大于已变更数量！") },
        { "raising a drawn bill", 1, "Quantity", 120.0, QString() },
        { "lowering it to what was drawn", 1, "Quantity", 15.0, QString() },
        { "a code the order has already", 2, "B_Code", QStringLiteral("203-1"),
            QStringLiteral("不允许存在同编号变更清单！") },
        { "the same code in other letters", 2, "B_Code", QStringLiteral("205-1A"),
            QStringLiteral("不允许存在同编号变更清单！") },
        { "a free code", 2, "B_Code", QStringLiteral("203-2"), QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases post successfully, for example the quantity 120. Opening again discards that,
        // so the next case starts from the stored 100 with 15 drawn.
        data.Open(db);
        ui.clear();
        gotoOrder(1);
        gotoBill(c.billID);
        bills().Edit();
        bill(c.field).SetAsVariant(c.value);
        EXPECT_EQ(post(bills()), c.message.isEmpty());
        EXPECT_EQ(ui.texts(Kind::Error), c.message.isEmpty() ? QStringList() : QStringList { c.message });
        bills().Cancel();
    }
}

// A quantity or price the tender's digits cannot hold, or one whose amount
// or order total they cannot hold, is refused with its message; neither the
// bill nor its order changes, and the saved rows hold no such figure.
TEST_F(ChangeOrders, FiguresBeyondTheTendersDigitsAreRefusedAndNeverStored)
{
    // The price 9999999999999 is itself below the limit of 10^13. Times the quantity 100 it gives
    // 999999999999900, and with the 1000 of bill 1 the order would pass 10^15. In the last case
    // the amount rises from 500 to 1500, which lifts the preset total of 999999999999000 to
    // exactly 10^15. The bills alone would sum to just 2500, so that case depends on the order's
    // stored total being carried on.
    const struct {
        const char* name;
        const char* field;
        const char* text;
        double orderTotal; // of order 1 before the edit
        const char* message;
    } cases[] = {
        { "an account number as a quantity", "Quantity", "6222021234567890123", 1500,
            "数量超出允许范围：按本标段数量的小数位数（2位），数量的绝对值须小于10000000000000。" },
        { "an account number as a price", "Price", "6222021234567890123", 1500, "单价超出允许范围" },
        { "a price whose amount does not fit", "Price", "9999999999999", 1500, "金额超出允许范围" },
        { "a quantity the order's total cannot take", "Quantity", "300", 999999999999000, "金额超出允许范围" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight to the database before opening, because the record sets read their
        // figures from there. This bypasses the rules and lets a test start from a total that the
        // bills do not add up to.
        db.execute(QStringLiteral("UPDATE BGL SET TotalPrice = ? WHERE ID = 1"), { c.orderTotal });
        data.Open(db);
        ui.clear();
        gotoOrder(1);
        gotoBill(2);
        bills().Edit();
        bill(c.field).SetText(QString::fromUtf8(c.text));
        EXPECT_FALSE(post(bills()));
        // The refused edit is still open, so it is cancelled before the figures are compared with
        // those from before the edit.
        bills().Cancel();
        const QStringList errors = ui.texts(Kind::Error);
        EXPECT_EQ(errors.size(), 1);
        // Compares only the beginning, since most cases list just the start of the message. Using
        // value(0) yields an empty string when there is no error, so a missing message fails the
        // check without reading past the list.
        EXPECT_TRUE(errors.value(0).startsWith(QString::fromUtf8(c.message))) << errors.value(0).toStdString();
        EXPECT_EQ(stored(QStringLiteral("BGBills"), 2, QStringLiteral("Quantity")).toDouble(), 100);
        EXPECT_EQ(stored(QStringLiteral("BGBills"), 2, QStringLiteral("Price")).toDouble(), 5);
        EXPECT_EQ(stored(QStringLiteral("BGBills"), 2, QStringLiteral("TotalPrice")).toDouble(), 500);
        EXPECT_EQ(stored(QStringLiteral("BGL"), 1, QStringLiteral("TotalPrice")).toDouble(), c.orderTotal);
    }
    data.Save();
    // With three arguments max picks the largest figure within a row, with one it aggregates over
    // the table. The sort and the limit apply to the whole union, so the result is the largest
    // figure of both tables. Order 1 still holds 999999999999000 from the last case, just below
    // the limit.
    const std::optional<QVariant> largest
        = db.scalar(QStringLiteral("SELECT max(abs(Price), abs(Quantity), abs(TotalPrice)) FROM BGBills"
                                   " UNION ALL SELECT max(abs(TotalPrice)) FROM BGL ORDER BY 1 DESC LIMIT 1"));
    ASSERT_TRUE(largest.has_value());
    EXPECT_LT(largest->toDouble(), 1e15);
}

// An order of the web service whose figures the tender's digits cannot hold
// is left out whole, naming it and the figure.
TEST_F(ChangeOrders, OrdersFromTheWebServiceBeyondTheDigitsAreLeftOut)
{
    // BG-A fails on its quantity alone. In BG-B the amounts are 9000000000 x 60000 = 5.4 x 10^14
    // and would fit one by one, but together they make 1.08 x 10^15, so the order total is what
    // breaks the limit. BG-C shows that refused orders do not stop the ones after them.
    const QString json = QStringLiteral(R"([
        {"cid": 601, "pnum": "BG-A", "changeBills": [{"lnum": "203-1", "unitprice": 1, "samount": "6222021234567890123"}]},
        {"cid": 602, "pnum": "BG-B", "changeBills": [{"lnum": "203-1", "unitprice": 9000000000, "samount": 60000},
                                                      {"lnum": "204-1", "unitprice": 9000000000, "samount": 60000}]},
        {"cid": 603, "pnum": "BG-C", "changeBills": [{"lnum": "203-1", "unitprice": 10, "samount": 5}]}
    ])");
    const int orders = data.cdsBGL().RecordCount();
    const int bills = data.cdsBGBills().RecordCount();
    const QStringList refused = data.ImportCloudJson(json);
    // ASSERT rather than EXPECT, because the next lines index both entries and must not run on a
    // shorter list.
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused[0].startsWith(QStringLiteral("变更令“BG-A”：数量超出允许范围"))) << refused[0].toStdString();
    EXPECT_TRUE(refused[1].startsWith(QStringLiteral("变更令“BG-B”：金额超出允许范围"))) << refused[1].toStdString();
    EXPECT_EQ(data.cdsBGL().RecordCount(), orders + 1) << "only BG-C came in";
    EXPECT_EQ(data.cdsBGBills().RecordCount(), bills + 1);
}

TEST_F(ChangeOrders, QuantitiesAndPricesRoundAndTheTotalsFollow)
{
    gotoOrder(1);
    gotoBill(2);
    bills().Edit();
    // SetText takes the path of typed text, including parsing and rounding to the owner's digits.
    // The amount is then worked out from the rounded figures, and posting passes it on to the
    // order's total and rate.
    bill("Quantity").SetText(QStringLiteral("100.456"));
    bill("Price").SetText(QStringLiteral("5.005"));
    bills().Post();
    EXPECT_DOUBLE_EQ(bill("Quantity").AsFloat(), 100.46);
    EXPECT_DOUBLE_EQ(bill("Price").AsFloat(), 5.01);
    EXPECT_DOUBLE_EQ(bill("TotalPrice").AsFloat(), 503); // 100.46 x 5.01 = 503.3046
    EXPECT_DOUBLE_EQ(order("TotalPrice").AsFloat(), 1503);
    EXPECT_DOUBLE_EQ(order("ExecutionRate").AsFloat(), 9.98); // 150 of 1503

    // A text that is no number is refused and the quantity kept; an empty
    // one is 0.
    bills().Edit();
    // The text is refused as soon as it is set, not on posting. The edit stays open, which is why
    // the next SetText needs no new Edit.
    EXPECT_THROW(bill("Quantity").SetText(QStringLiteral("abc")), EDatabaseError);
    EXPECT_DOUBLE_EQ(bill("Quantity").AsFloat(), 100.46);
    bill("Quantity").SetText(QString());
    bills().Post();
    // With quantity 0 the amount of bill 2 is 0 as well, leaving just the 1000 of bill 1.
    EXPECT_DOUBLE_EQ(order("TotalPrice").AsFloat(), 1000);

    // A new bill takes the ledger's name, unit and price by its code.
    bills().Append();
    bill("B_Code").SetAsString(QStringLiteral("203-2"));
    bill("Quantity").SetText(QStringLiteral("10"));
    bills().Post();
    // The test does not set BGID: a bill appended in the view belongs to the current order. The
    // amount below is 10 x 30, the 30 being the ledger's price.
    EXPECT_EQ(bill("BGID").AsInteger(), 1);
    EXPECT_EQ(bill("Name").AsString(), QStringLiteral("挖石方"));
    EXPECT_DOUBLE_EQ(bill("TotalPrice").AsFloat(), 300);
    EXPECT_DOUBLE_EQ(order("TotalPrice").AsFloat(), 1300);

    // Deleting a bill sums the order again.
    bills().Delete();
    EXPECT_DOUBLE_EQ(order("TotalPrice").AsFloat(), 1000);
    // The drawn 150 are now measured against 1000 instead of 1300, so the rate rises to 15
    // although nothing more was drawn.
    EXPECT_DOUBLE_EQ(order("ExecutionRate").AsFloat(), 15);
}

TEST_F(ChangeOrders, DeletesThatWouldLoseDrawnOrWebRowsAreRefused)
{
    gotoOrder(1);
    gotoBill(1);
    EXPECT_THROW(
        {
            try {
                bills().Delete();
            } catch (const EQmError& error) {
                // The inner handler checks the text and rethrows, so that EXPECT_THROW still sees
                // the exception and a deletion that goes through also fails the test.
                EXPECT_EQ(error.userMessage(), QStringLiteral("变更清单“203-1 挖土方”已被应用至清单，不可删除！"));
                throw;
            }
        },
        EQmError);
    try {
        orders().Delete();
        FAIL() << "deleted";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("变更令“BG-1”下变更清单已被应用到清单，不可删除！"));
    }
    gotoOrder(2);
    gotoBill(3);
    try {
        bills().Delete();
        FAIL() << "deleted";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("云端获取的变更清单“401-1 桥面”不允许删除！"));
    }
    // The web service is asked before local rows go. When it answers with failure, the order and
    // its bill must stay, otherwise the two sides would disagree.
    owner.webAnswer = -1;
    try {
        orders().Delete();
        FAIL() << "deleted";
    } catch (const EQmError& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("变更令“YD-2”同步删除云端数据失败，请重试\n原因：失败"));
    }
    EXPECT_EQ(data.cdsBGBills().RecordCount(), 4);
    owner.webAnswer = 1;
    orders().Delete();
    // Both attempts reached the web service, the failed one and the repeated one. The two
    // deletions refused before them sent nothing.
    EXPECT_EQ(owner.requests, QStringList({ "change/delete cid=77", "change/delete cid=77" }));
    EXPECT_EQ(data.cdsBGL().RecordCount(), 2);
    // The bill of order 2 went together with its order, although deleting it by itself was refused
    // above.
    EXPECT_EQ(data.cdsBGBills().RecordCount(), 3);
}

TEST_F(ChangeOrders, ASelectionDrawsOnTheBillsAndItsReleaseGivesBack)
{
    // The quantities pair with the codes by position: 20.004 goes to BG-1 and is rounded to 20, 5
    // goes to an unknown order and is skipped, and the text x goes to YD-2, which has no such
    // bill.
    data.ApplySelection(selection(QStringLiteral("204-1"), true, QString(), QString()),
        selection(QStringLiteral("204-1"), false, QStringLiteral("BG-1;NOPE;YD-2"), QStringLiteral("20.004;5;x")));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("BGBills"), 2, QStringLiteral("UsedQuantity")).toDouble(), 20);
    // 150 + 20 x 5 of 1500.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("BGL"), 1, QStringLiteral("ExecutionRate")).toDouble(), 16.67);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("BGBills"), 3, QStringLiteral("UsedQuantity")).toDouble(), 0)
        << "YD-2 has no bill 204-1";

    // Moving 5 of it to the other order's... the same order with less.
    data.ApplySelection(selection(QStringLiteral("204-1"), true, QStringLiteral("BG-1"), QStringLiteral("20")),
        selection(QStringLiteral("204-1"), false, QStringLiteral("bg-1;BG-1"), QStringLiteral("7;1")));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("BGBills"), 2, QStringLiteral("UsedQuantity")).toDouble(), 1)
        << "codes name orders exactly";
    data.ApplySelection(selection(QStringLiteral("204-1"), true, QStringLiteral("BG-1"), QStringLiteral("1")),
        selection(QStringLiteral("204-1"), false, QString(), QString()));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("BGBills"), 2, QStringLiteral("UsedQuantity")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("BGL"), 1, QStringLiteral("ExecutionRate")).toDouble(), 10);

    // An order whose total is 0 executes 0 per cent.
    data.cdsBGL().Locate(QStringLiteral("ID"), 3);
    // The values start with ID 9 and BGID 3 and end with price, quantity, amount and used
    // quantity. Order 3 keeps its total of 0, so drawing 4 at a price of 2 would otherwise divide
    // 8 by 0.
    data.cdsBGBills().InsertRecord(
        { 9, 3, QStringLiteral("501-1"), QStringLiteral("管"), QStringLiteral("m"), 2.0, 0.0, 0.0, 0.0 });
    data.ApplySelection(selection(QStringLiteral("501-1"), true, QString(), QString()),
        selection(QStringLiteral("501-1"), false, QStringLiteral("BG-3"), QStringLiteral("4")));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("BGBills"), 9, QStringLiteral("UsedQuantity")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("BGL"), 3, QStringLiteral("ExecutionRate")).toDouble(), 0);
}

TEST_F(ChangeOrders, OrdersFromTheWebServicePassTheRulesOfTypedOnes)
{
    // Figures may arrive as numbers or as text. The refused orders have a semicolon in the code
    // (502), a price that is no number (503), bill codes differing only in case (504) and an id
    // that is not whole ("5.5").
    const QString json = QStringLiteral(R"([
        {"cid": 501, "pnum": "BG-1", "pname": "新增涵洞", "description": "K3+100", "basis": "设计变更",
         "cnum": "T-1", "bnum": "P-1", "changeNature": "较大",
         "changeBills": [{"lnum": "203-1", "lname": "挖土方", "unit": "m3", "unitprice": "12.345", "samount": 10},
                         {"lnum": "204-1", "lname": "填方", "unit": "m3", "unitprice": 3, "samount": "2.5"}]},
        {"cid": 502, "pnum": "A;B", "changeBills": []},
        {"cid": 503, "pnum": "BG-8", "changeBills": [{"lnum": "1", "unitprice": "很多", "samount": 1}]},
        {"cid": 504, "pnum": "BG-9", "changeBills": [{"lnum": "x-1", "unitprice": 1, "samount": 1},
                                                      {"lnum": "X-1", "unitprice": 1, "samount": 1}]},
        {"cid": "5.5", "pnum": "BG-10"}
    ])");
    const QStringList refused = data.ImportCloudJson(json);
    EXPECT_EQ(refused.size(), 4);
    // The user gets one warning for the whole import, not one per refused order. The returned list
    // carries the single reasons.
    EXPECT_EQ(ui.texts(Kind::Warning).size(), 1);
    EXPECT_EQ(data.cdsBGL().RecordCount(), 4) << "only the sound order came in";
    EXPECT_EQ(data.cdsBGBills().RecordCount(), 6);

    ASSERT_TRUE(orders().Locate(QStringLiteral("WebID"), 501));
    EXPECT_EQ(order("Code").AsString(), QStringLiteral("BG-1[1]"));
    EXPECT_TRUE(order("IsCloud").AsBoolean());
    EXPECT_EQ(order("CreatePhaseID").AsInteger(), 3);
    EXPECT_EQ(order("Pos_Reason").AsString(), QStringLiteral("K3+100"));
    // 10 x 12.35 = 123.5 -> 124 (amounts have no decimals here); 2.5 x 3.
    EXPECT_DOUBLE_EQ(order("TotalPrice").AsFloat(), 132);
    EXPECT_EQ(bills().RecordCount(), 2);
    // The list also holds 77, the id of the order that was in the database before the import.
    EXPECT_EQ(data.GetCloudIDs(), QStringLiteral("77,501"));

    // Its rows are the web service's: not editable here.
    ui.clear();
    orders().Edit();
    order("Name").SetAsString(QStringLiteral("改"));
    EXPECT_FALSE(post(orders()));
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList { QStringLiteral("当前变更令不允许编辑。") });
    // RecNo counts from 1 while IsLocalRow takes a row index from 0, hence the subtraction. Row 0
    // is BG-1, which was entered locally.
    EXPECT_FALSE(data.IsLocalRow(orders().RecNo() - 1));
    EXPECT_TRUE(data.IsLocalRow(0));

    // Not an array: nothing.
    EXPECT_TRUE(data.ImportCloudJson(QStringLiteral("{\"pnum\": \"BG-5\"}")).isEmpty());
    EXPECT_EQ(data.cdsBGL().RecordCount(), 4);
}

TEST_F(ChangeOrders, SumsAndTheSavedRows)
{
    EXPECT_DOUBLE_EQ(data.GetTotalPrice(), 2300);
    // The phase given is included: order 2 was created in phase 2 and adds its 800 here, but not
    // in the next line, where only the 1500 of order 1 count.
    EXPECT_DOUBLE_EQ(data.GetTotalPriceToPhase(2), 2300);
    EXPECT_DOUBLE_EQ(data.GetTotalPriceToPhase(1), 1500);
    data.CopyNameToReason();
    // Giving back the 15 already drawn and drawing 40 leaves 40, not 55. At a price of 10 that is
    // 400 of 1500, or 26.67 per cent.
    data.ApplySelection(selection(QStringLiteral("203-1"), true, QStringLiteral("BG-1"), QStringLiteral("15")),
        selection(QStringLiteral("203-1"), false, QStringLiteral("BG-1"), QStringLiteral("40")));
    data.Save();
    // Closing and opening again makes the checks below read what Save wrote rather than rows still
    // in memory.
    data.Close();
    data.Open(db);
    EXPECT_EQ(stored(QStringLiteral("BGL"), 3, QStringLiteral("Pos_Reason")).toString(), QStringLiteral("排水"));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("BGBills"), 1, QStringLiteral("UsedQuantity")).toDouble(), 40);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("BGL"), 1, QStringLiteral("ExecutionRate")).toDouble(), 26.67);
}

} // namespace
