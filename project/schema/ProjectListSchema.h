#pragma once

#include "project/schema/TQvFieldDef.h"

// The tables of the tender list database, in the order the upgrader takes
// them: ProjectsInfo, TenderProperty, TenderBackup.
std::span<const TQvTableSchema> projectListSchemaTables();
