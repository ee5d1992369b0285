#pragma once

// Where the devices of the sample PC (tests/fixtures/sample-pc.umockdev) and
// of the hot-plug test beds sit in sysfs, as the engine names them.

#include <QString>

namespace samplepc::paths {

inline const QString kUsb1 = QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1");
inline const QString kHub13 = kUsb1 + QStringLiteral("/1-3");
inline const QString kHub134 = kHub13 + QStringLiteral("/1-3.4");
inline const QString kDellKeyboardUsb = kHub13 + QStringLiteral("/1-3.1");
// The engine stores a keyboard's workplaces under its USB interface.
inline const QString kDellKeyboardStored = kDellKeyboardUsb + QStringLiteral("/1-3.1:1.0");
inline const QString kDellKeyboard = kDellKeyboardStored + QStringLiteral("/0003:413C:2113.0004/input/input8/event6");
inline const QString kLogitechMouse =
    kHub13 + QStringLiteral("/1-3.2/1-3.2:1.0/0003:046D:C05A.0006/input/input10/event8");
inline const QString kIntel = QStringLiteral("/sys/devices/pci0000:00/0000:00:02.0");
// The output the PC boots on.
inline const QString kIntelHdmi = kIntel + QStringLiteral("/drm/card0/card0-HDMI-A-1");
inline const QString kGeForce = QStringLiteral("/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0");
inline const QString kGeForceDp = kGeForce + QStringLiteral("/drm/card1/card1-DP-1");

// hotplug-keyboard.umockdev: a keyboard on port 3 of the hub 1-3.
inline const QString kKeyboardUsb = kHub13 + QStringLiteral("/1-3.3");
inline const QString kKeyboard = kKeyboardUsb + QStringLiteral("/1-3.3:1.0/0003:1C4F:0002.003C/input/input60/event60");
// hotplug-hub.umockdev: a hub on root port 2 with a keyboard and a mouse.
inline const QString kHub = kUsb1 + QStringLiteral("/1-2");
inline const QString kHubKeyboard = kHub + QStringLiteral("/1-2.1/1-2.1:1.0/0003:04F2:0833.0028/input/input40/event40");
inline const QString kHubMouse = kHub + QStringLiteral("/1-2.3/1-2.3:1.0/0003:093A:2510.0029/input/input41/event41");

// sound-cards.umockdev: the onboard card and the GeForce's HDMI audio.
inline const QString kOnboardAudio = QStringLiteral("/sys/devices/pci0000:00/0000:00:1f.3/sound/card0");
inline const QString kHdmiAudio = QStringLiteral("/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.1/sound/card1");
// hotplug-headset.umockdev: a headset on port 2 of the hub below the hub.
inline const QString kHeadsetUsb = kHub134 + QStringLiteral("/1-3.4.2");
inline const QString kHeadset = kHeadsetUsb + QStringLiteral("/1-3.4.2:1.0/sound/card3");
// hotplug-gamepad.umockdev: a gamepad on root port 4; the engine stores it
// under its USB interface.
inline const QString kGamepadStored = kUsb1 + QStringLiteral("/1-4/1-4:1.0");
inline const QString kGamepad = kGamepadStored + QStringLiteral("/input/input95/event95");

}  // namespace samplepc::paths
