/*
 * Builds the tender that the report tests open. A generated folder of databases is written first,
 * then a small branch with known codes, prices and quantities is added to the ledger, and with
 * three or more periods known stage rows are added to the period databases. The folder is then
 * zipped into the projects path and opened from there, so planting has to be finished before the
 * zip is made. The reports' expected figures all rest on these rows, and changing one usually
 * moves numbers in several tests.
 */
#include "tests/reports/memory/ReportTenderFixture.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/TenderModules.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"

#include <QDir>
#include <QFile>

namespace
{

// One ledger node. Work items set code and leave bCode null, bills do the reverse; next is the ID
// of the following sibling, with -1 for the last one.
struct PlantedNode {
    int id, parent, next, level;
    const char* code;
    const char* bCode;
    const char* name;
    const char* units;
    double price, quantity;
};

// Parent and sibling IDs must agree with each other, since they are stored as written. The bills
// 9101, 9103 and 9104 share the code 901-1 but differ in the case of the unit or by 0.0001 in
// price, which is what the joining tests need.
const PlantedNode kBranch[] = {
    { 9000, 1, -1, 2, "9", nullptr, "测试路段", nullptr, 0, 0 },
    { 9001, 9000, 9004, 3, "9-1", nullptr, "K1+000～K2+500", nullptr, 0, 0 },
    { 9002, 9001, 9003, 4, "9-1-2", nullptr, "挖方", "m3", 0, 0 },
    { 9101, 9002, 9102, 5, nullptr, "901-1", "挖土方", "m3", 0.333, 10 },
    { 9102, 9002, -1, 5, nullptr, "901-2", "回填", "m3", 2, 5 },
    { 9003, 9001, -1, 4, "9-1-10", nullptr, "填方段", nullptr, 0, 0 },
    { 9103, 9003, 9104, 5, nullptr, "901-1", "挖土方", "M3", 0.333, 20 },
    { 9104, 9003, -1, 5, nullptr, "901-1", "挖土方", "m3", 0.3331, 1 },
    { 9004, 9000, -1, 3, "9-2", nullptr, "桥梁", nullptr, 0, 0 },
    { 9105, 9004, -1, 4, nullptr, "902-1", "钢筋", "t", 5000, 2 },
};

QVariant textOrNull(const char* text)
{
    // A null pointer becomes SQL NULL, not an empty string, so a work item has no bill code at
    // all.
    return text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

void plantLedger(SqlDatabase& db)
{
    // Links the last child of node 1 to the new branch. It must run before the inserts: afterwards
    // 9000 itself would match, having parent 1 and next -1, and would be linked to itself.
    db.execute(QStringLiteral("UPDATE Bills SET NextSiblingID = 9000 WHERE ParentID = 1 AND NextSiblingID = -1"));
    SqlStatement insert = db.prepare(QStringLiteral(
        "INSERT INTO Bills (ID, ParentID, NextSiblingID, SerialNo, IsLeaf, NodeLevel, Code, B_Code, Name, Units, "
        "Price, Quantity, TotalPrice, OrgQuantity, OrgTotalPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)"));
    for (const PlantedNode& n : kBranch) {
        // Only bills are leaves; work items get NULL for price, quantity and total.
        const bool leaf = n.bCode != nullptr;
        const QVariant price = leaf ? QVariant(n.price) : QVariant();
        const QVariant quantity = leaf ? QVariant(n.quantity) : QVariant();
        // The total is not rounded: 0.333 × 10 is stored as 3.33 and 0.333 × 20 as 6.66.
        const QVariant total = leaf ? QVariant(n.price * n.quantity) : QVariant();
        insert.bindAll({ n.id, n.parent, n.next, n.id, leaf, n.level, textOrNull(n.code), textOrNull(n.bCode),
            textOrNull(n.name), textOrNull(n.units), price, quantity, total, quantity, total });
        insert.execute();
    }
    // Parent and child get different drawing codes, so a test can tell whether a report took the
    // nearer one.
    db.execute(QStringLiteral("UPDATE Bills SET DrawingCode = 'D-9' WHERE ID = 9001"));
    db.execute(
        QStringLiteral("UPDATE Bills SET DrawingCode = 'S-2', DgnQuantity1 = 12, DgnQuantity2 = 5 WHERE ID = 9002"));
    // BG-1 and BG-2 are the only orders added; the BG-9 used in period 3 is left out so that a
    // missing order can be tested.
    db.execute(QStringLiteral("INSERT INTO BGL (ID, Code, Name, Pos_Reason, Direction, DrawingCode, ApprovalCode, "
                              "CreatePhaseID) VALUES (1, 'BG-1', '涵洞变更', '原设计不足', '增加', 'T-1', 'PF-1', 1), "
                              "(2, 'BG-2', '路基加宽', '地质变化', '加宽', 'T-2', 'PF-2', 1)"));
    // 901-2 has 7 in the contract against 5 in the ledger, and 999-9 has no ledger bill.
    db.execute(
        QStringLiteral("INSERT INTO DealBills (ID, B_Code, Name, Units, Price, Quantity, TotalPrice) "
                       "VALUES (1, '901-2', '回填', 'm3', 2, 7, 14), (2, '999-9', '仅合同清单', 'm', 3, 4, 12)"));
}

// One stage row: (BillsID, column = value, ...).
void putStage(SqlDatabase& db, const QString& table, int billsID, const QVariantMap& values)
{
    // The old row is removed first, so a bill has one stage row here and columns not named in
    // values do not keep generated figures. The table name is put into the text because SQL cannot
    // bind identifiers.
    db.execute(QStringLiteral("DELETE FROM %1 WHERE BillsID = ?").arg(table), { billsID });
    QStringList columns { QStringLiteral("BillsID") };
    QVariantList params { billsID };
    // Columns and parameters grow together, starting with BillsID, so the n-th question mark
    // always belongs to the n-th column.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        columns << it.key();
        params << it.value();
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, columns.join(QLatin1Char(',')),
                       QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
        params);
}

void plantPeriods(const QString& folder)
{
    const QVariantMap gather1 { { "GatherQuantity", 1 }, { "GatherTotalPrice", 10 }, { "EndGatherTotalPrice", 10 } };
    const QVariantMap gather2 { { "GatherQuantity", 2 }, { "GatherTotalPrice", 20 }, { "EndGatherTotalPrice", 20 } };
    {
        // The inner block ends the life of this database object before the next period is opened.
        SqlDatabase db = SqlDatabase::open(folder + QStringLiteral("/Phase1.dat"));
        putStage(db, QStringLiteral("Audit2"), 9101, gather1);
        putStage(db, QStringLiteral("Audit2"), 9105, { { "GatherQuantity", 1 }, { "GatherTotalPrice", 5000 } });
        // An earlier round's figures that the reports never read.
        putStage(db, QStringLiteral("Audit1"), 9101, gather2);
    }
    {
        SqlDatabase db = SqlDatabase::open(folder + QStringLiteral("/Phase2.dat"));
        putStage(db, QStringLiteral("Audit2"), 9103, gather2);
    }
    SqlDatabase db = SqlDatabase::open(folder + QStringLiteral("/Phase3.dat"));
    // Codes and numbers are parallel lists split by semicolons: BG-2 has 1 and BG-1 has 2,
    // together the QcQuantity of 3. With the contract quantity of 3 this makes the gathered 6.
    const QVariantMap refer9101 { { "DealQuantity", 3 }, { "DealTotalPrice", 1 }, { "QcQuantity", 3 },
        { "QcTotalPrice", 1 }, { "QcBGLCode", "BG-2;BG-1" }, { "QcBGLNum", "1;2" }, { "GatherQuantity", 6 },
        { "GatherTotalPrice", 2 }, { "EndQcQuantity", 3 }, { "EndQcTotalPrice", 1 }, { "EndQcBGLCode", "BG-2;BG-1" },
        { "EndQcBGLNum", "1;2" } };
    // The lower-case "bg-1" is deliberate: the execution report must list it under BG-1.
    const QVariantMap refer9103 { { "QcQuantity", 3 }, { "QcTotalPrice", 1 }, { "QcBGLCode", "bg-1" },
        { "QcBGLNum", "3" }, { "GatherQuantity", 3 }, { "GatherTotalPrice", 1 }, { "EndQcQuantity", 3 },
        { "EndQcTotalPrice", 1 }, { "EndQcBGLCode", "BG-1" }, { "EndQcBGLNum", "3" }, { "EndPcBGLCode", "BG-1" } };
    for (const char* table : { "Refer", "Audit1", "Audit2" }) {
        putStage(db, QLatin1String(table), 9101, refer9101);
        putStage(db, QLatin1String(table), 9103, refer9103);
    }
    // The audit halves the contract measurement of 9101.
    QVariantMap audit9101 = refer9101;
    // Only the contract figures of the copy change; GatherQuantity stays 6, the value the period
    // tables expect for period 3.
    audit9101["DealQuantity"] = 1.5;
    audit9101["DealTotalPrice"] = 0.5;
    // This has to follow the loop above, because putStage replaces the Audit2 row that the loop
    // wrote.
    putStage(db, QStringLiteral("Audit2"), 9101, audit9101);
    putStage(db, QStringLiteral("Audit2"), 9102,
        { { "DealQuantity", 1 }, { "DealTotalPrice", 2 }, { "GatherQuantity", 1 }, { "GatherTotalPrice", 2 } });
    putStage(db, QStringLiteral("Audit2"), 9104, { { "GatherQuantity", 1 }, { "GatherTotalPrice", 1 } });
    putStage(db, QStringLiteral("Audit2"), 9105,
        { { "PcQuantity", 1 }, { "PcTotalPrice", 5 }, { "EndPcTotalPrice", 5 }, { "EndPcBGLCode", "BG-9" } });
    // The work items' change amounts.
    for (int id : { 9000, 9001, 9002, 9003 })
        putStage(db, QStringLiteral("Audit2"), id, { { "EndQcTotalPrice", 1 }, { "EndDealTotalPrice", 4 } });
    putStage(db, QStringLiteral("Audit2"), 9004, { { "EndPcTotalPrice", 5 } });
}

} // namespace

ReportTender::ReportTender()
{
    PrepareTenderFolders();
    InstallTenderModules();
}

ReportTender::~ReportTender()
{
    // Runs after the test body, when a tender held in a local variable there is already closed.
    UninstallTenderModules();
}

std::unique_ptr<TProjectData> ReportTender::openTender(int periods, bool planted)
{
    TenderSpec spec;
    spec.bills = 300;
    // The fixed seed is meant to give the same generated bills on each run.
    spec.seed = 37;
    spec.periods = periods;
    // Two rounds make Audit2 the last one, the table that most planted figures go to.
    spec.auditRounds = periods > 0 ? 2 : 0;
    const QString folder = scratch.filePath(QStringLiteral("gen"));
    // Clears what an earlier call in the same test may have left, so old period files cannot end
    // up in the new archive.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    writeTenderFolder(folder, spec);
    if (planted) {
        // The database object ends with this block, before the folder is zipped.
        SqlDatabase main = SqlDatabase::open(folder + QStringLiteral("/Main.dat"));
        plantLedger(main);
    }
    // plantPeriods opens the files of periods 1 to 3, so with fewer periods only the ledger is
    // planted.
    if (planted && periods >= 3)
        plantPeriods(folder);
    zipFolder(folder, GetProjectsPath() + QStringLiteral("{R}"));
    return OpenListedTender(QStringLiteral("{R}"), QStringLiteral("一标段"));
}
