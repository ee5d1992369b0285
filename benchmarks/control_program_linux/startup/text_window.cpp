// The text floor: a bare raster Qt Widgets window (as bare_window) that
// draws the text a program's first window drew in its first paint, each run
// in its own font at its own place, as first_paint_text wrote it down, at
// that window's size, and the text the program drew into the pictures it
// shows, in their fonts and sizes, laid out in their boxes as the program
// asked (here straight into the window, at the box's place in its picture).
// Each text is measured once before the window is shown, as a layout asks a
// widget for its size, and drawn once; the window's widgets do no less with
// their text, so a program drawing the same can come this near but no
// nearer.
//   text_window TEXTS.json
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

struct TextRun {
    QPointF at;
    QFont font;
    QString text;
};

struct BoxedText {
    QRectF box;
    int flags;
    QFont font;
    QString text;
};

class TextWindow : public QWidget {
public:
    TextWindow(std::vector<TextRun> runs, std::vector<BoxedText> boxed)
        : runs_(std::move(runs)), boxed_(std::move(boxed)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (const TextRun& run : runs_) {
            painter.setFont(run.font);
            painter.drawText(run.at, run.text);
        }
        for (const BoxedText& text : boxed_) {
            painter.setFont(text.font);
            painter.drawText(text.box, text.flags, text.text);
        }
    }

private:
    std::vector<TextRun> runs_;
    std::vector<BoxedText> boxed_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXTS.json\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray texts = record.value(QStringLiteral("texts")).toArray();
    if (texts.isEmpty()) {
        std::fprintf(stderr, "%s holds no text\n", argv[1]);
        return 1;
    }
    std::vector<TextRun> runs;
    runs.reserve(std::size_t(texts.size()));
    for (const QJsonValue& value : texts) {
        const QJsonObject text = value.toObject();
        TextRun run{QPointF(text.value(QStringLiteral("x")).toDouble(), text.value(QStringLiteral("y")).toDouble()),
                    QFont(), text.value(QStringLiteral("text")).toString()};
        run.font.fromString(text.value(QStringLiteral("font")).toString());
        // What a widget's size hint asks of its text before the first paint.
        QFontMetricsF(run.font).size(Qt::TextSingleLine, run.text);
        runs.push_back(std::move(run));
    }
    std::vector<BoxedText> boxed;
    for (const QJsonValue& value : record.value(QStringLiteral("picture texts")).toArray()) {
        const QJsonObject text = value.toObject();
        BoxedText box{QRectF(text.value(QStringLiteral("x")).toDouble(), text.value(QStringLiteral("y")).toDouble(),
                             text.value(QStringLiteral("width")).toDouble(),
                             text.value(QStringLiteral("height")).toDouble()),
                      text.value(QStringLiteral("flags")).toInt(), QFont(),
                      text.value(QStringLiteral("text")).toString()};
        box.font.fromString(text.value(QStringLiteral("font")).toString());
        QFontMetricsF(box.font).boundingRect(box.text);
        boxed.push_back(std::move(box));
    }
    TextWindow window(std::move(runs), std::move(boxed));
    window.setWindowTitle("text floor");
    window.resize(record.value(QStringLiteral("width")).toInt(), record.value(QStringLiteral("height")).toInt());
    window.show();
    return app.exec();
}
