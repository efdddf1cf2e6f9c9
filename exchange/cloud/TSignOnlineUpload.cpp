/*
 * Renders a report's pages through ISignReportPages and sends them to the web service in one of
 * two ways. UploadSign posts a zip of the page images and a PDF in one form; UploadSketch first
 * creates a record, then posts one JPEG per page under the ids the service returned. Both settle
 * the name against the reloaded list before rendering anything, and add to the shared TSignReports
 * only after the service has accepted the report or record.
 */
#include "exchange/cloud/TSignOnlineUpload.h"

#include "exchange/cloud/TPHPWeb.h"
#include "exchange/cloud/TSignReports.h"
#include "platform/UserInteraction.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

namespace
{

const QString kUploadDone = QStringLiteral("上传完成。");

// The caller's pointer decides how long the folder exists: QTemporaryDir deletes it with its
// contents on destruction, so hold it until the last request that reads from it has returned.
std::unique_ptr<QTemporaryDir> privateFolder()
{
    auto folder = std::make_unique<QTemporaryDir>(GetAppTempPath() + QStringLiteral("sign-XXXXXX"));
    if (!folder->isValid())
        throw EQmError(QStringLiteral("无法创建临时文件夹：%1").arg(GetAppTempPath()));
    return folder;
}

QString pageFile(const QString& folder, int page)
{
    return QStringLiteral("%1/%2.jpg").arg(folder).arg(page);
}

} // namespace

// web and reports are kept as references and must outlive this object; target is copied.
TSignOnlineUpload::TSignOnlineUpload(TPHPWeb& web, TSignReports& reports, const TSignTarget& target)
    : m_web(web)
    , m_reports(reports)
    , m_target(target)
{
}

QString TSignOnlineUpload::listUrl() const
{
    return m_web.BaseURL() + QStringLiteral("sign/list");
}

// A page of 215.9 by 279.4 mm gives "216_279".
QString TSignOnlineUpload::WidthHeight(const QSizeF& millimetres)
{
    return QStringLiteral("%1_%2").arg(std::lround(millimetres.width())).arg(std::lround(millimetres.height()));
}

bool TSignOnlineUpload::LoadList()
{
    return m_reports.LoadFromWeb(m_web, listUrl(), m_target.TenderWebID, m_target.Phase);
}

bool TSignOnlineUpload::CheckReportName(QString& name)
{
    const QString given = name;
    LoadList();
    // Each candidate is built from given, not from the previous try, so suffixes do not pile up:
    // with "A" and "A(1)" already sent, "A" becomes "A(1)", is found again, becomes "A(2)", and
    // the loop ends.
    for (int k = 1; m_reports.Find(m_target.Phase, name); ++k)
        name = QStringLiteral("%1(%2)").arg(given).arg(k);
    if (name.compare(given, Qt::CaseInsensitive) == 0)
        return true;
    // With no AskRename handler set, a name already taken stops the upload.
    return AskRename && AskRename(name);
}

bool TSignOnlineUpload::UploadSign(ISignReportPages& pages, const QString& templateName)
{
    const int pageCount = pages.PageCount();
    // Tested before the name, so a refused report causes no request; 200 pages still pass, 201 do
    // not.
    if (pageCount > kMaxSignPages) {
        ShowInfo(QStringLiteral("该报表不支持在线签署功能。"));
        return false;
    }
    QString name = templateName;
    if (!CheckReportName(name))
        return false;
    QString msg;
    bool sent = false;
    {
        const ProgressHintScope busy(QStringLiteral("上传中，请等待..."), 0);
        const auto folder = privateFolder();
        const QString jpegFolder = folder->filePath(QStringLiteral("pages"));
        QDir().mkpath(jpegFolder);
        for (int page = 1; page <= pageCount; ++page)
            pages.RenderPageToJpeg(page, pageFile(jpegFolder, page));
        const QString zip = folder->filePath(QStringLiteral("pages.zip"));
        ZipFolder(jpegFolder, zip);
        const QString pdf = folder->filePath(QStringLiteral("report.pdf"));
        pages.ExportAllPages(pdf);
        sent = m_web.PostMultipartFile(QStringLiteral("sign/create"),
            { QStringLiteral("project"), QStringLiteral("tender"), QStringLiteral("phaseno"), QStringLiteral("name"),
                QStringLiteral("ownuid"), QStringLiteral("widhei") },
            { QString::number(m_target.ProjectWebID), QString::number(m_target.TenderWebID),
                QString::number(m_target.Phase), name, QString::number(m_web.UserID()),
                WidthHeight(pages.PageSizeMM()) },
            { QStringLiteral("upfile"), QStringLiteral("upspdf") }, { zip, pdf }, msg);
    }
    if (!sent) {
        ShowWarning(QStringLiteral("%1, 上传数据失败，请重试。").arg(msg));
        return false;
    }
    m_reports.Add(m_target.Phase, templateName, m_web.UserID());
    ShowInfo(kUploadDone);
    return true;
}

bool TSignOnlineUpload::UploadSketch(ISignReportPages& pages, const QString& templateName)
{
    QString name = templateName;
    if (!CheckReportName(name))
        return false;
    const int pageCount = pages.PageCount();
    QString text;
    const int result = m_web.PostGetInfoJson(m_web.BaseURL() + QStringLiteral("intermediate/create"),
        std::optional<QStringList>(QStringList { QStringLiteral("project=%1").arg(m_target.ProjectWebID),
            QStringLiteral("tender=%1").arg(m_target.TenderWebID), QStringLiteral("phaseno=%1").arg(m_target.Phase),
            QStringLiteral("name=%1").arg(name), QStringLiteral("ownuid=%1").arg(m_web.UserID()),
            QStringLiteral("widhei=%1").arg(WidthHeight(pages.PageSizeMM())),
            QStringLiteral("totalnum=%1").arg(pageCount) }),
        text);
    if (result == -1)
        ShowWarning(QStringLiteral("网络错误：无法连接到云端"));
    else if (result == 0)
        ShowWarning(QStringLiteral("网络错误：") + text);
    // A result of 1 with empty text also stops here, without a message: there would be no ids to
    // send the pages under.
    if (result != 1 || text.isEmpty())
        return false;

    // The record exists on the service now: the report counts as sent,
    // whether every page goes up or not.
    struct ListOnExit {
        // Held by reference, so the list must outlive this guard; the destructor runs on the
        // normal return and also while EAbort unwinds from the page loop.
        TSignReports& reports;
        int phase;
        QString name;
        int user;
        ~ListOnExit() { reports.Add(phase, name, user); }
    } listOnExit { m_reports, m_target.Phase, templateName, m_web.UserID() };

    const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
    // toVariant lets an id arrive as a JSON number or a string: 57 and "57" both give "57",
    // whereas QJsonValue::toString would return an empty text for the number.
    const QString md5Sign = record.value(QLatin1String("md5_sign")).toVariant().toString();
    const QString signId = record.value(QLatin1String("signid")).toVariant().toString();
    {
        const ProgressHintScope progress(QStringLiteral("正在上传数据..."), pageCount);
        const auto folder = privateFolder();
        for (int page = 1; page <= pageCount; ++page) {
            // Rendering and sending alternate, so a failure at page 3 of 10 leaves two pages sent
            // and pages 4 to 10 never rendered.
            const QString file = pageFile(folder->path(), page);
            pages.RenderPageToJpeg(page, file);
            QString msg;
            if (!m_web.PostMultipartFile(QStringLiteral("intermediate/upload"),
                    { QStringLiteral("signid"), QStringLiteral("md5_sign") }, { signId, md5Sign },
                    { QStringLiteral("imediate") }, { file }, msg)) {
                ShowWarning(msg);
                throw EAbort();
            }
            UpdateProgressPro(QString(), page, 0, 2);
        }
    }
    ShowInfo(kUploadDone);
    return true;
}
