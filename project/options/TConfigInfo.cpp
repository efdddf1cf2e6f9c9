/*
 * Loads the program's options from an ini file into memory, hands them out and writes them back.
 * The constructor lets TIniFile parse the file, and read() then copies the keys into m_values,
 * with a fresh TConfigValues supplying the fallbacks. Callers work on that copy, and Save()
 * carries it into the ini lines and on to disk; the two library setters and the destructor call
 * it. A file cut at the size limit turns Save() into a no-op. The path getters join the program
 * folder and the configured names anew at each call.
 */
#include "project/options/TConfigInfo.h"

#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/options/TIniFile.h"
#include "project/util/AppPaths.h"
#include "project/util/TLogUtils.h"

#include <QFileInfo>

namespace
{

// The section names are shared by read() and Save(), because an option written under one spelling
// and read under another would be lost.
const QString kOther = QStringLiteral("Other");
const QString kCustomize = QStringLiteral("Customize");
const QString kOptions = QStringLiteral("Options");
const QString kPaths = QStringLiteral("Paths");
const QString kStdFiles = QStringLiteral("StdFiles");
const QString kLastFolders = QStringLiteral("LastFolders");

// A path as the options write it ("导出文件\") under the program folder.
QString programPath(const QString& relative)
{
    // replace() works in place, hence the copy of the const argument. No separator is added here,
    // so the join relies on GetExePath() ending in one.
    return GetExePath() + QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

QString TConfigInfo::DefaultFileName()
{
    return GetExePath() + QStringLiteral("ZazuveDor.ini");
}

TConfigInfo::TConfigInfo(const QString& fileName)
    : m_ini(std::make_unique<TIniFile>(fileName))
{
    read();
    if (m_ini->Truncated()) {
        WriteLog(QStringLiteral("Read Options --> %1 larger than %2 bytes, only its start read")
                     .arg(fileName)
                     .arg(TIniFile::kMaxFileBytes));
        // One arg() call fills both %2 marks, here with 1 for the limit of 1024 * 1024 bytes.
        ShowWarning(QStringLiteral("选项文件“%1”超过%2 MB，只读取了开头的%2 MB，其余选项按默认值。"
                                   "为保留该文件，本次对选项的更改不会写入。")
                        .arg(QFileInfo(fileName).fileName())
                        .arg(TIniFile::kMaxFileBytes / (1024 * 1024)));
    }
}

// Defined here, where TIniFile is a complete type, because the unique_ptr member needs that to
// delete it.
TConfigInfo::~TConfigInfo()
{
    // An exception leaving a destructor would end the program, so a failed write stops at the log.
    try {
        Save();
    } catch (const EQmError& error) {
        WriteLog(QStringLiteral("Save Options --> Error: %1 %2").arg(error.userMessage(), error.detail()));
    }
}

void TConfigInfo::read()
{
    const TConfigValues defaults;
    TConfigValues& v = m_values;
    m_unitList = m_ini->ReadSectionValues(QStringLiteral("UnitList"));
    // A kind listed twice is looked up by name both times, so the value of its first line wins.
    for (const QString& kind : m_ini->ReadSectionKeys(kLastFolders))
        m_lastFolders[kind] = m_ini->ReadString(kLastFolders, kind);

    v.XmLib = m_ini->ReadString(kStdFiles, QStringLiteral("XmLib"), defaults.XmLib);
    v.GclLib = m_ini->ReadString(kStdFiles, QStringLiteral("GclLib"), defaults.GclLib);

    v.Output = m_ini->ReadString(kPaths, QStringLiteral("Output"), defaults.Output);
    v.AuditPath = m_ini->ReadString(kPaths, QStringLiteral("AuditPath"), defaults.AuditPath);

    v.CompanyName = m_ini->ReadString(kOptions, QStringLiteral("CompanyName"), defaults.CompanyName);
    v.AutoSave = m_ini->ReadBool(kOptions, QStringLiteral("AutoSave"), defaults.AutoSave);
    // Text that is no integer reads as the default, and the next Save() puts that number in the
    // file: "AutoSaveInterval=abc" becomes "AutoSaveInterval=15" unless the option was changed
    // meanwhile.
    v.AutoSaveInterval = m_ini->ReadInteger(kOptions, QStringLiteral("AutoSaveInterval"), defaults.AutoSaveInterval);
    v.OverRangeType = m_ini->ReadInteger(kOptions, QStringLiteral("OverRangeType"), defaults.OverRangeType);
    v.OverRangePercent = m_ini->ReadInteger(kOptions, QStringLiteral("OverRangePercent"), defaults.OverRangePercent);
    v.ExcelWithMis = m_ini->ReadBool(kOptions, QStringLiteral("ExcelWithMis"), defaults.ExcelWithMis);
    v.GatherZJJLSelect = m_ini->ReadInteger(kOptions, QStringLiteral("GatherZJJLSelect"), defaults.GatherZJJLSelect);

    v.BatchInsertFrmHeight
        = m_ini->ReadInteger(kCustomize, QStringLiteral("BatchInsertFrmHeight"), defaults.BatchInsertFrmHeight);
    v.BatchInsertFrmWidth
        = m_ini->ReadInteger(kCustomize, QStringLiteral("BatchInsertFrmWidth"), defaults.BatchInsertFrmWidth);

    v.IsLog = m_ini->ReadBool(kOther, QStringLiteral("IsLog"), defaults.IsLog);
}

void TConfigInfo::Save()
{
    // A file read only in part is left as it is (the user was told).
    if (m_ini->Truncated())
        return;
    // WriteString leaves a line alone when its value is already equal, so saving unchanged options
    // need not touch the file. A key the file lacks is added even at its default, so the first
    // save after a missing file creates one.
    const TConfigValues& v = m_values;
    m_ini->WriteString(kStdFiles, QStringLiteral("XmLib"), v.XmLib);
    m_ini->WriteString(kStdFiles, QStringLiteral("GclLib"), v.GclLib);

    m_ini->WriteString(kOptions, QStringLiteral("CompanyName"), v.CompanyName);
    m_ini->WriteBool(kOptions, QStringLiteral("AutoSave"), v.AutoSave);
    m_ini->WriteInteger(kOptions, QStringLiteral("AutoSaveInterval"), v.AutoSaveInterval);
    m_ini->WriteInteger(kOptions, QStringLiteral("OverRangeType"), v.OverRangeType);
    m_ini->WriteInteger(kOptions, QStringLiteral("OverRangePercent"), v.OverRangePercent);
    m_ini->WriteBool(kOptions, QStringLiteral("ExcelWithMis"), v.ExcelWithMis);
    m_ini->WriteInteger(kOptions, QStringLiteral("GatherZJJLSelect"), v.GatherZJJLSelect);

    m_ini->WriteInteger(kCustomize, QStringLiteral("BatchInsertFrmHeight"), v.BatchInsertFrmHeight);
    m_ini->WriteInteger(kCustomize, QStringLiteral("BatchInsertFrmWidth"), v.BatchInsertFrmWidth);
    for (auto it = m_lastFolders.cbegin(); it != m_lastFolders.cend(); ++it)
        m_ini->WriteString(kLastFolders, it.key(), it.value());
    // Up to here the changes exist just in the ini object's lines; this call writes the disk and
    // can raise EQmError.
    m_ini->UpdateFile();
}

QString TConfigInfo::GetOutputPath() const
{
    return programPath(m_values.Output);
}

QString TConfigInfo::GetAuditPath() const
{
    return programPath(m_values.AuditPath);
}

QString TConfigInfo::GetXmLibFile() const
{
    return GetExePath() + QStringLiteral("标准清单/项目节清单/") + m_values.XmLib;
}

QString TConfigInfo::GetGclLibFile() const
{
    return GetExePath() + QStringLiteral("标准清单/工程量清单/") + m_values.GclLib;
}

void TConfigInfo::SetXmLib(const QString& fileName)
{
    // The name is stored before Save() runs, so it stays chosen in memory even when the write
    // fails.
    m_values.XmLib = fileName;
    Save();
}

void TConfigInfo::SetGclLib(const QString& fileName)
{
    m_values.GclLib = fileName;
    Save();
}
