/*
 * Gives the keyboard its device-class behaviour: the constructor sets the help context, create()
 * makes one for a key, and the overrides return the keyboard class GUID, help text and picture
 * widget.
 */
#include "model/KeyboardIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "views/KeyboardImage.h"

#include <QCoreApplication>

KeyboardIfc::KeyboardIfc(const QString& key) : DevIfc(key) { setProperty("helpctx", QStringLiteral("glo_devkeyboard")); }

KeyboardIfc::~KeyboardIfc() = default;

DevIfc* KeyboardIfc::create(const QString& key) { return new KeyboardIfc(key); }

QUuid KeyboardIfc::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_KEYBOARD; }

QString KeyboardIfc::whatsThisText() { return classWhatsThis(QCoreApplication::translate("KeyboardIfc", "<b>%1</b><br>This class represents Keyboard devices")); }

DevImage* KeyboardIfc::createImage(QWidget* parent, bool flag) { return new KeyboardImage(parent, flag); }
