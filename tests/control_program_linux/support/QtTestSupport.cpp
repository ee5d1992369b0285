#include "support/QtTestSupport.h"

#include "foundation/brand/Resources.h"
#include "foundation/widgets/FontConfigWarmUp.h"

#include <QApplication>
#include <QList>
#include <QScreen>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

QtMessageCapture* g_capture = nullptr;
QList<QScreen*>* g_offscreenScreens = nullptr;

}  // namespace

int threadsNamed(const char* name) {
    int count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
         task.increment(error)) {
        std::string comm;
        std::getline(std::ifstream(task->path() / "comm"), comm);
        count += comm == name;
    }
    return count;
}

void ensureQtApplication() {
    if (QCoreApplication::instance())
        return;
    // A restart of the control program under test starts the test program
    // again with these arguments; the marker makes that start run no tests.
    static int argc = 2;
    static char name[] = "orvelctl_test";
    static char marker[] = "--restarted-by-test";
    static char* argv[] = {name, marker, nullptr};
    // fontconfig is set up before anything starts the engine, as the program
    // does: umockdev's preload mixes up the fstatfs calls of two threads, so
    // the font folders' calls of the window's first text, beside the engine's
    // first pass, make udev refuse whichever device the pass was reading,
    // and the window lacks it.
    FontConfigWarmUp().wait();
    new QApplication(argc, argv);
    // Qt 5.15's offscreen platform never frees its screen, and at exit Qt's
    // own statics drop the last pointers to it: kept here, the leak check
    // reports only what the code under test loses.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        g_offscreenScreens = new QList<QScreen*>(QGuiApplication::screens());
    // As in the program: only quit() ends it, not the close of a message box
    // that happens to be the last window shown.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    initOrvelctlResources();
}

QtMessageCapture::QtMessageCapture() : previous_(qInstallMessageHandler(&QtMessageCapture::handler)) {
    g_capture = this;
}

QtMessageCapture::~QtMessageCapture() {
    g_capture = nullptr;
    qInstallMessageHandler(previous_);
}

void QtMessageCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (g_capture)
        g_capture->messages_.append(message);
}
