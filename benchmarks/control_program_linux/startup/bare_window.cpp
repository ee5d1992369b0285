// The yardstick: a Qt Widgets program that shows one window and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("bare window");
    window.resize(640, 480);
    window.show();
    return app.exec();
}
