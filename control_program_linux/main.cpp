#include "foundation/brand/Brand.h"
#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/log/GuiLog.h"
#include "foundation/log/MessageHandler.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/lifecycle/EndingSignals.h"
#include "foundation/brand/PluginPaths.h"
#include "foundation/brand/Resources.h"
#include "foundation/service/ServiceAccess.h"
#include "foundation/widgets/FontConfigWarmUp.h"
#include "mainwindow/ControlForm.h"
#include "support/PrivateTempFolder.h"
#include "support/SupportModule.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <QWindow>

#include <malloc.h>

#include <memory>

namespace {

void trace(const char* text) { GuiLog::Log(GuiLog::trace) << text; }

// Plug-ins are looked for beside the program, never in the working directory
// the program happens to be started from.
void addProgramPluginPaths() {
    QCoreApplication::setLibraryPaths(programPluginPaths(
        QCoreApplication::libraryPaths(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()));
}

int runMainWindow(QApplication& app, const EndingSignals& ending) {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    trace("Pre ControlForm");
    ControlForm window(nullptr);
    trace("Post ControlForm");
    trace("Pre check hideToTrayOnStart");
    if (!window.hideToTrayOnStart()) {
        trace("Post check hideToTrayOnStart. Pre Show ControlForm");
        window.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
        window.setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
        window.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        window.show();
        trace("Post Show ControlForm");
    }
    // The way to the site must be known by the time a support request is
    // sent: without it every request is refused. The race for it starts soon
    // after the window is up, far within its own time-out.
    SupportModule::startConnectionRaceAfterFirstPaint(&window);
    trace("Pre app->exec()");
    // The window handle exists only once the window was shown.
    if (QWindow* handle = window.windowHandle()) {
        QObject::connect(handle, &QWindow::screenChanged, &window, &ControlForm::slotScreenChanged);
    }
    window.raise();
    const int result = ending.received() ? 0 : app.exec();
    trace("Post app->exec()");
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // The start makes and drops many buffers at the top of the heaps. With
    // glibc's 128 KiB of padding the heaps grew in small steps and were given
    // back in between, some 75 changes to the address space before the first
    // paint, and every page given back was faulted in anew. A few MiB of
    // padding keeps them; the pad is resident only once it is used.
    mallopt(M_TOP_PAD, 4 << 20);
    FontConfigWarmUp fonts;
    initOrvelctlResources();
    addProgramPluginPaths();
    qInstallMessageHandler(&messageHandler);

    QString brandError;
    if (!Brand::init(false, &brandError)) {
        qDebug() << "orvel_BYPASS_LOG" << "!Brand::init(false, &errMsg)";
    }
    const QString dataStoreError = GuiDataStore::open(nullptr);
    // The first call that needs the service's rights: polkit asks for the
    // password now, and a refusal or a missing service is told before
    // anything else is tried.
    const ServiceAccess::Finding access =
        ServiceAccess::diagnose(dataStoreError.isEmpty() ? GuiDataStore::checkAccess() : dataStoreError);
    if (const QString logError = GuiLog::init(); !logError.isEmpty()) {
        qWarning() << logError;
    }
    PrivateTempFolder::removeStale();

    QTranslator interfaceTranslator;
    const QStringList uiLanguages = QLocale::system().uiLanguages();

    // fontconfig is done before the engine starts reading sysfs: the test
    // beds' stand-in for /sys (umockdev) mixes up the file-system queries of
    // two threads that ask at once.
    fonts.wait();
    OrvelqvLib* engine = OrvelqvLibSingleton::getInstance();
    trace("Pre OrvelqvLibSingleton::getInstance().initialize()");
    const bool bound = engine->initialize();
    trace("Post OrvelqvLibSingleton::getInstance().initialize()");
    if (!bound) {
        GuiLog::Log(GuiLog::error) << "Can't do OrvelqvLibSingleton::getInstance().initialize()!";
        return 1;
    }

    int exitCode = 1;
    std::unique_ptr<QApplication> app;
    // Until the engine is put down: a signal meanwhile waits for its end.
    std::unique_ptr<EndingSignals> ending;
    trace("Pre OrvelqvLibSingleton::getInstance().OqvInitialize()");
    if (!engine->OqvInitialize(&engineAdminCallback)) {
        GuiLog::Log(GuiLog::error) << "Can't do OrvelqvLibSingleton::getInstance().OqvInitialize()! GetLastError()=="
                                   << -1;
    } else {
        trace("Post OrvelqvLibSingleton::getInstance().OqvInitialize()");
        trace("Pre Create QApplication");
        // No widget of the program draws with OpenGL; without this the first
        // window loads the GL driver stack (tens of milliseconds) only so
        // that an OpenGL child could be added later.
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
        app = std::make_unique<QApplication>(argc, argv);
        ending = std::make_unique<EndingSignals>();
        trace("GUI initialization");

        for (const QString& language : uiLanguages) {
            if (interfaceTranslator.load(QStringLiteral(":/i18n/vdlgui_") + QLocale(language).name())) {
                QCoreApplication::installTranslator(&interfaceTranslator);
                break;
            }
        }

        trace("Pre MiscUtils::selectLocale()");
        MiscUtils::selectLocale(QString());

        if (access.problem == ServiceAccess::Problem::ServiceNotRunning ||
            access.problem == ServiceAccess::Problem::NotAllowed) {
            const QString text = ServiceAccess::text(access);
            GuiLog::Log(GuiLog::error) << text;
            QMessageBox::critical(nullptr, ServiceAccess::title(access), text, QMessageBox::Ok);
        } else if (!dataStoreError.isEmpty()) {
            QMessageBox::critical(nullptr, QObject::tr("Datastore error"),
                                  QObject::tr("Can't start $(BRANDUP) because of DS error:\n%1").arg(dataStoreError),
                                  QMessageBox::Ok);
        } else {
            exitCode = runMainWindow(*app, *ending);
        }
    }

    trace("Pre OrvelqvLibSingleton::getInstance().OqvUninitialize()");
    engine->OqvUninitialize();
    trace("Pre OrvelqvLibSingleton::getInstance().shutdown()");
    engine->shutdown();
    OrvelqvLibSingleton::releaseInstance();
    trace("Post OrvelqvLibSingleton::getInstance().shutdown()");
    ending.reset();
    app.reset();
    return exitCode;
}
