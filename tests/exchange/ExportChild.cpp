// A program run that makes safety exports of a tender at the same moment as
// another run: it opens the tender list of the program folder (QUMETRA_HOME),
// prints "READY", waits for a line on its standard input and then exports the
// tender of the list ID given as first argument as many times as the second
// argument says, printing the file of each export on a line of its own.
#include "exchange/TTenderExport.h"
#include "platform/QmError.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TProgramContext.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const int id = QByteArray(argv[1]).toInt();
    const int count = QByteArray(argv[2]).toInt();
    TProgramContext context;
    InstallTenderExport();
    TProjectManagerData& list = GetProjectManagerData();
    std::printf("READY\n");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 3;
    try {
        for (int i = 0; i < count; ++i) {
            std::printf("%s\n", list.ExportTender(id).toUtf8().constData());
            std::fflush(stdout);
        }
    } catch (const EQmError& error) {
        std::fprintf(stderr, "%s\n", error.userMessage().toUtf8().constData());
        return 1;
    }
    return 0;
}
