/*
 * Unpacks an exchange archive in two passes: Info.xml is first read in memory to learn the tender
 * file's name, then only these two entries are extracted. The name is checked between the passes,
 * before anything is written. Zip errors are turned into EQmError with a message for the user.
 */
#include "exchange/ExchangeArchive.h"

#include "platform/QmError.h"
#include "platform/ZipArchive.h"
#include "project/imports/TExchangeFileFolder.h"
#include "project/manager/TenderListNames.h"

#include <QFileInfo>

namespace
{

// Far above any Info.xml this program or its peers write.
constexpr qint64 kInfoXmlLimit = qint64(1) << 20;

QString shownName(const QString& file)
{
    return QFileInfo(file).fileName();
}

// The FileName of the archive's Info.xml, read from the archive itself.
QString packedFileName(const QString& exchangeFile)
{
    const ZipReader zip(exchangeFile);
    for (const ZipEntry& entry : zip.entries()) {
        // A folder or link called Info.xml does not count; the search goes on to the next entry.
        if (entry.name != kInfoXmlName || entry.isDirectory || entry.isSymlink)
            continue;
        // Compared before the entry is read into memory; exactly 1048576 bytes still pass.
        if (entry.size > kInfoXmlLimit)
            throw EQmError(
                QStringLiteral("文件[%1]中的Info.xml过大，不是有效的交换文件。").arg(shownName(exchangeFile)),
                QStringLiteral("Info.xml of %1 bytes").arg(entry.size));
        return ReadInfoXmlFileName(zip.read(entry));
    }
    throw EQmError(QStringLiteral("文件[%1]中没有Info.xml，不是有效的交换文件。").arg(shownName(exchangeFile)));
}

} // namespace

QString UnpackExchangeFile(const QString& exchangeFile, const QString& folder)
{
    if (!QFileInfo(exchangeFile).isFile())
        throw EQmError(QStringLiteral("文件[%1]不存在!").arg(exchangeFile));
    QString fileName;
    try {
        fileName = packedFileName(exchangeFile);
        // Info.xml may not name itself: the filter would take it and the last check would accept
        // it as the tender file.
        if (!IsPlainListFileName(fileName) || fileName == kInfoXmlName)
            throw EQmError(
                QStringLiteral("文件[%1]中的标段文件名[%2]无效，已拒绝。").arg(shownName(exchangeFile), fileName),
                QStringLiteral("FileName '%1' is no plain file name").arg(fileName));
        extractZip(exchangeFile, folder,
            { .filter = [&](const QString& path) { return path == kInfoXmlName || path == fileName; }, .limits = {} });
    } catch (const EZipError& error) {
        throw EQmError(QStringLiteral("文件[%1]已损坏或不是有效的交换文件，无法解压。").arg(shownName(exchangeFile)),
            error.userMessage() + QLatin1Char(' ') + error.detail());
    }
    // Info.xml may name a file the archive does not hold, so its presence is checked on disk.
    if (!QFileInfo(folder + QLatin1Char('/') + fileName).isFile())
        throw EQmError(QStringLiteral("文件[%1]中没有标段文件！").arg(shownName(exchangeFile)),
            QStringLiteral("FileName '%1'").arg(fileName));
    return fileName;
}
