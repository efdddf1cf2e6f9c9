/*
 * Unpacks an exchange file into a folder of its own, reads Info.xml and opens the tender to
 * compare its periods and status with the stated ones. Failures to unpack or open are logged and
 * become false, while file access faults met in opening are raised again.
 */
#include "exchange/TTenderFileChecker.h"

#include "exchange/ExchangeArchive.h"
#include "exchange/InfoXml.h"
#include "platform/FileFault.h"
#include "platform/QmError.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/TLogUtils.h"
#include "project/util/UtilityLib.h"

namespace
{

struct FolderGuard {
    QString path;
    ~FolderGuard() { DeleteFileOrFolder(path); }
};

} // namespace

bool TTenderFileChecker::Check(const QString& fileName)
{
    const FolderGuard folder { CreateUniqueSubDir(GetAppTempPath()) };
    QString packedName;
    try {
        packedName = UnpackExchangeFile(fileName, folder.path);
    } catch (const EQmError& error) {
        WriteLog(QStringLiteral("Check Exchange File --> Error: %1 %2").arg(error.userMessage(), error.detail()));
        return false;
    }
    // Stands outside both try blocks, so an unreadable Info.xml raises instead of giving false;
    // the folder guard still cleans up. The public fields are filled even when the tender then
    // fails.
    const TInfoXmlValues info = ReadInfoXml(folder.path + QLatin1Char('/') + kInfoXmlName);
    ProjectName = info.ProjectName;
    PhaseCount = info.PhaseCount;
    AuditStatus = info.AuditStatus;
    try {
        TProjectData tender;
        tender.OpenPropertiesAndPhase(folder.path + QLatin1Char('/') + packedName);
        return tender.MatchesPhaseStatus(PhaseCount, AuditStatus);
    } catch (const std::exception& error) {
        WriteLog(QStringLiteral("Check Exchange File --> Error: %1").arg(QString::fromLocal8Bit(error.what())));
        // No room or no right to check is no verdict on the file.
        if (std::optional<EFileAccessError> fault = findFileFault(error))
            throw *fault;
        return false;
    }
}
