#pragma once

#include <QString>

// A tender export (".mtf") unpacked so that another tender can read its
// periods: TenderFile is the tender file inside, in a temporary folder that
// goes with the view.
class TmtfFileView
{
public:
    // Unpacks the file; EQmError (and no folder left) when it is no exchange
    // file or names no plain tender file it holds.
    explicit TmtfFileView(const QString& fileName);
    ~TmtfFileView();
    TmtfFileView(const TmtfFileView&) = delete;
    TmtfFileView& operator=(const TmtfFileView&) = delete;

    const QString& FileName() const { return m_fileName; }
    const QString& TenderFile() const { return m_tenderFile; }

private:
    QString m_tempFolder;
    QString m_fileName;
    QString m_tenderFile;
};
