/*
 * Walks an XML text token by token, counting the open elements, and stops at the first one beyond
 * the limit.
 */
#include "platform/XmlDepth.h"

#include <QXmlStreamReader>

namespace
{

bool within(QXmlStreamReader& reader, int maxDepth)
{
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // With maxDepth 2 a third open element ends the scan at once.
        if (token == QXmlStreamReader::StartElement && ++depth > maxDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

} // namespace

bool XmlNestingWithin(const QByteArray& xml, int maxDepth)
{
    QXmlStreamReader reader(xml);
    return within(reader, maxDepth);
}

bool XmlNestingWithin(const QString& xml, int maxDepth)
{
    QXmlStreamReader reader(xml);
    return within(reader, maxDepth);
}
