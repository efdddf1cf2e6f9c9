#pragma once

#include <QByteArray>
#include <QString>

// Whether no element of an XML document lies deeper than maxDepth. A scan
// that costs time in proportion to the document, made before a document
// object is built: building one for a nesting of many thousand levels costs
// time that grows with the square of the depth. A document that is no
// well-formed XML counts as within (its parser reports it).
bool XmlNestingWithin(const QByteArray& xml, int maxDepth);
bool XmlNestingWithin(const QString& xml, int maxDepth);
