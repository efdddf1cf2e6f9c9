/*
 * Keeps a list of opened libraries keyed by cleaned file name, and a set of names that failed to
 * open. Lookups go to the list first and open a file only when it is not there. FindOrOpen turns a
 * failure into one warning and nullptr, while OpenChecked lets the exception through and ignores
 * the failed set.
 */
#include "project/options/TStandardLibs.h"

#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TStandardLib.h"
#include "project/util/TLogUtils.h"

#include <QDir>

TStandardLibs::TStandardLibs(TConfigInfo& config)
    : m_config(config)
{
    // The results are dropped; the calls serve to fill the list, and two settings that name one
    // file share its entry.
    GetXmLib();
    GetGclLib();
}

TStandardLibs::~TStandardLibs() = default;

TStandardLib* TStandardLibs::FindByFileName(const QString& fileName) const
{
    for (const auto& lib : m_libs)
        if (lib->GetFileName() == fileName)
            return lib.get();
    return nullptr;
}

TStandardLib* TStandardLibs::FindOrOpen(const QString& fileName)
{
    // One file reached along two ways ("a/../b") is one library.
    const QString cleaned = QDir::cleanPath(fileName);
    if (TStandardLib* lib = FindByFileName(cleaned))
        return lib;
    return openLib(cleaned);
}

TStandardLib* TStandardLibs::openLib(const QString& fileName)
{
    // A name stays here until Clear, or until OpenChecked opens it, so repeated calls do not
    // repeat the warning.
    if (m_failed.contains(fileName))
        return nullptr;
    try {
        auto lib = std::make_unique<TStandardLib>();
        lib->Open(fileName);
        // Added only after Open has returned. The list holds pointers, so a library handed out
        // earlier keeps its address when the list grows.
        m_libs.push_back(std::move(lib));
        return m_libs.back().get();
    } catch (const EQmError& error) {
        m_failed.insert(fileName);
        WriteLog(QStringLiteral("Open Standard Library --> Error: %1 %2").arg(error.userMessage(), error.detail()));
        ShowWarning(QStringLiteral("标准清单未能打开：%1").arg(error.userMessage()));
        return nullptr;
    }
}

TStandardLib* TStandardLibs::OpenChecked(const QString& fileName)
{
    const QString cleaned = QDir::cleanPath(fileName);
    if (TStandardLib* lib = FindByFileName(cleaned))
        return lib;
    auto lib = std::make_unique<TStandardLib>();
    lib->Open(cleaned);
    m_failed.remove(cleaned);
    m_libs.push_back(std::move(lib));
    return m_libs.back().get();
}

TStandardLib* TStandardLibs::GetXmLib()
{
    return m_config.Values().XmLib.isEmpty() ? nullptr : FindOrOpen(m_config.GetXmLibFile());
}

TStandardLib* TStandardLibs::GetGclLib()
{
    return m_config.Values().GclLib.isEmpty() ? nullptr : FindOrOpen(m_config.GetGclLibFile());
}

void TStandardLibs::Clear()
{
    m_libs.clear();
    m_failed.clear();
}
