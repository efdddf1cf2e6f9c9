/*
 * Creates the sample database for the record set tests and gives them ways to check results
 * without going through a record set. Rows are read back by plain SQL, and written rows are
 * counted from SQLite's running total, of which the last value seen is kept between calls. The
 * event logger and the column reader work on a record set itself, one by filling its handlers and
 * the other by moving its cursor.
 */
#include "tests/recordset/RecordSetFixture.h"

#include <sqlite3.h>

// The folder is declared before the database, so it exists when the file is opened and is removed
// only after the database object is gone.
RecordSetDatabase::RecordSetDatabase()
    : db(SqlDatabase::open(dir.filePath(QStringLiteral("Main.dat"))))
{
    // Order codes do not follow the IDs: sorted by Code the orders come as 2, 1, 3. The lines of
    // orders 1 and 2 alternate, and Signers has a key of two columns.
    db.exec(QStringLiteral(
        "CREATE TABLE Orders (ID INT NOT NULL, Code TEXT(20) COLLATE NOCASE, Name TEXT(50) COLLATE NOCASE, "
        "Total DOUBLE, PRIMARY KEY (ID));"
        "CREATE TABLE Lines (ID INT NOT NULL, OrderID INT, Code TEXT(20) COLLATE NOCASE, Qty DOUBLE, "
        "PRIMARY KEY (ID));"
        "CREATE TABLE Signers (PhaseID INT NOT NULL, StageID INT NOT NULL, Company TEXT(50) COLLATE NOCASE, "
        "Locked BIT, PRIMARY KEY (PhaseID, StageID));"
        "INSERT INTO Orders VALUES (1, 'B-1', '路基', 100), (2, 'A-7', '桥梁', 250), (3, 'C-2', '隧道', 0);"
        "INSERT INTO Lines VALUES (10, 1, '203-1', 5), (11, 2, '401-1', 7), (12, 1, '203-2', 3), "
        "(13, 2, '402-1', 1);"
        "INSERT INTO Signers VALUES (1, 0, '甲公司', 1), (1, 1, '乙监理', 1), (2, 0, '甲公司', 0);"));
    // Discards the ten rows inserted above, so the first count a test asks for starts at zero.
    writesSince();
}

QStringList RecordSetDatabase::rows(const QString& table) const
{
    SqlDatabase& handle = const_cast<SqlDatabase&>(db);
    const QList<SqlColumnInfo> columns = handle.columns(table);
    QStringList keys;
    // The table needs a primary key, as without one the ORDER BY below would be empty and the
    // statement invalid.
    for (const SqlColumnInfo& column : columns)
        if (column.primaryKeyPosition > 0)
            keys.append(SqlDatabase::quoteIdentifier(column.name));
    SqlStatement select = handle.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                             .arg(SqlDatabase::quoteIdentifier(table), keys.join(QLatin1Char(','))));
    QStringList result;
    while (select.step()) {
        QStringList row;
        for (int i = 0; i < select.columnCount(); ++i)
            row.append(select.columnName(i) + QLatin1Char('=')
                + (select.isNull(i) ? QStringLiteral("null") : select.value(i).toString()));
        result.append(row.join(QLatin1Char('|')));
    }
    return result;
}

// Each call moves the mark: after two updated rows it returns 2, and called again at once, 0.
// SQLite also counts an updated row whose values stay the same.
int RecordSetDatabase::writesSince()
{
    const int total = sqlite3_total_changes(db.handle());
    const int writes = total - m_lastTotal;
    m_lastTotal = total;
    return writes;
}

namespace
{

QString stateName(TRecordSetState state)
{
    // No default branch, so a compiler can warn when a state is added and not handled here.
    switch (state) {
    case TRecordSetState::Inactive:
        return QStringLiteral("inactive");
    case TRecordSetState::Browse:
        return QStringLiteral("browse");
    case TRecordSetState::Edit:
        return QStringLiteral("edit");
    case TRecordSetState::Insert:
        return QStringLiteral("insert");
    }
    return {};
}

} // namespace

// The handlers keep a reference to the log, so it must live as long as they can be called.
// Handlers already set are replaced, and one assigned later takes the place of the logging one.
void recordEvents(TRecordSet& set, QStringList& log)
{
    const auto plain = [&log](const char* name) {
        return [&log, name](
                   TRecordSet& s) { log.append(QString::fromLatin1(name) + QLatin1Char(':') + stateName(s.State())); };
    };
    const auto allow = [&log](const char* name) {
        // The flag is left as it came, so logging never changes whether the action goes ahead.
        return [&log, name](TRecordSet& s, bool&) {
            log.append(QString::fromLatin1(name) + QLatin1Char(':') + stateName(s.State()));
        };
    };
    set.AfterOpen = plain("AfterOpen");
    set.BeforeInsert = allow("BeforeInsert");
    set.OnNewRecord = plain("OnNewRecord");
    set.AfterInsert = plain("AfterInsert");
    set.BeforeEdit = allow("BeforeEdit");
    set.AfterEdit = plain("AfterEdit");
    set.BeforePost = allow("BeforePost");
    set.AfterPost = plain("AfterPost");
    set.AfterCancel = plain("AfterCancel");
    set.BeforeDelete = allow("BeforeDelete");
    set.AfterDelete = plain("AfterDelete");
    set.BeforeScroll = plain("BeforeScroll");
    set.AfterScroll = plain("AfterScroll");
}

QStringList columnOf(TRecordSet& set, const QString& field)
{
    QStringList values;
    // Reading moves the active record, so its position is kept here and put back at the end.
    const int keep = set.ActiveRecord();
    for (int row = 0; row < set.RecordCount(); ++row) {
        set.SetActiveRecord(row);
        values.append(set.FieldByName(field).AsString());
    }
    set.SetActiveRecord(keep);
    return values;
}
