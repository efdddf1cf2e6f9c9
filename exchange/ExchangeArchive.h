#pragma once

#include <QString>

// The unpacking shared by every reader of exchange files (".rmf", ".arf",
// ".mtf", ".ctf", ".sbf"). Only two entries are taken: "Info.xml" and the
// tender file its FileName names, which must be a plain file name at the top
// of the archive; every other entry is ignored. The archive goes through the
// same size- and entry-limited unpacker as tender files, so names leaving
// the folder, links and bombs are refused before anything is written.

inline const QString kInfoXmlName = QStringLiteral("Info.xml");

// Unpacks into folder (which exists) and returns the FileName of Info.xml.
// EQmError with a message for the user when the file is missing or damaged,
// holds no Info.xml, or names no plain tender file that it holds.
QString UnpackExchangeFile(const QString& exchangeFile, const QString& folder);
