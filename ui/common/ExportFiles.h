#pragma once

#include <QString>

// Where the export commands of the tender list and the main window write.

// The file of that name in the output folder of the options ("导出文件"),
// without extension; the folder is made when missing.
QString OutputFileOf(const QString& name);

// The question before a file of that name is replaced.
QString ReplaceFileQuestion(const QString& path);

// Asks for the file an export of something of that name goes to: the name
// in the output folder with the extension is proposed in a save dialog, and
// an existing file is replaced only when the user agrees. False when the
// user cancels either.
bool AskExportFile(QString& target, const QString& name, const QString& extension);
