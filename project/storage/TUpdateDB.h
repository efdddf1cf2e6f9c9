#pragma once

#include <QString>
#include <QStringList>

class SqlDatabase;

// An enciphered tender database as the schema upgrade sees it: the open
// working copy, and the format version kept in the stored file's header,
// which doubles as the schema version of the file.
class IFormatVersionedDatabase
{
public:
    virtual ~IFormatVersionedDatabase() = default;
    virtual SqlDatabase& GetConnection() = 0;
    // The stored format version is older than the program's.
    virtual bool IsFormatOlder() const = 0;
    // Takes the program's format version (written with the next save).
    virtual void SetCurrentFormatVersion() = 0;
};

// The base of the upgraders of the program's databases. Update brings every
// table of its database to the program's definitions; true when nothing
// failed (failures were shown in one warning box).
class TUpdateDB
{
public:
    TUpdateDB() = default;
    virtual ~TUpdateDB() = default;
    TUpdateDB(const TUpdateDB&) = delete;
    TUpdateDB& operator=(const TUpdateDB&) = delete;

    virtual bool Update(SqlDatabase& db);

    // Upgrades only a file whose stored format is older than the program's,
    // and stamps the program's format once the upgrade succeeded, so a failed
    // upgrade is tried again at the next open. True when nothing failed.
    bool UpdateEncrypted(IFormatVersionedDatabase& connection);
    // Upgrades unconditionally (databases that are imported or rebuilt).
    bool UpdateConnection(SqlDatabase& db) { return Update(db); }
};

// The sixteen tables of a tender's main database.
class TUpdateProjectDB : public TUpdateDB
{
public:
    bool Update(SqlDatabase& db) override;
};

// A period database: "Refer", every audit table present, then the period's
// other tables.
class TUpdatePhaseDB : public TUpdateDB
{
public:
    bool Update(SqlDatabase& db) override;

    // Collects the audit tables ("Audit" + round) present in the database, in
    // the order the database lists them; other names are ignored.
    void CollectAuditTables(SqlDatabase& db);
    const QStringList& AuditTables() const { return m_auditTables; }

    // Creates (or upgrades) the table of audit round n with the stage-table
    // columns, as a new audit round needs it.
    static bool CreateAuditTable(SqlDatabase& db, int n);
    static QString AuditTableName(int n);

private:
    QStringList m_auditTables;
};

// The tender list database, upgraded at every open.
class TUpdateManagerDB : public TUpdateDB
{
public:
    bool Update(SqlDatabase& db) override;
    bool UpdateCommon(SqlDatabase& db) { return Update(db); }
};

// A standard bill library: the columns of "BillsTree" the program computes.
class TStandBillsUpdateDB : public TUpdateDB
{
public:
    bool Update(SqlDatabase& db) override;
};
