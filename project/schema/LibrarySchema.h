#pragma once

#include "project/schema/TQvFieldDef.h"

// The table of a standard bill library file that the program upgrades:
// "BillsTree", with the four columns it computes (BillsOrder, BillsLevel,
// FullPath, IsLeaf).
std::span<const TQvTableSchema> librarySchemaTables();
