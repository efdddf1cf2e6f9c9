#pragma once

#include <QString>

// Deleted tender files, attachment folders and backup folders go to the
// desktop trash (the freedesktop trash of the user, or the trash of the file
// system the file lives on), where the user can still take them back. Only
// where no trash can be had is a deletion final.

// Whether a file or folder at path would go to a trash when removed.
bool TrashAvailableFor(const QString& path);

// Moves the file or folder to its trash; false, with the path left where it
// is, when no trash exists for it or the move failed.
bool MoveToTrash(const QString& path);

enum class TrashRemoval {
    Missing, // nothing was there
    Trashed, // moved to the trash
    Deleted, // no trash exists for it: deleted for good
    Failed, // still there: the trash refused it, or the deletion failed
};

// Moves the file or folder to the trash; deletes it for good only when no
// trash exists for it. A path that a trash exists for but refuses stays
// where it is.
TrashRemoval RemoveToTrash(const QString& path);
