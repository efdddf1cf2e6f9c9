#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

// One slot of a backup ring: its file, the file's last write time as the
// ring compares it, and its simple name.
class TFileInfo
{
public:
    // Stores the name and the simple name and reads the time.
    void SetFileName(const QString& fileName);

    const QString& FileName() const { return m_fileName; }
    // Local time with the seconds cut to an even number, as a file time of
    // two-second resolution records it; invalid when the file is missing.
    const QDateTime& Time() const { return m_time; }
    const QString& SimpleName() const { return m_simpleName; }
    // The time as the ring orders slots: 0 for a missing file.
    qint64 OrderKey() const;

private:
    QString m_fileName;
    QDateTime m_time;
    QString m_simpleName;
};

// A ring of slot files named folder + prefix + number + ".mtf", 1 to count.
class TBackupFileList
{
public:
    TBackupFileList(int count, const QString& prefix);

    // Names every slot in the folder (ending with "/") and reads its time.
    void SetFolder(const QString& folder);
    // The slot with the latest time; among equal times the lowest number.
    const TFileInfo& Newest() const;
    // The slot with the earliest time (missing files first); among equal
    // times the lowest number. So missing slots fill in order 1 to count
    // before the oldest copy is replaced.
    const TFileInfo& Oldest() const;

    int Count() const { return int(m_slots.size()); }
    const TFileInfo& Slot(int index) const { return *m_slots[size_t(index)]; }
    const QString& Prefix() const { return m_prefix; }

private:
    std::vector<std::unique_ptr<TFileInfo>> m_slots;
    QString m_prefix;
};

// The two backup rings of one tender's backup folder: "o", written when the
// tender is opened (at most once a day), and "s", written after every save;
// five slots each.
class TBackupManager
{
public:
    TBackupManager();

    // Names and reads every slot of both rings; folder ends with "/".
    void SetFolder(const QString& folder);
    const QString& Folder() const { return m_folder; }

    // The newest "o" copy was written on that day.
    bool HasOpenBackupToday(const QDate& today = QDate::currentDate()) const;
    // The file the next copy of each ring goes to: its oldest slot.
    QString GetNextOpenBackup() const;
    QString GetNextSaveBackup() const;

    const TBackupFileList& OpenRing() const { return *m_openRing; }
    const TBackupFileList& SaveRing() const { return *m_saveRing; }

private:
    QString m_folder;
    std::unique_ptr<TBackupFileList> m_openRing;
    std::unique_ptr<TBackupFileList> m_saveRing;
};
