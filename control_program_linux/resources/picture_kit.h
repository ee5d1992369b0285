#pragma once

// What the picture generator's drawings share: the palette, the pen, and the
// table entry of one picture.

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QSize>
#include <QString>

#include <functional>
#include <map>

const QColor kBlue(30, 120, 200);
const QColor kDarkBlue(22, 72, 130);
const QColor kGreen(46, 160, 67);
const QColor kRed(212, 48, 48);
const QColor kOrange(232, 140, 30);
const QColor kGrey(96, 104, 116);
const QColor kLightGrey(214, 220, 228);
const QColor kScreen(120, 190, 240);

inline QPen stroke(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

struct Picture {
    QSize size;
    std::function<void(QPainter&)> draw;
};

using PictureTable = std::map<QString, Picture>;

// The device pictures, the signs drawn over them and the workplace state
// icons (device_pictures.cpp).
void addDevicePictures(PictureTable& table);
