#pragma once

#include <QByteArray>
#include <QString>

// Packing a template document (XML) into a report template file (.srt) and
// back. The header text is made from the attributes of the document's root
// element, one "name=value" line each, in their order.

// The header text of a template document: a later attribute whose name
// equals an earlier one (ignoring letter case) replaces its value in place;
// an attribute with an empty value leaves no line. Raises EQvFileSystem when
// the document is no XML.
QString TemplateHeaderText(const QByteArray& document, const QString& fileName);

// Packs xmlFile into srtFile (written aside, proved, then moved over it);
// the XML file is left as it is. Raises EQvFileSystem.
void PackTemplateTo(const QString& xmlFile, const QString& srtFile);

// The document of srtFile written to xmlFile as it was packed. Raises
// EQvFileSystem.
void UnpackTemplateTo(const QString& srtFile, const QString& xmlFile);

// The download of a template: packs "X.xml" into "X.srt" beside it and
// deletes the XML file in every case. False when the XML file does not exist,
// and false after the box "报表文件损坏，加密失败无法使用，请重试！" when the
// packing fails.
bool PackTemplate(const QString& xmlFile);
