/*
 * Appends program messages to a dated log file. The free WriteLog checks the on/off flag, fetches
 * the one shared TLogUtils through GetLogUtils and passes the text on; calling the method directly
 * bypasses the flag.
 */
#include "project/util/TLogUtils.h"

#include "project/util/AppPaths.h"
#include "project/util/AppVersion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <memory>

namespace
{

std::unique_ptr<TLogUtils> g_log;
bool g_logEnabled = true;

} // namespace

TLogUtils::TLogUtils(const QDate& day)
    : m_logFolder(GetLogPath())
    , m_fileName(m_logFolder + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"))
    , m_version(GetAppVersion(4))
{
    QDir().mkpath(m_logFolder);
}

void TLogUtils::WriteLog(const QString& message)
{
    // One arg call with all three texts fills the places in a single pass, so a "%1" inside the
    // message stays as it is.
    const QString line
        = QStringLiteral("[Version: %1] %2 %3\n")
              .arg(m_version, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), message);
    // Repeated for each line because the folder may have been removed since the constructor made
    // it.
    if (!QDir().mkpath(m_logFolder)) {
        std::fprintf(stderr, "log: cannot create the folder %s\n", qUtf8Printable(m_logFolder));
        return;
    }
    QFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(
            stderr, "log: cannot open %s: %s\n", qUtf8Printable(m_fileName), qUtf8Printable(file.errorString()));
        return;
    }
    const QByteArray bytes = line.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        std::fprintf(
            stderr, "log: cannot write %s: %s\n", qUtf8Printable(m_fileName), qUtf8Printable(file.errorString()));
}

// The reference holds until FreeLogUtils or a later call that finds another log folder, so fetch
// it anew instead of keeping it.
TLogUtils& GetLogUtils()
{
    // A log made for another program folder (tests switch it) is replaced.
    if (!g_log || g_log->LogFolder() != GetLogPath())
        g_log = std::make_unique<TLogUtils>();
    return *g_log;
}

void FreeLogUtils()
{
    g_log.reset();
}

void SetLogEnabled(bool enabled)
{
    g_logEnabled = enabled;
}

bool IsLogEnabled()
{
    return g_logEnabled;
}

void WriteLog(const QString& text)
{
    if (IsLogEnabled())
        GetLogUtils().WriteLog(text);
}
