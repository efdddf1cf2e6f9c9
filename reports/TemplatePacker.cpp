/*
 * Turns a template's XML into a .srt file and back, with the header text taken from the root
 * element. PackTemplate wraps PackTemplateTo for the download path, trading its exceptions for a
 * message box and a bool. PackTemplateTo and UnpackTemplateTo raise instead, so their callers must
 * catch. Both hold the whole document in memory before they write.
 */
#include "reports/TemplatePacker.h"

#include "platform/UserInteraction.h"
#include "reports/TReportArchiver.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>

namespace
{

QByteArray readWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EQvFileSystem(QStringLiteral("文件[%1]无法读取：%2").arg(fileName, file.errorString()));
    return file.readAll();
}

// Only the last suffix is swapped: "d/a.b.xml" gives "d/a.b.srt".
QString srtNameOf(const QString& xmlFile)
{
    const QFileInfo info(xmlFile);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".srt");
}

} // namespace

QString TemplateHeaderText(const QByteArray& document, const QString& fileName)
{
    QXmlStreamReader reader(document);
    // Reading stops at the root's start tag, since the header needs nothing after it.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) { }
    if (reader.hasError() || !reader.isStartElement())
        throw EQvFileSystem(QStringLiteral("报表文件[%1]不是有效的报表模板：%2").arg(fileName, reader.errorString()));
    QStringList names;
    QStringList values;
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        const QString name = attribute.qualifiedName().toString();
        const QString value = attribute.value().toString();
        qsizetype at = -1;
        // XML treats Name and name as two attributes, the header as one: Name="A" name="B" leaves
        // the single line Name=B.
        for (qsizetype i = 0; i < names.size() && at < 0; ++i) {
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                at = i;
        }
        if (at >= 0) {
            values[at] = value;
        } else {
            names.append(name);
            values.append(value);
        }
    }
    QStringList lines;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Tested after the merging, so an empty later duplicate also drops the line of the earlier
        // value.
        if (!values[i].isEmpty())
            lines.append(names[i] + QLatin1Char('=') + values[i]);
    }
    return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void PackTemplateTo(const QString& xmlFile, const QString& srtFile)
{
    const QByteArray document = readWholeFile(xmlFile);
    // Made before anything is written, so a document without a readable root leaves srtFile
    // untouched.
    const QString headerText = TemplateHeaderText(document, xmlFile);
    SrtFile::WriteTemplateFile(srtFile, headerText, QFileInfo(xmlFile).fileName(), document);
}

void UnpackTemplateTo(const QString& srtFile, const QString& xmlFile)
{
    TReportArchiver archiver;
    archiver.OpenArchive(srtFile);
    const QByteArray document = archiver.ExtractDocument();
    // QSaveFile replaces xmlFile only at commit(), so a failed write keeps the old file.
    QSaveFile file(xmlFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit())
        throw EQvFileSystem(QStringLiteral("文件[%1]无法写入：%2").arg(xmlFile, file.errorString()));
}

bool PackTemplate(const QString& xmlFile)
{
    if (!QFileInfo(xmlFile).isFile())
        return false;
    bool packed = false;
    try {
        PackTemplateTo(xmlFile, srtNameOf(xmlFile));
        packed = true;
    } catch (const EQmError&) {
        userInteraction().message(IUserInteraction::Kind::Warning, QStringLiteral("提示"),
            QStringLiteral("报表文件损坏，加密失败无法使用，请重试！"));
    }
    QFile::remove(xmlFile);
    return packed;
}
