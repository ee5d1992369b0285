/*
 * Checks device classes whose output depends on fields of their engine record: an audio output's
 * state line, a graphics card's own sound devices grouped under the card by adapter index, a
 * microphone's activity threshold, and an HID device's label chosen by usage page and usage. The
 * tests change record fields after the objects are built, and the checks see the new values.
 */
#include "FakeEngineFixture.h"
#include "foundation/engine/DeviceClassIds.h"
#include "model/VideoCard.h"

using namespace DevClassIds;

namespace {

using InputAudioDevicesTest = FakeEngineFixture;

TEST_F(InputAudioDevicesTest, AudioOutputDescribesItsState) {
    ORVEL_DEVICE* record = addRecord("UUID_DEVINTERFACE_AUDIO_RENDER", "Speakers", pathFor("speakers"));
    const DevIfcPtr speakers = build(record);
    // 0 adds no line, 1 gives Active, 2 and 3 Disabled, and 4, 5 and the largest value Unplugged.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, ""}, {1, "\n(Active)"}, {2, "\n(Disabled)"}, {3, "\n(Disabled)"},
        {4, "\n(Unplugged)"}, {5, "\n(Unplugged)"}, {0xffffffffu, "\n(Unplugged)"},
    };
    for (const auto& [state, line] : cases) {
        record->u.Audio.State = state;
        EXPECT_EQ(speakers->description(), QStringLiteral("Sound card: Speakers") + QString::fromLatin1(line)) << state;
    }
    EXPECT_TRUE(speakers->isAudioOutput());
    // Once removed it has no record, so no state line.
    speakers->setRemoved();
    // The removal is queued and then drained through the engine, so the object's key no longer
    // finds a record.
    fakeEngineQueueRemoved(record);
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    OrvelqvLibSingleton::getInstance()->QueryDeviceListUpdates(&added, &removed);
    EXPECT_EQ(speakers->description(), QStringLiteral("Sound card: Speakers"));
    // The list of removed records the engine handed back is released with OqvLocalFree.
    OrvelqvLibSingleton::getInstance()->OqvLocalFree(removed);
}

// A graphics card's own sound: the card lists it, so that it goes with the
// card's outputs, and its description names the card; it leaves the card's
// list when it goes. Any other sound card belongs to no card.
TEST_F(InputAudioDevicesTest, AGraphicsCardsSoundBelongsToItsCard) {
    // Video cards live for the whole test program, so this test uses a card number of its own.
    const int cardId = 71;
    DevIfcList built;
    for (const auto& [cls, name] : {std::make_pair("UUID_DEVINTERFACE_AUDIO_RENDER", "HDMI"),
                                    std::make_pair("UUID_DEVINTERFACE_AUDIO_CAPTURE", "HDMI input")}) {
        ORVEL_DEVICE* record = addRecord(cls, QString::fromLatin1(name), pathFor(name));
        record->u.Audio.AdapterIndex = cardId;
        record->u.Audio.GraphicsCardName = "GeForce GTX 1050 Ti";
        built << build(record);
    }
    const DevIfcPtr onboard = build(addRecord("UUID_DEVINTERFACE_AUDIO_RENDER", "Onboard", pathFor("onboard")));
    // Both records gave adapter index 71, so their objects are listed on this card in build order;
    // the onboard one is not.
    const VideoCardPtr card = VideoCard::findOrCreate(cardId);
    EXPECT_EQ(card->soundCards(), built);
    EXPECT_EQ(built[0]->description(), "Sound card: HDMI\nSound of the graphics card GeForce GTX 1050 Ti");
    EXPECT_EQ(built[1]->description(), "Microphone: HDMI input\nSound of the graphics card GeForce GTX 1050 Ti");
    EXPECT_EQ(onboard->description(), "Sound card: Onboard");

    // removeDevice also takes the device off its card's list.
    DevEnumerator::instance()->removeDevice(built[0]);
    EXPECT_EQ(card->soundCards(), DevIfcList{built[1]});
    DevEnumerator::instance()->removeDevice(built[1]);
    EXPECT_TRUE(card->soundCards().isEmpty());
}

TEST_F(InputAudioDevicesTest, MicrophoneIsActiveOnlyAboveItsThreshold) {
    ORVEL_DEVICE* record = addRecord("UUID_DEVINTERFACE_AUDIO_CAPTURE", "Mic", pathFor("mic"));
    const DevIfcPtr mic = build(record);
    // Level 25 is not enough, 26 is: the threshold lies above 25.
    record->u.Audio.Level = 25;
    mic->setActivity(true);
    EXPECT_FALSE(mic->active());
    record->u.Audio.Level = 26;
    mic->setActivity(true);
    EXPECT_TRUE(mic->active());
    // Once active, level 0 does not turn it off; only setActivity(false) does.
    record->u.Audio.Level = 0;
    mic->setActivity(true);
    EXPECT_TRUE(mic->active());
    mic->setActivity(false);
    EXPECT_FALSE(mic->active());

    // Without a record there is no level, so it never turns active.
    const DevIfcPtr unbound = DevIfc::createDevice(UUID_DEVINTERFACE_AUDIO_CAPTURE, QStringLiteral("nowhere"));
    unbound->setActivity(true);
    EXPECT_FALSE(unbound->active());
}

// A game controller, tablet or touch device says which of them it is.
TEST_F(InputAudioDevicesTest, HidDeviceDescribesItsKind) {
    ORVEL_DEVICE* record = addRecord("UUID_DEVINTERFACE_HID", "Pad", pathFor("pad"));
    const DevIfcPtr pad = build(record);
    const struct {
        std::uint16_t usagePage;
        std::uint16_t usage;
        const char* description;
    } cases[] = {
        {0x01, 0x05, "Gamepad: Pad"},    {0x01, 0x04, "Joystick: Pad"},     {0x0D, 0x02, "Pen tablet: Pad"},
        {0x0D, 0x04, "Touch screen: Pad"}, {0x0D, 0x05, "Touchpad: Pad"},  {0x0C, 0x01, "HID device: Pad"},
    };
    // The last row's usage page has no label of its own, so the generic class name is used.
    for (const auto& c : cases) {
        record->u.Hid.UsagePage = c.usagePage;
        record->u.Hid.Usage = c.usage;
        EXPECT_EQ(pad->description(), QString::fromLatin1(c.description)) << c.description;
    }
}

}  // namespace
