#pragma once

#include <QByteArray>
#include <QString>

// Small file helpers for tests.

// Writes content to path (creating its folder), replacing the file; a
// failure is a test failure.
void writeFile(const QString& path, const QByteArray& content);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
