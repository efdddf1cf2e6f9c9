#include "ui/main/ProgramStart.h"

#include "controls/FontSetup.h"
#include "controls/kit/GuardedCall.h"
#include "exchange/TReportBase.h"
#include "exchange/TTenderExport.h"
#include "measure/TenderModules.h"
#include "platform/UserInteraction.h"
#include "project/tender/PasswordInput.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "project/util/ShippedFiles.h"
#include "ui/changes/TBGLSelectForm.h"
#include "ui/common/ProductInfo.h"
#include "ui/common/QtTranslations.h"
#include "ui/common/TWindowInteraction.h"
#include "ui/dialogs/TPasswordInputForm.h"
#include "ui/dialogs/TrmfImportForm.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TSingleInstance.h"
#include "ui/main/TWelcomeForm.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <memory>

namespace
{

// Everything between the splash and the end of the message loop; the
// program-wide objects outlive the window and go before the application.
int runMainWindow(QApplication& app, TWindowInteraction& interaction, const TStartOptions& options)
{
    int result = 1;
    runGuarded([&] {
        TProgramContext context;
        context.SetWebSession(options.webSession);
        InstallTenderModules();
        InstallTenderExport();
        InstallReportExchange();
        PrepareProgramFolder();
        std::unique_ptr<TMainForm> window;
        window = std::make_unique<TMainForm>();
        interaction.SetStatusProgress(
            [form = window.get()](int position, const QString& text) { form->ShowStatusProgress(position, text); });
        // The window covers the screen's work area first, so that it fills
        // the screen also where no window manager maximizes it (Xvfb).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
        window->showMaximized();
        if (options.onShown) {
            TMainForm* shown = window.get();
            QTimer::singleShot(0, shown, [shown, &options] { options.onShown(*shown); });
        }
        result = app.exec();
        interaction.SetStatusProgress({});
        window.reset();
        UninstallTenderModules();
    });
    return result;
}

// A program folder of one's own gets what the program ships from beside the
// program; what cannot be copied is named (the first few files of it).
void seedShippedFiles()
{
    const SeedResult seeded = SeedProgramFolder(QCoreApplication::applicationDirPath());
    if (seeded.failed.isEmpty())
        return;
    constexpr int kNamed = 10;
    QStringList named = seeded.failed.mid(0, kNamed);
    if (seeded.failed.size() > kNamed)
        named << QStringLiteral("……（共%1个文件）").arg(seeded.failed.size());
    ShowWarning(QStringLiteral("程序文件夹[%1]缺少以下文件，且无法从程序所在的文件夹复制：\n%2")
                    .arg(QDir::toNativeSeparators(GetExePath()), named.join(QLatin1Char('\n'))));
}

} // namespace

int RunProgram(QApplication& app, const TStartOptions& options)
{
    installCjkFontSubstitutions();
    // Before the first box: the stock buttons say "确定" and "取消".
    InstallQtChineseTranslations(app);
    TWindowInteraction interaction;
    UserInteractionScope seam(interaction);
    PasswordInputScope password([] { return TPasswordInputForm::Execute(); });
    PeriodRoleInputScope periodRole(&TrmfImportForm::Ask);
    TBGLSelectPicker changeOrderPicker;
    ChangeOrderPickerScope picker(changeOrderPicker);

    TSingleInstance instance;
    if (!AcquireSingleInstance(instance))
        return 0;
    QApplication::setApplicationName(QStringLiteral("qumetra"));
    QApplication::setApplicationDisplayName(product::Title());
    QApplication::setQuitOnLastWindowClosed(true);
    seedShippedFiles();
    if (options.splash) {
        ShowWelcomeSplash();
        CloseWelcomeSplash();
    }
    return runMainWindow(app, interaction, options);
}
