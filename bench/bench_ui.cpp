// ui.start: the program's start, from the process start to its main window
// shown (single-instance lock, program-wide objects, options and libraries,
// tender list of 200 rows, main window with its tender list frame; no
// splash), against a process that starts a bare QApplication and shows an
// empty QMainWindow. Both run as child processes of this program in the same
// run. Goal: ratio at most 3.
// ui.open_tender: opening the generated tender of 50,000 bills from the
// tender list to its shown tab (the frame's open command, backup, work area),
// against opening the same tender with the same data modules on the data
// side alone (tender.open as the program does it). Goal: ratio at most 1.5.

#include "bench/BenchReport.h"
#include "controls/FontSetup.h"
#include "dataset/TndIDTree.h"
#include "exchange/TTenderExport.h"
#include "measure/TenderModules.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"
#include "ui/main/ProgramStart.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TProjectTabs.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/manager/TTenderListBinding.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace
{

constexpr int kBills = 50000;
constexpr int kListTenders = 200;

// A user who sees nothing and says no; it counts the errors shown.
class SilentUser final : public IUserInteraction
{
public:
    SilentUser()
        : m_scope(*this)
    {
    }
    int errors = 0;
    bool showMessage(Kind kind, const QString&, const QString& text) override
    {
        if (kind == Kind::Error) {
            ++errors;
            std::fprintf(stderr, "bench_ui: %s\n", qUtf8Printable(text));
        }
        return false;
    }
    void showProgressHint(const QString&, int, const QString&, int) override { }
    void closeProgressHint() override { }
    void updateProgress(const QString&, int, int, int) override { }
    void showStatusProgress(int, const QString&) override { }
    std::optional<QString> selectOpenFile(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QStringList> selectOpenFiles(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> selectSaveFile(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> selectFolder(const QString&, const QString&) override { return std::nullopt; }

private:
    UserInteractionScope m_scope;
};

int fail(const QString& text)
{
    std::fprintf(stderr, "bench_ui: %s\n", qUtf8Printable(text));
    return 1;
}

void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String("/qumetra")))
            continue;
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// ---- children -----------------------------------------------------------------

// Prints "SHOWN" once the main window is on screen and ends the run.
int childOurs(QApplication& app)
{
    TStartOptions options;
    options.splash = false;
    options.onShown = [](TMainForm&) {
        std::printf("SHOWN\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    };
    return RunProgram(app, options);
}

int childBase(QApplication& app)
{
    installCjkFontSubstitutions();
    QMainWindow window;
    window.showMaximized();
    QTimer::singleShot(0, &window, [] {
        std::printf("SHOWN\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}

// The seconds from starting a child until it says its window is shown.
double timeChild(const QString& mode, bool& ok)
{
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child"), mode });
    QByteArray out;
    while (!out.contains("SHOWN") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    const double seconds = clock.nsecsElapsed() / 1e9;
    ok = ok && out.contains("SHOWN");
    child.waitForFinished(30000);
    return seconds;
}

// ---- ui.start -----------------------------------------------------------------

int benchStart()
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    copyFolder(QStringLiteral(QM_OUTPUT_DIR), home.path());
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    {
        // A tender list of folders and tenders, as a user's list looks.
        SilentUser ui;
        TProgramContext context;
        TProjectManagerData& list = GetProjectManagerData();
        TndIDTreeNode* folder = nullptr;
        for (int i = 0; i < kListTenders; ++i) {
            if (i % 10 == 0)
                folder = list.AddFolder(QStringLiteral("项目 %1").arg(i / 10 + 1), folder);
            list.AddTender(QStringLiteral("%1 标段").arg(i + 1), folder);
        }
    }
    bool ok = true;
    double ours = 1e9;
    double base = 1e9;
    for (int i = 0; i < 5; ++i) {
        ours = std::min(ours, timeChild(QStringLiteral("ours"), ok));
        base = std::min(base, timeChild(QStringLiteral("base"), ok));
    }
    if (!ok)
        return fail(QStringLiteral("a child did not show its window"));
    reportBench("ui.start", ours, base);
    noteBench("ui.start",
        QStringLiteral("goal: ratio at most 3; %1 tenders in the list, no splash; best of 5 runs each")
            .arg(kListTenders)
            .toStdString());
    return 0;
}

// ---- ui.open_tender -------------------------------------------------------------

int benchOpenTender()
{
    QTemporaryDir home;
    copyFolder(QStringLiteral(QM_OUTPUT_DIR), home.path());
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    SilentUser ui;
    InstallTenderModules();
    InstallTenderExport();
    TProgramContext context;
    TProjectManagerData& list = GetProjectManagerData();
    TndIDTreeNode* folder = list.AddFolder(QStringLiteral("基准项目"), nullptr);
    TndIDTreeNode* node = list.AddTender(QStringLiteral("基准标段"), folder);
    const TTenderListRecord record = TProjectManagerData::OpenRecord(*list.GetRow(node->ID()));
    const TenderSpec spec { .bills = kBills, .seed = 2024, .periods = 1, .auditRounds = 1, .stored = true };
    writeTenderFile(GetProjectsPath() + record.FileName, spec);

    TMainForm window;
    window.resize(1280, 760);
    window.show();
    QCoreApplication::processEvents();
    TProjectManagerFrame* frame = window.ManagerFrame();
    // Only the open is timed on either side; closing the tab and ending the
    // tender happen outside the clock. Ours and the baseline take turns.
    bool opened = true;
    double ours = 1e9;
    double base = 1e9;
    for (int i = 0; i < 3; ++i) {
        frame->Binding().Locate(node);
        frame->UpdateActions();
        QElapsedTimer clock;
        clock.start();
        frame->Action(QStringLiteral("actnOpen"))->trigger();
        QCoreApplication::processEvents();
        ours = std::min(ours, clock.nsecsElapsed() / 1e9);
        opened = opened && window.GetActiveProjectFrame() && window.GetActiveProjectFrame()->isVisible();
        window.CloseProjectTab(0);
        QCoreApplication::processEvents();

        TProjectData tender;
        clock.restart();
        tender.Open(record);
        base = std::min(base, clock.nsecsElapsed() / 1e9);
    }
    if (!opened || ui.errors > 0)
        return fail(QStringLiteral("the tender did not open in its tab"));
    reportBench("ui.open_tender", ours, base);
    noteBench("ui.open_tender",
        "goal: ratio at most 1.5; 50000 bills, one period of one audit round; both with the program's data modules");
    UninstallTenderModules();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        return QByteArray(argv[2]) == "ours" ? childOurs(app) : childBase(app);
    }
    QApplication app(argc, argv);
    installCjkFontSubstitutions();
    try {
        const int start = benchStart();
        const int open = benchOpenTender();
        return start || open;
    } catch (const EQmError& error) {
        return fail(error.userMessage() + QLatin1Char(' ') + error.detail());
    }
}
