// The Workplaces tab over the real engine (its library beside this program),
// the real service and the logind stand-in, on the sample PC, offscreen:
// device drops as the views receive them, and devices plugged in and out
// while the window runs. The test bed is built by this program (for
// hot-plug), so it runs under umockdev-wrapper, one case per process (a
// removed umockdev device cannot come back).

#include "Harness.hpp"
#include "MockMachine.hpp"
#include "support/ModalAnswers.h"
#include "support/QtTestSupport.h"
#include "support/SamplePcPaths.h"
#include "SamplePcWithService.h"
#include "WindowViews.h"

#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/store/GuiDataStore.h"
#include "mainwindow/ControlForm.h"
#include "model/DevEnumerator.h"
#include "model/DevNodeIfc.h"
#include "model/DisplayIfc.h"
#include "views/DevContainer.h"
#include "views/DevDragData.h"
#include "views/DevImage.h"
#include "views/TerminalButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace DevClassIds;

namespace {

using namespace samplepc::paths;
// The window looks for devices every second; a device is on the engine's
// list a moment after its uevent.
constexpr int kPollMs = 1000;


using samplepc::deviceAt;

std::unique_ptr<MockMachine> machine;

// The test bed is this program's own, for hot-plug.
class SamplePcWithService : public samplepc::Environment {
    void prepare() override {
        machine = std::make_unique<MockMachine>();
        machine->addFixture("sample-pc.umockdev");
    }
    void finish() override { machine.reset(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SamplePcWithService);

// What a drag of devices from one view onto a target (a container or a
// header button) did there.
struct Drop {
    bool entered = false;
    bool dropped = false;
    QStringList errors;
    QList<bool> configChanges;
};

class WorkplacesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The System block shows its shared devices one by one.
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        GuiDataStore::setValue(settings, QStringLiteral("sharedHideoutShown_-1"), true);
        settings.reset();
        window = std::make_unique<ControlForm>(nullptr);
    }

    DevContainer* container(int number) const { return windowviews::containerOf(*window, number); }
    QWidget* viewOf(int number) const { return windowviews::viewOf(*window, number); }
    DevImage* pictureIn(int number, const DevIfcPtr& dev) const { return windowviews::pictureIn(*window, number, dev); }
    // The workplaces whose views show a picture of the device.
    QList<int> shownIn(const DevIfcPtr& dev) const {
        QList<int> numbers;
        for (int n : {-1, 1, 2, 3}) {
            if (pictureIn(n, dev))
                numbers << n;
        }
        return numbers;
    }

    // A drag from the view of `source` over the target and, with drop, let go
    // there even when the target refused it.
    Drop drag(QWidget* target, int source, const DevIfcList& devices, bool dropEvenIfRefused = false) {
        DevContainer* receiver = qobject_cast<DevContainer*>(target);
        if (!receiver)
            receiver = qobject_cast<TerminalButton*>(target)->container();
        QSignalSpy errors(receiver, &DevContainer::sigDragEnterError);
        QSignalSpy changes(receiver, &DevContainer::sigConfigChanged);
        Drop result;
        const auto data = std::make_unique<DevDragData>(Terminal::terminalByNumber(source), devices, false);
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        result.entered = enter.isAccepted();
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        if (result.entered) {
            QApplication::sendEvent(target, &drop);
            result.dropped = drop.isAccepted();
        } else if (dropEvenIfRefused) {
            // Qt hands a drop only to a target that took the drag: as if the
            // engine had changed its mind between the two.
            receiver->dropEvent(&drop);
            result.dropped = drop.isAccepted();
        }
        for (const QList<QVariant>& error : errors)
            result.errors << error.at(0).toString();
        for (const QList<QVariant>& change : changes)
            result.configChanges << change.at(0).toBool();
        return result;
    }

    std::unique_ptr<ControlForm> window;
};

QString refusal(const DevIfcPtr& dev) { return "Device " + dev->name() + " is imposible to move to workplace"; }

// Nothing of these drags may change anything: refused devices, a drag back
// onto its own view, an empty drag.
TEST_F(WorkplacesEndToEnd, DropsTheEngineRefusesOrThatChangeNothingLeaveEverythingAsItWas) {
    const DevIfcPtr keyboard = deviceAt(kDellKeyboard);
    const DevIfcPtr output = deviceAt(kIntelHdmi);
    const DevIfcPtr hub = deviceAt(kHub13);
    ASSERT_TRUE(keyboard && output && hub);
    ASSERT_EQ(shownIn(keyboard), QList<int>{1});
    ASSERT_EQ(shownIn(output), QList<int>{1});
    // Hubs are the whole PC's at first.
    ASSERT_EQ(shownIn(hub), QList<int>{-1});
    const auto masks = [&] {
        return QList<std::uint32_t>{keyboard->ownStationMask(), keyboard->orvelDevice()->StationsMask,
                                    output->ownStationMask(), output->orvelDevice()->StationsMask};
    };
    const QList<std::uint32_t> before = masks();
    const QString boxText = refusal(output);

    struct Case {
        const char* what;
        QWidget* target;
        int source;
        DevIfcList devices;
        bool entered;
        QStringList errors;
        QStringList boxes;
    };
    TerminalButton* secondButton = window->findTerminalButton(2);
    ASSERT_NE(secondButton, nullptr);
    const Case cases[] = {
        {"the boot output cannot leave workplace 1", container(2), 1, {output}, false, {refusal(output)},
         {boxText}},
        {"a keyboard can be neither shared nor free", container(-1), 1, {keyboard}, false, {refusal(keyboard)},
         {refusal(keyboard)}},
        {"one refused device keeps the others back", container(2), 1, {keyboard, output}, false, {refusal(output)},
         {boxText}},
        {"the header button refuses as its view does", secondButton, 1, {output}, false, {refusal(output)},
         {boxText}},
        {"never back onto its own view", container(1), 1, {keyboard}, false, {}, {}},
        {"the System block's hub back onto it", container(-1), -1, {hub}, false, {}, {}},
    };
    for (const Case& c : cases) {
        ModalAnswers answers({QMessageBox::Close, QMessageBox::Close});
        const bool ownView = c.errors.isEmpty();
        const Drop result = drag(c.target, c.source, c.devices, !ownView);
        QTest::qWait(20);
        EXPECT_EQ(result.entered, c.entered) << c.what;
        EXPECT_FALSE(result.dropped) << c.what;
        // Refused at the drag and again at the drop.
        QStringList expectedErrors = c.errors;
        if (!ownView)
            expectedErrors += c.errors;
        EXPECT_EQ(result.errors, expectedErrors) << c.what;
        EXPECT_TRUE(result.configChanges.isEmpty()) << c.what;
        QStringList boxes;
        for (const auto& seen : answers.seen()) {
            EXPECT_EQ(seen.title, QStringLiteral("Device assignment error")) << c.what;
            boxes << seen.text;
        }
        EXPECT_EQ(boxes, c.boxes) << c.what;
        EXPECT_EQ(masks(), before) << c.what;
        EXPECT_EQ(shownIn(keyboard), QList<int>{1}) << c.what;
        EXPECT_EQ(shownIn(output), QList<int>{1}) << c.what;
        EXPECT_EQ(shownIn(hub), QList<int>{-1}) << c.what;
    }
    // The refusal is told over the view until the drag ends.
    drag(container(2), 1, {output});
    EXPECT_EQ(container(2)->toolTip(), refusal(output));
    window->slotStartStopDrag(false);
    EXPECT_TRUE(container(2)->toolTip().startsWith(QStringLiteral("Workplace 2\n")));

    // An empty drag is taken; like every drop taken, it tells the window of
    // a change to apply, though no mask changed.
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("applyBtn"))->isEnabled());
    const Drop empty = drag(container(2), 1, {});
    EXPECT_TRUE(empty.entered);
    EXPECT_TRUE(empty.dropped);
    EXPECT_EQ(empty.errors, (QStringList{QString(), QString()}));
    EXPECT_EQ(empty.configChanges, QList<bool>{false});
    EXPECT_EQ(masks(), before);
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("applyBtn"))->isEnabled());
}

// Onto workplace 2's header button: the keyboard leaves workplace 1's view
// for workplace 2's, its record takes the mask, and Apply is offered.
TEST_F(WorkplacesEndToEnd, AKeyboardDroppedOnAWorkplaceMovesThere) {
    const DevIfcPtr keyboard = deviceAt(kDellKeyboard);
    ASSERT_TRUE(keyboard);
    const Drop result = drag(window->findTerminalButton(2), 1, {keyboard});
    EXPECT_TRUE(result.entered);
    EXPECT_TRUE(result.dropped);
    EXPECT_EQ(result.errors, (QStringList{QString(), QString()}));
    EXPECT_EQ(result.configChanges, QList<bool>{false});
    EXPECT_EQ(shownIn(keyboard), QList<int>{2});
    EXPECT_EQ(keyboard->ownStationMask(), 0b10u);
    EXPECT_EQ(keyboard->orvelDevice()->StationsMask, 0b10u);
    EXPECT_TRUE(Terminal::terminalByNumber(2)->devices.contains(keyboard));
    EXPECT_FALSE(Terminal::terminalByNumber(1)->devices.contains(keyboard));
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("applyBtn"))->isEnabled());
    EXPECT_EQ(container(2)->termState()->level(UUID_DEVINTERFACE_KEYBOARD), 2);
}

// A hub given to one workplace takes the devices below it along; dropped on
// the System block it is the whole PC's again, and so are they.
TEST_F(WorkplacesEndToEnd, AHubMovesWithItsDevicesAndDroppedOnTheSystemBlockIsShared) {
    const DevIfcPtr hub = deviceAt(kHub134);
    ASSERT_TRUE(hub);
    DevIfcList below;
    for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(QUuid())) {
        if (dev->path().startsWith(kHub134 + QLatin1Char('/')) && dev->classGuid() != UUID_DEVINTERFACE_USB_HUB &&
            !shownIn(dev).isEmpty())
            below << dev;
    }
    ASSERT_GE(below.size(), 2);
    for (const DevIfcPtr& dev : below)
        EXPECT_EQ(shownIn(dev), QList<int>{1}) << dev->path().toStdString();

    EXPECT_EQ(drag(container(3), -1, {hub}).configChanges, QList<bool>{false});
    EXPECT_EQ(shownIn(hub), QList<int>{3});
    EXPECT_EQ(hub->orvelDevice()->StationsMask, 0b100u);
    for (const DevIfcPtr& dev : below) {
        EXPECT_EQ(shownIn(dev), QList<int>{3}) << dev->path().toStdString();
        EXPECT_GT(pictureIn(3, dev)->insertFlashCountdown(), 0);
    }

    EXPECT_EQ(drag(container(-1), 3, {hub}).configChanges, QList<bool>{false});
    EXPECT_EQ(hub->ownStationMask(), 0b111u);
    EXPECT_EQ(hub->orvelDevice()->StationsMask, 0b111u);
    EXPECT_EQ(shownIn(hub), QList<int>{-1});
    EXPECT_TRUE(pictureIn(-1, hub)->isShared());
    for (const DevIfcPtr& dev : below)
        EXPECT_EQ(shownIn(dev), QList<int>{1}) << dev->path().toStdString();
}

// Below a hub given to workplace 2 a device goes where the hub goes: the
// drags that would only move its picture are refused, naming the hub, and
// what the views show is what logind is asked for at the reboot.
TEST_F(WorkplacesEndToEnd, ADeviceBelowAHubOfOneWorkplaceGoesOnlyWithItsHub) {
    const DevIfcPtr hub = deviceAt(kHub13);
    const DevIfcPtr innerHub = deviceAt(kHub134);
    const DevIfcPtr keyboard = deviceAt(kDellKeyboard);
    const DevIfcPtr mouse = deviceAt(kLogitechMouse);
    ASSERT_TRUE(hub && innerHub && keyboard && mouse);
    QPushButton* apply = window->findChild<QPushButton*>(QStringLiteral("applyBtn"));

    // The hubs are shared: the keyboard is given a workplace of its own; then
    // its hub goes to workplace 2 and takes it along.
    EXPECT_EQ(drag(container(3), 1, {keyboard}).configChanges, QList<bool>{false});
    EXPECT_EQ(shownIn(keyboard), QList<int>{3});
    EXPECT_EQ(drag(container(2), -1, {hub}).configChanges, QList<bool>{false});
    for (const DevIfcPtr& dev : {hub, innerHub, keyboard, mouse})
        EXPECT_EQ(shownIn(dev), QList<int>{2}) << dev->path().toStdString();
    EXPECT_EQ(keyboard->stationMask(), 0b10u);
    EXPECT_EQ(keyboard->orvelDevice()->StationsMask, 0b10u);

    const QString hubName = hub->name();
    const auto refused = [&](const DevIfcPtr& dev) {
        return refusal(dev) + "\n" + dev->name() + " is plugged into " + hubName +
               ", which takes it to workplace 2. Move the hub, or share the hub with all workplaces first.";
    };
    struct Case {
        const char* what;
        int target;
        DevIfcPtr dev;
    };
    const Case cases[] = {
        {"the keyboard to workplace 1", 1, keyboard},
        {"the keyboard to workplace 3", 3, keyboard},
        {"the mouse to workplace 1", 1, mouse},
        {"the hub below to workplace 1", 1, innerHub},
        {"the hub below to the System block", -1, innerHub},
    };
    for (const Case& c : cases) {
        const QList<std::uint32_t> before{keyboard->ownStationMask(), mouse->ownStationMask(),
                                          innerHub->ownStationMask()};
        ModalAnswers answers({QMessageBox::Close});
        const Drop result = drag(container(c.target), 2, {c.dev}, true);
        QTest::qWait(20);
        EXPECT_FALSE(result.entered) << c.what;
        EXPECT_FALSE(result.dropped) << c.what;
        EXPECT_EQ(result.errors, (QStringList{refused(c.dev), refused(c.dev)})) << c.what;
        EXPECT_TRUE(result.configChanges.isEmpty()) << c.what;
        ASSERT_EQ(answers.seen().size(), 1u) << c.what;
        EXPECT_EQ(answers.seen()[0].text, refused(c.dev)) << c.what;
        EXPECT_EQ(shownIn(c.dev), QList<int>{2}) << c.what;
        EXPECT_EQ((QList<std::uint32_t>{keyboard->ownStationMask(), mouse->ownStationMask(),
                                        innerHub->ownStationMask()}),
                  before)
            << c.what;
        window->slotStartStopDrag(false);
    }

    {
        ModalAnswers answers({QMessageBox::Close});
        apply->click();
    }
    EXPECT_EQ(samplepc::storedMask(kHub13), 0b10u);
    EXPECT_EQ(samplepc::storedMask(kDellKeyboardStored), 0b10u);
    // Switched on with a reboot: the service attaches the seats.
    RunningService* service = samplepc::Environment::service;
    service->logind().control().clearCalls();
    {
        ModalAnswers answers({QMessageBox::Yes});
        window->findChild<QPushButton*>(QStringLiteral("startAfterReboot"))->click();
    }
    ASSERT_EQ(service->service().wait(), 0) << service->service().output();
    // The seats the calls give: the hub's for the hub and for the input
    // devices below it, the keyboard (whose own choice of workplace 3 went
    // with the hub) and the mouse alike. Nothing goes to workplace 3's seat.
    const auto calls = service->logind().control().calls("AttachDevice");
    const auto inputOf = [](const DevIfcPtr& dev) {
        return dev->path().left(dev->path().lastIndexOf(QStringLiteral("/event"))).toStdString();
    };
    const std::map<std::string, std::string> seats =
        samplepc::seatsUnderCalls(calls, {kHub13.toStdString(), inputOf(keyboard), inputOf(mouse)});
    EXPECT_EQ(seats, (std::map<std::string, std::string>{
                         {kHub13.toStdString(), "seat1"}, {inputOf(keyboard), "seat1"}, {inputOf(mouse), "seat1"}}));
    for (const auto& call : calls)
        EXPECT_EQ(call.args.rfind("seat2 ", 0), std::string::npos) << call.args;
}

// With the GeForce's outputs on two workplaces, the device menu offers the
// hardware pointer of one of them, and choosing it sets the flag.
TEST_F(WorkplacesEndToEnd, TheHardwareCursorOfACardOfTwoWorkplacesCanBeSet) {
    const DevIfcPtr output = deviceAt(kGeForceDp);
    ASSERT_TRUE(output);
    EXPECT_EQ(drag(container(2), 1, {output}).configChanges, QList<bool>{false});
    DevImage* picture = pictureIn(2, output);
    ASSERT_NE(picture, nullptr);
    const std::unique_ptr<QMenu> menu(window->createDeviceMenu(picture));
    auto* cursor = menu->findChild<QAction*>(QStringLiteral("HWCursor"));
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->isEnabled());
    EXPECT_FALSE(cursor->isChecked());
    EXPECT_EQ(output->orvelDevice()->u.Display.Flags & 1u, 0u);

    window->findChild<QPushButton*>(QStringLiteral("applyBtn"))->setEnabled(false);
    cursor->setChecked(true);
    window->execDeviceMenuAction(cursor, picture);
    EXPECT_EQ(output->orvelDevice()->u.Display.Flags & 1u, 1u);
    EXPECT_EQ(qobject_cast<DisplayIfc*>(output.data())->displayFlags() & 1u, 1u);
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("applyBtn"))->isEnabled());
}

// The GeForce and the hub 1-3 on workplace 2, applied. The monitor on the
// DVI output is pulled out: the engine lists the DP output anew, as the
// card's first, and its monitor after it. Workplace 2's lamp is right after
// that poll, not only at the next drop.
TEST_F(WorkplacesEndToEnd, AWorkplacesLampIsRightAfterAPollThatListsItsOutputAnew) {
    const QString dvi = kGeForce + QStringLiteral("/drm/card1/card1-DVI-D-1");
    for (const QString& path : {dvi, kGeForceDp, kHub13}) {
        const DevIfcPtr dev = deviceAt(path);
        ASSERT_TRUE(dev);
        ASSERT_TRUE(drag(container(2), shownIn(dev).value(0), {dev}).dropped) << path.toStdString();
    }
    {
        // The engine keeps the card's workplace only from a save on.
        ModalAnswers answers({QMessageBox::Close});
        window->findChild<QPushButton*>(QStringLiteral("applyBtn"))->click();
    }
    auto* lamp = viewOf(2)->findChild<QAbstractButton*>(QStringLiteral("terminalStateIndicator"));
    ASSERT_NE(lamp, nullptr);
    const QString operational = QStringLiteral("The workplace looks operational.");
    ASSERT_EQ(lamp->toolTip(), operational);

    const DevIfcPtr dp = deviceAt(kGeForceDp);
    machine->setAttribute(dvi.toStdString(), "status", "disconnected\n");
    machine->uevent((kGeForce + QStringLiteral("/drm/card1")).toStdString(), "change");
    const bool listedAnew = QTest::qWaitFor(
        [&] {
            const DevIfcPtr newDp = deviceAt(kGeForceDp);
            return dp->removed() && newDp && !newDp->removed() && shownIn(newDp) == QList<int>{2};
        },
        2 * kPollMs + kPollMs / 2);
    ASSERT_TRUE(listedAnew);
    EXPECT_EQ(container(2)->termState()->state, 2);
    EXPECT_EQ(lamp->toolTip(), operational);
}

// Plugged in while the window runs: the hub shows in the System block and
// its keyboard in workplace 1's view at the next poll, both flashing. Given
// to workplace 2, the hub takes its devices along; unplugged, all go.
// Sound cards, a headset below the hub below the hub and a gamepad plugged in
// while the window runs appear in workplace 1 and flash, each with its
// picture and tool tip, and the headset goes when pulled out; the HDMI audio and the gamepad dragged to workplace 2,
// applied and switched on with a reboot, reach workplace 2's seat, and logind,
// which refuses any device without the seat tag, takes every one.
TEST_F(WorkplacesEndToEnd, SoundCardsAndAGamepadPluggedInGoToTheSeatOfTheirWorkplace) {
    window->show();
    const auto shows = [&](const QString& path) {
        const DevIfcPtr dev = deviceAt(path);
        return dev && !shownIn(dev).isEmpty();
    };
    // ALSA lists a card's substreams, closed, from the moment the card is
    // registered, before udev reports it.
    const std::filesystem::path status =
        samplepc::env("ORVEL_ASOUND_ROOT") + "/card1/pcm3p/sub0/status";
    std::filesystem::create_directories(status.parent_path());
    std::ofstream(status) << "closed\n";
    // A few at a time: a listener holds few unread uevents.
    const std::pair<const char*, QString> arrivals[] = {
        {"sound-cards.umockdev", kHdmiAudio}, {"hotplug-headset.umockdev", kHeadset}, {"hotplug-gamepad.umockdev", kGamepad}};
    for (const auto& [fixture, path] : arrivals) {
        machine->addFixture(fixture);
        ASSERT_TRUE(QTest::qWaitFor([&, path = path] { return shows(path); }, 2 * kPollMs + kPollMs / 2)) << fixture;
    }
    const DevIfcPtr onboard = deviceAt(kOnboardAudio);
    const DevIfcPtr hdmi = deviceAt(kHdmiAudio);
    const DevIfcPtr headset = deviceAt(kHeadset);
    const DevIfcPtr gamepad = deviceAt(kGamepad);
    ASSERT_TRUE(onboard && hdmi && headset && gamepad);
    for (const DevIfcPtr& dev : {onboard, hdmi, headset, gamepad}) {
        EXPECT_EQ(shownIn(dev), QList<int>{1}) << dev->path().toStdString();
        EXPECT_GT(pictureIn(1, dev)->insertFlashCountdown(), 0) << dev->path().toStdString();
    }
    // The USB tree lists a hub's children.
    EXPECT_EQ(headset->parentDevice(), deviceAt(kHub134));
    EXPECT_TRUE(qobject_cast<DevNodeIfc*>(deviceAt(kHub134).data())->children().contains(headset));
    // Pulled out, it goes.
    machine->unplug(kHeadsetUsb.toStdString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownIn(headset).isEmpty(); }, 2 * kPollMs + kPollMs / 2));
    EXPECT_TRUE(headset->removed());
    EXPECT_EQ(hdmi->description(), QStringLiteral("Sound card: GP107GL High Definition Audio Controller\n"
                                                  "Sound of the graphics card PH-GTX1050TI-4G"));
    EXPECT_EQ(gamepad->description(), QStringLiteral("Gamepad: Microsoft X-Box 360 pad"));
    EXPECT_TRUE(pictureIn(1, gamepad)->toolTipText().startsWith(QStringLiteral("Gamepad: Microsoft X-Box 360 pad")))
        << pictureIn(1, gamepad)->toolTipText().toStdString();
    EXPECT_STREQ(pictureIn(1, hdmi)->metaObject()->className(), "AudioImage");
    // Playing and stopping, as ALSA's status files tell the engine: the tool
    // tip follows within the next polls, both ways.
    const auto tipSaysActive = [&] { return pictureIn(1, hdmi)->toolTipText().endsWith("\n(Active) (Workplace: 1)"); };
    ASSERT_FALSE(tipSaysActive());
    std::ofstream(status) << "state: RUNNING\n";
    EXPECT_TRUE(QTest::qWaitFor(tipSaysActive, 10000)) << pictureIn(1, hdmi)->toolTipText().toStdString();
    std::ofstream(status) << "closed\n";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tipSaysActive(); }, 10000));
    EXPECT_STREQ(pictureIn(1, gamepad)->metaObject()->className(), "HidImage");

    // One workplace each: the System block, which shares with all of them,
    // takes neither.
    {
        ModalAnswers answers({QMessageBox::Close, QMessageBox::Close});
        EXPECT_EQ(drag(container(-1), 1, {gamepad}, true).errors, (QStringList{refusal(gamepad), refusal(gamepad)}));
        QTest::qWait(20);
    }
    EXPECT_EQ(shownIn(gamepad), QList<int>{1});
    const Drop moved = drag(container(2), 1, {hdmi, gamepad});
    EXPECT_TRUE(moved.dropped);
    EXPECT_EQ(moved.configChanges, QList<bool>{false});
    EXPECT_EQ(shownIn(hdmi), QList<int>{2});
    EXPECT_EQ(shownIn(gamepad), QList<int>{2});
    EXPECT_EQ(hdmi->orvelDevice()->StationsMask, 0b10u);
    EXPECT_EQ(gamepad->orvelDevice()->StationsMask, 0b10u);

    {
        ModalAnswers answers({QMessageBox::Close});
        window->findChild<QPushButton*>(QStringLiteral("applyBtn"))->click();
    }
    EXPECT_EQ(samplepc::storedMask(kHdmiAudio), 0b10u);
    EXPECT_EQ(samplepc::storedMask(kGamepadStored), 0b10u);
    RunningService* service = samplepc::Environment::service;
    service->logind().control().clearCalls();
    {
        ModalAnswers answers({QMessageBox::Yes});
        window->findChild<QPushButton*>(QStringLiteral("startAfterReboot"))->click();
    }
    // A device logind refused would have failed the reboot.
    ASSERT_EQ(service->service().wait(), 0) << service->service().output();
    EXPECT_EQ(service->logind().control().calls("Reboot").size(), 1u);
    std::vector<std::string> seat1;
    for (const orvel::test::RecordedCall& call : service->logind().control().calls("AttachDevice")) {
        if (call.args.rfind("seat1 ", 0) == 0)
            seat1.push_back(call.args);
    }
    // The gamepad's USB device follows its stored interface; udev gives its
    // input device and event node the same seat.
    EXPECT_EQ(seat1, (std::vector<std::string>{"seat1 " + kHdmiAudio.toStdString() + " false",
                                               "seat1 /sys/devices/pci0000:00/0000:00:14.0/usb1/1-4 false"}));
}

// A keyboard a program made through uinput lies on no bus: logind would keep
// it on seat0, so a drop on another workplace is refused with that reason.
TEST_F(WorkplacesEndToEnd, AKeyboardAProgramMadeStaysWithWorkplaceOne) {
    const QString path = QStringLiteral("/sys/devices/virtual/input/input99/event99");
    machine->addFixture("virtual-keyboard.umockdev");
    DevIfcPtr keyboard;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            keyboard = deviceAt(path);
            return keyboard && !shownIn(keyboard).isEmpty();
        },
        60000));
    EXPECT_EQ(shownIn(keyboard), QList<int>{1});
    const QString why = refusal(keyboard) + "\n" + keyboard->name() +
                        " lies on no bus, as devices that programs make do, so the system can't give it to another "
                        "workplace: it stays with workplace 1.";
    // Let go over workplace 2 or its header, the System block: the drag is
    // taken, so that the release says why in a box, and nothing moves.
    TerminalButton* secondButton = window->findTerminalButton(2);
    ASSERT_NE(secondButton, nullptr);
    for (QWidget* target : {static_cast<QWidget*>(container(2)), static_cast<QWidget*>(secondButton),
                            static_cast<QWidget*>(container(-1))}) {
        ModalAnswers answers({QMessageBox::Close});
        const Drop drop = drag(target, 1, {keyboard});
        EXPECT_TRUE(drop.entered);
        EXPECT_FALSE(drop.dropped);
        EXPECT_EQ(drop.errors, (QStringList{why, why}));
        EXPECT_TRUE(drop.configChanges.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.seen().empty(); }));
        EXPECT_EQ(answers.seen().front().title, QStringLiteral("Device assignment error"));
        EXPECT_EQ(answers.seen().front().text, why);
        EXPECT_EQ(shownIn(keyboard), QList<int>{1});
        EXPECT_EQ(keyboard->orvelDevice()->StationsMask, 1u);
    }
}

TEST_F(WorkplacesEndToEnd, AHotPluggedHubAppearsMovesWithItsDevicesAndGoes) {
    window->show();
    // Without a start record workplaces 1 and 2 show; hubs are shared with
    // all workplaces, which shows and starts none of them.
    EXPECT_FALSE(viewOf(2)->isHidden());
    EXPECT_TRUE(viewOf(3)->isHidden());
    const bool thirdStarts = Terminal::terminalByNumber(3)->startFlag;
    machine->addFixture("hotplug-hub.umockdev");
    DevIfcPtr hub;
    DevIfcPtr keyboard;
    DevIfcPtr mouse;
    const bool arrived = QTest::qWaitFor(
        [&] {
            hub = deviceAt(kHub);
            keyboard = deviceAt(kHubKeyboard);
            mouse = deviceAt(kHubMouse);
            return hub && keyboard && mouse && !shownIn(hub).isEmpty() && !shownIn(keyboard).isEmpty() &&
                   !shownIn(mouse).isEmpty();
        },
        2 * kPollMs + kPollMs / 2);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(shownIn(hub), QList<int>{-1});
    EXPECT_EQ(shownIn(keyboard), QList<int>{1});
    EXPECT_EQ(shownIn(mouse), QList<int>{1});
    EXPECT_GT(pictureIn(-1, hub)->insertFlashCountdown(), 0);
    EXPECT_GT(pictureIn(1, keyboard)->insertFlashCountdown(), 0);
    EXPECT_EQ(pictureIn(1, keyboard)->devices.first()->parentDevice(), hub);
    EXPECT_TRUE(viewOf(3)->isHidden());
    EXPECT_EQ(Terminal::terminalByNumber(3)->startFlag, thirdStarts);

    const Drop moved = drag(container(2), -1, {hub});
    EXPECT_EQ(moved.configChanges, QList<bool>{false});
    EXPECT_EQ(shownIn(hub), QList<int>{2});
    EXPECT_EQ(shownIn(keyboard), QList<int>{2});
    EXPECT_EQ(shownIn(mouse), QList<int>{2});
    EXPECT_EQ(keyboard->stationMask(), 0b10u);
    EXPECT_EQ(container(2)->termState()->level(UUID_DEVINTERFACE_MOUSE), 2);

    machine->unplug(kHub.toStdString());
    const bool left = QTest::qWaitFor(
        [&] { return shownIn(hub).isEmpty() && shownIn(keyboard).isEmpty() && shownIn(mouse).isEmpty(); },
        2 * kPollMs + kPollMs / 2);
    EXPECT_TRUE(left);
    EXPECT_TRUE(hub->removed());
    for (int n : {1, 2, 3})
        EXPECT_FALSE(Terminal::terminalByNumber(n)->devices.contains(keyboard));
    EXPECT_FALSE(Terminal::terminalByNumber(-1)->devices.contains(hub));
}

}  // namespace
