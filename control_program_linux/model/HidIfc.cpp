#include "model/HidIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "views/HidImage.h"

#include <QCoreApplication>

HidIfc::HidIfc(const QString& key) : DevIfc(key) { setProperty("helpctx", QStringLiteral("glo_devhid")); }

HidIfc::~HidIfc() = default;

DevIfc* HidIfc::create(const QString& key) { return new HidIfc(key); }

QUuid HidIfc::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_HID; }

QString HidIfc::whatsThisText() { return classWhatsThis(QCoreApplication::translate("HidIfc", "<b>%1</b><br>HID (human interface devices)")); }

DevImage* HidIfc::createImage(QWidget* parent, bool flag) { return new HidImage(parent, flag); }
