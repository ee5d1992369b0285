/*
 * Models a HID device that is neither a keyboard nor a mouse. The constructor sets its help
 * context and create() builds one for a key. description() names the device's kind from the usage
 * page and usage in its engine record. The other overrides give the class GUID, the help text and
 * the picture widget.
 */
#include "model/HidIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "views/HidImage.h"

#include <QCoreApplication>

HidIfc::HidIfc(const QString& key) : DevIfc(key) { setProperty("helpctx", QStringLiteral("glo_devhid")); }

HidIfc::~HidIfc() = default;

DevIfc* HidIfc::create(const QString& key) { return new HidIfc(key); }

QUuid HidIfc::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_HID; }

QString HidIfc::description() {
    const ORVEL_DEVICE* record = orvelDevice();
    // Without an engine record there is no usage to match.
    if (!record)
        return DevIfc::description();
    static const struct {
        quint16 usagePage;
        quint16 usage;
        const char* kind;
    } kinds[] = {
        {0x01, 0x04, QT_TRANSLATE_NOOP("HidIfc", "Joystick")},   {0x01, 0x05, QT_TRANSLATE_NOOP("HidIfc", "Gamepad")},
        {0x0D, 0x02, QT_TRANSLATE_NOOP("HidIfc", "Pen tablet")}, {0x0D, 0x04, QT_TRANSLATE_NOOP("HidIfc", "Touch screen")},
        {0x0D, 0x05, QT_TRANSLATE_NOOP("HidIfc", "Touchpad")},
    };
    // Both fields must match. For example, usage page 0x0D with usage 0x05 gives "Touchpad: " and
    // the name; an unlisted pair falls through to the generic text.
    for (const auto& k : kinds) {
        if (record->u.Hid.UsagePage == k.usagePage && record->u.Hid.Usage == k.usage)
            return QCoreApplication::translate("HidIfc", k.kind) + QStringLiteral(": ") + name();
    }
    return DevIfc::description();
}

QString HidIfc::whatsThisText() { return classWhatsThis(QCoreApplication::translate("HidIfc", "<b>%1</b><br>HID (human interface devices)")); }

DevImage* HidIfc::createImage(QWidget* parent, bool flag) { return new HidImage(parent, flag); }
