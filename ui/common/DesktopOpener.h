#pragma once

#include <QString>

// Opening a local file or folder with the program the desktop has for it.
//
// The desktop's opener (xdg-open) is started in the background: whether it
// found a program is known only when it ends, which may be long after (some
// programs it runs keep it waiting until they close). When it ends without
// success, or cannot start and the toolkit's own opener refuses too, the
// user is told, with the file or folder named, through a warning.
void OpenWithDesktop(const QString& path);

// The opener started with the path as its one argument: "xdg-open" unless
// a test sets a stand-in; an empty name sets the default back.
void SetDesktopOpenProgram(const QString& program);

// The warning when nothing opened the path (a folder or a file).
QString DesktopOpenFailedText(const QString& path);
