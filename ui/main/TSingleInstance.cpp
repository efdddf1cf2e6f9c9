#include "ui/main/TSingleInstance.h"

#include "platform/UserInteraction.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <cstdio>

QString TSingleInstance::DefaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("Qumet_Edition.lock"));
}

TSingleInstance::TSingleInstance(const QString& lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath))
{
    // A lock is never taken over by its age, only when its owner is gone.
    m_lock->setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::TryAcquire()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

bool TSingleInstance::IsHeld() const
{
    return m_lock->isLocked();
}

QString AlreadyRunningText()
{
    return QStringLiteral("程序正在运行, 请勿重复打开该软件！");
}

QString SystemPromptTitle()
{
    return QStringLiteral("系统提示");
}

QString TSingleInstance::HolderText() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&pid, &host, &application))
        return QStringLiteral("锁文件 %1").arg(m_lock->fileName());
    return QStringLiteral("进程 %1（%2），锁文件 %3").arg(pid).arg(application, m_lock->fileName());
}

bool AcquireSingleInstance(TSingleInstance& instance)
{
    if (instance.TryAcquire())
        return true;
    // Also on the terminal: on a virtual display nobody sees the box, and the
    // start would otherwise wait for a click without a word.
    std::fprintf(
        stderr, "qumetra: %s（%s）\n", qUtf8Printable(AlreadyRunningText()), qUtf8Printable(instance.HolderText()));
    std::fflush(stderr);
    userInteraction().message(IUserInteraction::Kind::Info, SystemPromptTitle(), AlreadyRunningText());
    return false;
}
