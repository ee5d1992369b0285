// A diagnostic beside the floor: orvelctl's own main form as uic builds it,
// with its texts, icons and custom widgets, linked exactly as orvelctl is,
// and shown at the bare window's size, but with none of the program's work
// behind it (no service, log, engine, settings, splash screen or device
// pictures). Linked as orvelctl is, it grows with whatever orvelctl adds at
// start-up, so it is no floor; what it takes beyond the bare window is what
// Qt needs to bring up a form of these widgets.
#include "foundation/brand/Resources.h"
#include "ui_ControlForm.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    initOrvelctlResources();
    QApplication app(argc, argv);
    QWidget window;
    Ui_ControlForm form;
    form.setupUi(&window);
    window.setWindowTitle("form window");
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    window.resize(int(0.95 * available.width()), int(0.85 * available.height()));
    window.show();
    return app.exec();
}
