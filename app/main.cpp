#include "exchange/TTenderExport.h"
#include "measure/TenderModules.h"
#include "platform/QmError.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"

#include <QCoreApplication>
#include <cstdio>

// Until the main window exists the program prepares its program folder and
// says where it is and what it set up.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qumetra"));
    try {
        // The program-wide objects, freed in their fixed order before the
        // application object.
        TProgramContext context;
        // Every tender and period the program opens gets the data modules.
        InstallTenderModules();
        // The tender list writes its safety exports and backups as tender
        // exports.
        InstallTenderExport();
        const QStringList created = PrepareProgramFolder();
        std::printf("qumetra: program folder %s\n", qUtf8Printable(GetExePath()));
        if (created.isEmpty())
            std::printf("qumetra: every folder was already in place\n");
        for (const QString& folder : created)
            std::printf("qumetra: created %s\n", qUtf8Printable(folder));
        return 0;
    } catch (const EQmError& e) {
        std::fprintf(stderr, "qumetra: %s\n", qUtf8Printable(e.userMessage()));
        return 1;
    }
}
