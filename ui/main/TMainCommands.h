#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QAction;

// The main window's own commands, each a QAction made in one place and found
// by its id, so that menus, tool bars and tests reach it the same way.
enum class TCommandId {
    CloseProject, // "关闭项目" (tab pop-up)
    SaveProject,
    ProjectProperties,
    AddPhase,
    Submit,
    Reply,
    Unlock,
    ImportLedgerExcel,
    ImportPriceExcel,
    ImportDealBillsExcel,
    ExportLedgerExcel,
    ExportItemsExcel,
    ExportLedgerFile,
    ImportLedgerFile,
    ImportTakeOffFile,
    ImportStageFile,
    ExportBaseFile,
    ImportSubGatherFile,
    ImportGclSubGatherFile,
    ImportGclSubGatherExcel,
    ExportBillsJson,
    ExportBillsPosExcel,
    Partition,
    StgGather,
    StgGclGather,
    HelpCentre,
    Options,
    About,
};

// When a command may run.
enum class TCommandScope {
    Always,
    TenderTab, // a tender tab is selected
    TendersOpen, // the tab set has more than the tender list's tab
};

// The state the enabling rules read.
struct TCommandState {
    bool tenderTab = false;
    bool tendersOpen = false;
};

class TMainCommands : public QObject
{
public:
    struct Spec {
        TCommandId id;
        const char* name; // the action's object name
        const char* caption;
        TCommandScope scope;
        // Why the command cannot run yet: the subsystem it needs is not
        // built. Empty for commands that work.
        const char* missing;
    };
    static const QList<Spec>& Specs();

    explicit TMainCommands(QObject* parent = nullptr);

    QAction* Action(TCommandId id) const { return m_actions.value(int(id), nullptr); }
    QList<TCommandId> Ids() const;
    // Whether the command is built (not waiting for a missing subsystem).
    static bool IsAvailable(TCommandId id);

    // What the command does, run as one user command (busy, no exception
    // escapes).
    void SetHandler(TCommandId id, std::function<void()> handler);
    // A further test besides the scope (the tender's state).
    void SetRule(TCommandId id, std::function<bool()> rule);
    // Re-runs every enabling rule.
    void Update(const TCommandState& state);

private:
    QHash<int, QAction*> m_actions;
    QHash<int, std::function<void()>> m_handlers;
    QHash<int, std::function<bool()>> m_rules;
};
