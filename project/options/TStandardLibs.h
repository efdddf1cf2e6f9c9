#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <vector>

class TConfigInfo;
class TStandardLib;

// The open standard bill libraries: the work-breakdown library and the
// bills library that the options name, each file opened once. A library
// that is missing or cannot be read is named in one warning and then left
// out: its pane stays empty while the rest of the program goes on.
class TStandardLibs
{
public:
    // Opens the configured work-breakdown library, then the bills library.
    explicit TStandardLibs(TConfigInfo& config);
    ~TStandardLibs();
    TStandardLibs(const TStandardLibs&) = delete;
    TStandardLibs& operator=(const TStandardLibs&) = delete;

    // The open library of exactly that file name; nullptr when none.
    TStandardLib* FindByFileName(const QString& fileName) const;
    // That library (the name taken without "." and ".." steps), else the
    // file opened and added; nullptr (after one
    // warning per file) when it cannot be opened, and for an empty setting.
    TStandardLib* FindOrOpen(const QString& fileName);
    // That library, else the file opened and added; raises EQmError when it
    // cannot be opened, without a warning, for callers that give their own
    // message. A file that failed before is tried again.
    TStandardLib* OpenChecked(const QString& fileName);
    // The libraries of the current settings; a changed setting opens the new
    // file on first use and keeps the old one open.
    TStandardLib* GetXmLib();
    TStandardLib* GetGclLib();

    int Count() const { return int(m_libs.size()); }
    void Clear();

private:
    TStandardLib* openLib(const QString& fileName);

    TConfigInfo& m_config;
    std::vector<std::unique_ptr<TStandardLib>> m_libs;
    QSet<QString> m_failed;
};
