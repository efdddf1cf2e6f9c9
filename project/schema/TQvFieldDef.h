#pragma once

#include "platform/SqlDatabase.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

// One column of a table definition. Arrays of these define every table of the
// tender's databases; the table upgrader creates and upgrades tables from them.
struct TQvFieldDef {
    const char* name; // ASCII, as the program spells it
    JetType dataType;
    int size = 0; // length of a Text column; carried but unused for the other types
    int scale = 0; // unused by the column types of this program
    bool notNull = false;
    bool primaryKey = false; // member of the table's primary key, keys in definition order
    bool alwaysAlter = false; // compared strictly even when the upgrader compares leniently

    QString Name() const { return QString::fromLatin1(name); }
};

using TQvFieldDefs = std::span<const TQvFieldDef>;

// One table of a database: its name and its columns in order.
struct TQvTableSchema {
    const char* name;
    TQvFieldDefs fields;

    QString Name() const { return QString::fromLatin1(name); }
};

// The definition of a named column, ignoring letter case; nullptr when the
// table defines no such column.
const TQvFieldDef* findFieldDef(TQvFieldDefs fields, QStringView name);

// The names of the key columns, in key order.
QStringList keyFieldNames(TQvFieldDefs fields);
