#pragma once

#include <memory>

class ITenderList;
class IWebSession;
class TLogUtils;
class TOpenProjectManager;
class TProjectManagerData;
class TSupportManager;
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

    // The open tenders; each saved tender writes its summary into the
    // tender list, which is opened when the first summary comes.
    TOpenProjectManager& OpenProjectManager();
    // The options and standard libraries.
    TSupportManager& SupportManager();
    // The tender list, opened when it is made. An open that fails leaves no
    // list behind, and the next call tries again.
    TProjectManagerData& ProjectManagerData();
    // GetTemplateManager, GetReportConfig and GetMemoryReportManager join
    // here, each created on first use and freed in the order above.
    TLogUtils& LogUtils();

    // The web client's session, when one is installed (not owned).
    IWebSession* WebSession() const { return m_webSession; }
    void SetWebSession(IWebSession* session) { m_webSession = session; }

private:
    // First made, last freed: every tender is gone before the claim ends.
    std::unique_ptr<TTempOwner> m_tempOwner;
    std::unique_ptr<ITenderList> m_tenderListLink;
    std::unique_ptr<TOpenProjectManager> m_openProjectManager;
    std::unique_ptr<TSupportManager> m_supportManager;
    std::unique_ptr<TProjectManagerData> m_projectManagerData;
    IWebSession* m_webSession = nullptr;
};

// The running program's context; nullptr outside its lifetime.
TProgramContext* ProgramContext();

// The program-wide objects of the running program; each raises EQmError
// without a context.
TOpenProjectManager& GetOpenProjectManager();
TSupportManager& GetSupportManager();
TProjectManagerData& GetProjectManagerData();
