#pragma once

#include <QByteArray>
#include <QString>

// An exchange file (a zip of "Info.xml" and a tender file) unpacked into a
// fresh folder of its own, which goes with the object. The tender file is
// the one Info.xml names in the attribute FileName of its element
// ProjectInfo; only a bare file name of a file inside the unpacked folder is
// taken, so that a file from outside cannot point anywhere else.
class TExchangeFileFolder
{
public:
    // Unpacks into a new sub-folder of the program's temporary folder. Raises
    // EQmError with a message for the user when the file cannot be unpacked,
    // holds no readable Info.xml, or names no usable tender file; the folder
    // is gone again by then.
    explicit TExchangeFileFolder(const QString& exchangeFile);
    ~TExchangeFileFolder();
    TExchangeFileFolder(const TExchangeFileFolder&) = delete;
    TExchangeFileFolder& operator=(const TExchangeFileFolder&) = delete;

    const QString& Folder() const { return m_folder; }
    // The name as Info.xml gives it.
    const QString& FileName() const { return m_fileName; }
    // Folder() + "/" + FileName().
    QString TenderFile() const;

private:
    QString m_folder;
    QString m_fileName;
};

// The attribute FileName of the element ProjectInfo under the document
// element of an Info.xml text; empty when the attribute is missing. The
// bytes are taken as UTF-8 when the declaration says so, else as GB18030
// (the superset of the GB2312 the files declare). Raises EQmError when the
// text is no XML document with that element.
QString ReadInfoXmlFileName(const QByteArray& infoXml);

// The path of the tender file named in an unpacked exchange folder. Raises
// EQmError when the name is not a bare file name (a folder part, "..", a
// drive) or no such file lies in the folder.
QString ExchangeTenderFilePath(const QString& folder, const QString& fileName);
