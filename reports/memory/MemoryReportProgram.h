#pragma once

class TMemoryReportManager;

// The program's memory-report manager, made on first use with every data
// module of the program registered in the manager's creation order; it lives
// until the program ends.
TMemoryReportManager& GetMemoryReportManager();

// Registers every data module the program has into a manager (the program's
// own one and the managers tests make).
void RegisterProgramReportModules(TMemoryReportManager& manager);
