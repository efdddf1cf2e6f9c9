// The signed-contract bills and the totals of every period, over a main
// database of their own.

#include "dataset/TndConvert.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/contract/TMainListData.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TCalcDecimal.h"
#include "project/storage/TUpdateDB.h"
#include "project/util/RoundUtils.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Googletest builds a new fixture for each test, so each one starts with its own folder and an
// empty database, and IDs begin at 1 again.
class ContractData : public testing::Test
{
protected:
    ContractData()
    {
        db = SqlDatabase::open(QDir(folder.path()).filePath(QStringLiteral("Main.dat")));
        // The tables must exist before a module opens the database. A constructor can't hold an
        // ASSERT, which returns from its function, so a failed update is reported and the test
        // still runs on.
        EXPECT_TRUE(TUpdateProjectDB().Update(db));
        // The expected figures below rest on these digits: 1.23456 is stored as the quantity
        // 1.235, 12.345 as the price 12.35 and 1234.5 as the total 1235.
        decimal.Quantity().SetDigits(3);
        decimal.Price().SetDigits(2);
        decimal.TotalPrice().SetDigits(0);
    }

    // Adds through the view, as opposed to the import in the numbering test, which adds to the
    // data set directly.
    TndDataRecord* addBill(TDealBillsData& bills, const QString& code)
    {
        TndDataRecord* record = bills.ndvDealBills().AddRecord(true);
        record->ValueByName(QStringLiteral("B_Code"))->SetAsString(code);
        record->EndUpdate();
        return record;
    }
    // Turns the record and the column name into the indexes that SetCellText takes. The column
    // must exist in the view, since the result of FindColumn is used unchecked.
    void type(TDealBillsData& bills, TndDataRecord* record, const char* column, const QString& text)
    {
        TndDataView& view = bills.ndvDealBills();
        view.SetCellText(view.IndexOfRecord(record), view.FindColumn(QLatin1String(column))->Index(), text);
    }
    // Reads the database itself and not a module's records, so it shows what Save has written.
    // Each row becomes one text, its values joined with "|", in the order the select gives.
    QStringList storedRows(const QString& select)
    {
        QStringList rows;
        SqlStatement query = db.prepare(select);
        while (query.step()) {
            QStringList values;
            for (int c = 0; c < query.columnCount(); ++c)
                values << query.value(c).toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Declared before db, so it is destroyed after it: the database is closed by the time the
    // folder with its file is removed.
    QTemporaryDir folder;
    SqlDatabase db;
    TCalcDecimal decimal;
};

} // namespace

TEST_F(ContractData, NewBillsNumberOnUnlessTheImportBringsItsOwnIDs)
{
    TDealBillsData bills(decimal);
    bills.Open(db);
    EXPECT_EQ(bills.GetNextID(), 1);
    for (const char* code : { "101-1", "102-1", "103-1" })
        addBill(bills, QLatin1String(code));
    // Asking for the next ID doesn't use it up: after the call above the three bills still got 1,
    // 2 and 3.
    EXPECT_EQ(bills.GetNextID(), 4);
    QList<int> ids;
    for (int row = 0; row < bills.ndvDealBills().RecordCount(); ++row)
        ids << bills.ndvDealBills().Records(row)->ValueByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_EQ(ids, QList<int>({ 1, 2, 3 }));

    // With the numbering off, the record keeps the ID the import sets. Switched on again, it goes
    // on from the highest ID present, so the next bill gets 41 and not 4.
    bills.DisableAutoID();
    TndDataRecord* imported = bills.nddDealBills().AddRecord(true);
    imported->ValueByName(QStringLiteral("ID"))->SetAsInteger(40);
    imported->EndUpdate();
    EXPECT_EQ(imported->ValueByName(QStringLiteral("ID"))->AsInteger(), 40);
    bills.EnableAutoID();
    EXPECT_EQ(addBill(bills, QStringLiteral("104-1"))->ValueByName(QStringLiteral("ID"))->AsInteger(), 41);
}

TEST_F(ContractData, NumbersAreRoundedToTheTendersDigits)
{
    TDealBillsData bills(decimal);
    bills.Open(db);
    TndDataRecord* bill = addBill(bills, QStringLiteral("101-1"));
    struct Case {
        const char* column;
        const char* typed;
        double stored;
    };
    // A half goes away from zero on both sides: -2.0005 becomes -2.001, just as 1234.5 becomes
    // 1235.
    const Case cases[] = {
        { "Quantity", "1.23456", 1.235 },
        { "Price", "12.345", 12.35 },
        { "TotalPrice", "1234.5", 1235 },
        { "Quantity", "-2.0005", -2.001 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        type(bills, bill, c.column, QLatin1String(c.typed));
        EXPECT_DOUBLE_EQ(bill->ValueByName(QLatin1String(c.column))->AsFloat(), c.stored);
    }
    // A text that is no number is refused with the message of every list;
    // the figure stays.
    for (const char* typed : { "abc", "12.312.3" }) {
        SCOPED_TRACE(typed);
        try {
            type(bills, bill, "Price", QLatin1String(typed));
            // Reached only when the text was accepted without an exception.
            ADD_FAILURE() << "taken";
        } catch (const EndDataSet& e) {
            EXPECT_EQ(e.userMessage(), ndNotANumberText());
        }
        // 12.35 is what the price case above left in the bill.
        EXPECT_DOUBLE_EQ(bill->ValueByName(QStringLiteral("Price"))->AsFloat(), 12.35);
    }
    // The rounding belongs to the number columns; a text that looks like a number stays as typed
    // in Name.
    type(bills, bill, "Name", QStringLiteral("1.23456"));
    EXPECT_EQ(bill->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("1.23456"));
}

// Two bills are saved, the second one's key is overwritten by SQL, and only the first is then
// edited. After the second Save both rows are expected to hold the key computed from their code,
// so the marker 'kept' is gone as well.
TEST_F(ContractData, SaveKeepsTheCodeSortKeyOfChangedBillsOnly)
{
    {
        TDealBillsData bills(decimal);
        bills.Open(db);
        addBill(bills, QStringLiteral("101-1"));
        addBill(bills, QStringLiteral("101-10"));
        bills.Save();
    }
    db.execute(QStringLiteral("UPDATE DealBills SET IndexCode = 'kept' WHERE ID = 2"));
    TDealBillsData bills(decimal);
    bills.Open(db);
    // The whole code has to match: "101-10" finds the bill with ID 2, not "101-1", of which it is
    // a longer form. An unknown code gives null.
    EXPECT_EQ(bills.LocateByB_Code(QStringLiteral("101-10")), bills.nddDealBills().FindKey(QStringLiteral("idxID"), 2));
    EXPECT_EQ(bills.LocateByB_Code(QStringLiteral("999")), nullptr);
    bills.LocateByB_Code(QStringLiteral("101-1"))
        ->ValueByName(QStringLiteral("B_Code"))
        ->SetAsString(QStringLiteral("101-2"));
    bills.Save();
    EXPECT_EQ(storedRows(QStringLiteral("SELECT ID, B_Code, IndexCode FROM DealBills ORDER BY ID")),
        QStringList({ QStringLiteral("1|101-2|") + MakeCodeSortKey(QStringLiteral("101-2")),
            QStringLiteral("2|101-10|") + MakeCodeSortKey(QStringLiteral("101-10")) }));
}

TEST_F(ContractData, ClearAllEmptiesTheList)
{
    TDealBillsData bills(decimal);
    bills.Open(db);
    addBill(bills, QStringLiteral("101-1"));
    bills.Save();
    // One bill is stored and one exists only in memory when the list is cleared. Both must go, the
    // numbering starts at 1 again, and the next Save must remove the stored row.
    addBill(bills, QStringLiteral("102-1"));
    bills.ClearAll();
    EXPECT_EQ(bills.nddDealBills().RecordCount(), 0);
    EXPECT_EQ(bills.GetNextID(), 1);
    bills.Save();
    EXPECT_TRUE(storedRows(QStringLiteral("SELECT ID FROM DealBills")).isEmpty());
}

TEST_F(ContractData, APeriodRowIsMadeOnceAndKeepsItsTotals)
{
    // Each figure tells its place: bills[p][k] is 100 * (p + 1) + k, so bills[1][3] is 203. The
    // row read back shows that the first index is 0 for the period itself, 1 for the End columns
    // and 2 for the Pre columns.
    TPhaseTotals totals;
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < 4; ++k)
            totals.bills[p][k] = 100 * (p + 1) + k;
        totals.pay[p] = 10 + p;
        totals.jctz[p] = 20 + p;
    }
    {
        TMainListData list;
        list.Open(db);
        TndDataRecord* row = list.GetPhaseRecord(3);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ValueByName(QStringLiteral("PhaseID"))->AsInteger(), 3);
        // A new row has no totals yet: they are null, not 0, until WritePhaseTotals fills them.
        EXPECT_TRUE(row->ValueByName(QStringLiteral("GatherTotalPrice"))->IsNull());
        // A second request returns the same record, and writing the totals reuses it too, so the
        // list still has one row.
        EXPECT_EQ(list.GetPhaseRecord(3), row);
        list.WritePhaseTotals(3, totals);
        EXPECT_EQ(list.nddMainDataList().RecordCount(), 1);
        list.Save();
    }
    EXPECT_EQ(storedRows(QStringLiteral("SELECT PhaseID, DealTotalPrice, QcTotalPrice, PcTotalPrice, "
                                        "GatherTotalPrice, EndDealTotalPrice, EndGatherTotalPrice, PreDealTotalPrice, "
                                        "PreGatherTotalPrice, PhasePay, EndPhasePay, PrePhasePay, JCTZ, EndJCTZ, "
                                        "PreJCTZ FROM MainDataList")),
        QStringList({ "3|100|101|102|103|200|203|300|303|10|11|12|20|21|22" }));
}
