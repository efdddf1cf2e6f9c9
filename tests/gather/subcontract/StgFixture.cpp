/*
 * Builds real tender files from short lists of bills and measures and puts them in the tender
 * list. WriteStgTender() lets the generator create a complete tender folder, replaces its ledger
 * and the last period's measures, and zips the result. StgFixture sets up the folders, modules and
 * context this needs; AddTender() then registers a tender and writes its file, after which
 * ExportBase() and OpenListed() can work from the returned ID.
 */
#include "tests/gather/subcontract/StgFixture.h"

#include "dataset/TndIDTree.h"
#include "exchange/TTenderExport.h"
#include "measure/TenderModules.h"
#include "platform/SqlDatabase.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "tests/support/ListedTender.h"
#include "tools/TenderGenerator.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace
{

// The bills as the generator writes them: levels, leaves, sibling links.
GeneratedTender ledgerOf(const QList<StgBill>& bills)
{
    // Levels, leaf flags and sibling links are derived in one pass, so a parent must precede its
    // children: value() returns 0 for an unknown ID and would attach the bill to the first row. In
    // BaseLedger(), bill 104 arrives with parent 100, whose last child so far is 101, so 101 gets
    // nextSiblingId 104 and 104 gets level 3.
    GeneratedTender tender;
    QHash<int, int> indexOf;
    QHash<int, int> lastChild; // parent ID -> index of its last child so far
    for (const StgBill& bill : bills) {
        GeneratedBill node;
        node.id = bill.id;
        node.parentId = bill.parentId;
        node.code = bill.code;
        node.bCode = bill.bCode;
        node.name = bill.name;
        node.units = bill.units;
        node.price = bill.price;
        // A bill counts as a leaf until a later one names it as parent.
        node.isLeaf = true;
        node.serialNo = int(tender.bills.size()) + 1;
        node.level = bill.parentId < 0 ? 1 : tender.bills[indexOf.value(bill.parentId)].level + 1;
        if (bill.parentId >= 0)
            tender.bills[indexOf.value(bill.parentId)].isLeaf = false;
        if (lastChild.contains(bill.parentId))
            tender.bills[lastChild.value(bill.parentId)].nextSiblingId = bill.id;
        // Must follow the sibling link above, which still needs the previous child. The size taken
        // before append() is the index the new bill will have.
        lastChild.insert(bill.parentId, int(tender.bills.size()));
        indexOf.insert(bill.id, int(tender.bills.size()));
        tender.bills.append(node);
    }
    return tender;
}

void writeMeasures(const QString& phaseFile, const QList<StgMeasure>& measures)
{
    SqlDatabase db = SqlDatabase::open(phaseFile);
    db.exec(QStringLiteral("DELETE FROM Refer"));
    SqlStatement insert
        = db.prepare(QStringLiteral("INSERT INTO Refer (BillsID, DealQuantity, QcQuantity, QcBGLCode, "
                                    "QcBGLNum, EndDealQuantity, EndQcQuantity, DealTotalPrice, "
                                    "EndDealTotalPrice, QcTotalPrice, EndQcTotalPrice) VALUES (?, ?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?)"));
    for (const StgMeasure& m : measures) {
        // The values follow the column order of the statement. The End columns repeat the period's
        // own figures, as if nothing had been measured in earlier periods, and amounts are stored
        // as given, not computed from the price.
        insert.bindAll({ m.billsId, m.deal, m.qc, m.qcCodes, m.qcNums, m.deal, m.qc, m.dealAmount, m.dealAmount,
            m.qcAmount, m.qcAmount });
        insert.execute();
    }
}

} // namespace

void WriteStgTender(const QString& file, const QList<StgBill>& bills, const QList<StgMeasure>& measures, int periods)
{
    QTemporaryDir folder;
    // A failed ASSERT returns from this function only; the caller carries on without a tender
    // file.
    ASSERT_TRUE(folder.isValid());
    TenderSpec spec;
    spec.bills = 8;
    spec.periods = periods;
    spec.measuredShare = 0;
    writeTenderFolder(folder.path(), spec);
    {
        // The block ends the connection's lifetime before the folder is zipped.
        SqlDatabase db = SqlDatabase::open(QDir(folder.path()).filePath(QStringLiteral("Main.dat")));
        db.exec(QStringLiteral("DELETE FROM Bills"));
        writeLedger(db, ledgerOf(bills));
    }
    // With no periods there is no phase file to write to, and the measures are ignored.
    if (periods > 0)
        writeMeasures(QDir(folder.path()).filePath(QStringLiteral("Phase%1.dat").arg(periods)), measures);
    QFile::remove(file);
    ZipFolder(folder.path(), file);
}

StgFixture::StgFixture()
{
    PrepareTenderFolders();
    InstallTenderExport();
    InstallTenderModules();
    context = std::make_unique<TProgramContext>();
}

StgFixture::~StgFixture()
{
    // Reset by hand because the member would otherwise outlive this body and be destroyed after
    // the modules are uninstalled.
    context.reset();
    UninstallTenderModules();
    TProjectManagerData::SetTenderExporter({});
}

int StgFixture::AddTender(
    const QString& name, const QList<StgBill>& bills, const QList<StgMeasure>& measures, int periods)
{
    // The row comes first, since it decides the file name the tender is written to.
    const int id = GetProjectManagerData().AddTender(name, nullptr)->ID();
    WriteStgTender(GetProjectsPath() + GetProjectManagerData().GetRow(id)->FileName, bills, measures, periods);
    return id;
}

int StgFixture::AddFolder(const QString& name)
{
    return GetProjectManagerData().AddFolder(name, nullptr)->ID();
}

QString StgFixture::ExportBase(int id, const QString& name)
{
    const QString target = GetExePath() + name;
    TTenderExport(*GetProjectManagerData().GetRow(id), target).ExportTo();
    return target;
}

std::unique_ptr<TProjectData> StgFixture::OpenListed(int id)
{
    auto tender = std::make_unique<TProjectData>();
    tender->Open(TProjectManagerData::OpenRecord(*GetProjectManagerData().GetRow(id)));
    return tender;
}
