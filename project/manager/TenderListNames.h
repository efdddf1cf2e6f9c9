#pragma once

#include <QString>

// The names the tender list turns into paths, and the names users give to
// its folders and tenders. A row's FileName and BackupFolder come from a
// database that other programs, older versions and received files have
// written: they reach a delete, copy, move or export only when they are a
// plain name inside their folder.

// True for one plain name in a folder: not empty, no "/" or "\", no ":" or
// other character a file name cannot hold, no control character, and no
// leading dot (so neither "." nor ".." nor a hidden name).
bool IsPlainListFileName(const QString& name);

// folder + name when the name is plain (folder ends with "/"); empty
// otherwise, so that an unusable name never becomes a path.
QString ListFilePath(const QString& folder, const QString& name);

// A tender's Name made fit to be part of a file name: every separator,
// reserved character and control character becomes "_", leading dots and
// blanks and trailing dots and blanks go, and the result is at most 100
// characters; "_" when nothing is left.
QString SafeFileNameFromText(const QString& name);

// A tender's Name made safe (SafeFileNameFromText) and cut where a
// character ends so that, followed by suffix, it is a file name of at most
// kMaxFileNameBytes bytes of UTF-8: "<safe name><suffix>".
QString SafeFileNameWithSuffix(const QString& name, const QString& suffix);

// The longest Name a row of the tender list keeps (the size of its column).
constexpr qsizetype kListNameLength = 100;

// A folder's or tender's name as the tender list stores it: at most
// kListNameLength characters, cut where a character ends. Every name is
// stored and compared in this form, so that a name longer than the column
// still finds the row it was stored in.
QString ListNodeName(const QString& name);

// Raises EQmError with a message for the user when a folder or tender name
// is empty, blank, "." or "..".
void CheckNodeName(const QString& name);
