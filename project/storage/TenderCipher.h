#pragma once

#include "platform/FileCipher.h"

#include <QByteArray>
#include <QString>

// The cipher of the stored tender databases (Main.dat, the period databases).
//
// Its key is derived from a key text that is a setting: the value "CipherKey"
// of the section "Storage" in the options file "ZazuveDor.ini" of the program
// folder. When that value is absent or empty, the key text the program was
// built with is used (the CMake cache variable QM_TENDER_CIPHER_KEY). Every
// installation ships with the same default, so each reads the others' files;
// a site that sets its own key text reads only files written under it.

// The key text in force: the setting, else the built-in default.
QString TenderCipherKeyText();

// The key in force (read afresh at each call).
FileCipherKey TenderCipherKey();

// The cipher under the key in force (read afresh at each call).
FileCipher TenderFileCipher();

// Writes prefix and then the enciphered form of the whole source into
// destination (which is replaced only once complete).
void AutoEncryptFile(const QString& source, const QString& destination, const QByteArray& prefix = {});

// Deciphers the body that starts at byte `offset` of source into destination.
// A body that fails its check raises ECipherDamaged ("已损坏") and leaves the
// destination as it was.
void AutoDecryptFile(const QString& source, const QString& destination, qint64 offset = 0);
