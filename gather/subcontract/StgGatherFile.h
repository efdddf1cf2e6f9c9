#pragma once

// The database file shared by both sub-contract gather files (".sgf",
// ".sgfg"): a copy of the program's empty database "Data/Base.dat" with one
// table "Bills" whose columns the format defines. The user's file is never
// opened in place: writing fills a working copy that is checked and then
// put in the target's place in one step; reading works on a copy.

#include "project/schema/TQvFieldDef.h"

#include <QString>
#include <QVariantList>
#include <vector>

class TndDataSet;

namespace stg
{

// Writes one row per record of rows (in record order), each column of defs
// taken from the record's field of the same name (empty when it has none).
void WriteGatherFile(const QString& target, TQvFieldDefs defs, const TndDataSet& rows);
// The rows of the file's table Bills, values in the order of defs.
// EQmError when the file is no gather file.
std::vector<QVariantList> ReadGatherFile(const QString& file, TQvFieldDefs defs);
// A figure of the gather file: 0 for none. EQmError naming the file, the
// row (1-based, in the file's order) and the column when it is text that is
// no number, or no finite number.
double GatherFigure(const QVariant& value, const QString& file, int row, const QString& column);

} // namespace stg
