#include "views/KeyboardImage.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <cstring>

// Input devices are given to a workplace each on its own (the engine keeps
// their assignment apart from their hub's), so their pictures are dragged.
KeyboardImage::KeyboardImage(QWidget* parent, bool flag) : DevImage(parent, flag) {
    setSizeType(1);
    setDragable(true);
}

QUuid KeyboardImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_KEYBOARD; }

QPixmap KeyboardImage::getCleanPicture() {
    static const QString path = QStringLiteral(":images/keyboard/keyboard.png");
    return SomeGuiUtils::picture(path);
}

quint64 KeyboardImage::mergeState(quint64 a, quint64 b) {
    if (b == 0)
        return a;
    if (a == 0)
        return b;
    unsigned char into[8];
    unsigned char from[8];
    std::memcpy(into, &a, sizeof into);
    std::memcpy(from, &b, sizeof from);
    int next = 0;
    for (unsigned char& byte : into) {
        if (byte != 0)
            continue;
        while (next < 8 && from[next] == 0)
            ++next;
        if (next == 8)
            break;
        byte = from[next++];
    }
    std::memcpy(&a, into, sizeof a);
    return a;
}
