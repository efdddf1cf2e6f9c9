/*
 * Keeps the program-wide managers in one context object, which makes them on first request and
 * frees them in a fixed order. The constructor publishes the object through g_context, and the
 * free functions go through that pointer: those returning a manager raise an error when it is
 * null, the web functions return a fallback value. Saved tenders reach the tender list through a
 * small adapter, so opening a tender does not itself need the list.
 */
#include "project/tender/TProgramContext.h"

#include "platform/QmError.h"
#include "project/manager/TProjectManagerData.h"
#include "project/options/TSupportManager.h"
#include "project/tender/IWebSession.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/util/TLogUtils.h"
#include "project/util/TTempOwner.h"

namespace
{

// Not an owning pointer: the context's constructor sets it and its destructor clears it.
TProgramContext* g_context = nullptr;

// Hands a saved tender's summary and backup to the program's tender list,
// made on first use.
class ProgramTenderList : public ITenderList
{
public:
    explicit ProgramTenderList(TProgramContext& context)
        : m_context(context)
    {
    }
    void WriteListSummary(TProjectData& tender) override { m_context.ProjectManagerData().WriteListSummary(tender); }
    void BackupTenderAfterSave(int id) override { m_context.ProjectManagerData().BackupTenderAfterSave(id); }

private:
    TProgramContext& m_context;
};

TProgramContext& checkedContext(const char* accessor)
{
    if (!g_context)
        throw EQmError(QStringLiteral("程序尚未启动"),
            QString::fromLatin1(accessor) + QStringLiteral(" without a program context"));
    return *g_context;
}

} // namespace

TProgramContext::TProgramContext()
    : m_tenderListLink(std::make_unique<ProgramTenderList>(*this))
{
    // Thrown before g_context is assigned, and a constructor that throws runs no destructor, so
    // the first context stays published.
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
    // Reset by hand because members are otherwise destroyed after this body, when FreeLogUtils has
    // run and g_context is null.
    m_openProjectManager.reset();
    m_supportManager.reset();
    m_projectManagerData.reset();
    // The report templates, the report options and the memory reports are
    // freed here, in this order.
    FreeLogUtils();
    g_context = nullptr;
}

TOpenProjectManager& TProgramContext::OpenProjectManager()
{
    if (!m_openProjectManager) {
        m_openProjectManager = std::make_unique<TOpenProjectManager>();
        // The manager gets a plain pointer; the link is made in the constructor and outlives it.
        m_openProjectManager->SetTenderList(m_tenderListLink.get());
    }
    return *m_openProjectManager;
}

TSupportManager& TProgramContext::SupportManager()
{
    if (!m_supportManager)
        m_supportManager = std::make_unique<TSupportManager>();
    return *m_supportManager;
}

TProjectManagerData& TProgramContext::ProjectManagerData()
{
    if (!m_projectManagerData) {
        auto list = std::make_unique<TProjectManagerData>();
        list->Open();
        // Stored only after Open() has returned; if that throws, the local pointer frees the list
        // and the member stays null.
        m_projectManagerData = std::move(list);
    }
    return *m_projectManagerData;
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
    return checkedContext("GetOpenProjectManager").OpenProjectManager();
}

TSupportManager& GetSupportManager()
{
    return checkedContext("GetSupportManager").SupportManager();
}

TProjectManagerData& GetProjectManagerData()
{
    return checkedContext("GetProjectManagerData").ProjectManagerData();
}

int CurrentWebUserID()
{
    const TProgramContext* context = ProgramContext();
    // Gives 0 both without a context and without a session.
    return context && context->WebSession() ? context->WebSession()->UserID() : 0;
}

int PostWebInfoJson(const QString& path, const QStringList& fields, QString& reply)
{
    const TProgramContext* context = ProgramContext();
    if (!context || !context->WebSession()) {
        // Emptied so that the caller cannot take text from an earlier call for an answer; -1
        // reports that nothing was sent.
        reply.clear();
        return -1;
    }
    return context->WebSession()->PostGetInfoJson(path, fields, reply);
}
