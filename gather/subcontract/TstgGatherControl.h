#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class TstgGatherCacheData;
class TstgGatherData;

// One sub-contract gather with a base file: the base file and the selected
// tender-list IDs (folders may be among them; they are skipped), the gather
// in memory and its result data. The program's command lets the user choose
// in the selection window, runs Execute and shows the result window.
class TstgGatherControl
{
public:
    TstgGatherControl();
    ~TstgGatherControl();
    TstgGatherControl(const TstgGatherControl&) = delete;
    TstgGatherControl& operator=(const TstgGatherControl&) = delete;

    const QString& BaseFile() const { return m_baseFile; }
    void SetBaseFile(const QString& file) { m_baseFile = file; }
    const QList<int>& IDs() const { return m_ids; }
    void SetIDs(const QList<int>& ids) { m_ids = ids; }

    // The base file loaded, the sub tenders merged, the checks run and the
    // result data filled, with the progress window; closed also on error.
    void Execute();

    TstgGatherCacheData& Cache() const { return *m_cache; }
    TstgGatherData& Data() const { return *m_data; }

    // Why the selection window may not close with OK, in the order it asks;
    // nullopt when it may.
    static std::optional<QString> CheckSelection(const QString& baseFile, int selectedTenders);

private:
    QList<int> m_ids;
    QString m_baseFile;
    std::unique_ptr<TstgGatherCacheData> m_cache;
    std::unique_ptr<TstgGatherData> m_data;
};
