/*
 * Brings each kind of database to its schema by handing that kind's table list to a fresh
 * TQvUpdater, which creates, extends or rebuilds tables as needed. UpdateEncrypted calls Update
 * between a check of the format version and the setting of the new one. The period database also
 * holds audit tables that vary by file, so their names are read from it before its list is built.
 */
#include "project/storage/TUpdateDB.h"

#include "platform/SqlDatabase.h"
#include "project/schema/LibrarySchema.h"
#include "project/schema/MainSchema.h"
#include "project/schema/PhaseSchema.h"
#include "project/schema/ProjectListSchema.h"
#include "project/storage/TQvUpdater.h"

namespace
{

// Every upgrade of this program compares columns strictly and always runs
// (no versions given).
void prepare(TQvUpdater& updater, SqlDatabase& db)
{
    updater.SetAlterAllColumns(true);
    updater.Prepare(db);
}

bool upgradeTables(SqlDatabase& db, std::span<const TQvTableSchema> tables)
{
    TQvUpdater updater;
    prepare(updater, db);
    for (const TQvTableSchema& table : tables)
        updater.AddTable(table.Name(), table.fields);
    return updater.Execute();
}

} // namespace

bool TUpdateDB::Update(SqlDatabase&)
{
    return true;
}

bool TUpdateDB::UpdateEncrypted(IFormatVersionedDatabase& connection)
{
    if (!connection.IsFormatOlder())
        return true;
    const bool success = Update(connection.GetConnection());
    // After a failed upgrade the version is not set here, so a later call can try again.
    if (success)
        connection.SetCurrentFormatVersion();
    return success;
}

bool TUpdateProjectDB::Update(SqlDatabase& db)
{
    return upgradeTables(db, mainSchemaTables());
}

bool TUpdatePhaseDB::Update(SqlDatabase& db)
{
    CollectAuditTables(db);
    const std::span<const TQvTableSchema> tables = phaseSchemaTables();
    TQvUpdater updater;
    prepare(updater, db);
    // "Refer" leads, the audit tables follow it, then the other tables.
    updater.AddTable(tables.front().Name(), tables.front().fields);
    for (const QString& audit : m_auditTables)
        updater.AddTable(audit, stageTableFields());
    for (const TQvTableSchema& table : tables.subspan(1))
        updater.AddTable(table.Name(), table.fields);
    return updater.Execute();
}

void TUpdatePhaseDB::CollectAuditTables(SqlDatabase& db)
{
    // Names from an earlier Update must not carry over to another database.
    m_auditTables.clear();
    for (const QString& name : db.tableNames()) {
        // The name found in the file is used in SQL only in the program's own
        // spelling of a valid audit table.
        if (const std::optional<int> round = auditRoundFromTableName(name))
            m_auditTables.append(AuditTableName(*round));
    }
}

bool TUpdatePhaseDB::CreateAuditTable(SqlDatabase& db, int n)
{
    if (n < 1)
        throw EQvUpdater(QStringLiteral("audit rounds count from 1, not %1").arg(n));
    TQvUpdater updater;
    prepare(updater, db);
    // For n = 2 this adds "Audit2"; a table already there is altered to match and keeps its rows,
    // because reCreate stays false.
    updater.AddTable(AuditTableName(n), stageTableFields());
    return updater.Execute();
}

QString TUpdatePhaseDB::AuditTableName(int n)
{
    return QStringLiteral("Audit") + QString::number(n);
}

bool TUpdateManagerDB::Update(SqlDatabase& db)
{
    return upgradeTables(db, projectListSchemaTables());
}

bool TStandBillsUpdateDB::Update(SqlDatabase& db)
{
    return upgradeTables(db, librarySchemaTables());
}
