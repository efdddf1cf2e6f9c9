// The stream form of a data set's definitions and its failure dump.
#include "dataset/TndDataSet.h"

#include "dataset/TndStream.h"
#include "dataset/TndTextOrder.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>
#include <QtDebug>

namespace
{

// One function-local static, built on the first call, holds the setting; SetFailureDumpFolder
// writes through the returned reference and FailureDumpFolder reads it.
QString& dumpFolderSetting()
{
    static QString folder;
    return folder;
}

// Works on its own copy, so the caller's string stays as it was: "logs" gives "logs/" and "logs/"
// is unchanged. An empty path would become "/", the root, which is why FailureDumpFolder tests for
// empty first.
QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

// ---------------------------------------------------------------- definitions

QByteArray TndDataSet::FieldListData() const
{
    TndStreamWriter writer;
    writer.writeListBegin();
    for (int i = 0; i < m_fields.Count(); ++i)
        m_fields.Items(i)->WriteData(writer);
    writer.writeListEnd();
    return writer.data();
}

void TndDataSet::ReadFieldListData(const QByteArray& data)
{
    TndStreamReader reader(data);
    reader.readListBegin();
    // Fields read here are added behind those already in m_fields; nothing is cleared first.
    while (!reader.endOfList())
        m_fields.Add()->ReadData(reader);
    reader.readListEnd();
}

QByteArray TndDataSet::IndexListData() const
{
    TndStreamWriter writer;
    // No list begin is written here, unlike in FieldListData, and ReadIndexListData expects none.
    // Writer and reader have to change together.
    for (int i = 0; i < m_indexes.Count(); ++i)
        m_indexes.Items(i)->WriteData(writer);
    writer.writeListEnd();
    return writer.data();
}

void TndDataSet::ReadIndexListData(const QByteArray& data)
{
    TndStreamReader reader(data);
    while (!reader.endOfList())
        m_indexes.Add()->ReadData(reader);
    reader.readListEnd();
}

QByteArray TndDataSet::SaveDefinitions() const
{
    TndStreamWriter writer;
    // An empty list is left out altogether, name included, so LoadDefinitions then does not touch
    // that list.
    if (m_fields.Count() > 0) {
        writer.writeName(QStringLiteral("FieldListData"));
        writer.writeBinary(FieldListData());
    }
    if (m_indexes.Count() > 0) {
        writer.writeName(QStringLiteral("IndexListData"));
        writer.writeBinary(IndexListData());
    }
    writer.writeListEnd();
    return writer.data();
}

void TndDataSet::LoadDefinitions(const QByteArray& data)
{
    TndStreamReader reader(data);
    while (!reader.endOfList()) {
        const QString name = reader.readName();
        // The value is read before the name is looked at, so that an entry with an unknown name is
        // stepped over and the reader stands at the next name.
        const QByteArray value = reader.readValue().toByteArray();
        if (name == QLatin1String("FieldListData"))
            ReadFieldListData(value);
        else if (name == QLatin1String("IndexListData"))
            ReadIndexListData(value);
    }
    reader.readListEnd();
}

// ---------------------------------------------------------------- failure dump

QString TndDataSet::FailureDumpFolder()
{
    const QString& folder = dumpFolderSetting();
    return folder.isEmpty() ? programFolder() + QStringLiteral("Log/") : withSlash(folder);
}

void TndDataSet::SetFailureDumpFolder(const QString& folder)
{
    dumpFolderSetting() = folder;
}

// Every record as it is in memory, one element per record whose attributes
// are the values by FieldName (null values and secret fields left out). The
// file is readable by its owner only. A dump that cannot be written does not
// hide the failure that caused it: it is only reported on the debug channel.
void TndDataSet::writeFailureDump() const
{
    const QString folder = FailureDumpFolder();
    // mkdir makes just the last folder of the path. Its result is ignored because it is also false
    // for an existing folder; an absent one shows up when the file is opened.
    QDir().mkdir(folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss.zzz"));
    const QString path
        = folder + QStringLiteral("ndLog[") + m_name + QStringLiteral("](") + stamp + QStringLiteral(").log");

    // Built as text without a declaration, since the code page conversion comes later; the
    // declaration is written by hand ahead of it.
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("TolvaDataSet_data_list"));
    writer.writeAttribute(QStringLiteral("DataSet"), m_name);
    for (const auto& record : m_records) {
        writer.writeStartElement(QStringLiteral("Record"));
        for (int i = 0; i < record->ValueList().Count(); ++i) {
            const TndValue* value = record->ValueList().Items(i);
            if (value->IsNull() || value->Field()->IsSecret())
                continue;
            writer.writeAttribute(value->FieldName(), value->AsString());
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();

    // NewOnly makes open fail if the name is taken, so an earlier dump is not overwritten.
    QFile file(path);
    const bool opened
        = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The tests stop at the first step that fails. flush is among them because write may just fill
    // the buffer, and a full disk would then go unnoticed.
    if (!opened || file.write(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n")) < 0
        || file.write(ndTextToCodePage(xml)) < 0 || !file.flush()) {
        qWarning("Cannot write the failure dump %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
    }
}
