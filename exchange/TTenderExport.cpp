#include "exchange/TTenderExport.h"

#include "platform/QmError.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TenderListNames.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/UtilityLib.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QXmlStreamWriter>

QString InfoXmlNumber(double value)
{
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        return text;
    QString exponent = text.mid(e + 1);
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    if (negative || exponent.startsWith(QLatin1Char('+')))
        exponent.remove(0, 1);
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
}

QByteArray TenderInfoXml(const TTenderListRow& row, const QString& fileName)
{
    QString body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(true);
    xml.writeStartElement(QStringLiteral("ProjectMangerInfo"));
    xml.writeStartElement(QStringLiteral("ProjectInfo"));
    xml.writeAttribute(QStringLiteral("ProjectName"), row.Name);
    xml.writeAttribute(QStringLiteral("DealTotalPrice"), InfoXmlNumber(row.DealTotalPrice));
    xml.writeAttribute(QStringLiteral("PhaseTotalPrice"), InfoXmlNumber(row.PhaseTotalPrice));
    xml.writeAttribute(QStringLiteral("EndDealTotalPrice"), InfoXmlNumber(row.EndDealTotalPrice));
    xml.writeAttribute(QStringLiteral("EndChangeTotalPrice"), InfoXmlNumber(row.EndChangeTotalPrice));
    xml.writeAttribute(QStringLiteral("EndTotalPrice"), InfoXmlNumber(row.EndTotalPrice));
    xml.writeAttribute(QStringLiteral("PreTotalPrice"), InfoXmlNumber(row.PreTotalPrice));
    xml.writeAttribute(QStringLiteral("PhasePay"), InfoXmlNumber(row.PhasePay));
    xml.writeAttribute(QStringLiteral("Deal_BGLTotalPrice"), InfoXmlNumber(row.Deal_BGLTotalPrice));
    xml.writeAttribute(QStringLiteral("PhaseCount"), QString::number(row.PhaseCount));
    xml.writeAttribute(QStringLiteral("AuditStatus"), QString::number(row.AuditStatus));
    xml.writeAttribute(QStringLiteral("FileName"), fileName);
    xml.writeAttribute(QStringLiteral("CommonDigit"), QString::number(row.CommonDigit));
    xml.writeAttribute(QStringLiteral("DealPayDigit"), QString::number(row.DealPayDigit));
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("TenderProperty"));
    xml.writeEndElement();
    // The writer of a text names no encoding; the file declares the one its
    // readers expect.
    const QString document
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n") + body.trimmed() + QLatin1Char('\n');
    return QStringEncoder("GB18030").encode(document);
}

TTenderExport::TTenderExport(const TTenderListRow& row, const QString& target)
    : m_row(row)
    , m_target(target)
    , m_tempFolder(CreateUniqueSubDir(GetAppTempPath()))
{
}

TTenderExport::~TTenderExport()
{
    DeleteFileOrFolder(m_tempFolder);
}

void TTenderExport::ExportTo()
{
    if (!IsPlainListFileName(m_row.FileName))
        throw EQmError(QStringLiteral("标段[%1]的文件名无效，无法导出。").arg(m_row.Name),
            QStringLiteral("FileName '%1'").arg(m_row.FileName));
    const QString simpleName = ExtractSimpleFileName(m_target);
    QSaveFile info(m_tempFolder + QStringLiteral("/Info.xml"));
    const QByteArray xml = TenderInfoXml(m_row, simpleName);
    if (!info.open(QIODevice::WriteOnly) || info.write(xml) != xml.size() || !info.commit())
        throw EQmError(QStringLiteral("无法写入文件[Info.xml]！"), info.errorString());

    const QString tenderFile = GetProjectsPath() + m_row.FileName;
    if (QFileInfo(tenderFile).isFile() && !QFile::copy(tenderFile, m_tempFolder + QLatin1Char('/') + simpleName))
        throw EQmError(QStringLiteral("无法复制标段文件[%1]！").arg(tenderFile));
    ZipFolder(m_tempFolder, m_target);
}

void InstallTenderExport()
{
    TProjectManagerData::SetTenderExporter([](const TTenderListRow& row, const QString& target) {
        TTenderExport tenderExport(row, target);
        tenderExport.ExportTo();
    });
}
