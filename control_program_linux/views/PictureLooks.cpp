#include "views/PictureLooks.h"

#include <QHash>
#include <QImage>

namespace PictureLooks {

// Found by QHash through the look's namespace.
static uint qHash(const Look& look, uint seed = 0) {
    return ::qHash(look.signs, ::qHash(look.base, seed));
}

namespace {

struct Kept {
    Look look;
    QPixmap composed;
    // By size, width in the high half.
    QHash<quint64, QPixmap> scaled;
};

struct Store {
    // By the composed picture's cache key.
    QHash<qint64, Kept> kept;
    QHash<Look, qint64> byLook;
    int keptAfterSweep = 0;

    // A look that only this store holds is shown by no picture any more. A
    // sweep each time the store has doubled keeps the cost of sweeping
    // within that of making the looks.
    void sweepWhenGrown() {
        if (kept.size() <= 2 * keptAfterSweep + 16)
            return;
        for (auto it = kept.begin(); it != kept.end();) {
            if (it->composed.isDetached()) {
                byLook.remove(it->look);
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
        keptAfterSweep = kept.size();
    }
};

Store& store() {
    static Store looks;
    return looks;
}

quint64 sizeKey(const QSize& size) { return (quint64(quint32(size.width())) << 32) | quint32(size.height()); }

}  // namespace

QPixmap picture(const Look& look, const std::function<QPixmap()>& compose) {
    Store& looks = store();
    const auto found = looks.byLook.constFind(look);
    if (found != looks.byLook.constEnd())
        return looks.kept.value(*found).composed;
    const QPixmap composed = compose();
    if (composed.isNull())
        return composed;
    looks.sweepWhenGrown();
    looks.kept.insert(composed.cacheKey(), Kept{look, composed, {}});
    looks.byLook.insert(look, composed.cacheKey());
    return composed;
}

QPixmap scaled(const QPixmap& composed, const QSize& size) {
    Store& looks = store();
    const auto kept = looks.kept.find(composed.cacheKey());
    if (kept == looks.kept.end() || size.isEmpty())
        return QPixmap();
    if (composed.size() == size)
        return composed;
    QPixmap& shared = kept->scaled[sizeKey(size)];
    if (shared.isNull())
        shared = QPixmap::fromImage(composed.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return shared;
}

bool isLook(const QPixmap& pixmap) { return !pixmap.isNull() && store().kept.contains(pixmap.cacheKey()); }

int count() { return store().kept.size(); }

}  // namespace PictureLooks
