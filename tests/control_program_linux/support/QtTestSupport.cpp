#include "support/QtTestSupport.h"

#include "foundation/brand/Resources.h"

#include <QApplication>

namespace {

QtMessageCapture* g_capture = nullptr;

}  // namespace

void ensureQtApplication() {
    if (QCoreApplication::instance())
        return;
    // A restart of the control program under test starts the test program
    // again with these arguments; the marker makes that start run no tests.
    static int argc = 2;
    static char name[] = "orvelctl_test";
    static char marker[] = "--restarted-by-test";
    static char* argv[] = {name, marker, nullptr};
    new QApplication(argc, argv);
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
