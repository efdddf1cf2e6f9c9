#pragma once

#include <QString>

// The program folder and the fixed files in it. Every path is absolute and
// every folder path ends with "/". The folder is the running executable's,
// unless the environment variable QUMETRA_HOME names another one (tests and
// portable set-ups use it).

QString GetExePath();
QString GetProjectsPath(); // "我的项目/": the tender files
QString GetBaseDatPath(); // "Data/Base.dat": the empty database template
QString GetTemplateXlsPath(); // "Data/Template.xls"
QString GetBasicXlsPath(); // "Data/Basic.xls"
QString GetTenderBackupPath(); // "TenderBackup/"
QString GetReportTemplatesPath(); // "ReportTemplates/"
QString GetLogPath(); // "log/"
QString GetDataPath(); // "Data/"
// "Temp/", created with every missing parent when it does not exist.
QString GetAppTempPath();
inline QString GetTempDir()
{
    return GetAppTempPath();
}
// A relative path is taken relative to the program folder; an absolute one is
// kept as is.
QString ExpandAppPath(const QString& path);

// Creates the folders the program works in (Data/, log/, Temp/, "我的项目/")
// and returns the ones it had to create.
QStringList PrepareProgramFolder();
