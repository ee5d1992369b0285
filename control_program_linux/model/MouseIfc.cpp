/*
 * Gives the mouse its device-class behaviour: the constructor sets the help context, create()
 * makes one for a key, and the overrides return the mouse class GUID, help text and picture
 * widget.
 */
#include "model/MouseIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "views/MouseImage.h"

#include <QCoreApplication>

MouseIfc::MouseIfc(const QString& key) : DevIfc(key) { setProperty("helpctx", QStringLiteral("glo_devmouse")); }

MouseIfc::~MouseIfc() = default;

DevIfc* MouseIfc::create(const QString& key) { return new MouseIfc(key); }

QUuid MouseIfc::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_MOUSE; }

QString MouseIfc::whatsThisText() { return classWhatsThis(QCoreApplication::translate("MouseIfc", "<b>%1</b><br>This class represents Mouse devices")); }

DevImage* MouseIfc::createImage(QWidget* parent, bool flag) { return new MouseImage(parent, flag); }
