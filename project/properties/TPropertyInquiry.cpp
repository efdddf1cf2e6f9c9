/*
 * Keeps settings as rows of name and text in one database table and converts between that text and
 * typed values. Reads all go through ReadValue, and the typed readers differ only in how they
 * convert its result and when they fall back to the default. WriteValue makes the text with
 * ValueText and chooses between delete, update and insert inside one transaction.
 */
#include "project/properties/TPropertyInquiry.h"

#include "platform/SqlDatabase.h"

#include <QLocale>
#include <cmath>

namespace
{

// Upper-casing twice changes nothing, which lets WriteValue hand its converted key to Exists.
QString storedName(const QString& name)
{
    return name.toUpper();
}

// Takes the two words in any letter case, or a number: "1" and "-1" give true, "0" gives false.
// Other text such as "yes" gives nullopt, so ReadBool returns the caller's default.
std::optional<bool> textToBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok)
        return number != 0;
    return std::nullopt;
}

} // namespace

TPropertyInquiry::TPropertyInquiry(SqlDatabase& connection, QString tableName)
    : m_connection(connection)
    , m_tableName(std::move(tableName))
    , m_quotedTable(SqlDatabase::quoteIdentifier(m_tableName))
{
}

bool TPropertyInquiry::Exists(const QString& name)
{
    return m_connection
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Name = ? LIMIT 1").arg(m_quotedTable), { storedName(name) })
        .has_value();
}

QVariant TPropertyInquiry::ReadValue(const QString& name)
{
    // If a name has several rows, the one with the lowest ID is read; WriteValue's update and
    // delete match by name and so reach all of them.
    const auto value = m_connection.scalar(
        QStringLiteral("SELECT PropValue FROM %1 WHERE Name = ? ORDER BY ID LIMIT 1").arg(m_quotedTable),
        { storedName(name) });
    return value ? *value : QVariant();
}

void TPropertyInquiry::WriteValue(const QString& name, const QVariant& value)
{
    const QString key = storedName(name);
    // The existence check, the new ID and the write rely on the same state of the table, so they
    // share a transaction.
    SqlTransaction transaction(m_connection, SqlTransaction::Nesting::Join);
    if (value.isNull())
        m_connection.execute(QStringLiteral("DELETE FROM %1 WHERE Name = ?").arg(m_quotedTable), { key });
    else if (Exists(key))
        m_connection.execute(
            QStringLiteral("UPDATE %1 SET PropValue = ? WHERE Name = ?").arg(m_quotedTable), { ValueText(value), key });
    else
        m_connection.execute(QStringLiteral("INSERT INTO %1 (ID, Name, PropValue) VALUES (?, ?, ?)").arg(m_quotedTable),
            { NextID(), key, ValueText(value) });
    transaction.commit();
}

int TPropertyInquiry::NextID()
{
    const auto maxId = m_connection.scalar(QStringLiteral("SELECT MAX(ID) FROM %1").arg(m_quotedTable));
    if (!maxId || maxId->isNull())
        return 1;
    // IDs 1, 2 and 7 give 8: gaps are not refilled, but the ID of a deleted last row is given out
    // again.
    return int(maxId->toLongLong() + 1);
}

QString TPropertyInquiry::ReadString(const QString& name, const QString& defaultValue)
{
    const QVariant value = ReadValue(name);
    return value.isNull() ? defaultValue : value.toString();
}

int TPropertyInquiry::ReadInteger(const QString& name, int defaultValue)
{
    const QVariant value = ReadValue(name);
    bool ok = false;
    // For a null value ok stays false, so the 0 is dropped and the default is returned. " 12 "
    // reads as 12, while "12.0" is no integer text and gives the default.
    const int result = value.isNull() ? 0 : value.toString().trimmed().toInt(&ok);
    return ok ? result : defaultValue;
}

double TPropertyInquiry::ReadFloat(const QString& name, double defaultValue)
{
    const QVariant value = ReadValue(name);
    bool ok = false;
    // QString::toDouble reads the C form only, whatever the locale.
    const double result = value.isNull() ? 0 : value.toString().trimmed().toDouble(&ok);
    return ok ? result : defaultValue;
}

bool TPropertyInquiry::ReadBool(const QString& name, bool defaultValue)
{
    const QVariant value = ReadValue(name);
    if (value.isNull())
        return defaultValue;
    return textToBool(value.toString()).value_or(defaultValue);
}

QString TPropertyInquiry::ValueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest text that reads back exactly, without an exponent in
        // the range of amounts; QString::number writes the C form, whatever
        // the locale.
        const double x = value.toDouble();
        // 1234.5 becomes "1234.5" and 2e15 becomes "2e+15"; ReadFloat parses both forms.
        const char form = std::fabs(x) < 1e15 ? 'f' : 'g';
        return QString::number(x, form, QLocale::FloatingPointShortest);
    }
    default:
        return value.toString();
    }
}
