#include "reports/catalogue/TReport.h"

#include "exchange/cloud/TPHPWeb.h"
#include "platform/UserInteraction.h"
#include "project/storage/StorageFiles.h"
#include "project/util/AppPaths.h"
#include "project/util/TextUtils.h"
#include "reports/TemplatePacker.h"
#include "reports/catalogue/TReports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>

namespace
{
void downloadFailed()
{
    WarningMessageBox(QStringLiteral("报表文件下载失败，请重试！"), QStringLiteral("提示"));
}

// The name the service gives is a plain file name in the templates folder;
// one that names a path elsewhere is refused.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

// Moves the finished template over target: beside it first, then renamed
// over it in one step, so the folder never holds half a template.
bool replaceTemplate(const QString& packed, const QString& target)
{
    const QString aside = target + QStringLiteral(".part");
    QFile::remove(aside);
    if (!QFile::copy(packed, aside))
        return false;
    std::error_code error;
    std::filesystem::rename(aside.toStdString(), target.toStdString(), error);
    if (error) {
        QFile::remove(aside);
        return false;
    }
    return true;
}
} // namespace

bool TReport::Download(const QString& version)
{
    if (!isPlainFileName(Name)) {
        downloadFailed();
        return false;
    }
    // Claimed, so that a crash during the download leaves nothing for good.
    const auto folder = makeClaimedTempFolder(QStringLiteral("report"));
    if (!folder) {
        downloadFailed();
        return false;
    }
    if (!downloadInto(folder->path(), version))
        return false;
    const bool hadLocal = !LocalVer.isEmpty();
    LocalVer = version;
    m_owner.RefreshRows(*this, hadLocal);
    return true;
}

bool TReport::downloadInto(const QString& folder, const QString& version)
{
    QStringList keys { QStringLiteral("downloadurl") };
    const QString path
        = QStringLiteral("api/downloadurl/%1/%2").arg(ID).arg(QString::fromLatin1(QUrl::toPercentEncoding(version)));
    m_owner.Web().GetValues(m_owner.ServiceUrl(path), keys);
    const QString xmlFile = folder + QLatin1Char('/') + QFileInfo(Name).completeBaseName() + QStringLiteral(".xml");
    if (keys.value(0).isEmpty() || !m_owner.Web().DownloadFile(keys.value(0), xmlFile)) {
        downloadFailed();
        return false;
    }
    // PackTemplate tells the user itself when the document cannot be packed.
    if (!PackTemplate(xmlFile))
        return false;
    const QString packed = folder + QLatin1Char('/') + QFileInfo(Name).completeBaseName() + QStringLiteral(".srt");
    QDir().mkpath(m_owner.TemplatesFolder());
    if (!replaceTemplate(packed, QDir(m_owner.TemplatesFolder()).filePath(Name))) {
        downloadFailed();
        return false;
    }
    return true;
}

void TReport::LoadHistory()
{
    TOVArr rows;
    m_owner.Web().GetInfoList(m_owner.ServiceUrl(QStringLiteral("api/getversionmsg/%1").arg(ID)), rows);
    while (HistoryVersions.size() < 3)
        HistoryVersions.append(QPair<QString, QString>());
    for (int i = 0; i < 3 && i < rows.size(); ++i) {
        if (rows[i].isEmpty()) {
            WarningMessageBox(QStringLiteral("报表文件有错误！"), QStringLiteral("提示"));
            return;
        }
        HistoryVersions[i] = { rows[i].value(0), UnescapeLineBreaks(rows[i].value(1)) };
    }
    if (!rows.isEmpty()) {
        NewestVer = HistoryVersions[0].first;
        UpdateNotes = HistoryVersions[0].second;
    }
}
