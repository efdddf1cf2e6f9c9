// exchange.submit: a submission file of a tender file of about 50 MB (open the
// tender lightly, save it into the file, pack, prove), against packing the
// tender's own files with libzip and unpacking them again. Goal ratio <= 4.
// exchange.receive: receiving that submission as a new tender of the list
// (unpack, open, add its audit round, save, place), against unpacking the
// submission twice (goal ratio <= 2, kept for comparison with earlier runs).
// exchange.receive.floor: the same receipt against the floor of what it must
// do, opening and saving the same tender as the user does (TProjectData.Open
// and SaveProject), with the time of each step of both. Goal ratio <= 1.5.
#include "bench/BenchReport.h"
#include "dataset/TndIDTree.h"
#include "exchange/TReceiveProject.h"
#include "exchange/TReportBase.h"
#include "exchange/TTenderExport.h"
#include "measure/TenderModules.h"
#include "platform/ZipArchive.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/UtilityLib.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace
{

double megabytes(const QString& file)
{
    return QFileInfo(file).size() / 1048576.0;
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
        TProjectManagerData& list = GetProjectManagerData();
        TndIDTreeNode* contractor = list.AddFolder(QStringLiteral("施工单位"), nullptr);
        TndIDTreeNode* k1 = list.AddTender(QStringLiteral("K1"), contractor);
        const QString tenderFile = GetProjectsPath() + list.GetRow(k1->ID())->FileName;

        // The tender's own files, and the tender file packed from them.
        const QString files = home.filePath(QStringLiteral("files"));
        QDir().mkpath(files);
        TenderSpec spec;
        spec.bills = 110000;
        spec.seed = 11;
        spec.periods = 16;
        spec.auditRounds = 0;
        spec.paymentItems = 8;
        spec.contractPrice = 8e8;
        spec.stored = true;
        writeTenderFolder(files, spec);
        zipFolder(files, tenderFile);

        const QString submission = home.filePath(QStringLiteral("K1.rmf"));
        const QString packed = home.filePath(QStringLiteral("packed.zip"));
        const QString unpacked = home.filePath(QStringLiteral("unpacked"));
        const BenchTimes submit = bestAlternating(
            { [&] { TSubmitProject(QStringLiteral("K1"), tenderFile, k1->ID()).ExportTo(submission); } },
            { [&] {
                 zipFolder(files, packed);
                 extractZip(packed, unpacked);
             },
                [] {}, [&] { DeleteFileOrFolder(unpacked); } },
            3);
        noteBench("exchange.submit",
            QStringLiteral("tender file %1 MB, submission %2 MB; goal ratio <= 4")
                .arg(megabytes(tenderFile), 0, 'f', 1)
                .arg(megabytes(submission), 0, 'f', 1)
                .toStdString());
        reportBench("exchange.submit", submit.ours, submit.base);

        // Each receipt goes into a folder of its own, so that each adds a new
        // tender; its tender file goes again afterwards.
        int round = 0;
        TndIDTreeNode* received = nullptr;
        const BenchSide receiveSide { [&] {
                                         received = TReceiveProject(
                                             list.AddFolder(QStringLiteral("监理%1").arg(++round), nullptr))
                                                        .Execute(submission);
                                     },
            [] {},
            [&] {
                if (received)
                    QFile::remove(GetProjectsPath() + list.GetRow(received->ID())->FileName);
            } };
        const QString twiceA = home.filePath(QStringLiteral("twiceA"));
        const QString twiceB = home.filePath(QStringLiteral("twiceB"));
        const BenchTimes receive = bestAlternating(receiveSide,
            { [&] {
                 extractZip(submission, twiceA);
                 extractZip(submission, twiceB);
             },
                [] {},
                [&] {
                    DeleteFileOrFolder(twiceA);
                    DeleteFileOrFolder(twiceB);
                } },
            3);
        noteBench("exchange.receive", "goal ratio <= 2");
        reportBench("exchange.receive", receive.ours, receive.base);

        // The floor of a receipt: the same tender opened and saved as the
        // user opens and saves it (a tender of the list holding a copy of the
        // submitted tender file).
        TndIDTreeNode* k2 = list.AddTender(QStringLiteral("K2"), contractor);
        const TTenderListRecord floorRecord = TProjectManagerData::OpenRecord(*list.GetRow(k2->ID()));
        QFile::remove(GetProjectsPath() + floorRecord.FileName);
        if (!QFile::copy(tenderFile, GetProjectsPath() + floorRecord.FileName))
            return 1;
        const auto openAndSave = [&] {
            TProjectData tender;
            tender.Open(floorRecord);
            tender.SaveProject();
        };
        const BenchTimes floor = bestAlternating(receiveSide, { openAndSave }, 3);
        const std::string receiveSteps = timeSteps(receiveSide.run);
        receiveSide.teardown();
        const std::string floorSteps = timeSteps(openAndSave);
        noteBench("exchange.receive.floor",
            "goal ratio <= 1.5; the floor is tender.open + tender.save of the same tender; steps of the receipt: "
                + receiveSteps + "; of the floor: " + floorSteps);
        reportBench("exchange.receive.floor", floor.ours, floor.base);
    }
    UninstallTenderModules();
    return 0;
}
