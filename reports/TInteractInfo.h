#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The interaction information a template carries inside its document
// (element "附加信息" under the root): the positions of the auditors whose
// opinions the report prints ("审核意见"), the text of its query data sets
// ("查询语句") and its special gather items ("特殊汇总项目").
class TInteractInfo
{
public:
    // Extracts the document of the template file and reads it. A missing
    // file raises EQvFileSystem; a document that cannot be extracted (the
    // user was told) or read gives empty information.
    explicit TInteractInfo(const QString& fileName);
    // Reads a document at hand (the file name is kept for the record).
    TInteractInfo(const QString& fileName, const QByteArray& document);

    // Reads the document again; a list whose element is absent stays as it
    // is, and so does the query text without its element or attribute.
    void Parse();

    QString FileName;
    QByteArray Document;
    QStringList AuditPositions;
    QString SqlText;
    QStringList SpecialGatherTypes;
};
