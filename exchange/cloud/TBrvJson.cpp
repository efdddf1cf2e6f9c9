/*
 * Looks values up in a JSON reply by searching its text, so the methods depend on how the service
 * lays its replies out. GetValue and GetSubValues find a quoted key and cut the text at the next
 * delimiter. The array methods build on each other: GetArrayText cuts out the array, GetObjectText
 * one object of it, and GetRows splits each object into its string values. SetText has to come
 * first.
 */
#include "exchange/cloud/TBrvJson.h"

#include <QCryptographicHash>
#include <QFile>

namespace
{

// The colon must follow the quote directly: for id the pattern is "id": and finds neither
// "userid": nor a key with a blank before its colon.
QString keyPattern(const QString& name)
{
    return QLatin1Char('"') + name + QStringLiteral("\":");
}

// The string values of a text, in order: each runs from a colon followed by
// a double quote to the next double quote; the search goes on after the
// closing quote and the character after it.
QStringList stringValues(const QString& text)
{
    QStringList values;
    qsizetype from = 0;
    while (true) {
        // Only values in quotes count: {"a":"x","b":5,"c":"y"} gives x and y, so positions are
        // those of the string values.
        const qsizetype colon = text.indexOf(QStringLiteral(":\""), from);
        if (colon < 0)
            break;
        const qsizetype start = colon + 2;
        const qsizetype end = text.indexOf(QLatin1Char('"'), start);
        values << TBrvJson::UnescapeSlashes(text.mid(start, end < 0 ? -1 : end - start));
        if (end < 0)
            break;
        // Skips the closing quote and the comma, which lands on the next key's opening quote.
        from = end + 2;
    }
    return values;
}

} // namespace

QString TBrvJson::UnescapeSlashes(const QString& text)
{
    return QString(text).replace(QStringLiteral("\\/"), QStringLiteral("/"));
}

QString TBrvJson::GetValue(const QString& name) const
{
    if (name.isEmpty())
        return {};
    const QString pattern = keyPattern(name);
    const qsizetype found = m_text.indexOf(pattern);
    if (found < 0)
        return {};
    const qsizetype start = found + pattern.size();
    // The nearer stop wins, and a value with neither runs to the end of the text.
    qsizetype end = m_text.size();
    for (const QChar stop : { QLatin1Char(','), QLatin1Char('}') }) {
        const qsizetype at = m_text.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    QString value = m_text.mid(start, end - start);
    // The cut may fall inside a nested object: "info":{"a":1,"b":2} leaves {"a":1 here, so the
    // opening brace alone marks an object.
    if (value.contains(QLatin1Char('{')))
        return QStringLiteral("{Object}");
    value.remove(QLatin1Char('"'));
    return UnescapeSlashes(value);
}

void TBrvJson::GetSubValues(const QString& name, QStringList& values) const
{
    const QString pattern = keyPattern(name);
    const qsizetype found = m_text.indexOf(pattern);
    if (found < 0)
        return;
    const qsizetype start = found + pattern.size();
    const qsizetype close = m_text.indexOf(QLatin1Char('}'), start);
    QString text = m_text.mid(start, close < 0 ? -1 : close - start);
    // The object's own opening brace goes first; one still left then belongs to a nested object.
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    if (open >= 0)
        text.remove(open, 1);
    if (text.contains(QLatin1Char('{'))) {
        if (!values.isEmpty())
            values[0] = QStringLiteral("{Contain Sub Object}");
        return;
    }
    const QStringList collected = stringValues(text);
    // Entries beyond the collected values keep what they held before the call.
    for (qsizetype i = 0; i < values.size() && i < collected.size(); ++i)
        values[i] = collected[i];
}

QString TBrvJson::GetArrayText(const QString& name) const
{
    const QString pattern = keyPattern(name) + QLatin1Char('[');
    const qsizetype found = m_text.indexOf(pattern);
    if (found < 0)
        return {};
    const qsizetype start = found + pattern.size();
    const qsizetype end = m_text.indexOf(QLatin1Char(']'), start);
    return m_text.mid(start, end < 0 ? -1 : end - start);
}

int TBrvJson::CountObjects(const QString& name) const
{
    return int(GetArrayText(name).count(QLatin1Char('}')));
}

QString TBrvJson::GetObjectText(const QString& name, int index) const
{
    const QString array = GetArrayText(name);
    // Starting at -1 lets the first search begin at 0; an index below 1 skips the loop and gives
    // an empty text.
    qsizetype open = -1;
    for (int i = 0; i < index; ++i) {
        open = array.indexOf(QLatin1Char('{'), open + 1);
        if (open < 0)
            return {};
    }
    if (open < 0)
        return {};
    const qsizetype close = array.indexOf(QLatin1Char('}'), open);
    return close < 0 ? QString() : array.mid(open, close - open + 1);
}

int TBrvJson::CountValues(const QString& objectText)
{
    // {"a":"1","b":"2"} holds one such comma and counts as 2; an empty text counts as 1.
    return 1 + int(objectText.count(QStringLiteral(",\"")));
}

void TBrvJson::GetRows(const QString& name, TOVArr& rows)
{
    rows.clear();
    m_rows.clear();
    const int count = CountObjects(name);
    if (count == 0)
        return;
    const int width = CountValues(GetObjectText(name, 1));
    for (int i = 1; i <= count; ++i) {
        QStringList row(width);
        const QStringList values = stringValues(GetObjectText(name, i));
        for (qsizetype j = 0; j < width && j < values.size(); ++j)
            row[j] = values[j];
        m_rows << row;
    }
    rows = m_rows;
}

void TBrvJson::GetStrings(const QString& name, QStringList& list) const
{
    list.clear();
    const int count = CountObjects(name);
    for (int i = 1; i <= count; ++i)
        list << GetObjectText(name, i);
}

QString MD5OfText(const QString& fileName)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}
