#pragma once

// Names of files this program writes: cut to what the file system takes,
// and the side files a new file is written to before it replaces another.

#include <QString>

// The longest name of one file or folder (without its folder) the file
// system takes, in bytes of UTF-8.
constexpr qsizetype kMaxFileNameBytes = 255;

// The longest start of text that ends where a character ends (a surrogate
// pair, or a letter with its combining marks, stays whole) and has at most
// maxUnits UTF-16 units and at most maxBytes bytes of UTF-8; -1 leaves that
// measure free.
QString CutTextAtCharacter(const QString& text, qsizetype maxUnits, qsizetype maxBytes = -1);

// Random text of the given length over "0-9A-Z", for file names.
QString GetRandomString(int length);

// A side file beside target, "<folder>/.<name>.<8 random>.part", where a new
// file is written before it is renamed over target. The name part is cut so
// that the side file, and the temporary file the zip library keeps beside it
// while it writes (".XXXXXX" more), stay within kMaxFileNameBytes however
// long target's name is.
QString SideFileName(const QString& target);

// What claims a side file for the start-up clean-up: the running program's
// list of what it leaves in temporary places, so that a run killed while it
// writes a side file leaves it for the next start to remove, never for good.
// None is set until the program sets one.
using SideFileClaimer = void (*)(const QString& path);
void SetSideFileClaimer(SideFileClaimer claimer);

// A side file beside target (SideFileName) that no file has yet, claimed
// before it is made. Every file users keep is written to one of these.
QString ClaimedSideFileName(const QString& target);
