// A program run that a kill test stops in the middle of its work: at the work
// point named by its second argument it prints "AT <point>" and waits to be
// killed; work that never reaches the point prints "DONE". The first
// argument names the work:
//   gather          a project gather of the tender "{K}" of the projects folder
//   template-write  a report template written to "模板.srt" in the program folder
//   template-read   the same template written, then read back
//   download        a download from a server that never answers
// The program folder is the test's (QUMETRA_HOME).
#include "exchange/cloud/TPHPWeb.h"
#include "gather/project/TGatherProjInfo.h"
#include "gather/project/TProjGather.h"
#include "gather/project/TrpgGatherData.h"
#include "platform/ProgramFolder.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/WorkPoint.h"
#include "reports/TReportArchiver.h"
#include "tests/support/ListedTender.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <cstdio>
#include <unistd.h>

namespace
{

void gather()
{
    // The report's own tender, copied into the gather database ...
    const auto tender = OpenListedTender(QStringLiteral("{K}"), QStringLiteral("汇总标段"));
    TrpgGatherData data;
    data.CopyTenderTables(*tender, { QStringLiteral("ProjProperties"), QStringLiteral("DealBills") });
    // ... and the gather over the tender list, which opens the tender again.
    TGatherProjInfo entry;
    entry.ID = 2;
    entry.Name = QStringLiteral("汇总标段");
    entry.FileName = QStringLiteral("{K}");
    entry.PhaseCount = 2;
    TProjGather run(0, 0, [&](TProjGather& done) { data.WriteGather(done); });
    run.Run({ entry }, std::nullopt);
}

QString templateFile()
{
    return programFolder() + QStringLiteral("模板.srt");
}

void writeTemplate()
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Report>";
    for (int i = 0; i < 2000; ++i)
        document += "<Band Name=\"第" + QByteArray::number(i) + "行\"/>";
    document += "</Report>";
    SrtFile::WriteTemplateFile(templateFile(), QStringLiteral("模板"), QStringLiteral("模板.xml"), document);
}

void readTemplate()
{
    writeTemplate();
    TReportArchiver archiver;
    archiver.OpenArchive(templateFile());
    archiver.ExtractDocument();
}

void download()
{
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    TPHPWeb web;
    web.DownloadFile(QStringLiteral("http://127.0.0.1:%1/files/s.rmf").arg(silent.serverPort()),
        programFolder() + QStringLiteral("UserData/s.rmf"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray work = argv[1];
    const QByteArray stopAt = argv[2];
    SetWorkPointHandler([&](const char* point) {
        if (stopAt != point)
            return;
        std::printf("AT %s\n", point);
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    TProgramContext context;
    if (work == "gather")
        gather();
    else if (work == "template-write")
        writeTemplate();
    else if (work == "template-read")
        readTemplate();
    else if (work == "download")
        download();
    else
        return 2;
    std::printf("DONE\n");
    return 0;
}
