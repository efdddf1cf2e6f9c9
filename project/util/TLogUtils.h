#pragma once

#include <QDate>
#include <QString>

// The program log: one file a day in the program's "log/" folder, named by
// the date ("2024-03-05.log"), one line per message:
//   [Version: 1.0.1.23] 2024-03-05 14:07:09 Save Project --> End
// The file name is fixed when the log is made, so a run that passes midnight
// keeps writing into the file of the day it started. Writing never throws: a
// line that cannot be written is skipped with a note on stderr.
class TLogUtils
{
public:
    explicit TLogUtils(const QDate& day = QDate::currentDate());

    void WriteLog(const QString& message);

    const QString& LogFolder() const { return m_logFolder; }
    const QString& FileName() const { return m_fileName; }
    const QString& Version() const { return m_version; }

private:
    QString m_logFolder;
    QString m_fileName;
    QString m_version;
};

// The program's log, made on first use (and again when the program folder
// has changed since).
TLogUtils& GetLogUtils();
// Frees the program's log; the next use makes a new one (for the program
// folder and date of that moment).
void FreeLogUtils();

// Writes the text to the program log when logging is on; never throws.
void WriteLog(const QString& text);
// The gate of WriteLog: on unless the options turn it off (IsLog).
void SetLogEnabled(bool enabled);
bool IsLogEnabled();
