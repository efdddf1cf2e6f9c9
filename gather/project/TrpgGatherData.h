#pragma once

#include "platform/SqlDatabase.h"

#include <QString>
#include <QStringList>

class TProjGather;
class TProjectData;
class TQvUpdater;

// The project gather database: a copy of the empty database template in the
// program's temporary folder, holding the result of the last gather in
// tables whose names begin with "r_", read by the report templates through
// Connection(). Every gather is written into a fresh side file that takes
// the place of the previous one only when it is complete, so a gather that
// fails leaves the last one as it was, and no table of an earlier gather
// survives a later one. The file is deleted when the object is freed.
class TrpgGatherData
{
public:
    // Makes the file and opens the connection.
    TrpgGatherData();
    virtual ~TrpgGatherData();
    TrpgGatherData(const TrpgGatherData&) = delete;
    TrpgGatherData& operator=(const TrpgGatherData&) = delete;

    // The connection the reports read; the same object for the owner's
    // lifetime, whichever file it has open.
    SqlDatabase& Connection() { return m_db; }
    const QString& FileName() const { return m_path; }

    // The report's own tender (tender-list ID): its ProjProperties become
    // r_ProjProperties after each gather while it is open in the program.
    void SetReportTenderID(int id) { m_reportTenderID = id; }

    // Copies tables of a tender's working main database into this database
    // as they are (rows and columns, no key), replacing tables of the same
    // names; a table the tender lacks is left out.
    void CopyTenderTables(TProjectData& tender, const QStringList& tables);

    // OnGathered of the gather run: every r_ table written anew from the run.
    void WriteGather(TProjGather& run);
    // Adds the r_Bills_SProj tables up to the number of types that are
    // missing, with zero amounts for every r_Bills row.
    void EnsureSpecialTables(const QStringList& types);
    // r_ProjProperties from the tender of that tender-list ID, when it is
    // open in the program; nothing otherwise.
    void CopyReportTenderProperties(int tenderListID);

protected:
    virtual void AddTables(TQvUpdater& updater, int projectCount, int specialCount);
    virtual void WriteAll(TProjGather& run, SqlDatabase& db);

private:
    static QString makeFile();
    void carryTables(SqlDatabase& side);
    void copyReportTenderProperties(SqlDatabase& db, int tenderListID);

    QString m_path;
    SqlDatabase m_db;
    int m_reportTenderID = -1;
};
