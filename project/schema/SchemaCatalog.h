#pragma once

#include "project/schema/TQvFieldDef.h"

#include <optional>

// The database families whose tables the program defines.
enum class SchemaFamily { Main, Phase, ProjectList, Library };

// The fixed tables of a family in the order the upgrader takes them. The
// period family lists "Refer"; its audit tables come with the audit rounds.
std::span<const TQvTableSchema> schemaTables(SchemaFamily family);

// Looks a table name up among the program's own definitions, ignoring letter
// case. In the period family every audit table "Audit<n>" has the stage-table
// columns. Names that reach SQL from files or users go through here first.
struct KnownTable {
    QString name; // the program's own spelling ("Audit" + n for audit tables)
    TQvFieldDefs fields;
};
std::optional<KnownTable> findKnownTable(SchemaFamily family, QStringView name);

inline bool isKnownTable(SchemaFamily family, QStringView name)
{
    return findKnownTable(family, name).has_value();
}
