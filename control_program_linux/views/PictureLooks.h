#pragma once

#include <QPixmap>
#include <QSize>
#include <QVector>

#include <functional>

// The composed device pictures, shared by every picture that looks the same.
// Devices of one kind and state look alike, and a composed picture (base
// picture and signs at the base picture's size) costs as much memory as all
// else a device does: on a machine of thousands of devices a picture
// of each would be most of the program. A look is made once, when the first
// picture shows it, and goes once no picture shows it any more. The same holds
// for a look scaled to the size of the pictures that show it.
namespace PictureLooks {

// What a composed picture is made of: the base picture and the signs over
// it, in drawing order, each by its QPixmap::cacheKey.
struct Look {
    qint64 base = 0;
    QVector<qint64> signs;

    bool operator==(const Look& other) const { return base == other.base && signs == other.signs; }
    bool operator!=(const Look& other) const { return !(*this == other); }
};

// The composed picture of the look; `compose` makes it when no picture shows
// the look yet.
QPixmap picture(const Look& look, const std::function<QPixmap()>& compose);

// A composed picture scaled to a size in device pixels, smoothly, as a
// QLabel with scaled contents scales its pixmap, and shared as the look is;
// null for a pixmap that is not a composed picture.
QPixmap scaled(const QPixmap& composed, const QSize& size);

// Whether the pixmap is a composed picture that is kept now.
bool isLook(const QPixmap& pixmap);

// How many looks are kept now (for tests): those shown, and at most as many
// again that no picture shows any more.
int count();

}  // namespace PictureLooks
