/*
 * Builds tender archives with known figures and makes a report manager find them. A generated
 * tender is written to a scratch folder, its ledger and payment items are replaced or extended in
 * Main.dat, its measured amounts in Phase1.dat, and the folder is then zipped into the projects
 * path. The two databases are tied together by position: bill i and payment item i get the same ID
 * in both. The archive name, T and the tender's ID, is in turn what the manager's record gives as
 * file name.
 */
#include "tests/reports/memory_custom/ChapterTenders.h"

#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"

#include <QDir>

namespace
{

// Must lie above the IDs of the generated bills, since plantPeriod deletes the measured rows below
// it.
constexpr int kFirstPlantedID = 9100;

void plantBills(SqlDatabase& db, const std::vector<PlantedBill>& bills, int parentID)
{
    // The generated leaves keep neither a code nor a figure: the chapter
    // gathers count the leaves without a code that have one.
    db.execute(QStringLiteral("UPDATE Bills SET B_Code = NULL"));
    db.execute(QStringLiteral("UPDATE Bills SET Price = 0, Quantity = 0, TotalPrice = 0 WHERE IsLeaf = 1"));
    if (bills.empty())
        return;
    // Hooks the first planted bill behind the parent's last child. This has to precede the
    // inserts: the last planted bill also ends in -1 under the same parent and would otherwise be
    // linked back to the first.
    db.execute(QStringLiteral("UPDATE Bills SET NextSiblingID = ? WHERE ParentID = ? AND NextSiblingID = -1"),
        { kFirstPlantedID, parentID });
    SqlStatement insert = db.prepare(
        QStringLiteral("INSERT INTO Bills (ID, ParentID, NextSiblingID, SerialNo, IsLeaf, NodeLevel, B_Code, Name, "
                       "Units, Price, Quantity, TotalPrice, CalcType) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (size_t i = 0; i < bills.size(); ++i) {
        const PlantedBill& b = bills[i];
        const int id = kFirstPlantedID + static_cast<int>(i);
        // Three bills give the chain 9100, 9101, 9102, -1.
        const int next = i + 1 < bills.size() ? id + 1 : -1;
        // The level is 1 at the top and 2 otherwise, so a parentID other than -1 has to name a
        // top-level node.
        insert.bindAll({ id, parentID, next, id, parentID == -1 ? 1 : 2, b.bCode, b.name, b.units, b.price, b.quantity,
            b.totalPrice, b.calcType });
        insert.execute();
    }
}

void plantItems(SqlDatabase& db, const std::vector<PlantedPayItem>& items)
{
    // IDs count from 1 in list order, and plantPeriod repeats that numbering. CalcType starts at
    // 0; a test that needs another value sets it through mainSql.
    for (size_t i = 0; i < items.size(); ++i) {
        db.execute(QStringLiteral("INSERT INTO DealPayment (ID, SerialNo, Name, CalcType, IsMinus) VALUES (?, ?, ?, "
                                  "0, ?)"),
            { int(i) + 1, int(i) + 1, items[i].name, items[i].isMinus });
    }
}

void plantPeriod(SqlDatabase& db, const PlantedTender& tender)
{
    // Only the planted bills were measured.
    db.execute(QStringLiteral("DELETE FROM Audit2 WHERE BillsID < ?"), { kFirstPlantedID });
    for (size_t i = 0; i < tender.bills.size(); ++i) {
        const PlantedBill& b = tender.bills[i];
        db.execute(QStringLiteral("INSERT INTO Audit2 (BillsID, GatherQuantity, GatherTotalPrice, EndGatherQuantity, "
                                  "EndGatherTotalPrice, PreGatherQuantity, PreGatherTotalPrice, DealQuantity, "
                                  "EndQcTotalPrice, EndQcQuantity, EndPcTotalPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?)"),
            { kFirstPlantedID + int(i), b.gatherQuantity, b.gatherTotalPrice, b.endQuantity, b.endTotalPrice,
                b.preQuantity, b.preTotalPrice, b.dealQuantity, b.endQcTotalPrice, b.endQcQuantity,
                b.endPcTotalPrice });
    }
    db.execute(QStringLiteral("DELETE FROM PhasePay"));
    for (size_t i = 0; i < tender.items.size(); ++i) {
        const PlantedPayItem& item = tender.items[i];
        // The suffix 2 is the last of the two audit rounds. Round 1 gets -1, so a report reading
        // the wrong round shows it.
        db.execute(QStringLiteral("INSERT INTO PhasePay (ID, TotalPrice2, EndTotalPrice2, PreTotalPrice2, "
                                  "TotalPrice1) VALUES (?, ?, ?, ?, -1)"),
            { int(i) + 1, item.cur, item.end, item.pre });
    }
}

} // namespace

void WritePlantedTender(const PlantedTender& tender, const QString& scratchFolder)
{
    TenderSpec spec;
    spec.bills = 60;
    // Each tender ID gives its own repeatable ledger, for example seed 411 for tender 21.
    spec.seed = 390 + tender.id;
    spec.periods = 1;
    spec.auditRounds = 2;
    const QString folder = scratchFolder + QStringLiteral("/T%1").arg(tender.id);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    writeTenderFolder(folder, spec);
    {
        // The block ends the database object's life before the folder is zipped; the next one does
        // the same for the period.
        SqlDatabase main = SqlDatabase::open(folder + QStringLiteral("/Main.dat"));
        plantBills(main, tender.bills, tender.parentID);
        plantItems(main, tender.items);
        for (const QString& statement : tender.mainSql)
            main.execute(statement);
    }
    {
        SqlDatabase period = SqlDatabase::open(folder + QStringLiteral("/Phase1.dat"));
        plantPeriod(period, tender);
        for (const QString& statement : tender.periodSql)
            period.execute(statement);
    }
    zipFolder(folder, GetProjectsPath() + QStringLiteral("T%1").arg(tender.id));
}

void ListPlantedTenders(TMemoryReportManager& manager, const std::vector<PlantedTender>& tenders)
{
    std::vector<TTenderListRecord> records;
    for (const PlantedTender& tender : tenders) {
        TTenderListRecord record;
        record.ID = tender.id;
        record.Name = tender.name;
        record.FileName = QStringLiteral("T%1").arg(tender.id);
        records.push_back(record);
    }
    // The list is captured by value because the lookup outlives this function's local vector.
    manager.FindTenderRecord = [records](int id) -> std::optional<TTenderListRecord> {
        for (const TTenderListRecord& record : records) {
            if (record.ID == id)
                return record;
        }
        return std::nullopt;
    };
    manager.FindOpenTender = [](int) -> TProjectData* { return nullptr; };
}

PlantedSelection::PlantedSelection(const std::vector<int>& ids)
{
    for (int id : ids) {
        TSelectProject entry;
        entry.ProjectID = id;
        entry.IsTender = true;
        entries.append(entry);
    }
    // Pointers are taken in a second loop because appending may move the entries. The const view
    // keeps the list from detaching. They hold only while the entries live unchanged.
    for (const TSelectProject& entry : std::as_const(entries))
        pointers.append(&entry);
}
