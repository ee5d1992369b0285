// The shared-devices expander and the highlighting of related pictures.

#include "PictureFixture.h"

#include "views/InicateConnections.h"
#include "views/SharedDevicesHideout.h"

#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <string>

using namespace DevClassIds;

namespace {

using ConnectionsTest = PictureFixture;

// Clicks toggle the expander and emit sigExpanded with the new state; setting the state from code
// changes the look but emits nothing.
TEST_F(ConnectionsTest, ExpanderTogglesAndTellsOnlyWhenClicked) {
    SharedDevicesHideout hideout(nullptr);
    QSignalSpy expanded(&hideout, &SharedDevicesHideout::sigExpanded);
    QPushButton* button = hideout.button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), QStringLiteral("sharedDevicesHideout"));
    EXPECT_EQ(button->parent(), &hideout);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(hideout.classGuid(), COMPUTER_CLASS);
    EXPECT_EQ(hideout.size(), QSize(240, 30));

    struct State {
        const char* text;
        const char* toolTip;
        const char* icon;
    };
    const State collapsed{"Hidden shared devices", "Show shared devices", ":images/ui/triangl_close.png"};
    const State open{"Shared devices", "Hide shared devices", ":images/ui/triangl_open.png"};
    const auto shows = [&](const State& state) {
        EXPECT_EQ(button->text(), QString::fromLatin1(state.text));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(state.toolTip));
        // Icons have no equality, so both are rendered at 16 pixels and the images are compared.
        EXPECT_EQ(button->icon().pixmap(16).toImage(), QIcon(QString::fromLatin1(state.icon)).pixmap(16).toImage());
    };
    shows(collapsed);
    button->click();
    shows(open);
    button->click();
    shows(collapsed);
    // Two clicks give two signals: the first carries true (opened), the second false (closed
    // again).
    ASSERT_EQ(expanded.count(), 2);
    EXPECT_TRUE(expanded.at(0).at(0).toBool());
    EXPECT_FALSE(expanded.at(1).at(0).toBool());

    // The spy count stays at the two clicks, so setExpanded changes the look without emitting
    // sigExpanded.
    hideout.setExpanded(true);
    EXPECT_TRUE(hideout.isExpanded());
    shows(open);
    EXPECT_EQ(expanded.count(), 2);

    // It shows no picture and is never dragged.
    const DevIfcPtr shared = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("K"), 1);
    hideout.addDevice(shared);
    EXPECT_TRUE(hideout.pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(hideout.toolTipText().isEmpty());
    // The answer starts as true, so a false afterwards shows that startDrag wrote through the
    // pointer.
    bool answer = true;
    hideout.startDrag(nullptr, false, true, &answer);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(hideout.isDragable());
}

// A window with a view per workplace: a hub with a keyboard and a mouse,
// the keyboard shared by both workplaces.
class HighlightTest : public PictureFixture {
protected:
    void SetUp() override {
        PictureFixture::SetUp();
        setTerminalsCount(3);
        // The last argument is a bit pattern: hub and keyboard have both low bits set, while mouse
        // and loose each have a different single bit.
        hub = device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Hub"), 0b011);
        keyboard = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Keyboard"), 0b011);
        mouse = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Mouse"), 0b001);
        loose = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Loose"), 0b010);
        // Only keyboard and mouse hang on the hub; loose is plugged into nothing, which the no-hub
        // case below depends on.
        plug(hub, keyboard);
        plug(hub, mouse);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Each view gets a layout of its own because add() reaches it through
        // views[view]->layout().
        for (const char* name : {"one", "two"}) {
            views[name] = new QWidget(window.get());
            layout->addWidget(views[name]);
            new QVBoxLayout(views[name]);
        }
        add("hub", hub, "one");
        add("keyboard 1", keyboard, "one");
        add("keyboard 2", keyboard, "two");
        add("mouse", mouse, "one");
        add("loose", loose, "two");
        // A picture of two devices whose first one is unrelated.
        add("pair", loose, "two");
        // The pair's first device is loose and its second is mouse, so a request for either device
        // must reach it.
        pictures["pair"]->addDevice(mouse);
        window->show();
    }
    void add(const char* name, const DevIfcPtr& dev, const char* view) {
        // The picture is parented to its view, so deleting the window in the unique_ptr frees
        // views and pictures alike; both maps only borrow them.
        DevImage* picture = dev->createImage(views[view], false);
        picture->addDevice(dev);
        views[view]->layout()->addWidget(picture);
        pictures[name] = picture;
    }
    // A picture counts as just flashed while its countdown is exactly kOwnedFlashTicks, meaning
    // restarted and not yet ticked. std::map iterates by name, so the expected lists are
    // alphabetical.
    QStringList flashed() const {
        QStringList names;
        for (const auto& [name, picture] : pictures) {
            if (picture->ownedFlashCountdown() == DevImage::kOwnedFlashTicks)
                names << QString::fromStdString(name);
        }
        return names;
    }
    // Ticks each picture's timer slot by hand until its countdown reaches zero, so the next
    // request starts with no picture flashing.
    void calmDown() {
        for (auto& [name, picture] : pictures) {
            while (picture->ownedFlashCountdown() > 0)
                picture->slotOwnedByNodeTimer();
        }
    }

    std::unique_ptr<QWidget> window;
    std::map<std::string, QWidget*> views;
    std::map<std::string, DevImage*> pictures;
    DevIfcPtr hub, keyboard, mouse, loose;
};

TEST_F(HighlightTest, HowIsItConnectedFlashesTheDeviceAndItsHubEverywhereVisible) {
    InicateConnections highlighter(window.get());
    // keyboard 2 has a visible hub, loose has no hub at all, and the hub's own picture reports no
    // connections.
    EXPECT_TRUE(highlighter.hasConnections(pictures["keyboard 2"]));
    EXPECT_FALSE(highlighter.hasConnections(pictures["loose"]));
    EXPECT_FALSE(highlighter.hasConnections(pictures["hub"]));

    highlighter.showConnections(pictures["keyboard 2"]);
    // The keyboard's pictures in both views flash, and so does its hub, whose only picture is in
    // view one.
    EXPECT_EQ(flashed(), QStringList({"hub", "keyboard 1", "keyboard 2"}));
    calmDown();

    // Every device of a picture counts, not only its first one.
    highlighter.showConnections(pictures["mouse"]);
    EXPECT_EQ(flashed(), QStringList({"hub", "mouse", "pair"}));
    calmDown();

    // Without a hub: only the device's own pictures.
    highlighter.showConnections(pictures["loose"]);
    EXPECT_EQ(flashed(), QStringList({"loose", "pair"}));
    calmDown();

    // Hidden pictures are left out; with the hub hidden there is nothing to show.
    pictures["hub"]->hide();
    // Hiding the hub removes the only connection, yet the request below still flashes the
    // keyboard's own pictures.
    EXPECT_FALSE(highlighter.hasConnections(pictures["keyboard 2"]));
    highlighter.showConnections(pictures["keyboard 2"]);
    EXPECT_EQ(flashed(), QStringList({"keyboard 1", "keyboard 2"}));
}

TEST_F(HighlightTest, HowIsItSharedFlashesEveryPictureOfTheDeviceAndClearsEffects) {
    InicateConnections highlighter(window.get());
    // The hidden keyboard picture is still expected among those flashed by showSharing below.
    pictures["keyboard 1"]->hide();
    auto* effect = new QGraphicsOpacityEffect;
    pictures["mouse"]->setGraphicsEffect(effect);
    // An expander that holds the keyboard is no picture of it.
    auto* expander = new SharedDevicesHideout(views["two"]);
    expander->addDevice(keyboard);
    views["two"]->layout()->addWidget(expander);
    expander->show();
    // Listing the expander lets flashed() inspect it; it is left out of the expected list because
    // it is no picture of the keyboard.
    pictures["expander"] = expander;

    highlighter.showSharing(pictures["keyboard 2"]);
    EXPECT_EQ(flashed(), QStringList({"keyboard 1", "keyboard 2"}));
    // showSharing removes the opacity effect set on the mouse picture, which it did not select.
    EXPECT_EQ(pictures["mouse"]->graphicsEffect(), nullptr);

    // A second request restarts the flash of what it selects only.
    pictures["keyboard 1"]->slotOwnedByNodeTimer();
    pictures["keyboard 2"]->slotOwnedByNodeTimer();
    highlighter.showSharing(pictures["pair"]);
    EXPECT_EQ(flashed(), QStringList({"loose", "mouse", "pair"}));
    EXPECT_EQ(pictures["keyboard 1"]->ownedFlashCountdown(), DevImage::kOwnedFlashTicks - 1);
}

TEST_F(HighlightTest, NothingHappensOnceTheWatchedWindowIsGone) {
    auto* watched = new QWidget;
    DevImage* picture = keyboard->createImage(watched, false);
    picture->addDevice(keyboard);
    // The highlighter watches a separate widget; once that widget is deleted, requests about the
    // fixture's pictures flash nothing and find no connections.
    InicateConnections highlighter(watched);
    delete watched;
    highlighter.showConnections(pictures["keyboard 1"]);
    highlighter.showSharing(pictures["keyboard 1"]);
    EXPECT_FALSE(highlighter.hasConnections(pictures["keyboard 1"]));
    EXPECT_TRUE(flashed().isEmpty());
}

}  // namespace
