#pragma once

#include <QString>

class SqlDatabase;

// A database connection of a data module. FileName is the database file the
// connection works on; SourceFileName the stored file a working copy was made
// from (enciphering connections only).
class TConnection
{
public:
    virtual ~TConnection() = default;

    // The database the modules run their statements on.
    virtual SqlDatabase& GetConnection() = 0;
    // Connects to a database file.
    virtual void Open(const QString& fileName) = 0;
    // Writes the database back to where it came from.
    virtual void Save() = 0;
    virtual bool GetConnected() const = 0;

    const QString& FileName() const { return m_fileName; }
    const QString& SourceFileName() const { return m_sourceFileName; }

protected:
    TConnection() = default;
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    QString m_fileName;
    QString m_sourceFileName;
};
