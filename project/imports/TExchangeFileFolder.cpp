/*
 * Unpacks an exchange file into a new folder and finds the tender file that its Info.xml names.
 * The constructor unzips, reads the name and checks it through ExchangeTenderFilePath, so
 * TenderFile can later join the path without checking again. The folder is deleted by the
 * destructor, or by the constructor when a step fails.
 */
#include "project/imports/TExchangeFileFolder.h"

#include "platform/QmError.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/UtilityLib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace
{

const QString kInfoXml = QStringLiteral("Info.xml");

QString decodeInfoXml(const QByteArray& bytes)
{
    static const QRegularExpression declared(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the declaration can be searched before the
    // encoding is known.
    const QRegularExpressionMatch match = declared.match(QString::fromLatin1(bytes.left(200)));
    // Without a declared encoding the text counts as UTF-8, the default of XML; "gb2312" falls
    // through to GB18030.
    const QString encoding = match.hasMatch() ? match.captured(1).toUpper() : QStringLiteral("UTF-8");
    if (encoding == QLatin1String("UTF-8") || encoding == QLatin1String("UTF8"))
        return QString::fromUtf8(bytes);
    return QStringDecoder("GB18030").decode(bytes);
}

} // namespace

QString ReadInfoXmlFileName(const QByteArray& infoXml)
{
    QXmlStreamReader reader(decodeInfoXml(infoXml));
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            // Depth 1 is the document element, so a ProjectInfo nested deeper than its direct
            // children is passed over.
            if (depth == 2 && reader.name() == QLatin1String("ProjectInfo"))
                return reader.attributes().value(QLatin1String("FileName")).toString();
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    // Reached at the end of the text or at a syntax error; the detail tells which.
    throw EQmError(QStringLiteral("交换文件中的Info.xml无法读取！"),
        reader.hasError() ? reader.errorString() : QStringLiteral("no element ProjectInfo"));
}

QString ExchangeTenderFilePath(const QString& folder, const QString& fileName)
{
    const QString path = QDir(folder).filePath(fileName);
    // isFile follows links, so links are asked about separately. An empty name leads to the folder
    // itself, which is no file, and is refused too.
    if (!CheckFileNameLegal(fileName) || !QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
        throw EQmError(QStringLiteral("交换文件中的标段文件名[%1]无效，无法打开。").arg(fileName),
            QStringLiteral("FileName '%1' is no file of the unpacked folder").arg(fileName));
    return path;
}

TExchangeFileFolder::TExchangeFileFolder(const QString& exchangeFile)
    : m_folder(CreateUniqueSubDir(GetAppTempPath()))
{
    try {
        if (!QFileInfo(exchangeFile).isFile())
            throw EQmError(QStringLiteral("文件[%1]不存在!").arg(exchangeFile));
        if (!UnzipFile(exchangeFile, m_folder))
            throw EQmError(QStringLiteral("文件[%1]已损坏，无法解压。").arg(exchangeFile));
        QFile info(QDir(m_folder).filePath(kInfoXml));
        if (!info.open(QIODevice::ReadOnly))
            throw EQmError(QStringLiteral("文件[%1]中没有Info.xml，不是有效的交换文件。").arg(exchangeFile));
        m_fileName = ReadInfoXmlFileName(info.readAll());
        // Called for its check alone; the returned path is not kept.
        ExchangeTenderFilePath(m_folder, m_fileName);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the folder must go here.
        // Info.xml is closed by then, as its QFile belongs to the try block.
        DeleteFileOrFolder(m_folder);
        throw;
    }
}

TExchangeFileFolder::~TExchangeFileFolder()
{
    DeleteFileOrFolder(m_folder);
}

QString TExchangeFileFolder::TenderFile() const
{
    return QDir(m_folder).filePath(m_fileName);
}
