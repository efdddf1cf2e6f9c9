#include "project/schema/LibrarySchema.h"

// A standard bill library file: only the columns the program computes are
// defined. The library's own columns (ID, ParentID, NextID, Code, B_Code,
// Name, Unit) come with the shipped file and are left as they are.
// Columns per row: name, type, size, scale, not null, key.

namespace
{

constexpr TQvFieldDef kBillsTree[] = {
    { "BillsOrder", JetType::Integer, 0, 0, false, false },
    { "BillsLevel", JetType::Integer, 0, 0, false, false },
    { "FullPath", JetType::Text, 255, 0, false, false },
    { "IsLeaf", JetType::Bit, 0, 0, false, false },
};

constexpr TQvTableSchema kLibraryTables[] = {
    { "BillsTree", kBillsTree },
};

} // namespace

std::span<const TQvTableSchema> librarySchemaTables()
{
    return kLibraryTables;
}
