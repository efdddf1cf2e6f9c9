#include "project/storage/TTenderZipCompleteChecker.h"

#include "project/tender/TProjectData.h"
#include "project/util/FileUtils.h"
#include "project/util/TLogUtils.h"

#include <QDir>

bool TTenderZipCompleteChecker::Check(const QString& fileName) const
{
    try {
        // The temporary tender's own working folder is the fresh folder the
        // file is unpacked into; it goes with the tender.
        TProjectData tender;
        if (!UnzipFile(fileName, tender.WorkDir()))
            return false;
        const QString mainDat = QStringLiteral("Main.dat");
        if (!QDir(tender.WorkDir()).entryList({ mainDat }, QDir::Files).contains(mainDat, Qt::CaseSensitive))
            return false;
        tender.OpenStaffDataInWorkDir();
        return Mode == 0 ? tender.PhaseFilesExist() : tender.LastPhaseFileExists();
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("Check Tender File --> Error: %1").arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
}
