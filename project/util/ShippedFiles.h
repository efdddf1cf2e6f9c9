#pragma once

#include <QString>
#include <QStringList>

// What the program ships beside its executable (the build puts it there):
// the empty database template, the ledger template, the default payment
// items, the standard bill libraries and the options file naming them, the
// report templates and the help. A program folder of one's own (QUMETRA_HOME)
// starts empty and gets these from beside the program at start.

// The shipped files and folders, relative to the program folder; a folder
// ends with "/" and stands for every file below it.
const QStringList& ShippedItems();

struct SeedResult {
    QStringList copied; // relative paths
    QStringList failed; // relative paths that could not be copied
};

// Copies into the program folder every shipped file it lacks, from the folder
// `source` (the executable's). A file already in the program folder is never
// replaced, so a user's changed options or templates stay; a file is copied
// aside and renamed into place, so a failed copy leaves no half file. Nothing
// happens when source is the program folder itself.
SeedResult SeedProgramFolder(const QString& source);
