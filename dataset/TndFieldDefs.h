#pragma once

#include "dataset/TndTypes.h"

#include <span>

class TndDataSet;

// A field of a table laid out in code: its name, type and, for texts, the
// size (0 keeps the type's default).
struct TndFieldDef {
    const char* name;
    TndFieldType type;
    int size = 0;
};

// Adds the fields to a data set that is not open, in the order given.
void AddFieldDefs(TndDataSet& dataSet, std::span<const TndFieldDef> fields);
