#include "foundation/widgets/SomeGuiUtils.h"
#include "foundation/widgets/StoredPixels.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QResource>

#include <cstring>
#include <memory>

namespace {

QString pictureKey(const QString& path) {
    // ":images/x", ":/images/x" and "://images/x" name the same picture.
    return path.startsWith(QLatin1Char(':')) ? QLatin1Char(':') + QDir::cleanPath(QLatin1Char('/') + path.mid(1))
                                             : path;
}

}  // namespace

namespace SomeGuiUtils {

// No image reader, no decoding, no conversion and no copy: the image keeps
// the uncompressed bytes, and a pixmap made from it keeps that image. Fresh
// pages are what start-up pays for most here.
QImage storedPixels(const QString& path) {
    const QString key = pictureKey(path);
    if (!key.startsWith(QLatin1String(":/")))
        return {};
    const QResource resource(QStringLiteral(":/pixels") + key.mid(1));
    if (!resource.isValid())
        return {};
    auto bytes = std::make_unique<QByteArray>(resource.uncompressedData());
    StoredPixelsHeader header{};
    if (size_t(bytes->size()) < sizeof header)
        return {};
    std::memcpy(&header, bytes->constData(), sizeof header);
    if (header.magic != kStoredPixelsMagic || header.width == 0 || header.height == 0 || header.width > 16384 ||
        header.height > 16384 || header.bytesPerLine != header.width * 4 ||
        qint64(bytes->size()) != qint64(sizeof header) + qint64(header.bytesPerLine) * header.height)
        return {};
    const auto* pixels = reinterpret_cast<const uchar*>(bytes->constData()) + sizeof header;
    const auto release = [](void* held) { delete static_cast<QByteArray*>(held); };
    QImage image(pixels, int(header.width), int(header.height), int(header.bytesPerLine),
                 QImage::Format_ARGB32_Premultiplied, release, bytes.get());
    if (image.isNull())
        return {};
    bytes.release();
    // Bytes read in place from the resource data may sit at any address.
    if (quintptr(pixels) % alignof(quint32) != 0)
        return image.copy();
    return image;
}

QPixmap picture(const QString& path) {
    const QString key = pictureKey(path);
    static QHash<QString, QPixmap> pictures;
    auto it = pictures.constFind(key);
    if (it == pictures.constEnd()) {
        QImage pixels = storedPixels(key);
        it = pictures.insert(key, pixels.isNull() ? QPixmap(key) : QPixmap::fromImage(std::move(pixels)));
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
