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
#include "ui/changes/TBGLSelectForm.h"
#include "ui/common/ProductInfo.h"
#include "ui/common/TWindowInteraction.h"
#include "ui/dialogs/TPasswordInputForm.h"
#include "ui/dialogs/TrmfImportForm.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TSingleInstance.h"
#include "ui/main/TWelcomeForm.h"

#include <QApplication>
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

} // namespace

int RunProgram(QApplication& app, const TStartOptions& options)
{
    installCjkFontSubstitutions();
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
    if (options.splash) {
        ShowWelcomeSplash();
        CloseWelcomeSplash();
    }
    return runMainWindow(app, interaction, options);
}
