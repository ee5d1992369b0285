#include "foundation/widgets/SomeGuiUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// Pictures read ahead on another thread. QImage may be read on any thread;
// only turning one into a pixmap must happen on the window's. The reading
// is a task of Qt's global thread pool: Qt splits the conversion of a large
// picture across that pool unless it already runs on it, and the few
// pictures of the first window are not worth starting a thread for each
// processor.
struct Preload {
    std::mutex lock;
    std::condition_variable ready;
    QStringList pending;
    QHash<QString, QImage> done;
    std::atomic<bool> stop{false};
    bool started = false;
    bool running = false;

    void run(QStringList paths) {
        for (const QString& path : paths) {
            if (stop)
                break;
            QImage image(path);
            // The form a raster pixmap keeps, so that taking it over costs
            // no conversion on the window's thread; converted in place.
            if (!image.isNull()) {
                const QImage::Format format =
                    image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
                image = std::move(image).convertToFormat(format);
            }
            const std::lock_guard<std::mutex> guard(lock);
            pending.removeOne(path);
            done.insert(path, std::move(image));
            ready.notify_all();
        }
        const std::lock_guard<std::mutex> guard(lock);
        pending.clear();
        running = false;
        ready.notify_all();
    }

    // Takes the picture if it was named for reading ahead, waiting for it
    // when it is still being read.
    bool take(const QString& path, QImage* image) {
        std::unique_lock<std::mutex> guard(lock);
        ready.wait(guard, [&] { return !pending.contains(path); });
        const auto it = done.find(path);
        if (it == done.end())
            return false;
        *image = std::move(*it);
        done.erase(it);
        return true;
    }

    void finish() {
        stop = true;
        std::unique_lock<std::mutex> guard(lock);
        ready.wait(guard, [&] { return !running; });
    }

    // Where the application outlives main (the tests keep theirs), the
    // reading, long done, is waited for at exit.
    ~Preload() { finish(); }
};

Preload& preload() {
    static Preload instance;
    return instance;
}

QString pictureKey(const QString& path) {
    // ":images/x", ":/images/x" and "://images/x" name the same picture.
    return path.startsWith(QLatin1Char(':')) ? QLatin1Char(':') + QDir::cleanPath(QLatin1Char('/') + path.mid(1))
                                             : path;
}

// Qt's image readers go with the application: a reading ahead still running
// then is stopped and waited for first.
void finishPreload() { preload().finish(); }

}  // namespace

namespace SomeGuiUtils {

void preloadPictures(const QStringList& paths) {
    Preload& state = preload();
    if (state.started || !QCoreApplication::instance())
        return;
    state.started = true;
    QStringList keys;
    for (const QString& path : paths)
        keys.append(pictureKey(path));
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        state.pending = keys;
        state.running = true;
    }
    // Queued, when the pool has no thread to spare, until one is free.
    QThreadPool::globalInstance()->start([&state, keys] { state.run(keys); });
    qAddPostRoutine(finishPreload);
}

QPixmap picture(const QString& path) {
    const QString key = pictureKey(path);
    static QHash<QString, QPixmap> pictures;
    auto it = pictures.constFind(key);
    if (it == pictures.constEnd()) {
        QImage image;
        it = pictures.insert(key, preload().take(key, &image) ? QPixmap::fromImage(std::move(image)) : QPixmap(key));
    }
    return *it;
}

QIcon pictureIcon(const QString& path) {
    const QString key = pictureKey(path);
    static QHash<QString, QIcon> icons;
    auto it = icons.constFind(key);
    if (it == icons.constEnd())
        it = icons.insert(key, QIcon(picture(key)));
    return *it;
}

}  // namespace SomeGuiUtils
