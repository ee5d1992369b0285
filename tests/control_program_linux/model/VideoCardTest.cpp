/*
 * Tests VideoCard against the fake engine. The fixture's helpers build display-output and monitor
 * devices and hang them on a card fetched by number. The cases check four things: how an output's
 * name, short name and description come from the monitors on its surface; how monitors are counted
 * by their actual or forced index; how often outputs signal state and name changes, with and
 * without a ReconfigurationHold; and when a card counts as shared between workplaces.
 */
#include "FakeEngineFixture.h"
#include "foundation/engine/DeviceClassIds.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "model/VideoCard.h"

#include <QSignalSpy>

using namespace DevClassIds;

namespace {

// Card numbers are process-wide: each test takes its own.
class VideoCardTest : public FakeEngineFixture {
protected:
    // Builds a display-adapter device with the given surface index and name. With a card it links
    // both ways, output to card and card to output. With a null card the output stays cardless,
    // which the naming cases use for the "?" forms.
    DevIfcPtr output(const VideoCardPtr& card, std::uint16_t surface, const QString& adapterName) {
        DevIfcPtr dev = DevIfc::createDevice(UUID_DEVINTERFACE_DISPLAY_ADAPTER, adapterName);
        auto* display = qobject_cast<DisplayIfc*>(dev.data());
        display->setSurfaceIndex(surface);
        display->setName(adapterName);
        if (card) {
            display->setVideoCard(card);
            card->addDisplay(dev);
        }
        return dev;
    }
    // Builds a monitor whose actual index is the surface it is on and whose forced index is the
    // surface it is forced to, where 0 means none. The card is dereferenced, so it must not be
    // null.
    DevIfcPtr monitor(const VideoCardPtr& card, const QString& name, std::uint16_t actual, std::uint16_t forced) {
        DevIfcPtr dev = DevIfc::createDevice(UUID_DEVINTERFACE_MONITOR, name);
        auto* monitor = qobject_cast<MonitorIfc*>(dev.data());
        dev->setName(name);
        monitor->setDisplayIndex(actual);
        monitor->setForcedDisplayIndex(forced);
        monitor->setVideoCard(card);
        card->addMonitor(dev);
        return dev;
    }
};

TEST_F(VideoCardTest, OutputsAreNamedAfterTheirMonitors) {
    // Asking again for the same number must return the very same card object.
    const VideoCardPtr card = VideoCard::findOrCreate(101);
    ASSERT_EQ(VideoCard::findOrCreate(101), card);
    const DevIfcPtr first = output(card, 1, QStringLiteral("Radeon HDMI-A-1"));
    const DevIfcPtr second = output(card, 2, QStringLiteral("Radeon DP-1"));
    const DevIfcPtr third = output(card, 3, QStringLiteral("Radeon DP-2"));
    // M1 is on surface 1 but forced to 2; M2 is on 2 and not forced; Loose is on no surface at
    // all.
    monitor(card, QStringLiteral("M1"), 1, 2);
    monitor(card, QStringLiteral("M2"), 2, 0);
    monitor(card, QStringLiteral("Loose"), 0, 0);
    const DevIfcPtr noCard = output(nullptr, 3, QStringLiteral("Lost"));
    const DevIfcPtr noSurface = output(card, 0, QStringLiteral("Zero"));

    // Traced: surface 2 shows the forced M1 wrapped in "!*...*!", followed by M2. Surfaces 1 and 3
    // show no monitor, so they read "Display <surface> on <adapter>". A cardless output, or one on
    // surface 0, reads "Display:?.<surface>".
    const std::pair<DevIfcPtr, const char*> names[] = {
        {second, "!*M1*!,M2 on Radeon DP-1"},
        {first, "Display 1 on Radeon HDMI-A-1"},
        {third, "Display 3 on Radeon DP-2"},
        {noCard, "Display:?.3"},
        {noSurface, "Display:?.0"},
    };
    for (const auto& [dev, name] : names)
        EXPECT_EQ(dev->name(), QString::fromLatin1(name));
    // The short name is "<card number>.<surface>", with "?" in place of the number when there is
    // no card.
    EXPECT_EQ(second->shortName(), QStringLiteral("101.2"));
    EXPECT_EQ(noCard->shortName(), QStringLiteral("?.3"));
    // The description is the name with "Display: " in front.
    EXPECT_EQ(second->description(), QStringLiteral("Display: !*M1*!,M2 on Radeon DP-1"));
}

TEST_F(VideoCardTest, ForcedMonitorsCountWhereForcedUnlessOnlyActualOnesCount) {
    const VideoCardPtr card = VideoCard::findOrCreate(102);
    const DevIfcPtr first = output(card, 1, QStringLiteral("one"));
    const DevIfcPtr second = output(card, 2, QStringLiteral("two"));
    // The only monitor: actual index 1, forced to 2.
    const DevIfcPtr forced = monitor(card, QStringLiteral("M"), 1, 2);

    struct Case {
        std::uint16_t surface;
        bool actualOnly;
        int count;
    };
    // Traced: without actualOnly, M counts where it is forced (surface 2 gives 1, surface 1 gives
    // 0). With actualOnly it counts where it really is (surface 1 gives 1, surface 2 gives 0).
    // Surface 3 gives 0 either way.
    const Case cases[] = {{1, false, 0}, {2, false, 1}, {1, true, 1}, {2, true, 0}, {3, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(card->monitorCount(c.surface, c.actualOnly), c.count) << c.surface << c.actualOnly;
    EXPECT_EQ(card->monitorsOn(2, false), DevIfcList({forced}));
    // hasMonitors takes the same flag: output 1 has M only when actual positions count.
    EXPECT_TRUE(qobject_cast<DisplayIfc*>(first.data())->hasMonitors(true));
    EXPECT_FALSE(qobject_cast<DisplayIfc*>(first.data())->hasMonitors(false));
    // A cardless output never has monitors.
    EXPECT_FALSE(qobject_cast<DisplayIfc*>(output(nullptr, 1, QStringLiteral("x")).data())->hasMonitors(true));
}

TEST_F(VideoCardTest, MonitorChangesRenameTheOutputsOnce) {
    const VideoCardPtr card = VideoCard::findOrCreate(103);
    const DevIfcPtr out = output(card, 1, QStringLiteral("one"));
    QSignalSpy states(out.data(), &DevIfc::sigStateChanged);
    QSignalSpy names(out.data(), &DevIfc::sigNameChanged);
    const DevIfcPtr mon = monitor(card, QStringLiteral("M"), 1, 0);
    // Adding the first monitor renames the output, so at least one state change has been seen by
    // now.
    const int afterAdd = states.count();
    EXPECT_GE(afterAdd, 1);

    // Adding a monitor the card already holds emits nothing.
    card->addMonitor(mon);
    EXPECT_EQ(states.count(), afterAdd);
    card->removeMonitor(mon);
    EXPECT_EQ(states.count(), afterAdd + 1);
    // Removing a monitor that is no longer there emits nothing.
    card->removeMonitor(mon);
    EXPECT_EQ(states.count(), afterAdd + 1);
    // Every state change came with a name change.
    EXPECT_EQ(names.count(), states.count());
    // With its monitor gone, the output falls back to "Display <surface> on <adapter>".
    EXPECT_EQ(out->name(), QStringLiteral("Display 1 on one"));
}

// While the enumerator brings a card's monitors one by one, its outputs take
// them in once, when the last hold ends; what they show is then as if each
// change had been taken in at once.
TEST_F(VideoCardTest, UnderAHoldTheOutputsTakeInTheMonitorsOnceAtTheEnd) {
    const VideoCardPtr card = VideoCard::findOrCreate(104);
    const DevIfcPtr one = output(card, 1, QStringLiteral("one"));
    const DevIfcPtr two = output(card, 2, QStringLiteral("two"));
    QSignalSpy states(one.data(), &DevIfc::sigStateChanged);
    QSignalSpy names(two.data(), &DevIfc::sigNameChanged);
    DevIfcPtr gone;
    {
        // Holds nest: the inner hold ending does not flush, because the outer one is still alive.
        const VideoCard::ReconfigurationHold outer;
        {
            const VideoCard::ReconfigurationHold inner;
            monitor(card, QStringLiteral("M1"), 1, 0);
            monitor(card, QStringLiteral("M2"), 2, 0);
            gone = monitor(card, QStringLiteral("M3"), 2, 0);
        }
        // A removal made under the hold is deferred too.
        card->removeMonitor(gone);
        EXPECT_EQ(states.count(), 0);
        EXPECT_EQ(names.count(), 0);
    }
    // Three additions and one removal come out as a single state change and a single name change
    // per output.
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(one->name(), QStringLiteral("M1 on one"));
    // Output two shows only M2, because M3 was taken away before the flush.
    EXPECT_EQ(two->name(), QStringLiteral("M2 on two"));

    // Without a hold, at once.
    card->addMonitor(gone);
    // The re-add signals as soon as it happens, which makes two.
    EXPECT_EQ(states.count(), 2);
}

TEST_F(VideoCardTest, CardIsSharedWhenItsOutputsServeTwoWorkplaces) {
    struct Case {
        int cardId;
        QList<std::uint32_t> masks;
        bool shared;
    };
    const Case cases[] = {
        {110, {1, 2}, true}, {111, {3}, true}, {112, {1, 1}, false}, {113, {}, false}, {114, {0, 4}, false},
    };
    for (const Case& c : cases) {
        const VideoCardPtr card = VideoCard::findOrCreate(c.cardId);
        // Surfaces are numbered from 1 on each card.
        std::uint16_t surface = 1;
        for (std::uint32_t mask : c.masks)
            output(card, surface++, QStringLiteral("out"))->setStationMask(mask, false);
        EXPECT_EQ(card->isSharedBetweenWorkplaces(), c.shared) << c.cardId;
    }
}

}  // namespace
