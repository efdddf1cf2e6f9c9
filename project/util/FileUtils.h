#pragma once

#include <QString>

// File names, unique temporary names, plain file operations and the packing
// of folders into zip files. Paths use "/"; names taken apart here also accept
// "\" as a separator, as files from other machines may carry it.

// The last name of a path without its extension; one trailing separator is
// dropped first; empty for an empty path. ExtractFileTitle is its twin.
QString ExtractNameNoExt(const QString& path);
QString ExtractFileTitle(const QString& path);
bool HasFileExt(const QString& name);
// The name with its extension replaced by ext (appended when it has none).
QString ChangeFileExtension(const QString& name, const QString& ext);
// name + ext when it has no extension; unchanged when its extension in upper
// case equals ext exactly; otherwise the extension is replaced by ext.
QString EnsureFileExt(const QString& name, const QString& ext);
// name unchanged when its extension equals ext (letter case ignored), else name + ext.
QString AppendFileExt(const QString& name, const QString& ext);
// path without one trailing "/" or "\".
QString StripTrailingBackslash(const QString& path);

// A plain file operation. This system keeps no recycle bin: "undo" is
// accepted and ignored, deletions are final. Copy and Move into an existing
// folder put the item inside it.
enum class ShellOperation { Move, Copy, Delete, Rename };
bool ShellFileOperation(const QString& from, const QString& to, ShellOperation operation, bool undo = false);
bool ShellDeleteFolder(const QString& path, bool undo = false);
bool DeleteToRecycleBin(const QString& path);

// Random text of n characters over "0-9A-Z".
QString MakeRandomString(int n);
QString MakeRandomCode(int n);
QString MakeRandomName(int n);

// The system's temporary folder with a trailing "/": TMP, else TEMP, else the
// program's "Temp/" folder, created when missing.
QString GetTempDirectory();

// GetAppTempPath() + 8 random characters + "." + 3 random ones, never ".mdb",
// ".db" or ".ldb", naming no existing file.
QString MakeTempFileName();
// prefix + 8 random characters + suffix, naming no existing file.
QString MakeUniqueFileName(const QString& prefix, const QString& suffix);
// A new sub-folder of parent named by 8 random characters, created; the path
// has no trailing "/". A "/" is put between when parent has none. One in the
// program's temporary folder is claimed for this instance (TTempOwner).
QString CreateUniqueSubDir(const QString& parent);
// prefix + a new GUID in braces ({XXXXXXXX-...}), naming no existing file.
QString MakeGuidFileName(const QString& prefix);
// GetTempDirectory() + 8 random characters + ext (".tmp" when empty), naming no existing file.
QString GetUniqueTempFileName(const QString& ext = QString());

// Packs every file and folder below folder, with paths relative to it, into
// the zip file target. The archive is written to a side file in target's
// folder, opened again and every entry read back, and only then renamed over
// target; a failure raises EZipError and leaves target as it was. A file that
// holds the same bytes as its entry in the target being replaced is copied
// from there without compressing it again. sizeOnly is accepted for callers
// that pass it.
void ZipFolder(const QString& folder, const QString& target, bool sizeOnly = false);

// Extracts every entry into folder, recreating stored folders and overwriting
// existing files. An archive that is damaged or holds an entry that would land
// outside folder (absolute path, drive letter, ".." segment, symbolic link) is
// refused as a whole: false, and folder is left as it was.
bool UnzipFile(const QString& zipFile, const QString& folder);

// Reads the file's size, waits 300 ms and reads it again: equal sizes (and,
// without sizeOnly, above 4096 bytes) give true.
bool IsFileSizeStable(const QString& file, bool sizeOnly);
