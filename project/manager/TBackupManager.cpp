/*
 * Picks the newest or oldest slot file of a backup folder, for two rings of five files each.
 * SetFolder names the slots and reads each file's time once; later questions compare only these
 * stored times. So SetFolder has to run first, and again after a copy was written, or the next
 * copy goes to the same slot.
 */
#include "project/manager/TBackupManager.h"

#include "project/util/UtilityLib.h"

#include <QFileInfo>
#include <limits>

namespace
{

constexpr int kSlotsPerRing = 5;

// The last write time in local time, cut to the two-second steps of the file
// time the rings were designed on; invalid for a missing file.
QDateTime slotTime(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return {};
    const QDateTime written = info.lastModified().toLocalTime();
    const QTime time = written.time();
    // 10:15:37.480 becomes 10:15:36: the odd second and the milliseconds go, so two copies written
    // within one step count as equally old.
    return QDateTime(written.date(), QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
}

} // namespace

void TFileInfo::SetFileName(const QString& fileName)
{
    m_fileName = fileName;
    m_simpleName = ExtractSimpleFileName(fileName);
    m_time = slotTime(fileName);
}

qint64 TFileInfo::OrderKey() const
{
    // Times before 1970 still count as written: they order above a missing
    // file, which alone takes the lowest key.
    if (!m_time.isValid())
        return std::numeric_limits<qint64>::min();
    return m_time.toMSecsSinceEpoch();
}

TBackupFileList::TBackupFileList(int count, const QString& prefix)
    : m_prefix(prefix)
{
    for (int i = 0; i < count; ++i)
        m_slots.push_back(std::make_unique<TFileInfo>());
}

void TBackupFileList::SetFolder(const QString& folder)
{
    // Slots count from 0, file names from 1: with folder "x/" and prefix "o" the first slot is
    // "x/o1.mtf".
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i]->SetFileName(QStringLiteral("%1%2.mtf").arg(folder + m_prefix).arg(i + 1));
}

const TFileInfo& TBackupFileList::Newest() const
{
    // Needs at least one slot, since front() of an empty vector is undefined. The strict
    // comparison below keeps the lowest number among equals.
    const TFileInfo* newest = m_slots.front().get();
    for (const auto& slot : m_slots)
        if (slot->OrderKey() > newest->OrderKey())
            newest = slot.get();
    return *newest;
}

const TFileInfo& TBackupFileList::Oldest() const
{
    const TFileInfo* oldest = m_slots.front().get();
    for (const auto& slot : m_slots)
        if (slot->OrderKey() < oldest->OrderKey())
            oldest = slot.get();
    return *oldest;
}

TBackupManager::TBackupManager()
    : m_openRing(std::make_unique<TBackupFileList>(kSlotsPerRing, QStringLiteral("o")))
    , m_saveRing(std::make_unique<TBackupFileList>(kSlotsPerRing, QStringLiteral("s")))
{
}

void TBackupManager::SetFolder(const QString& folder)
{
    m_folder = folder;
    m_openRing->SetFolder(folder);
    m_saveRing->SetFolder(folder);
}

bool TBackupManager::HasOpenBackupToday(const QDate& today) const
{
    // With no copy on disk Newest() returns the first slot with an invalid time, hence the
    // validity test.
    const QDateTime& newest = m_openRing->Newest().Time();
    return newest.isValid() && newest.date() == today;
}

QString TBackupManager::GetNextOpenBackup() const
{
    return m_openRing->Oldest().FileName();
}

QString TBackupManager::GetNextSaveBackup() const
{
    return m_saveRing->Oldest().FileName();
}
