/*
 * Fills the interaction fields from a template's XML, taken from the archive file or from the
 * caller's bytes. Both constructors keep the bytes in Document and end in Parse, which goes from
 * the root to the extras element and copies attributes found below it. The fields start empty, so
 * an early return during construction leaves them empty.
 */
#include "reports/TInteractInfo.h"

#include "reports/TReportArchiver.h"

#include "platform/XmlDepth.h"
#include "printcom/template/TPrintComXML.h"

#include <QDomDocument>
#include <QDomElement>

namespace
{

// The values of one attribute over the children that carry it, in document
// order; nothing changes when the element is absent.
void readAttributeList(const QDomElement& extras, const QString& element, const QString& attribute, QStringList& list)
{
    const QDomElement parent = extras.firstChildElement(element);
    if (parent.isNull())
        return;
    // Clearing waits until the element is known to exist: one without children empties the list,
    // while an absent one keeps the earlier entries.
    list.clear();
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        if (child.hasAttribute(attribute))
            list.append(child.attribute(attribute));
}

} // namespace

TInteractInfo::TInteractInfo(const QString& fileName)
    : FileName(fileName)
{
    TReportArchiver archiver;
    archiver.OpenArchive(fileName);
    if (const auto document = archiver.ExtractToStream())
        Document = *document;
    Parse();
}

TInteractInfo::TInteractInfo(const QString& fileName, const QByteArray& document)
    : FileName(fileName)
    , Document(document)
{
    Parse();
}

void TInteractInfo::Parse()
{
    if (Document.isEmpty())
        return;
    QDomDocument doc;
    // The depth test comes first and short-circuits, so bytes that fail it never reach the DOM
    // parser.
    if (!XmlNestingWithin(Document, TPrintComXML::kMaxTemplateDepth) || !doc.setContent(Document))
        return;
    const QDomElement extras = doc.documentElement().firstChildElement(QStringLiteral("附加信息"));
    if (extras.isNull())
        return;
    readAttributeList(extras, QStringLiteral("审核意见"), QStringLiteral("职位"), AuditPositions);
    const QDomElement query = extras.firstChildElement(QStringLiteral("查询语句"));
    if (!query.isNull() && query.hasAttribute(QStringLiteral("Sql语句")))
        SqlText = query.attribute(QStringLiteral("Sql语句"));
    readAttributeList(extras, QStringLiteral("特殊汇总项目"), QStringLiteral("类型"), SpecialGatherTypes);
}
