#pragma once

// The pixels the picture generator stores beside each PNG, read back by the
// program: this header, then the rows of a QImage::Format_ARGB32_Premultiplied
// image without padding, all in the byte order of the machine that built
// both. Read in another byte order, the magic does not match and the program
// falls back to the PNG.

#include <QtGlobal>

struct StoredPixelsHeader {
    quint32 magic;
    quint32 width;
    quint32 height;
    quint32 bytesPerLine;  // width * 4: no padding; with it the rows start 16 bytes in
};

constexpr quint32 kStoredPixelsMagic = 0x3158504f;  // "OPX1" in little-endian order
