#pragma once

// Sets the installers through which every tender and every period object
// gets the data modules of this layer, in their fixed order of creation.
// The program calls it once at start; tests that open real tenders too.
void InstallTenderModules();
// Removes both installers again.
void UninstallTenderModules();
