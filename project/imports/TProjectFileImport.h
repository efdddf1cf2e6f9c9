#pragma once

#include <QString>
#include <functional>

class SqlDatabase;

// The tables an import of a tender file replaces in the open tender's main
// database: the ledger (Bills), the contract bills (DealBills), the payment
// items (DealPayment) and the properties (ProjProperties), taken from a plain
// copy of the other tender's main database. The four tables are replaced in
// one transaction: when any copy fails, all four are as they were.
class TProjectFileImport
{
public:
    // Called after each table was filled, with its name (a test seam: an
    // exception thrown here fails the import like a failed copy).
    using CopyHook = std::function<void(const QString& table)>;

    // Refuses a plain copy that is no tender's main database before any
    // table of the open tender changes: a file the engine cannot read, an
    // empty or cut file, a new database without tables, or a database
    // without the ledger and the properties (another program's). EQmError
    // names it (shownName) as damaged.
    static void CheckSource(const QString& plainSource, const QString& shownName);

    // Brings the plain copy to the program's table definitions, so that
    // every column the copies name exists. Raises EQmError when it cannot.
    static void UpgradeSource(const QString& plainSource);

    // Empties the four tables of target and fills them from plainSource,
    // which is attached under a bound path. Each copy names its columns on
    // both sides; the properties keep none of the other tender's status
    // (PhaseCount, AuditStatus, FinalAuditCount, AuditCompany, UpdateFlag)
    // nor its unlock password. Errors propagate after the rollback.
    static void CopyTables(SqlDatabase& target, const QString& plainSource, const CopyHook& afterCopy = {});
};
