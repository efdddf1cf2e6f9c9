/*
 * Picks the definitions of a family and resolves table names against them. findKnownTable searches
 * the fixed tables first and tries the audit pattern only for the period family.
 */
#include "project/schema/SchemaCatalog.h"

#include "project/schema/LibrarySchema.h"
#include "project/schema/MainSchema.h"
#include "project/schema/PhaseSchema.h"
#include "project/schema/ProjectListSchema.h"

std::span<const TQvTableSchema> schemaTables(SchemaFamily family)
{
    switch (family) {
    case SchemaFamily::Main:
        return mainSchemaTables();
    case SchemaFamily::Phase:
        return phaseSchemaTables();
    case SchemaFamily::ProjectList:
        return projectListSchemaTables();
    case SchemaFamily::Library:
        return librarySchemaTables();
    }
    // Reached only by a value outside the enumerators; the empty span then matches no name.
    return {};
}

std::optional<KnownTable> findKnownTable(SchemaFamily family, QStringView name)
{
    for (const TQvTableSchema& table : schemaTables(family)) {
        if (name.compare(QLatin1StringView(table.name), Qt::CaseInsensitive) == 0)
            return KnownTable { table.Name(), table.fields };
    }
    if (family == SchemaFamily::Phase) {
        // The name is rebuilt from the number, so "audit2" comes back as "Audit2".
        if (const std::optional<int> round = auditRoundFromTableName(name))
            return KnownTable { QStringLiteral("Audit") + QString::number(*round), stageTableFields() };
    }
    return std::nullopt;
}
