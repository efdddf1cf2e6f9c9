#pragma once

#include "platform/SqlDatabase.h"
#include "project/storage/TConnection.h"

// A connection to a plain database file, written in place by the engine. The
// file is compacted before every connection.
class TCommonConnection : public TConnection
{
public:
    TCommonConnection() = default;
    ~TCommonConnection() override;

    SqlDatabase& GetConnection() override { return m_db; }
    // Closes first; raises EQmError "文件[%s]不存在!" for a missing file,
    // otherwise connects.
    void Open(const QString& fileName) override;
    // Nothing to do: the engine writes a plain file in place.
    void Save() override { }
    bool GetConnected() const override { return m_db.isOpen(); }

    virtual void Close();
    // FileName := fileName; compacts the file, then connects to it.
    void Connect(const QString& fileName);

protected:
    // Connects to fileName, compacting it first when asked.
    void connectTo(const QString& fileName, bool compactFirst);

    SqlDatabase m_db;
};

// Compacts a database file in place: VACUUM INTO a temporary file of the
// program's temporary folder (recorded with RegisterTempFile), which then
// replaces the file. True when the file was replaced; every failure is
// silent and leaves the file as it was. False for a missing file.
// The file must not be held by an open connection.
bool CompactDatabase(const QString& fileName);

// Adds a path to the list of temporary files, kept in memory and written to
// "spbkt.bak" in the program's temporary folder; failures are ignored.
void RegisterTempFile(const QString& path);
