#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small file helpers for tests.

// Writes content to path (creating its folder), replacing the file; a
// failure is a test failure.
void writeFile(const QString& path, const QByteArray& content);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// What is left in the program's temporary folder: every entry but the private
// folder of plain copies, which counts only when something is left in it.
QStringList leftInTempFolder(const QString& tempFolder);
// The standard output of a tool nobody here wrote (pdftotext, pdfinfo,
// python3 …); the tool must run and succeed, else the test fails.
QString runTool(const QString& program, const QStringList& arguments);
