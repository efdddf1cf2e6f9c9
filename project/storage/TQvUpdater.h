#pragma once

#include "platform/QmError.h"
#include "project/schema/TQvFieldDef.h"

#include <QSet>
#include <QString>
#include <functional>
#include <vector>

class SqlDatabase;
struct SqlColumnInfo;

// The upgrader's own failures, such as running it before Prepare.
QM_DECLARE_ERROR(EQvUpdater, EQmError);

// Brings the tables of one database to their definitions. A missing table is
// created with its key; a missing column is added (a NOT NULL column with the
// default of its type, which every existing row then holds). A table whose
// key, NOT NULL rule or column type differs from its definition is rebuilt in
// one transaction that keeps every row or leaves the table as it was.
// Matching tables are left alone, columns without a definition are kept and
// tables not added here are never touched.
class TQvUpdater
{
public:
    enum class Operation { Modify, Create, ReCreate };
    static QString operationName(Operation operation);

    struct TTableDef {
        QString Name;
        TQvFieldDefs Fields;
        bool ReCreate = false; // drop and create even when the table exists (its rows are lost)
        bool RebuildKey = false; // rebuild an existing table even when its key matches
    };

    // Steps reported to OnUpdateData: columns were added (0), an existing
    // table was rebuilt (1), a table was created (2).
    std::function<void(const QString& table, int step, Operation operation, SqlDatabase& db)> OnUpdateData;
    std::function<void(const QString& fileVersion, const QString& currentVersion, SqlDatabase& db, bool success)>
        OnUpdateResult;

    TQvUpdater();
    ~TQvUpdater();
    TQvUpdater(const TQvUpdater&) = delete;
    TQvUpdater& operator=(const TQvUpdater&) = delete;

    // Binds the database and the versions to compare (an empty file version
    // counts as "0.0.0.0", an empty current version as "100000.0.0.0", so
    // that the upgrade runs) and empties the table list.
    void Prepare(SqlDatabase& db, const QString& fileVersion = {}, const QString& currentVersion = {});
    // Appends a table; returns its index.
    int AddTable(const QString& name, TQvFieldDefs fields, bool reCreate = false, bool rebuildKey = false);
    // On: every defined column must match exactly (type, length, NOT NULL,
    // text collation). Off: a column differs only when its kind of value or
    // its text length differs (Single and Double count as one kind).
    void SetAlterAllColumns(bool alterAll) { m_alterAllColumns = alterAll; }

    // Upgrades every added table, each in its own transaction. False when the
    // file version is not older than the current one, or when any table
    // failed; the failures are listed in one warning box.
    bool Execute();

private:
    struct Plan;

    bool NeedsUpgrade() const;
    std::vector<bool> readCurrentTables();
    Operation operationFor(const TTableDef& table) const;
    void dropViews();
    void upgradeTable(const TTableDef& table, Operation operation);
    void createTable(const TTableDef& table, Operation operation);
    void modifyTable(const TTableDef& table);
    Plan planModify(const TTableDef& table) const;
    bool columnMatches(const TTableDef& table, const SqlColumnInfo& column, const TQvFieldDef& def) const;
    void addColumns(const TTableDef& table, const Plan& plan);
    void rebuildTable(const TTableDef& table, const Plan& plan);
    QString columnCollation(const QString& table, const QString& column) const;
    QString freeTableName(const QString& base) const;
    void reportStep(const QString& table, int step, Operation operation);

    SqlDatabase* m_db = nullptr;
    std::vector<TTableDef> m_tables;
    QString m_fileVersion;
    QString m_currentFileVer;
    bool m_alterAllColumns = false;
    QSet<QString> m_existingTables; // lower-case names, read once per Execute
    bool m_written = false; // the running Execute wrote to the database
};
