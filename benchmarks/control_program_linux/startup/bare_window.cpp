// The yardstick: a Qt Widgets program that shows one window and nothing else,
// drawn in raster only as orvelctl's are (without it the first window loads
// the OpenGL driver stack, a cost orvelctl does not have).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("bare window");
    window.resize(640, 480);
    window.show();
    return app.exec();
}
