/*
 * Sets up a program folder with a two-party tender list for exchange tests and takes it down
 * again. The constructor installs the exchange and tender modules, creates the context, then adds
 * the folders and the tender K1 with a generated file. The helpers lead from a list node to its
 * row, its file and the opened tender, all through the one global list.
 */
#include "tests/exchange/ExchangeFixture.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "exchange/TReportBase.h"
#include "exchange/TTenderExport.h"
#include "measure/TenderModules.h"
#include "project/imports/ITenderExchange.h"
#include "project/manager/ProjectsInfoFields.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>

ExchangeParties::ExchangeParties()
{
    PrepareTenderFolders();
    InstallTenderExport();
    InstallReportExchange();
    InstallTenderModules();
    context = std::make_unique<TProgramContext>();
    contractor = list().AddFolder(QStringLiteral("施工单位"), nullptr);
    supervisor = list().AddFolder(QStringLiteral("监理单位"), nullptr);
    k1 = list().AddTender(QStringLiteral("K1"), contractor);
    spec.bills = 240;
    spec.seed = 3;
    spec.periods = 3;
    spec.auditRounds = 0;
    spec.paymentItems = 3;
    spec.contractPrice = 2e7;
    // The list chooses the file name when it adds the tender, so the node must exist before the
    // file can be written.
    generated = writeTenderFile(tenderFileOf(k1), spec);
    // The file was written past the list, so the record gets its figures by hand; the phase count
    // has to match spec.periods. The folder totals are updated last, once these values are in
    // place.
    TndDataRecord& record = *k1->GetRecord();
    setListValue(record, "DealTotalPrice", generated.totalPrice);
    setListValue(record, "PhaseCount", 3);
    setListValue(record, "AuditStatus", 0);
    setListValue(record, "CommonDigit", 2);
    list().UpdateFolderTotals(contractor->ID());
}

ExchangeParties::~ExchangeParties()
{
    // The context goes first, while the modules and the exporter are still installed. The rest is
    // shared by the whole process and is reset for the next test.
    context.reset();
    UninstallTenderModules();
    installTenderExchange(nullptr);
    TProjectManagerData::SetTenderExporter({});
}

TProjectManagerData& ExchangeParties::list()
{
    return GetProjectManagerData();
}

TTenderListRow ExchangeParties::row(const TndIDTreeNode* node)
{
    return *list().GetRow(node->ID());
}

QString ExchangeParties::tenderFileOf(const TndIDTreeNode* node)
{
    return GetProjectsPath() + row(node).FileName;
}

std::unique_ptr<TProjectData> ExchangeParties::openFull(const TndIDTreeNode* node)
{
    auto tender = std::make_unique<TProjectData>();
    tender->Open(TProjectManagerData::OpenRecord(row(node)));
    return tender;
}

QString ExchangeParties::submitK1(const QString& name)
{
    const QString file = GetExePath() + name;
    // EXPECT, because ASSERT cannot be used in a function that returns a value; the path comes
    // back even when the export failed.
    EXPECT_TRUE(TSubmitProject(QStringLiteral("K1"), tenderFileOf(k1), k1->ID()).ExportTo(file));
    return file;
}

QMap<QString, QByteArray> ExchangeParties::programFiles()
{
    QMap<QString, QByteArray> files;
    const QString temp = GetAppTempPath();
    const QString log = GetExePath() + QStringLiteral("log/");
    QDirIterator it(GetExePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(temp) || path.startsWith(log))
            continue;
        QFile file(path);
        // Keys are full paths, so comparing two maps shows added, removed and changed files. A
        // file that cannot be opened is left out and looks like a removed one.
        if (file.open(QIODevice::ReadOnly))
            files.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));
    }
    return files;
}
