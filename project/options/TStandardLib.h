#pragma once

#include <QString>
#include <memory>

class TStandardBillsData;
class TStandardLibConnection;

// One open standard bill library file. The program works on a copy of the
// file in its private temporary folder, so a library that is installed
// read-only, or that another program holds, opens all the same and is never
// changed; the copy takes the computed columns and goes when the library
// closes.
class TStandardLib
{
public:
    TStandardLib();
    ~TStandardLib();
    TStandardLib(const TStandardLib&) = delete;
    TStandardLib& operator=(const TStandardLib&) = delete;

    // Copies the file, adds the computed columns when missing, loads the
    // tree and computes its columns (RefreshTreeColumns). Raises EQmError
    // "文件[%s]不存在!" for a missing file and another EQmError for a file
    // that is no library.
    void Open(const QString& fileName);
    // Computes the four columns of every node and saves the data set.
    void RefreshTreeColumns();

    // The library's file, as given to Open.
    QString GetFileName() const;
    // Its name without folder and extension.
    QString GetLibName() const;
    TStandardBillsData& Data() const { return *m_data; }

private:
    std::unique_ptr<TStandardLibConnection> m_connection;
    std::unique_ptr<TStandardBillsData> m_data;
};
