#pragma once

#include "reports/TMemoryReportManager.h"

// For a scope, 取消 answers every tender picker of the forms of several
// tenders: those of the gather controls the program installs (which the
// report connections made within the scope get) and the tender selections
// of the memory-report manager. calls counts the pickers shown.
class CancelledTenderPickers
{
public:
    explicit CancelledTenderPickers(TMemoryReportManager& manager);
    ~CancelledTenderPickers();
    CancelledTenderPickers(const CancelledTenderPickers&) = delete;
    CancelledTenderPickers& operator=(const CancelledTenderPickers&) = delete;

    int calls = 0;

private:
    TMemoryReportManager& m_manager;
    TMemoryReportManager::SelectTendersHook m_selectTenders;
    TMemoryReportManager::PickTenderHook m_pickTender;
};
