/*
 * Builds a tender file with chosen large figures, and finds the grid cells too narrow for their
 * figures. The tender starts as a generated folder; SQL updates then change two bills and their
 * ancestors in its Main.dat, and the folder is zipped to the wanted path. The grid check works on
 * what is in view at the moment of the call, fitting each text to its cell in both fonts.
 */
#include "tests/ui/RealSizeFigures.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

RealSizeTender writeRealSizeTender(const QString& tenderFile, const TenderSpec& spec, qint64 totalYuan)
{
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    RealSizeTender made { writeTenderFolder(folder.path(), spec) };
    // The map and the list hold pointers into made.ledger.bills, so that container must stay
    // unmodified for as long as they are used.
    QHash<int, const GeneratedBill*> byId;
    QList<const GeneratedBill*> leaves;
    for (const GeneratedBill& bill : std::as_const(made.ledger.bills)) {
        byId.insert(bill.id, &bill);
        if (bill.isLeaf && !bill.bCode.isEmpty())
            leaves << &bill;
    }
    // The spec must yield at least two leaf bills with a code, since the first two are taken right
    // below.
    EXPECT_GE(leaves.size(), 2);
    const GeneratedBill& lumpSum = *leaves.front();
    const GeneratedBill& large = *leaves[1];
    made.lumpSumId = lumpSum.id;
    made.largeQuantityId = large.id;
    const qint64 largeAmount = 123'456'789; // 1,234,567.89 x 100.00
    // What all the other bills add up to; the lump sum then fills the gap to totalYuan. With a
    // total of 1,000,000,000 and a rest of 200,000,000 it becomes 676,543,211. A totalYuan below
    // rest plus largeAmount would make it negative.
    const qint64 rest = qint64(made.ledger.totalPrice) - qint64(lumpSum.totalPrice) - qint64(large.totalPrice);
    const qint64 lumpSumAmount = totalYuan - rest - largeAmount;

    SqlDatabase db = SqlDatabase::open(QDir(folder.path()).filePath(QStringLiteral("Main.dat")));
    // The change is measured against the generated price in memory, not the stored one, so a bill
    // may be set just once. Ancestors are raised by addition, so a parent shared by both bills
    // gets both changes. The climb ends at a parent ID that is not in byId.
    const auto setBill = [&](const GeneratedBill& bill, double price, double quantity, qint64 amount) {
        db.execute(QStringLiteral("UPDATE Bills SET Price = ?, Quantity = ?, OrgQuantity = ?, TotalPrice = ?, "
                                  "OrgTotalPrice = ? WHERE ID = ?"),
            { price, quantity, quantity, double(amount), double(amount), bill.id });
        // The change goes up to every ancestor.
        const double change = double(amount) - bill.totalPrice;
        for (const GeneratedBill* p = byId.value(bill.parentId); p; p = byId.value(p->parentId))
            db.execute(QStringLiteral("UPDATE Bills SET TotalPrice = TotalPrice + ?, OrgTotalPrice = OrgTotalPrice + ? "
                                      "WHERE ID = ?"),
                { change, change, p->id });
    };
    setBill(lumpSum, double(lumpSumAmount), 1, lumpSumAmount);
    setBill(large, 100, 1234567.89, largeAmount);
    // Lets go of the database before its file goes into the archive.
    db = SqlDatabase();
    // The total is the one figure brought up to date in the returned ledger; its bills keep their
    // generated prices and quantities.
    made.ledger.totalPrice = double(totalYuan);
    QDir().mkpath(QFileInfo(tenderFile).absolutePath());
    QFile::remove(tenderFile);
    zipFolder(folder.path(), tenderFile);
    return made;
}

std::string FiguresShownAsMarks(TKXGrid& grid, const QList<int>& cols)
{
    QStringList marked;
    const int last = TKxGridGeometry(grid).GetLastVisibleCoord(false, false).y();
    // Starting no higher than the fixed row count keeps the heading rows out.
    for (int col : cols)
        for (int row = std::max(grid.TopRow(), grid.FixedRowCount()); row <= last; ++row) {
            QString text = grid.GetDisplayTextAt(col, row);
            if (text.isEmpty() && col == grid.RowNumberCol())
                text = grid.RowNumberText(row);
            if (!grid.IsRowVisible(row) || text.isEmpty())
                continue;
            const QRect cell = TKxGridGeometry(grid).CellRectToClient(CellBlock(col, row)).adjusted(1, 1, 0, 0);
            QFont font = grid.CellTextFont(col, row);
            // A text that fits comes back unchanged, so a difference in either font means the
            // figure is not shown as it is. A cell failing in both is still listed once.
            const QString plain = FitGridCellText(QFontMetrics(font), GridCellTextWidth(cell, 2), text);
            font.setBold(true);
            const QString bold = FitGridCellText(QFontMetrics(font), GridCellTextWidth(cell, 2), text);
            if (plain != text || bold != text)
                marked << QStringLiteral("%1,%2 %3").arg(col).arg(row).arg(text);
        }
    return marked.join(QLatin1Char('\n')).toStdString();
}
