/*
 * Looks up the key text, derives a key from it and builds a cipher anew for every file operation,
 * so a changed setting takes effect at the next call without a restart.
 */
#include "project/storage/TenderCipher.h"

#include "project/util/AppPaths.h"

#include <QSettings>

#ifndef QM_TENDER_CIPHER_KEY
#error "QM_TENDER_CIPHER_KEY must name the default key text"
#endif

namespace
{

QString optionsFilePath()
{
    return GetExePath() + QStringLiteral("ZazuveDor.ini");
}

} // namespace

QString TenderCipherKeyText()
{
    const QSettings options(optionsFilePath(), QSettings::IniFormat);
    const QString configured = options.value(QStringLiteral("Storage/CipherKey")).toString();
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral(QM_TENDER_CIPHER_KEY);
}

FileCipherKey TenderCipherKey()
{
    return FileCipherKey::fromText(TenderCipherKeyText());
}

FileCipher TenderFileCipher()
{
    return FileCipher(TenderCipherKey());
}

void AutoEncryptFile(const QString& source, const QString& destination, const QByteArray& prefix)
{
    TenderFileCipher().encryptFile(source, destination, prefix);
}

// The offset has to equal the length of the prefix given to AutoEncryptFile: a file written with a
// 16-byte prefix is read with offset 16.
void AutoDecryptFile(const QString& source, const QString& destination, qint64 offset)
{
    TenderFileCipher().decryptFile(source, destination, offset);
}
