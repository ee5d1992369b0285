/*
 * Tests relinkUsbParents, which sets each record's Parent to the nearest listed USB hub whose
 * sysfs path is a prefix of the record's own path. The prefix has to end where a path component
 * ends. Each test builds a list of fixture records chained through Next, in whatever order the
 * case needs. The second argument names records that have just left: they are chained through
 * NextInBatch, and any Parent that points at one of them is dropped. The tests check which Parent
 * survives each call, where repeated calls share the same records.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DeviceList.hpp"
#include "OqvExports.hpp"
#include "UsbParentLinks.hpp"

namespace {

const std::string kUsb1 = "/sys/devices/pci0000:00/0000:00:14.0/usb1";

// The records are released with std::free when the Record that holds them goes out of scope.
struct FreeRecord {
    void operator()(ORVEL_DEVICE* r) const { std::free(r); }
};
using Record = std::unique_ptr<ORVEL_DEVICE, FreeRecord>;

// Only the path is given to the allocator. ClassGuid is set afterwards because it is what
// separates hubs from other devices in these cases.
Record record(const std::string& path, const ORVEL_GUID& cls) {
    Record r(morvqvAllocateOrvelDevice(nullptr, path.c_str(), nullptr, 0));
    r->ClassGuid = cls;
    return r;
}

// Chains the records through Next in the order given; returns the head.
ORVEL_DEVICE* chain(const std::vector<ORVEL_DEVICE*>& records) {
    // The last record's Next is set to null so that the list ends there. An empty vector gives a
    // null head.
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i]->Next = i + 1 < records.size() ? records[i + 1] : nullptr;
    }
    return records.empty() ? nullptr : records.front();
}

// The three hubs nest as root, then hub, then subHub. The keyboard, mouse and display hang off
// that tree at different depths, or off none of it.
class UsbParentLinks : public ::testing::Test {
protected:
    Record root = record(kUsb1, UUID_DEVINTERFACE_USB_HUB);
    Record hub = record(kUsb1 + "/1-1", UUID_DEVINTERFACE_USB_HUB);
    Record subHub = record(kUsb1 + "/1-1/1-1.4", UUID_DEVINTERFACE_USB_HUB);
    // On port 10 of the root hub: its path begins with the characters of 1-1.
    Record keyboard = record(kUsb1 + "/1-10/1-10:1.0/0003:413C:2113.0004/input/input3/event3",
                             UUID_DEVINTERFACE_KEYBOARD);
    // The path runs through 1-1 and then 1-1.4, so the nearest hub is subHub, not hub.
    Record mouse = record(kUsb1 + "/1-1/1-1.4/1-1.4.2/1-1.4.2:1.0/0003:046D:C05A.0006/input/input9/event9",
                          UUID_DEVINTERFACE_MOUSE);
    // No hub path is a prefix of this one, so it should get no Parent.
    Record display = record("/sys/devices/pci0000:00/0000:00:02.0/drm/card0/card0-DP-1",
                            UUID_DEVINTERFACE_DISPLAY_ADAPTER);
};

}  // namespace

// Devices come before hubs in the list, so the result must not depend on hubs being seen first.
// The keyboard's "1-10" starts with the characters of "1-1" but is not under "1-1/", so its Parent
// is root.
TEST_F(UsbParentLinks, NearestHubOnPathBoundaries) {
    ORVEL_DEVICE* list = chain({keyboard.get(), mouse.get(), display.get(), subHub.get(), hub.get(), root.get()});
    relinkUsbParents(list, nullptr);
    EXPECT_EQ(root->Parent, nullptr);
    EXPECT_EQ(hub->Parent, root.get());
    EXPECT_EQ(subHub->Parent, hub.get());
    EXPECT_EQ(keyboard->Parent, root.get());
    EXPECT_EQ(mouse->Parent, subHub.get());
    EXPECT_EQ(display->Parent, nullptr);
}

// The unlisted record has hub's path, which is nearer to subHub than root's path. Because root is
// the only listed hub, the Parent set beforehand stays.
TEST_F(UsbParentLinks, ParentSetByTheEnumeratorIsKeptUnlessANearerHubIsListed) {
    Record unlisted = record(kUsb1 + "/1-1", UUID_DEVINTERFACE_USB_HUB);
    subHub->Parent = unlisted.get();
    relinkUsbParents(chain({root.get(), subHub.get()}), nullptr);
    EXPECT_EQ(subHub->Parent, unlisted.get());
}

// Removal works only through the second argument. The mouse's Parent falls back to the nearest hub
// that is still listed and is not in the batch.
TEST_F(UsbParentLinks, RemovedHubIsForgottenAndTakenAgainWhenItComesBack) {
    relinkUsbParents(chain({root.get(), hub.get(), subHub.get(), mouse.get()}), nullptr);
    ASSERT_EQ(mouse->Parent, subHub.get());

    // The sub-hub leaves; the mouse's link must not outlive it.
    subHub->NextInBatch = nullptr;
    // subHub is both missing from the list and passed as the batch head, with NextInBatch set to
    // null so the batch has one member.
    relinkUsbParents(chain({root.get(), hub.get(), mouse.get()}), subHub.get());
    EXPECT_EQ(mouse->Parent, hub.get());

    // It comes back as a new record.
    Record back = record(kUsb1 + "/1-1/1-1.4", UUID_DEVINTERFACE_USB_HUB);
    // back is listed and nearer than hub, so it replaces the mouse's fallback Parent, and back
    // itself gets hub as its Parent.
    relinkUsbParents(chain({root.get(), hub.get(), mouse.get(), back.get()}), nullptr);
    EXPECT_EQ(mouse->Parent, back.get());
    EXPECT_EQ(back->Parent, hub.get());

    // Everything above the mouse leaves in one batch.
    root->NextInBatch = hub.get();
    hub->NextInBatch = back.get();
    back->NextInBatch = nullptr;
    relinkUsbParents(chain({mouse.get()}), root.get());
    EXPECT_EQ(mouse->Parent, nullptr);
}

// Three steps with one path on two hubs. When Parent is null, the first such hub in the list wins.
// The second call shows that an existing Parent as near as the other hub is left alone. Clearing
// Parent lets list order decide again, so twin wins.
TEST_F(UsbParentLinks, OfTwoHubsWithOnePathTheEarlierInTheListIsTheParent) {
    Record twin = record(kUsb1 + "/1-1/1-1.4", UUID_DEVINTERFACE_USB_HUB);
    relinkUsbParents(chain({root.get(), subHub.get(), mouse.get(), twin.get()}), nullptr);
    EXPECT_EQ(mouse->Parent, subHub.get());
    relinkUsbParents(chain({root.get(), twin.get(), mouse.get(), subHub.get()}), nullptr);
    EXPECT_EQ(mouse->Parent, subHub.get()) << "a Parent as near as the other hub is kept";
    mouse->Parent = nullptr;
    relinkUsbParents(chain({root.get(), twin.get(), mouse.get(), subHub.get()}), nullptr);
    EXPECT_EQ(mouse->Parent, twin.get());
}
