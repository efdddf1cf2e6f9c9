#include "project/options/TSupportManager.h"

#include "project/options/TConfigInfo.h"
#include "project/options/TStandardLibs.h"
#include "project/util/TLogUtils.h"

TSupportManager::TSupportManager()
    : m_config(std::make_unique<TConfigInfo>(TConfigInfo::DefaultFileName()))
{
    SetLogEnabled(m_config->Values().IsLog);
    InstallPickerFolders(m_config.get());
    m_libs = std::make_unique<TStandardLibs>(*m_config);
}

TSupportManager::~TSupportManager()
{
    m_libs.reset();
    // The pickers stop remembering into options that are going (unless
    // others were installed since).
    if (PickerFolders* current = InstallPickerFolders(nullptr); current != m_config.get())
        InstallPickerFolders(current);
    m_config.reset();
}
