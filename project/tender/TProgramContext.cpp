#include "project/tender/TProgramContext.h"

#include "platform/QmError.h"
#include "project/tender/IWebSession.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/util/CommonUtils.h"
#include "project/util/TLogUtils.h"
#include "project/util/TTempOwner.h"

namespace
{

TProgramContext* g_context = nullptr;

} // namespace

TProgramContext::TProgramContext()
{
    if (g_context)
        throw EQmError(QStringLiteral("程序已在运行"), QStringLiteral("a second program context"));
    g_context = this;
    m_tempOwner = std::make_unique<TTempOwner>();
    const QStringList removed = TTempOwner::RemoveOrphans();
    if (!removed.isEmpty())
        WriteLog(QStringLiteral("Remove Leftovers --> %1 removed: %2")
                     .arg(removed.size())
                     .arg(removed.join(QStringLiteral("; "))));
}

TProgramContext::~TProgramContext()
{
    m_openProjectManager.reset();
    // The options and standard libraries, the tender list, the report
    // templates, the report options and the memory reports are freed here, in
    // this order.
    FreeLogUtils();
    g_context = nullptr;
}

TOpenProjectManager& TProgramContext::OpenProjectManager()
{
    if (!m_openProjectManager)
        m_openProjectManager = std::make_unique<TOpenProjectManager>();
    return *m_openProjectManager;
}

TLogUtils& TProgramContext::LogUtils()
{
    return GetLogUtils();
}

TProgramContext* ProgramContext()
{
    return g_context;
}

TOpenProjectManager& GetOpenProjectManager()
{
    if (!g_context)
        throw EQmError(
            QStringLiteral("程序尚未启动"), QStringLiteral("GetOpenProjectManager without a program context"));
    return g_context->OpenProjectManager();
}

int CurrentWebUserID()
{
    const TProgramContext* context = ProgramContext();
    return context && context->WebSession() ? context->WebSession()->UserID() : 0;
}
