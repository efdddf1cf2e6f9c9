#include "project/storage/TTenderZipCompleteChecker.h"

#include "platform/FileFault.h"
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
        TProjectData::UnpackTenderFile(fileName, tender.WorkDir());
        const QString mainDat = QStringLiteral("Main.dat");
        if (!QDir(tender.WorkDir()).entryList({ mainDat }, QDir::Files).contains(mainDat, Qt::CaseSensitive))
            return false;
        tender.OpenStaffDataInWorkDir();
        if (!(Mode == 0 ? tender.PhaseFilesExist() : tender.LastPhaseFileExists()))
            return false;
        // A file from outside: every database inside must open as what it is
        // named, not only the main one, before the file is let in.
        if (CheckEveryDatabase)
            tender.CheckPhaseDatabases();
        return true;
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("Check Tender File --> Error: %1").arg(QString::fromLocal8Bit(error.what())));
        // No room or no right to check is no verdict on the file.
        if (std::optional<EFileAccessError> fault = findFileFault(error))
            throw *fault;
        return false;
    }
}
