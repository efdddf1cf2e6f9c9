#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rows of a web service reply: an array of rows of texts.
using TOVArr = QList<QStringList>;

// The reader of the web service's JSON replies. It does not parse JSON into
// a tree: it searches the reply text, and its search rules fix what the
// replies must look like. Every search compares exactly (letter case
// matters), starts at the beginning of the text and takes the first
// occurrence, inside nested objects too; keys keep the order of the text.
class TBrvJson
{
public:
    void SetText(const QString& text) { m_text = text; }

    // The text after "name": up to the next "," or "}", without its double
    // quotes and with "\/" as "/"; "{Object}" when that text holds a "{";
    // empty when the key is missing. A blank after the colon stays, and a
    // string holding "," or "}" is cut there.
    QString GetValue(const QString& name) const;
    // The string values of the flat object under name, by position, into as
    // many entries as values already holds; values[0] is
    // "{Contain Sub Object}" when the object holds another. Nothing changes
    // when the key is missing.
    void GetSubValues(const QString& name, QStringList& values) const;
    static QString UnescapeSlashes(const QString& text);
    // The text between "name":[ and the first "]"; empty when missing.
    QString GetArrayText(const QString& name) const;
    // The number of "}" in the array's text.
    int CountObjects(const QString& name) const;
    // The index-th object (from 1) of the array, braces included; empty when
    // the array has fewer.
    QString GetObjectText(const QString& name, int index) const;
    // 1 + the number of commas directly followed by a double quote.
    static int CountValues(const QString& objectText);
    // The string values of every object of the array, one row per object, as
    // wide as the first object has members: more are dropped, fewer stay
    // empty. No rows for a missing or empty array.
    void GetRows(const QString& name, TOVArr& rows);
    // The text of every object of the array.
    void GetStrings(const QString& name, QStringList& list) const;

private:
    QString m_text;
    TOVArr m_rows; // reused by every GetRows of this reader
};

// The MD5 digest of a file's content as 32 lower-case hexadecimal digits; a
// file that cannot be read (missing, locked or empty) gives the digest of
// empty input.
QString MD5OfText(const QString& fileName);
