/*
 * Runs the tender generator with fixed specs and checks that its output hangs together.
 * generateLedger is checked in memory, for tree shape, codes, sums and repeatability;
 * writeTenderFolder is checked by opening the databases it leaves in a temporary folder. Some
 * expected values there come from measuredBillIds and paymentItemFormula, which must be given the
 * same spec the folder was written with.
 */
#include "tools/TenderGenerator.h"
#include "platform/SqlDatabase.h"

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TEST(TenderGenerator, LedgerIsAConsistentTreeUnderTheStandardChapters)
{
    const GeneratedTender tender = generateLedger({ .bills = 3000, .seed = 7 });
    ASSERT_EQ(tender.bills.size(), 3000);

    // The pointers stay valid because the const list is never changed. A repeated ID would replace
    // an earlier entry and leave fewer than 3000 keys.
    QHash<int, const GeneratedBill*> byId;
    for (const GeneratedBill& bill : tender.bills)
        byId.insert(bill.id, &bill);
    ASSERT_EQ(byId.size(), 3000) << "IDs are unique";

    QStringList chapters;
    // The first pass gathers each parent's sum and child list, the second compares them with the
    // records, so the sum and leaf checks do not depend on where a parent stands in the list.
    QHash<int, double> childSums;
    QHash<int, QList<int>> children;
    for (const GeneratedBill& bill : tender.bills) {
        if (bill.parentId < 0) {
            // Six characters reach just past the chapter mark, as in "第100章 " with its space; the
            // rest of the title is free.
            chapters.append(bill.name.left(6));
            continue;
        }
        // This has to end the test: byId[] on an unknown key would insert a null pointer, and the
        // next line would follow it.
        ASSERT_TRUE(byId.contains(bill.parentId)) << bill.id;
        EXPECT_EQ(bill.level, byId[bill.parentId]->level + 1);
        childSums[bill.parentId] += bill.totalPrice;
        children[bill.parentId].append(bill.id);
    }
    EXPECT_EQ(chapters,
        QStringList({ QStringLiteral("第100章 "), QStringLiteral("第200章 "), QStringLiteral("第300章 "),
            QStringLiteral("第400章 "), QStringLiteral("第500章 "), QStringLiteral("第600章 "),
            QStringLiteral("第700章 ") }));

    // "1-10-3" fits workCode and "203-1-a" fits billCode. A record with an empty bCode is held to
    // the first pattern through its code, any other to the second through its bCode.
    const QRegularExpression workCode(QStringLiteral("^[1-7](-\\d+)*$"));
    const QRegularExpression billCode(QStringLiteral("^[1-7]\\d\\d-\\d+(-[a-e])?$"));
    int bills = 0;
    for (const GeneratedBill& bill : tender.bills) {
        SCOPED_TRACE(bill.id);
        EXPECT_LE(bill.level, 8);
        EXPECT_EQ(bill.isLeaf, !children.contains(bill.id));
        if (!bill.isLeaf) {
            // Adding in another order than the generator can change the last digits, and
            // EXPECT_DOUBLE_EQ allows for that with a tolerance of 4 units in the last place.
            EXPECT_DOUBLE_EQ(bill.totalPrice, childSums[bill.id]) << "a parent's amount is the sum of its children";
        }
        if (bill.bCode.isEmpty()) {
            EXPECT_TRUE(workCode.match(bill.code).hasMatch()) << bill.code.toStdString();
        } else {
            ++bills;
            EXPECT_TRUE(billCode.match(bill.bCode).hasMatch()) << bill.bCode.toStdString();
            EXPECT_FALSE(bill.units.isEmpty());
        }
        if (bill.isLeaf && !bill.bCode.isEmpty()) {
            EXPECT_GT(bill.price, 0);
            EXPECT_GT(bill.quantity, 0);
        }
    }
    EXPECT_GT(bills, 1000) << "most records are bills";
    EXPECT_GE(tender.maxLevel, 7) << "deep branches occur";

    // Siblings are chained in order and the last one ends the chain.
    for (auto it = children.cbegin(); it != children.cend(); ++it) {
        const QList<int>& ids = it.value();
        // For children 5, 9 and 12 the expected links are 9, 12 and -1.
        for (int k = 0; k < int(ids.size()); ++k)
            EXPECT_EQ(byId[ids[k]]->nextSiblingId, k + 1 < int(ids.size()) ? ids[k + 1] : -1);
    }
}

TEST(TenderGenerator, SameSeedSameLedgerOtherSeedOtherLedger)
{
    const GeneratedTender a = generateLedger({ .bills = 500, .seed = 3 });
    const GeneratedTender b = generateLedger({ .bills = 500, .seed = 3 });
    const GeneratedTender c = generateLedger({ .bills = 500, .seed = 4 });
    // The totals are compared exactly, with no tolerance, because the same seed has to repeat the
    // same arithmetic in the same order.
    EXPECT_EQ(a.totalPrice, b.totalPrice);
    EXPECT_EQ(a.bills.last().bCode, b.bills.last().bCode);
    EXPECT_NE(a.totalPrice, c.totalPrice);
}

TEST(TenderGenerator, FolderHoldsMainDatabaseAndPeriodsWithTheirAuditRounds)
{
    QTemporaryDir folder;
    const TenderSpec spec { .bills = 400, .seed = 5, .periods = 2, .auditRounds = 2 };
    const GeneratedTender tender = writeTenderFolder(folder.path(), spec);

    SqlDatabase main = SqlDatabase::open(folder.filePath(QStringLiteral("Main.dat")), SqlDatabase::Mode::ReadOnly);
    EXPECT_EQ(main.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills"))->toInt(), 400);
    // Only the top-level rows are summed. Their amounts already contain everything below them, so
    // a sum over the whole table would count a leaf once for each level above it as well.
    EXPECT_DOUBLE_EQ(main.scalar(QStringLiteral("SELECT SUM(TotalPrice) FROM Bills WHERE ParentID = -1"))->toDouble(),
        tender.totalPrice);
    EXPECT_EQ(main.scalar(QStringLiteral("SELECT PropValue FROM ProjProperties WHERE Name = 'PHASECOUNT'"))->toString(),
        QStringLiteral("2"));

    for (int period = 1; period <= 2; ++period) {
        SCOPED_TRACE(period);
        SqlDatabase phase = SqlDatabase::open(
            folder.filePath(QStringLiteral("Phase%1.dat").arg(period)), SqlDatabase::Mode::ReadOnly);
        EXPECT_TRUE(phase.hasTable(QStringLiteral("Refer")));
        // Two audit rounds mean tables Audit1 and Audit2 and nothing beyond them.
        EXPECT_TRUE(phase.hasTable(QStringLiteral("Audit2")));
        EXPECT_FALSE(phase.hasTable(QStringLiteral("Audit3")));
        EXPECT_EQ(
            phase.scalar(QStringLiteral("SELECT PropValue FROM PhaseProperty WHERE Name = 'AUDITCOUNT'"))->toString(),
            QStringLiteral("2"));
        const int measured = int(measuredBillIds(tender, spec, period, 1).size());
        // Without this check, a period with no measured bills would match an empty Audit1 table
        // and pass while proving nothing.
        EXPECT_GT(measured, 0);
        EXPECT_EQ(phase.scalar(QStringLiteral("SELECT COUNT(*) FROM Audit1"))->toInt(), measured);
    }
}

TEST(TenderGenerator, PaymentItemsWithTheirPeriodRowsAndTheContractAmounts)
{
    QTemporaryDir folder;
    const TenderSpec spec {
        .bills = 100, .periods = 3, .paymentItems = 12, .chapterFormulas = 4, .contractPrice = 2e6
    };
    writeTenderFolder(folder.path(), spec);
    SqlDatabase main = SqlDatabase::open(folder.filePath(QStringLiteral("Main.dat")), SqlDatabase::Mode::ReadOnly);
    // A missing property becomes an empty string through value_or, so the comparison fails with a
    // readable message instead of reading an empty optional.
    const auto property = [&](const char* name) {
        return main
            .scalar(QStringLiteral("SELECT PropValue FROM ProjProperties WHERE Name = ?"),
                { QString::fromLatin1(name).toUpper() })
            .value_or(QVariant())
            .toString();
    };
    EXPECT_EQ(property("ContractPrice"), QStringLiteral("2000000"));
    // Derived from the contract price of 2,000,000: a tenth is 200,000, and a twentieth is the
    // 100,000 of the next check.
    EXPECT_EQ(property("StartedSubsist"), QStringLiteral("200000"));
    EXPECT_EQ(property("MaterialSubsist"), QStringLiteral("100000"));
    EXPECT_EQ(property("FinalAuditCount"), QStringLiteral("2")) << "every period but the last is approved";

    EXPECT_EQ(main.scalar(QStringLiteral("SELECT COUNT(*) FROM DealPayment"))->toInt(), 12);
    EXPECT_EQ(main.scalar(QStringLiteral("SELECT Formula FROM DealPayment WHERE ID = 1"))->toString(),
        QStringLiteral("bqwc"));
    // The formula "bqwc" of item 1 does not contain the longer "ybbqwc", so only the four items
    // asked for by chapterFormulas are counted.
    EXPECT_EQ(
        main.scalar(QStringLiteral("SELECT COUNT(*) FROM DealPayment WHERE Formula LIKE '%ybbqwc%'"))->toInt(), 4);
    EXPECT_EQ(main.scalar(QStringLiteral("SELECT CalcType FROM DealPayment WHERE ID = 12"))->toInt(), 1);
    // The last of the 12 items has a row, but its Formula is NULL; its CalcType of 1 sets it
    // apart.
    EXPECT_TRUE(main.scalar(QStringLiteral("SELECT Formula FROM DealPayment WHERE ID = 12"))->isNull());
    EXPECT_GT(main.scalar(QStringLiteral("SELECT COUNT(*) FROM DealPayment WHERE IsMinus = 1"))->toInt(), 0);
    for (int period = 1; period <= 3; ++period) {
        SCOPED_TRACE(period);
        SqlDatabase phase = SqlDatabase::open(
            folder.filePath(QStringLiteral("Phase%1.dat").arg(period)), SqlDatabase::Mode::ReadOnly);
        EXPECT_EQ(phase.scalar(QStringLiteral("SELECT COUNT(*) FROM PhasePay"))->toInt(), 12);
        for (int id : { 1, 3, 12 })
            EXPECT_EQ(phase.scalar(QStringLiteral("SELECT Formula0 FROM PhasePay WHERE ID = ?"), { id })->toString(),
                paymentItemFormula(spec, id));
    }
}

} // namespace
