#pragma once

#include "project/schema/TQvFieldDef.h"

#include <optional>

// The fixed tables of a period database in the order the upgrader takes them:
// "Refer" (the contractor's report, with the stage-table columns),
// PhaseProperty, PhasePay, ZJJL, ZJJL_History, ZJJL_Detail, ReportData.
std::span<const TQvTableSchema> phaseSchemaTables();

// The columns shared by every stage table: "Refer" and "Audit1", "Audit2", …
TQvFieldDefs stageTableFields();

// The audit round n of a table named "Audit" + n (n from 1, written without
// sign or leading zero; "Audit" compared ignoring letter case); nullopt for
// any other name.
std::optional<int> auditRoundFromTableName(QStringView name);
