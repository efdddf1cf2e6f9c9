#pragma once

#include <QString>
#include <QVariant>

class SqlDatabase;

// Reads and writes the name/value rows of one property table (ProjProperties
// of the main database, PhaseProperty of a period database). Names are stored
// and matched in upper case. Values are stored as text: integers in decimal,
// floats in their shortest exact C-locale form ("1234.5" whatever the user's
// locale; no exponent below 1e15), booleans as "True" or "False", texts unchanged. A missing row means
// "not set", and every typed read then gives its default.
class TPropertyInquiry
{
public:
    // The table name is chosen by the code, never taken from a file.
    TPropertyInquiry(SqlDatabase& connection, QString tableName);

    const QString& TableName() const { return m_tableName; }
    SqlDatabase& Connection() const { return m_connection; }

    bool Exists(const QString& name);
    // The stored text, or a null variant when there is no row (or it is null).
    QVariant ReadValue(const QString& name);
    // A null variant deletes the row; otherwise the row is updated, or
    // inserted with NextID.
    void WriteValue(const QString& name, const QVariant& value);
    // The largest ID plus one; 1 for an empty table.
    int NextID();

    // Typed reads: the default when the row is missing or null, or when its
    // text does not convert.
    QString ReadString(const QString& name, const QString& defaultValue = {});
    int ReadInteger(const QString& name, int defaultValue);
    double ReadFloat(const QString& name, double defaultValue);
    bool ReadBool(const QString& name, bool defaultValue);

    // The stored text of a value.
    static QString ValueText(const QVariant& value);

private:
    SqlDatabase& m_connection;
    QString m_tableName;
    QString m_quotedTable;
};
