#pragma once

#include <memory>

class IWebSession;
class TLogUtils;
class TOpenProjectManager;
class TTempOwner;

// The program-wide objects, made in main() and destroyed before the
// application object. Each object is created on first use by its accessor and
// freed at exit in a fixed order: the open tenders, the options and standard
// libraries, the tender list, the report templates, the report options, the
// memory reports, and the log last, so that every earlier destructor can
// still write to it. One context exists at a time.
//
// At start the context takes this instance's claim on its temporary files
// (TTempOwner) and removes what instances that no longer run left behind.
class TProgramContext
{
public:
    TProgramContext();
    ~TProgramContext();
    TProgramContext(const TProgramContext&) = delete;
    TProgramContext& operator=(const TProgramContext&) = delete;

    TOpenProjectManager& OpenProjectManager();
    // GetSupportManager, GetProjectManagerData, GetTemplateManager,
    // GetReportConfig and GetMemoryReportManager join here, each created on
    // first use and freed in the order above.
    TLogUtils& LogUtils();

    // The web client's session, when one is installed (not owned).
    IWebSession* WebSession() const { return m_webSession; }
    void SetWebSession(IWebSession* session) { m_webSession = session; }

private:
    // First made, last freed: every tender is gone before the claim ends.
    std::unique_ptr<TTempOwner> m_tempOwner;
    std::unique_ptr<TOpenProjectManager> m_openProjectManager;
    IWebSession* m_webSession = nullptr;
};

// The running program's context; nullptr outside its lifetime.
TProgramContext* ProgramContext();

// The open tenders of the running program; raises EQmError without a context.
TOpenProjectManager& GetOpenProjectManager();
