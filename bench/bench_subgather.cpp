// subgather.merge: the sub-contract gather with a base file: five sub tenders
// of about 5,000 bills each (three with the base's own ledger, two with other
// ledgers, so that both the matching and the new nodes are measured), each
// with a measured period, merged into the base file of a 5,000-bill main
// tender, checked and loaded into the result data; against opening the six
// tenders alone (the base's ledger, each sub tender on its last period).
// Goal ratio <= 2.
#include "bench/BenchReport.h"
#include "dataset/TndIDTree.h"
#include "exchange/TTenderExport.h"
#include "gather/subcontract/TstgGatherCacheData.h"
#include "gather/subcontract/TstgGatherControl.h"
#include "measure/TenderModules.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{

constexpr int kBills = 5000;

QString tenderFileOf(int id)
{
    return GetProjectsPath() + GetProjectManagerData().GetRow(id)->FileName;
}

int addTender(const QString& name, unsigned seed)
{
    const int id = GetProjectManagerData().AddTender(name, nullptr)->ID();
    TenderSpec spec;
    spec.bills = kBills;
    spec.seed = seed;
    spec.periods = 1;
    spec.measuredShare = 0.5;
    writeTenderFile(tenderFileOf(id), spec);
    return id;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    QDir().mkpath(GetDataPath());
    QDir().mkpath(GetProjectsPath());
    QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath());
    InstallTenderModules();
    InstallTenderExport();
    {
        TProgramContext context;
        const int baseID = addTender(QStringLiteral("总包"), 7);
        QList<int> subs;
        const unsigned seeds[] = { 7, 7, 7, 8, 9 };
        for (unsigned seed : seeds)
            subs << addTender(QStringLiteral("分包%1").arg(subs.size() + 1), seed);
        const QString baseFile = home.filePath(QStringLiteral("总包.sbf"));
        TTenderExport(*GetProjectManagerData().GetRow(baseID), baseFile).ExportTo();

        int nodes = 0;
        const BenchTimes merge = bestAlternating({ [&] {
            TstgGatherControl control;
            control.SetBaseFile(baseFile);
            control.SetIDs(subs);
            control.Execute();
            nodes = control.Cache().Tree().Nodes().GetCount();
        } },
            { [&] {
                TProjectData base;
                base.OpenBillsCompile(tenderFileOf(baseID));
                for (int id : subs) {
                    TProjectData sub;
                    sub.OpenToPhase(tenderFileOf(id), -1);
                }
            } },
            3);
        noteBench("subgather.merge",
            QStringLiteral("5 x %1 bills into %1, %2 gather nodes; goal ratio <= 2")
                .arg(kBills)
                .arg(nodes)
                .toStdString());
        reportBench("subgather.merge", merge.ours, merge.base);
    }
    UninstallTenderModules();
    return 0;
}
