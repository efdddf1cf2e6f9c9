/*
 * Packs one tender of the list into an exchange file, using the figures of its list row without
 * opening the tender. ExportTo gathers Info.xml and a copy of the tender file in a temporary
 * folder and zips that folder into the target. The folder belongs to the object, so it goes even
 * when a step raises.
 */
#include "exchange/TTenderExport.h"

#include "exchange/InfoXml.h"
#include "platform/QmError.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TenderListNames.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/UtilityLib.h"

#include <QFile>
#include <QFileInfo>

TInfoXmlValues TenderInfoValues(const TTenderListRow& row, const QString& fileName)
{
    TInfoXmlValues values;
    values.ProjectName = row.Name;
    values.DealTotalPrice = row.DealTotalPrice;
    values.PhaseTotalPrice = row.PhaseTotalPrice;
    values.EndDealTotalPrice = row.EndDealTotalPrice;
    values.EndChangeTotalPrice = row.EndChangeTotalPrice;
    values.EndTotalPrice = row.EndTotalPrice;
    values.PreTotalPrice = row.PreTotalPrice;
    values.PhasePay = row.PhasePay;
    values.Deal_BGLTotalPrice = row.Deal_BGLTotalPrice;
    values.PhaseCount = row.PhaseCount;
    values.AuditStatus = row.AuditStatus;
    // This is the name the tender file has inside the archive, not the row's own FileName.
    values.FileName = fileName;
    values.CommonDigit = row.CommonDigit;
    values.DealPayDigit = row.DealPayDigit;
    return values;
}

QByteArray TenderInfoXml(const TTenderListRow& row, const QString& fileName)
{
    return InfoXmlBytes(TenderInfoValues(row, fileName));
}

TTenderExport::TTenderExport(const TTenderListRow& row, const QString& target)
    : m_row(row)
    , m_target(target)
    , m_tempFolder(CreateUniqueSubDir(GetAppTempPath()))
{
}

TTenderExport::~TTenderExport()
{
    DeleteFileOrFolder(m_tempFolder);
}

void TTenderExport::ExportTo()
{
    // Checked before the name is joined to the projects folder, so that a row cannot point to a
    // file elsewhere.
    if (!IsPlainListFileName(m_row.FileName))
        throw EQmError(QStringLiteral("标段[%1]的文件名无效，无法导出。").arg(m_row.Name),
            QStringLiteral("FileName '%1'").arg(m_row.FileName));
    const QString simpleName = ExtractSimpleFileName(m_target);
    WriteInfoXml(m_tempFolder + QStringLiteral("/Info.xml"), TenderInfoValues(m_row, simpleName));

    const QString tenderFile = GetProjectsPath() + m_row.FileName;
    // A missing file skips the copy; only a failed copy raises. QFile::copy does not overwrite, so
    // an object serves for one export.
    if (QFileInfo(tenderFile).isFile() && !QFile::copy(tenderFile, m_tempFolder + QLatin1Char('/') + simpleName))
        throw EQmError(QStringLiteral("无法复制标段文件[%1]！").arg(tenderFile));
    ZipFolder(m_tempFolder, m_target);
}

void InstallTenderExport()
{
    TProjectManagerData::SetTenderExporter([](const TTenderListRow& row, const QString& target) {
        TTenderExport tenderExport(row, target);
        tenderExport.ExportTo();
    });
}
