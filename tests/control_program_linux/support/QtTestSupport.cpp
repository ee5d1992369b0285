#include "support/QtTestSupport.h"

#include "foundation/brand/Resources.h"

#include <QApplication>

namespace {

QtMessageCapture* g_capture = nullptr;

}  // namespace

void ensureQtApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "orvelctl_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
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
