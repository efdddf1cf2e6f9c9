/*
 * Builds a submission or reply file out of a tender and copies it to a target chosen in a dialog
 * or given by the caller. The subclass's constructor opens the tender, and its Export or ExportTo
 * sets what is special to its kind. The base then writes Info.xml, saves the tender beside it,
 * zips the folder and has the zip read back before anything is copied out. The temporary folder,
 * the zip and the tender object belong to one exporter and go with it.
 */
#include "exchange/TReportBase.h"

#include "exchange/InfoXml.h"
#include "exchange/TTenderFileChecker.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/imports/ITenderExchange.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TenderListNames.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TSupportManager.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/FilePickers.h"
#include "project/util/FileUtils.h"
#include "project/util/UtilityLib.h"

#include <QDate>
#include <QDir>
#include <QFile>

TReportBase::TReportBase(const QString& name, const QString& fileName, int projectID)
    : m_tempFolder(CreateUniqueSubDir(GetAppTempPath()))
    , m_name(name)
    , m_fileName(fileName)
    , m_projectID(projectID)
    , m_tender(std::make_unique<TProjectData>())
    , m_infoXmlPath(m_tempFolder + QLatin1Char('/') + QStringLiteral("Info.xml"))
    , m_tempZip(MakeTempFileName())
{
}

TReportBase::~TReportBase()
{
    // The tender object goes first, so that it is gone before the folder holding its packed copy
    // is deleted.
    m_tender.reset();
    DeleteFileOrFolder(m_tempFolder);
    QFile::remove(m_tempZip);
}

// Has to be called from the subclass's constructor: there the virtual call reaches the subclass's
// OpenTender, while in the base constructor it would run the base version.
void TReportBase::openTender()
{
    // A failure raises from the subclass's constructor; the base is made by
    // then, so its destructor removes the temporary files.
    OpenTender();
}

void TReportBase::OpenTender()
{
    m_tender->OpenPropertiesAndPhase(m_fileName);
}

QString TReportBase::PackedTenderPath() const
{
    return m_tempFolder + QLatin1Char('/') + ExtractSimpleFileName(m_fileName);
}

void TReportBase::SaveTender()
{
    m_tender->SavePropertiesAndPhase(PackedTenderPath());
}

// A tender without a list row keeps the default totals. The period count and audit status come
// from the opened tender, not from the row, because the proof compares them with the packed copy.
void TReportBase::WriteInfoXml()
{
    TInfoXmlValues values;
    if (const std::optional<TTenderListRow> row = GetProjectManagerData().GetRow(m_projectID)) {
        values.DealTotalPrice = row->DealTotalPrice;
        values.PhaseTotalPrice = row->PhaseTotalPrice;
        values.EndDealTotalPrice = row->EndDealTotalPrice;
        values.EndChangeTotalPrice = row->EndChangeTotalPrice;
        values.EndTotalPrice = row->EndTotalPrice;
        values.PreTotalPrice = row->PreTotalPrice;
        values.PhasePay = row->PhasePay;
        values.Deal_BGLTotalPrice = row->Deal_BGLTotalPrice;
        values.CommonDigit = row->CommonDigit;
        values.DealPayDigit = row->DealPayDigit;
    }
    values.ProjectName = m_name;
    values.NeedUpdate = m_needUpdate;
    values.PhaseCount = m_tender->PhaseCount();
    values.AuditStatus = m_tender->Properties().GetAuditStatus();
    values.FileName = ExtractSimpleFileName(m_fileName);
    ::WriteInfoXml(m_infoXmlPath, values);
}

QString TReportBase::GetDefaultFileName()
{
    TProjProperties& properties = m_tender->Properties();
    // The name and the company come from the tender: they must not reach
    // another folder. A long tender name is cut so that the file name stays
    // one the file system takes, with its period, status and date whole.
    QString rest = QStringLiteral("-第%1期").arg(m_tender->PhaseCount());
    const QString company = properties.GetAuditCompany();
    if (!company.isEmpty())
        rest += QLatin1Char('-') + SafeFileNameFromText(company);
    // arg works on this short literal alone, so a "%1" inside the company's name is not taken for
    // a placeholder.
    rest += QStringLiteral("-%1-").arg(properties.GetAuditStatusText());
    rest += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + m_extension;
    return GetSupportManager().ConfigInfo().GetAuditPath() + SafeFileNameWithSuffix(m_name, rest);
}

bool TReportBase::writeAndCheck()
{
    // Info.xml and the tender are written from the same open tender and must both be in the folder
    // before it is zipped. The check reads the finished zip, the very file that is copied to the
    // target later.
    WriteInfoXml();
    SaveTender();
    ZipFolder(m_tempFolder, m_tempZip);
    return TTenderFileChecker().Check(m_tempZip);
}

bool TReportBase::Export()
{
    if (!writeAndCheck())
        return false;
    QString target = GetDefaultFileName();
    if (!SelectSaveFile(target, m_extension))
        return true; // cancelling the dialog is no failure
    if (!CopyFileOrFolder(m_tempZip, target))
        throw EQmError(QStringLiteral("无法写入文件[%1]！").arg(target));
    // The wording depends on the extension, as the default name does, so a subclass sets
    // m_extension before it calls this method.
    const QString what = m_extension == QLatin1String(".arf") ? QStringLiteral("批复") : QStringLiteral("上报");
    ShowInfo(QStringLiteral("%1文件已写入：\n%2").arg(what, QDir::toNativeSeparators(target)));
    return true;
}

bool TReportBase::ExportTo(const QString& path)
{
    if (!writeAndCheck())
        return false;
    if (!CopyFileOrFolder(m_tempZip, path))
        throw EQmError(QStringLiteral("无法写入文件[%1]！").arg(path));
    return true;
}

// ---- submission ----------------------------------------------------------------

TSubmitProject::TSubmitProject(const QString& name, const QString& fileName, int projectID)
    : TReportBase(name, fileName, projectID)
{
    openTender();
}

void TSubmitProject::OpenTender()
{
    // Opening and saving use the matching staff data calls; change this override and SaveTender
    // together.
    Tender().OpenStaffData(TenderFileName());
}

void TSubmitProject::SaveTender()
{
    Tender().SaveStaffData(PackedTenderPath());
}

bool TSubmitProject::Export()
{
    m_extension = QStringLiteral(".rmf");
    m_needUpdate = true;
    return TReportBase::Export();
}

bool TSubmitProject::ExportTo(const QString& path)
{
    // No extension is set here, because ExportTo takes the path as given and shows no message.
    m_needUpdate = true;
    return TReportBase::ExportTo(path);
}

// ---- reply ---------------------------------------------------------------------

TReplyProject::TReplyProject(const QString& name, const QString& fileName, int projectID)
    : TReportBase(name, fileName, projectID)
{
    openTender();
}

void TReplyProject::OpenTender()
{
    Tender().OpenReplyData(TenderFileName());
}

void TReplyProject::SaveTender()
{
    Tender().SaveReplyData(PackedTenderPath());
}

bool TReplyProject::Export()
{
    m_extension = QStringLiteral(".arf");
    // The lock comes before the base writes Info.xml, so that the status noted there and the one
    // in the packed tender are both taken after it. m_needUpdate keeps its default, false.
    Tender().LockForSubmit();
    return TReportBase::Export();
}

bool TReplyProject::ExportTo(const QString& path)
{
    Tender().LockForSubmit();
    return TReportBase::ExportTo(path);
}

// ---- the tender's way to these files ---------------------------------------------

namespace
{

class TReportExchange : public ITenderExchange
{
public:
    bool SubmitProject(const QString& name, int id, const QString& tenderFile, const QString& target) override
    {
        TSubmitProject submit(name, tenderFile, id);
        // An empty target means that the user picks one in the save dialog. The exporter lives for
        // this call only, so its temporary files are gone on return.
        return target.isEmpty() ? submit.Export() : submit.ExportTo(target);
    }
    bool ReplyProject(const QString& name, int id, const QString& tenderFile, const QString& target) override
    {
        TReplyProject reply(name, tenderFile, id);
        return target.isEmpty() ? reply.Export() : reply.ExportTo(target);
    }
};

} // namespace

void InstallReportExchange()
{
    // Static, because only its address is handed over and it has to outlive this call.
    static TReportExchange exchange;
    installTenderExchange(&exchange);
}
