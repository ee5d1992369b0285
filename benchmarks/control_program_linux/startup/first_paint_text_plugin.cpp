// Writes down the text a program's first window draws in its first paint:
// every run of text with its font and place, and the window's size, as
// JSON. The text floor (text_window) draws the same from that file, so the
// floor's text work follows whatever the program shows, on any machine.
//
// A Qt generic plug-in, loaded into the unchanged program by Qt itself:
//   LD_PRELOAD=LIB QT_PLUGIN_PATH=DIR QT_QPA_GENERIC_PLUGINS='firstpainttext:FILE:TITLE' PROGRAM
// (DIR holds generic/ with this library, LIB). Once the first top-level
// widget whose title holds TITLE has painted, the plug-in renders that
// window again into a device that keeps only the text, writes FILE and ends
// the program's event loop. Text a program draws into its own pictures (a
// monitor's name on its picture) is baked into pixels by then; preloaded,
// the same library also stands in front of QPainter's drawText for calls
// from outside Qt Gui and keeps what they draw into an image or a pixmap
// until the window's first paint is done. Without the preload only the
// window's own text is written down.
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QTextItem>
#include <QTextOption>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace {

// Text drawn into pictures (images and pixmaps) until the first window's
// first paint is done. An image may be painted on any thread.
std::mutex g_pictureTextsLock;
QJsonArray g_pictureTexts;
bool g_pictureTextsClosed = false;

void keepPictureText(QPainter* painter, const QRectF& rect, int flags, const QString& text) {
    QPaintDevice* device = painter->device();
    if (device == nullptr || text.isEmpty() ||
        (device->devType() != QInternal::Image && device->devType() != QInternal::Pixmap)) {
        return;
    }
    const QRectF where = painter->combinedTransform().mapRect(rect);
    const std::lock_guard<std::mutex> hold(g_pictureTextsLock);
    if (g_pictureTextsClosed) {
        return;
    }
    g_pictureTexts.append(QJsonObject{{QStringLiteral("x"), where.x()},
                                      {QStringLiteral("y"), where.y()},
                                      {QStringLiteral("width"), where.width()},
                                      {QStringLiteral("height"), where.height()},
                                      {QStringLiteral("flags"), flags},
                                      {QStringLiteral("font"), painter->font().toString()},
                                      {QStringLiteral("text"), text}});
}

QJsonArray closePictureTexts() {
    const std::lock_guard<std::mutex> hold(g_pictureTextsLock);
    g_pictureTextsClosed = true;
    return g_pictureTexts;
}

template <typename Function>
Function realQt(const char* name) {
    return reinterpret_cast<Function>(dlvsym(RTLD_NEXT, name, "Qt_5"));
}

// Keeps each run of text the painter hands over, in the window's
// coordinates; everything else drawn is let go. A plain QPaintEngine (not
// an extended one) is handed text as text items, rich text included.
class TextKeepingEngine : public QPaintEngine {
public:
    TextKeepingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        if (item.text().isEmpty()) {
            return;
        }
        // The painter's whole matrix: a child is drawn through the window's
        // painter with its offset kept apart from the world transform.
        const QPointF where = state->transform().map(at);
        texts.append(QJsonObject{{QStringLiteral("x"), where.x()},
                                 {QStringLiteral("y"), where.y()},
                                 {QStringLiteral("font"), item.font().toString()},
                                 {QStringLiteral("text"), item.text()}});
    }
    Type type() const override { return QPaintEngine::User; }

    QJsonArray texts;
};

// As large as the window and with its screen's resolution, so that fonts
// resolve to the same pixel sizes as on the screen.
class TextKeepingDevice : public QPaintDevice {
public:
    explicit TextKeepingDevice(const QWidget* window) : window_(window) {}
    QPaintEngine* paintEngine() const override { return &engine; }

    mutable TextKeepingEngine engine;

protected:
    int metric(PaintDeviceMetric which) const override {
        switch (which) {
        case PdmWidth: return window_->width();
        case PdmHeight: return window_->height();
        case PdmWidthMM: return window_->widthMM();
        case PdmHeightMM: return window_->heightMM();
        case PdmNumColors: return window_->colorCount();
        case PdmDepth: return window_->depth();
        case PdmDpiX: return window_->logicalDpiX();
        case PdmDpiY: return window_->logicalDpiY();
        case PdmPhysicalDpiX: return window_->physicalDpiX();
        case PdmPhysicalDpiY: return window_->physicalDpiY();
        case PdmDevicePixelRatio: return int(window_->devicePixelRatioF());
        case PdmDevicePixelRatioScaled: return int(window_->devicePixelRatioF() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget* window_;
};

class FirstPaintText : public QObject {
public:
    FirstPaintText(const QString& file, const QString& title) : file_(file), title_(title) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_ && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow() && widget->windowTitle().contains(title_) &&
                !widget->inherits("QSplashScreen")) {
                seen_ = true;
                // Once this paint is done: the window as its first paint left it.
                QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(widget)] { write(window); });
            }
        }
        return false;
    }

private:
    void write(QWidget* window) {
        QCoreApplication::instance()->removeEventFilter(this);
        if (window == nullptr) {
            std::fprintf(stderr, "the window went before its text was written down\n");
            QCoreApplication::exit(1);
            return;
        }
        // Before the window is drawn again: pictures drawn in its first
        // paint (a name on its picture) would be drawn once more.
        const QJsonArray pictureTexts = closePictureTexts();
        TextKeepingDevice device(window);
        window->render(&device);
        const QJsonObject record{{QStringLiteral("width"), window->width()},
                                 {QStringLiteral("height"), window->height()},
                                 {QStringLiteral("texts"), device.engine.texts},
                                 {QStringLiteral("picture texts"), pictureTexts}};
        QFile out(file_);
        const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             out.write(QJsonDocument(record).toJson()) >= 0 && out.flush();
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file_));
        }
        QCoreApplication::exit(written ? 0 : 1);
    }

    QString file_;
    QString title_;
    bool seen_ = false;
};

}  // namespace

class FirstPaintTextPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "first_paint_text.json")
public:
    QObject* create(const QString& key, const QString& fileAndTitle) override {
        const int colon = fileAndTitle.lastIndexOf(QLatin1Char(':'));
        if (key != QLatin1String("firstpainttext") || colon <= 0) {
            std::fprintf(stderr, "firstpainttext wants FILE:TITLE\n");
            return nullptr;
        }
        return new FirstPaintText(fileAndTitle.left(colon), fileAndTitle.mid(colon + 1));
    }
};

// Calls of QPainter::drawText from outside Qt Gui (the program's, Qt
// Widgets'), once preloaded: kept when they draw into a picture, then passed
// on to Qt.
void QPainter::drawText(const QRect& rect, int flags, const QString& text, QRect* bounds) {
    static const auto real = realQt<void (*)(QPainter*, const QRect&, int, const QString&, QRect*)>(
        "_ZN8QPainter8drawTextERK5QRectiRK7QStringPS0_");
    keepPictureText(this, rect, flags, text);
    real(this, rect, flags, text, bounds);
}

void QPainter::drawText(const QRectF& rect, int flags, const QString& text, QRectF* bounds) {
    static const auto real = realQt<void (*)(QPainter*, const QRectF&, int, const QString&, QRectF*)>(
        "_ZN8QPainter8drawTextERK6QRectFiRK7QStringPS0_");
    keepPictureText(this, rect, flags, text);
    real(this, rect, flags, text, bounds);
}

void QPainter::drawText(const QRectF& rect, const QString& text, const QTextOption& option) {
    static const auto real = realQt<void (*)(QPainter*, const QRectF&, const QString&, const QTextOption&)>(
        "_ZN8QPainter8drawTextERK6QRectFRK7QStringRK11QTextOption");
    keepPictureText(this, rect, int(option.alignment()), text);
    real(this, rect, text, option);
}

#include "first_paint_text_plugin.moc"
