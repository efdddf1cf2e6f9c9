#pragma once

// Gives the report connection the gather controls of the project gather and
// of the zone (period range) gather, and gives the gathers the matching rules
// of the report settings ("Report.ini", section "汇总"). The program calls it
// once at start.
void InstallReportGatherControls();
