#pragma once

// Databases with the property tables, for the property and digit tests.

#include "platform/SqlDatabase.h"

#include <QStringList>

// An in-memory main database with every table of the program.
SqlDatabase makeMainDatabase();
// An in-memory period database with its tables.
SqlDatabase makePhaseDatabase();
// The rows of a property table as "ID|NAME|VALUE" in ID order, null as "<null>".
QStringList propertyRows(SqlDatabase& db, const QString& table);
// Inserts a raw row as another program version might have written it.
void insertPropertyRow(SqlDatabase& db, const QString& table, int id, const QString& name, const QVariant& value);
