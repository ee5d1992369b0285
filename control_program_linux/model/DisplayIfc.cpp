/*
 * Models one surface of a video card, named "card.surface" and by the monitors shown on it.
 * Everything it shows comes from videoCard_ and surfaceIndex_, with "?" or a generic name when
 * either is missing. Monitor queries go to the card, and a video reconfiguration only re-signals
 * so that views redraw.
 */
#include "model/DisplayIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/MonitorIfc.h"
#include "views/DisplayImage.h"

#include <QCoreApplication>

DisplayIfc::DisplayIfc(const QString& key) : DevIfc(key) {
    setProperty("helpctx", QStringLiteral("glo_devdisplay"));
}

DisplayIfc::~DisplayIfc() = default;

DevIfc* DisplayIfc::create(const QString& key) { return new DisplayIfc(key); }

QUuid DisplayIfc::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_DISPLAY_ADAPTER; }

QString DisplayIfc::shortName() {
    // Without a card the surface shows, for example, as "?.2".
    if (!videoCard_)
        return QStringLiteral("?.%1").arg(surfaceIndex_);
    return QStringLiteral("%1.%2").arg(videoCard_->cardId()).arg(surfaceIndex_);
}

QString DisplayIfc::name() {
    // Surface 0 or no card gives, for example, "Display:?.0" with no base name.
    if (surfaceIndex_ == 0 || !videoCard_)
        return QCoreApplication::translate("DisplayIfc", "Display:?.%1").arg(surfaceIndex_);
    QString result;
    const DevIfcList monitors = videoCard_->monitorsOn(surfaceIndex_, false);
    if (!monitors.isEmpty()) {
        for (int i = 0; i < monitors.size(); ++i) {
            auto* monitor = qobject_cast<MonitorIfc*>(monitors[i].data());
            // A monitor with a forced index is wrapped in "!*" and "*!", so two monitors show as
            // "A,!*B*!".
            const bool forced = monitor->forcedIndex() != 0;
            if (i > 0)
                result += QLatin1Char(',');
            if (forced)
                result += QStringLiteral("!*");
            result += monitor->name();
            if (forced)
                result += QStringLiteral("*!");
        }
    } else {
        result = QCoreApplication::translate("DisplayIfc", "Display");
        // The surface number is added only when the card lists displays, for example "Display 2".
        if (!videoCard_->displays().isEmpty())
            result += QLatin1Char(' ') + QString::number(surfaceIndex_);
    }
    // The base name follows " on ", so the monitors are read first.
    return result + QCoreApplication::translate("DisplayIfc", " on ") + DevIfc::name();
}

QString DisplayIfc::whatsThisText() {
    return classWhatsThis(QCoreApplication::translate(
        "DisplayIfc",
        "<b>%1</b><br>This is display device (more precisely video adapter surface)<br>Display device marked by 'A.S' "
        "identification, where A is adapter number, S is surface number of this adapter<br>Colorless (off) display "
        "image means that the surface is not connected to any video adapter output (and hence to any "
        "monitor)<br>Name of display device contains video card name, video output type and monitor name (if any "
        "connected to display device)"));
}

DevImage* DisplayIfc::createImage(QWidget* parent, bool flag) { return new DisplayImage(parent, flag); }

void DisplayIfc::setDisplayFlags(std::uint32_t flags) {
    displayFlags_ = flags;
    emit sigNameChanged();
}

bool DisplayIfc::hasMonitors(bool actualOnly) const {
    if (!videoCard_ || surfaceIndex_ == 0)
        return false;
    // Any nonzero count from the card means monitors are present, with actualOnly passed through.
    return videoCard_->monitorCount(surfaceIndex_, actualOnly) != 0;
}

// Both signals fire so that the image state and the name-based tips are refreshed.
void DisplayIfc::slotVideoReconfig() {
    emit sigStateChanged();
    emit sigNameChanged();
}
