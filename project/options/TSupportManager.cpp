#include "project/options/TSupportManager.h"

#include "project/options/TConfigInfo.h"
#include "project/options/TStandardLibs.h"
#include "project/util/TLogUtils.h"

TSupportManager::TSupportManager()
    : m_config(std::make_unique<TConfigInfo>(TConfigInfo::DefaultFileName()))
{
    SetLogEnabled(m_config->Values().IsLog);
    m_libs = std::make_unique<TStandardLibs>(*m_config);
}

TSupportManager::~TSupportManager()
{
    m_libs.reset();
    m_config.reset();
}
