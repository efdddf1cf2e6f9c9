#pragma once

// Small builders and probes for the schema upgrade tests.

#include "project/schema/TQvFieldDef.h"

#include <QStringList>

class SqlDatabase;

// Every object of the database as "type|name|sql", in a fixed order.
QStringList schemaSnapshot(SqlDatabase& db);
// SQLite's schema cookie: it changes with every change of the schema.
qint64 schemaVersion(SqlDatabase& db);
// The rows of a query, values joined by "|", null as "<null>".
QStringList tableRows(SqlDatabase& db, const QString& sql);
// Creates a table as an older program would have: the defined columns but
// the omitted ones, keyed by the remaining key columns.
void createTableWithout(SqlDatabase& db, const QString& table, TQvFieldDefs fields, const QStringList& omitted);
// Expects every defined column in the table with its type and length, NOT
// NULL and key position. AsDefined: the table holds exactly these columns in
// this order (a created table); Anywhere: added columns may stand at the end
// and columns without a definition may remain (an upgraded table).
enum class ColumnOrder { AsDefined, Anywhere };
void expectTableMatches(
    SqlDatabase& db, const QString& table, TQvFieldDefs fields, ColumnOrder order = ColumnOrder::AsDefined);
