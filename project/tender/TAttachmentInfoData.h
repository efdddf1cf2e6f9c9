#pragma once

#include "project/tender/ITenderModule.h"

#include <QString>
#include <vector>

class SqlDatabase;
class TProjectData;

// Where this computer keeps its saved copies of a tender's online
// attachments: the table AttachmentInfo of Main.dat, one row per attachment
// (ID, the file's ID on the service) and computer (Mac, its adapter address),
// with the user who saved it and the path of the copy.
class TAttachmentInfoData : public ITenderModule
{
public:
    // Takes this computer's adapter address.
    explicit TAttachmentInfoData(TProjectData& project);

    // Binds the module to the tender's database and reads its rows.
    void SetConnection(SqlDatabase& connection);
    // Writes the added and changed rows in one transaction; on failure
    // nothing is written and the changes stay pending.
    void Save();

    // The path saved on this computer for the file; empty when none.
    QString GetPath(int fileId) const;
    // Sets the path of the file on this computer (adding the row with the
    // signed-in web user when missing) and saves at once.
    void SetPath(int fileId, const QString& path);

    const QString& Mac() const { return m_mac; }
    int RowCount() const { return int(m_rows.size()); }

    void openModule() override;
    void saveModule() override { Save(); }

private:
    enum class Change { None, Added, Modified };
    struct Row {
        int id = 0;
        QString mac;
        int userId = 0;
        QString path;
        Change change = Change::None;
    };

    Row* findRow(int fileId);
    const Row* findRow(int fileId) const;
    SqlDatabase& connection() const;

    TProjectData& m_project;
    SqlDatabase* m_db = nullptr;
    QString m_mac;
    std::vector<Row> m_rows;
};
