// The empty window, a diagnostic beside the text floor (text_window, the
// same window with orvelctl's text): a Qt Widgets program that shows one
// window and nothing else, drawn in raster only as orvelctl's are (without
// it the first window loads the OpenGL driver stack, a cost orvelctl does
// not have), and as large as orvelctl's window on the same screen (95 % of
// the available width, 85 % of the height): the pixels a first paint fills
// and the X server copies grow with the window, and that cost is the
// screen's, not the program's.
#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("bare window");
    const QSize available = QGuiApplication::primaryScreen()->availableSize();
    window.resize(int(0.95 * available.width()), int(0.85 * available.height()));
    window.show();
    return app.exec();
}
