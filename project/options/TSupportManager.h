#pragma once

#include <memory>

class TConfigInfo;
class TStandardLibs;

// The program's options ("ZazuveDor.ini") and the standard bill libraries
// they name. The library panes of the windows stand on these.
class TSupportManager
{
public:
    // Reads the options of the program folder (and switches the log by
    // IsLog), then opens the libraries.
    TSupportManager();
    // Frees the libraries, then the options, which are written back.
    ~TSupportManager();
    TSupportManager(const TSupportManager&) = delete;
    TSupportManager& operator=(const TSupportManager&) = delete;

    TConfigInfo& ConfigInfo() const { return *m_config; }
    TStandardLibs& StandardLibs() const { return *m_libs; }

private:
    std::unique_ptr<TConfigInfo> m_config;
    std::unique_ptr<TStandardLibs> m_libs;
};
