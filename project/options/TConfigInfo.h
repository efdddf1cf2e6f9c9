#pragma once

#include "project/util/FilePickers.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class TIniFile;

// The program's options as "ZazuveDor.ini" keeps them, one field per key,
// with the key's default. The options dialog edits them here.
struct TConfigValues {
    // [Other]
    bool IsLog = true; // the program log is written
    // [Customize]: the client size of the batch-insert dialog
    int BatchInsertFrmHeight = 382;
    int BatchInsertFrmWidth = 779;
    // [Options]
    QString CompanyName;
    bool AutoSave = true;
    int AutoSaveInterval = 15; // minutes
    int OverRangeType = 0; // 0 the quantity, 1 the contract quantity, 2 either
    int OverRangePercent = 100;
    bool ExcelWithMis = false; // bill exports include the error-and-omission quantities
    int GatherZJJLSelect = 0;
    // [Paths], relative to the program folder; kept as written
    QString Output = QStringLiteral("导出文件\\");
    QString AuditPath = QStringLiteral("上报批复文件\\");
    // [StdFiles]: the standard bill libraries' file names
    QString XmLib;
    QString GclLib;
};

// The options file of the program folder. Every value is read once when the
// object is made (a missing file or a value that is no number reads as the
// default); the sections StdFiles, Options and Customize are written back
// when it goes and whenever a library is chosen. IsLog and the Paths are
// never written, and every line of the file the program does not own stays
// as it was. The section LastFolders keeps, per kind of file, the folder
// where the file pickers last found one. Of a file larger than TIniFile::kMaxFileBytes only the start is
// read, the user is told, and the file is never written.
class TConfigInfo final : public PickerFolders
{
public:
    static QString DefaultFileName(); // the program folder + "ZazuveDor.ini"

    explicit TConfigInfo(const QString& fileName);
    // Writes the options back; a failure is logged, never raised.
    ~TConfigInfo() override;
    TConfigInfo(const TConfigInfo&) = delete;
    TConfigInfo& operator=(const TConfigInfo&) = delete;

    TConfigValues& Values() { return m_values; }
    const TConfigValues& Values() const { return m_values; }
    // The values of the section UnitList, in file order.
    const QStringList& UnitList() const { return m_unitList; }

    // The program folder + the Paths value, with "/" for "\".
    QString GetOutputPath() const;
    QString GetAuditPath() const;
    // The program folder + "标准清单/项目节清单/" or "标准清单/工程量清单/" +
    // the configured file name.
    QString GetXmLibFile() const;
    QString GetGclLibFile() const;
    // Store the name and write the options at once.
    void SetXmLib(const QString& fileName);
    void SetGclLib(const QString& fileName);

    // Writes StdFiles, Options, Customize and LastFolders; nothing for a
    // file read only in part. Raises EQmError when the file cannot be
    // written.
    void Save();

    QString LastFolder(const QString& kind) const override { return m_lastFolders.value(kind); }
    void SetLastFolder(const QString& kind, const QString& folder) override { m_lastFolders[kind] = folder; }

private:
    void read();

    std::unique_ptr<TIniFile> m_ini;
    TConfigValues m_values;
    QStringList m_unitList;
    QMap<QString, QString> m_lastFolders;
};
