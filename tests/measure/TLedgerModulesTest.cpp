// The ledger modules inside a real tender: they open with the tender (a new
// one gets the template), round with that tender's digits and save with it.

#include "tests/measure/LedgerFixture.h"
#include "tests/support/QtPrinters.h"

#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/ZipArchive.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

using Kind = IUserInteraction::Kind;

namespace
{

// Types into the compile view of a tender's ledger.
void type(TProjectData& tender, int id, const char* field, const QString& text)
{
    // The text goes in through the cell of the view and not straight into the record, so the
    // view's rounding and its refusal of locked bills act on it as they do on a user's entry. The
    // record and the column are used unchecked: id and field must exist in the tender.
    TBillsCompileData& compile = TLedgerModules::Of(tender)->CompileData();
    TndDataView& view = compile.ndvBillsCompile();
    // A bill's id is no row number, so the row is looked up through the record.
    const int row = view.IndexOfRecord(TLedgerModules::Of(tender)->BillsData().FindRecord(id));
    view.SetCellText(row, view.FindColumn(QString::fromLatin1(field))->Index(), text);
}

// Reads the stored value from the record, past the view, so a result shows the rounding of the
// value itself and not the display format of its column.
double number(TProjectData& tender, int id, const char* field)
{
    return TLedgerModules::Of(tender)->BillsData().FindRecord(id)->ValueByName(QString::fromLatin1(field))->AsFloat();
}

// A new bill under the first item of chapter 200 (an item of the template).
int addBill(TProjectData& tender)
{
    // GetChild counts from zero: from node 1 to its second child, then to that one's first child.
    // The new bill thus lies three steps below node 1, which is the NodeLevel of 3 expected after
    // the reopening. The path is followed without null checks, so it needs a tender that opened
    // with the template.
    TCompileBillsIDTree& tree = TLedgerModules::Of(tender)->CompileData().Tree();
    const int item = tree.FindNode(1)->GetChild(1)->GetChild(0)->ID();
    return tree.Add(item, -1)->ID();
}

} // namespace

TEST(LedgerModules, ANewTenderOpensWithTheTemplateAndKeepsItsEditsThroughASave)
{
    // Declared before the tenders, so it is destroyed after them and still there while they close.
    ScriptedInteraction ui;
    InstalledLedger installed;
    const TTenderListRecord record = newTenderFile(QStringLiteral("{LEDGER}"));
    int bill = 0;
    {
        // The block ends the first tender before the same record is opened again; what the second
        // one shows must then come from the file and not from memory.
        TProjectData tender;
        tender.Open(record);
        TLedgerModules* ledger = TLedgerModules::Of(tender);
        ASSERT_NE(ledger, nullptr);
        ASSERT_TRUE(ledger->CompileData().IsOpen());
        for (const int id : { 1, 2, 3, 7, 9, 15, 16, 34, 54 })
            EXPECT_NE(ledger->BillsData().FindRecord(id), nullptr) << id;

        bill = addBill(tender);
        // Price and quantity come in one after the other. The price is stored as 10.56 first, and
        // the quantity then gives the amount. As 10.555 × 3 = 31.665 would also end as 32, it is
        // the price read after the reopening that shows the rounding.
        type(tender, bill, "B_Code", QStringLiteral("203-1"));
        type(tender, bill, "Price", QStringLiteral("10.555"));
        type(tender, bill, "OrgQuantity", QStringLiteral("3"));
        // Read at node 1 and not at the bill: the amount must have been summed up through the item
        // and the chapter.
        EXPECT_EQ(number(tender, 1, "TotalPrice"), 32); // 10.56 × 3 = 31.68
        EXPECT_EQ(ledger->BillsData().GetBillsTotal(BillsAmount::TotalPrice), 32);
        tender.SaveProject();
    }
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());

    TProjectData again;
    again.Open(record);
    // The second opening has to take the saved ledger, not lay out a new one.
    EXPECT_FALSE(again.IsNewFile());
    EXPECT_EQ(number(again, bill, "Price"), 10.56);
    EXPECT_EQ(number(again, 1, "TotalPrice"), 32);
    EXPECT_EQ(number(again, bill, "NodeLevel"), 3);
}

// Both tenders stay open together and their steps alternate, so digits kept in one shared place
// would give one of them the other's results.
TEST(LedgerModules, TwoOpenTendersRoundWithTheirOwnDigits)
{
    ScriptedInteraction ui;
    InstalledLedger installed;
    TProjectData coarse;
    coarse.Open(newTenderFile(QStringLiteral("{COARSE}")));
    TProjectData fine;
    fine.Open(newTenderFile(QStringLiteral("{FINE}")));
    // The order matters: the digits are set, the properties reloaded, the columns bound, and
    // values typed last. A value typed earlier would have been rounded with the digits the tender
    // opened with.
    coarse.Properties().SetQuantityDigit(1);
    coarse.Properties().SetTotalPriceDigit(0);
    coarse.Properties().Reload();
    fine.Properties().SetQuantityDigit(4);
    fine.Properties().SetTotalPriceDigit(2);
    fine.Properties().Reload();

    TLedgerModules::Of(coarse)->BindDecimalColumns();
    TLedgerModules::Of(fine)->BindDecimalColumns();
    for (TProjectData* tender : { &coarse, &fine }) {
        const int bill = addBill(*tender);
        type(*tender, bill, "Price", QStringLiteral("2.5"));
        type(*tender, bill, "OrgQuantity", QStringLiteral("1.23456"));
    }
    // The amounts differ through the digits of the total: 2.5 × 1.2 = 3 in whole units, against
    // 3.0865 rounded to 3.09. With the coarse tender's total digits the fine one would show 3 as
    // well.
    EXPECT_EQ(number(coarse, 1, "TotalPrice"), 3); // 2.5 × 1.2
    EXPECT_EQ(number(fine, 1, "TotalPrice"), 3.09); // 2.5 × 1.2346 = 3.0865
    // The columns show the tender's digits.
    const auto shown = [](TProjectData& tender, const char* field) {
        const TndDataView& view = TLedgerModules::Of(tender)->CompileData().ndvBillsCompile();
        return view.FindColumn(QString::fromLatin1(field))->DisplayFormat();
    };
    // One # stands for each decimal: one quantity digit gives 0.#, four give 0.####. DgnQuantity2
    // follows the quantity digits too, while DgnPrice has two decimals in the coarse tender, whose
    // quantity and total digits are 1 and 0.
    EXPECT_EQ(shown(coarse, "OrgQuantity"), QStringLiteral("0.#"));
    EXPECT_EQ(shown(fine, "DgnQuantity2"), QStringLiteral("0.####"));
    EXPECT_EQ(shown(fine, "TotalPrice"), QStringLiteral("0.##"));
    EXPECT_EQ(shown(coarse, "DgnPrice"), QStringLiteral("0.##"));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

TEST(LedgerModules, TheTenderAnswersAsOwner)
{
    ScriptedInteraction ui;
    InstalledLedger installed;
    TProjectData tender;
    tender.Open(newTenderFile(QStringLiteral("{OWNER}")));
    TLedgerModules& ledger = *TLedgerModules::Of(tender);
    // A new tender has no period yet, so both the count and the open number are zero.
    EXPECT_EQ(ledger.PhaseCount(), 0);
    EXPECT_EQ(ledger.OpenPhaseNumber(), 0);
    EXPECT_TRUE(ledger.IsTenderUnlocked());
    EXPECT_EQ(ledger.GatherZJJLSelect(), 0);
    {
        // The block ends the QSettings object, whose destructor writes pending changes to the ini
        // file. The same ledger answers 0 before and 2 after, so the option is read when asked for
        // and not kept from the opening.
        QSettings options(GetExePath() + QStringLiteral("ZazuveDor.ini"), QSettings::IniFormat);
        options.setValue(QStringLiteral("Options/GatherZJJLSelect"), 2);
    }
    EXPECT_EQ(ledger.GatherZJJLSelect(), 2);
    // Another question than IsTenderUnlocked, which was already true above before this flag was
    // set here.
    tender.Unlocked = true;
    EXPECT_TRUE(ledger.Unlocked());
}

// The locks of a reply are written into the table at once; a bill edited
// before them still has its edit written by the next save.
TEST(LedgerModules, AnEditMadeBeforeTheLocksOfAReplyIsSaved)
{
    ScriptedInteraction ui;
    InstalledLedger installed;
    const TTenderListRecord record = newTenderFile(QStringLiteral("{LOCKEDIT}"));
    int edited = 0;
    int untouched = 0;
    {
        TProjectData tender;
        tender.Open(record);
        // Both bills are saved once, then just one is renamed. When the locks arrive, one record
        // has a pending edit and the other has none.
        edited = addBill(tender);
        untouched = addBill(tender);
        type(tender, edited, "Name", QStringLiteral("挖土方"));
        type(tender, untouched, "Name", QStringLiteral("填土方"));
        tender.SaveProject();
        type(tender, edited, "Name", QStringLiteral("挖石方"));
        ui.clear();
        tender.LockForReply();
        tender.SaveProject();
    }

    TProjectData again;
    again.Open(record);
    TBillsData& bills = TLedgerModules::Of(again)->BillsData();
    // The new name proves that the pending edit survived the locks; the other bill must keep its
    // saved name although its locks were written too.
    EXPECT_EQ(bills.FindRecord(edited)->Name()->AsString(), QStringLiteral("挖石方"));
    EXPECT_EQ(bills.FindRecord(untouched)->Name()->AsString(), QStringLiteral("填土方"));
    for (const int id : { edited, untouched }) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(bills.FindRecord(id)->LockedInfo()->AsBoolean());
        EXPECT_TRUE(bills.FindRecord(id)->LockedLevel()->AsBoolean());
    }
}

TEST(LedgerModules, TheLocksOfAReplyHoldAtOnceForSavedAndUnsavedBills)
{
    ScriptedInteraction ui;
    InstalledLedger installed;
    const TTenderListRecord record = newTenderFile(QStringLiteral("{LOCK}"));
    int saved = 0;
    int unsaved = 0;
    {
        TProjectData tender;
        tender.Open(record);
        saved = addBill(tender);
        type(tender, saved, "Name", QStringLiteral("挖土方"));
        // Set on the record directly. It gives this bill a changed unit price, the difference on
        // which LockedNewPrice is checked below.
        TLedgerModules::Of(tender)->BillsData().FindRecord(saved)->NewPrice()->SetAsFloat(12);
        tender.SaveProject();
        // Added after the save, so when the locks come this bill exists in the open tender but not
        // yet in the file.
        unsaved = addBill(tender);
        type(tender, unsaved, "Name", QStringLiteral("填土方"));
        // Drops earlier messages, so that the count below is of the two refused renamings alone.
        ui.clear();

        // A reply is received: the ledger is locked in the database.
        tender.LockForReply();
        type(tender, saved, "Name", QStringLiteral("改名"));
        type(tender, unsaved, "Name", QStringLiteral("改名"));
        // The tender has no period: the ticks are the user's to clear, and
        // the refusal says so.
        const QString locked
            = QStringLiteral("清单信息已被锁定，不允许修改编号、名称、单位、清单单价、0号台账数量与金额、图号！"
                             "如需修改，请先在台账分解中取消该清单“锁定”列的勾选。");
        // One message for each refused entry: the bill that was never saved is refused just like
        // the saved one.
        EXPECT_EQ(ui.texts(Kind::Error).size(), 2);
        for (const QString& text : ui.texts(Kind::Error))
            EXPECT_EQ(text, locked);
        TBillsData& bills = TLedgerModules::Of(tender)->BillsData();
        EXPECT_EQ(bills.FindRecord(saved)->Name()->AsString(), QStringLiteral("挖土方"));
        EXPECT_EQ(bills.FindRecord(unsaved)->Name()->AsString(), QStringLiteral("填土方"));
        EXPECT_TRUE(bills.FindRecord(saved)->LockedNewPrice()->AsBoolean());
        EXPECT_FALSE(bills.FindRecord(unsaved)->LockedNewPrice()->AsBoolean()) << "no changed unit price";
        // This save brings the second bill into the file for the first time, and its locks must go
        // with it, as the reopened tender checks.
        tender.SaveProject();
    }

    TProjectData again;
    again.Open(record);
    TBillsData& bills = TLedgerModules::Of(again)->BillsData();
    for (const int id : { saved, unsaved }) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(bills.FindRecord(id)->LockedInfo()->AsBoolean());
        EXPECT_TRUE(bills.FindRecord(id)->LockedLevel()->AsBoolean());
    }
    EXPECT_EQ(bills.FindRecord(saved)->Name()->AsString(), QStringLiteral("挖土方"));
    EXPECT_EQ(bills.FindRecord(unsaved)->Name()->AsString(), QStringLiteral("填土方"));
}
