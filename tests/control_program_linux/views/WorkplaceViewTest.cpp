// A view's container of device pictures (what it shows, the shared-devices
// expander, whether the workplace is usable and its help texts) and the
// workplace's header button, over the fake engine.

#include "TestDevices.h"
#include "ViewsEnvironment.h"

#include "FakeEngineControl.h"
#include "foundation/engine/DeviceClassIds.h"
#include "foundation/store/ProgDataFile.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "model/VideoCard.h"
#include "support/ModalAnswers.h"
#include "views/DevContainer.h"
#include "views/DisplayImage.h"
#include "views/SharedDevicesHideout.h"
#include "views/TerminalButton.h"
#include "views/TerminalNameDialog.h"
#include "views/TerminalView.h"
#include "views/ViewOptions.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

using namespace DevClassIds;
using testdevices::device;
using testdevices::output;

namespace {

// A display output of the card, with a monitor on it or not.

// Acts on the next modal window of the class once it is up.
template <typename T>
class OnModal {
public:
    // Modal dialogs run their own event loop inside the call that opens them, so the action has to
    // come from a timer. Every 5 ms it checks the active modal window and acts on the first one of
    // type T it sees.
    explicit OnModal(std::function<void(T*)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // done_ makes the action run once, even though the timer keeps firing while the object
            // lives.
            if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget()); window && !done_) {
                done_ = true;
                act_(window);
            }
        });
        // The lambda captures this, so the object must stay in place, and alive, for as long as
        // the timer runs.
        timer_.start(5);
    }
    bool done() const { return done_; }

private:
    std::function<void(T*)> act_;
    QTimer timer_;
    bool done_ = false;
};

class ContainerTest : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // The option is a static, so it is cleared before and after each test so that one test's
        // setting never reaches another.
        ViewOptions::sharedShownInWorkplaces = false;
    }
    void TearDown() override {
        ViewOptions::sharedShownInWorkplaces = false;
        ViewsTest::TearDown();
    }
    // initialize runs before anything is inserted, so the container starts from the terminal's own
    // device list.
    static std::unique_ptr<DevContainer> containerOf(const TerminalPtr& terminal) {
        auto container = std::make_unique<DevContainer>();
        container->initialize(terminal);
        return container;
    }
    // The devices each picture shows, by name, expander left out.
    static QStringList shown(const DevContainer& container) {
        QStringList names;
        for (DevImage* picture : container.pictures()) {
            // The expander is itself one of the container's pictures and is skipped here; folded()
            // reports what it holds.
            if (picture == container.sharedHideout())
                continue;
            for (const DevIfcPtr& dev : picture->devices)
                names << dev->name();
        }
        return names;
    }
    static QStringList folded(const DevContainer& container) {
        QStringList names;
        for (const DevIfcPtr& dev : container.sharedHideout()->devices)
            names << dev->name();
        return names;
    }
};

TEST_F(ContainerTest, OneDeviceOnePictureMonitorsNoneUnknownDevicesNothing) {
    auto container = containerOf(TerminalPtr::create(1));
    QSignalSpy operational(container.get(), &DevContainer::sigTermOperationalChanged);
    const DevIfcPtr keyboard = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Keyboard"));
    container->insertDevice(keyboard, false);
    // The same object inserted a second time still gives one picture.
    container->insertDevice(keyboard, true);
    // A monitor gets no picture of its own here.
    container->insertDevice(device(UUID_DEVINTERFACE_MONITOR, QStringLiteral("Monitor")), false);
    EXPECT_EQ(shown(*container), QStringList{"Keyboard"});
    EXPECT_EQ(container->devices(), DevIfcList{keyboard});
    EXPECT_EQ(operational.count(), 2);
    QCoreApplication::processEvents();

    // A device gone from the engine has no record: two such devices are two.
    const DevIfcPtr twin = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Keyboard twin"));
    container->insertDevice(twin, false);
    EXPECT_EQ(shown(*container), (QStringList{"Keyboard", "Keyboard twin"}));

    // Another object for the same engine record takes the place of the first.
    ORVEL_DEVICE* record = nullptr;
    const DevIfcPtr first = testdevices::deviceWithRecord("UUID_DEVINTERFACE_MOUSE", QStringLiteral("Mouse"), &record);
    const DevIfcPtr again = DevIfc::createDevice(UUID_DEVINTERFACE_MOUSE, first->key());
    again->setOrvelDevice(record);
    again->setName(QStringLiteral("Mouse again"));
    container->insertDevice(first, false);
    // Both objects share one key and one record, so the second takes the first one's place:
    // "Mouse" is no longer shown, "Mouse again" is.
    container->insertDevice(again, false);
    EXPECT_EQ(shown(*container), (QStringList{"Keyboard", "Keyboard twin", "Mouse again"}));

    // Removing what is not there changes nothing, not even the texts.
    container->setToolTip(QStringLiteral("untouched"));
    // first has already been replaced and Stranger was never inserted, so neither removal touches
    // anything; the hand-set tool tip shows the texts were not rebuilt.
    container->removeDevice(first);
    container->removeDevice(device(UUID_DEVINTERFACE_HID, QStringLiteral("Stranger")));
    EXPECT_EQ(container->toolTip(), QStringLiteral("untouched"));
    container->removeDevice(twin);
    EXPECT_EQ(shown(*container), (QStringList{"Keyboard", "Mouse again"}));
}

// A batch shows each device once, as one by one would, but the workplace is
// judged and announced once for all of it.
TEST_F(ContainerTest, ABatchShowsEachDeviceOnceAndIsAnnouncedOnce) {
    auto container = containerOf(TerminalPtr::create(1));
    QSignalSpy operational(container.get(), &DevContainer::sigTermOperationalChanged);
    ORVEL_DEVICE* record = nullptr;
    const DevIfcPtr mouse = testdevices::deviceWithRecord("UUID_DEVINTERFACE_MOUSE", QStringLiteral("Mouse"), &record);
    container->insertDevice(mouse, false);
    ASSERT_EQ(operational.count(), 1);
    // With only a mouse, the keyboard level is 0.
    ASSERT_EQ(container->termState()->level(UUID_DEVINTERFACE_KEYBOARD), 0);

    // Another object for the held mouse's record, one device twice, a monitor.
    const DevIfcPtr again = DevIfc::createDevice(UUID_DEVINTERFACE_MOUSE, mouse->key());
    again->setOrvelDevice(record);
    again->setName(QStringLiteral("Mouse again"));
    const DevIfcPtr keyboard = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Keyboard"));
    // The batch repeats the keyboard, replaces the held mouse with another object for its record,
    // and includes a monitor that gets no picture.
    container->insertDevices({keyboard, again, keyboard, device(UUID_DEVINTERFACE_MONITOR, QStringLiteral("Monitor"))},
                             false);
    EXPECT_EQ(shown(*container), (QStringList{"Keyboard", "Mouse again"}));
    EXPECT_EQ(container->devices(), (DevIfcList{again, keyboard}));
    // One announcement for the single mouse and one for the whole batch, not one per device.
    EXPECT_EQ(operational.count(), 2);
    EXPECT_EQ(container->termState()->level(UUID_DEVINTERFACE_KEYBOARD), 2);
    EXPECT_EQ(container->termState()->level(UUID_DEVINTERFACE_MOUSE), 2);
}

TEST_F(ContainerTest, SharedDevicesFoldIntoTheExpanderWhichFlashesForThem) {
    // Number -1 is the block of unassigned and shared devices. Its expander is created with it but
    // stays hidden while empty.
    auto system = containerOf(TerminalPtr::create(-1));
    SharedDevicesHideout* expander = system->sharedHideout();
    ASSERT_NE(expander, nullptr);
    EXPECT_TRUE(expander->isHidden());
    QSignalSpy operational(system.get(), &DevContainer::sigTermOperationalChanged);
    // Mask 0b111 covers all three workplaces of the test environment, so the hub counts as shared
    // and is folded rather than shown.
    const DevIfcPtr hub = device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Shared hub"), 0b111);
    system->insertDevice(hub, true);
    EXPECT_EQ(folded(*system), QStringList{"Shared hub"});
    EXPECT_TRUE(shown(*system).isEmpty());
    // The true flag of the insertion makes the expander flash for the new device.
    EXPECT_GT(expander->insertFlashCountdown(), 0);
    // The system block has no operational state, so inserting into it announces nothing.
    EXPECT_EQ(operational.count(), 0);
    EXPECT_FALSE(expander->isHidden());

    system->insertDevice(device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Free keyboard"), 0), false);
    system->slotExpandCollapseSharedHideout(true);
    EXPECT_TRUE(system->isSharedHideoutExpanded());
    EXPECT_TRUE(folded(*system).isEmpty());
    // Expanding moves the folded hub among the shown pictures, after the devices already shown.
    EXPECT_EQ(shown(*system), (QStringList{"Free keyboard", "Shared hub"}));
    system->slotExpandCollapseSharedHideout(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(folded(*system), QStringList{"Shared hub"});
    EXPECT_EQ(shown(*system), QStringList{"Free keyboard"});

    system->removeDevice(hub);
    // Removing the last shared device empties the expander and hides it again.
    EXPECT_TRUE(folded(*system).isEmpty());
    EXPECT_TRUE(expander->isHidden());
}

// The expander is there before the devices present at start are shown, so
// those are folded like the ones that come later; its state comes from the
// settings.
TEST_F(ContainerTest, DevicesPresentAtStartAreFoldedAndTheExpandersStateIsRestored) {
    const TerminalPtr system = TerminalPtr::create(-1);
    // Both devices are in the terminal's list before the container exists, so initialize itself
    // has to sort them.
    system->devices << device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Shared mouse"), 0b111)
                    << device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Free mouse"), 0);
    {
        auto container = containerOf(system);
        EXPECT_EQ(folded(*container), QStringList{"Shared mouse"});
        EXPECT_EQ(shown(*container), QStringList{"Free mouse"});
        EXPECT_FALSE(container->sharedHideout()->isHidden());
    }
    {
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        // A true value under the block's own key, with -1 as the workplace number, makes the next
        // container start expanded.
        GuiDataStore::setValue(settings, QStringLiteral("sharedHideoutShown_-1"), true);
    }
    auto container = containerOf(system);
    EXPECT_TRUE(container->isSharedHideoutExpanded());
    EXPECT_EQ(shown(*container), (QStringList{"Free mouse", "Shared mouse"}));
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    // Removing the key lets later tests start with the expander collapsed.
    GuiDataStore::remove(settings, QStringLiteral("sharedHideoutShown_-1"));
}

TEST_F(ContainerTest, AWorkplaceShowsSharedDevicesOnlyWithTheOptionButCountsThemAlways) {
    const DevIfcPtr keyboard = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Shared keyboard"), 0b111);
    auto plain = containerOf(TerminalPtr::create(2));
    // Without the option, a workplace gets no expander at all.
    EXPECT_EQ(plain->sharedHideout(), nullptr);
    plain->insertDevice(keyboard, false);
    EXPECT_TRUE(shown(*plain).isEmpty());
    // The hidden shared keyboard still counts toward workplace 2's keyboard level.
    EXPECT_EQ(plain->termState()->level(UUID_DEVINTERFACE_KEYBOARD), 2);

    ViewOptions::sharedShownInWorkplaces = true;
    auto withOption = containerOf(TerminalPtr::create(2));
    ASSERT_NE(withOption->sharedHideout(), nullptr);
    withOption->insertDevice(keyboard, false);
    EXPECT_EQ(folded(*withOption), QStringList{"Shared keyboard"});
}

// With no workplaces every mask is 0, which would equal the mask of all of
// them: nothing counts as shared then.
TEST_F(ContainerTest, WithoutWorkplacesNothingIsShared) {
    // ViewsTest puts the count back to 3 after the test.
    setTerminalsCount(0);
    auto system = containerOf(TerminalPtr::create(-1));
    system->insertDevice(device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Keyboard"), 0), false);
    EXPECT_EQ(shown(*system), QStringList{"Keyboard"});
    EXPECT_TRUE(folded(*system).isEmpty());
    // Nothing is folded, so the expander stays hidden.
    EXPECT_TRUE(system->sharedHideout()->isHidden());
    EXPECT_FALSE(system->pictures().first()->hasDeviceOnAllWorkplaces());
}

TEST_F(ContainerTest, TheSystemBlockHidesOutputsWithoutMonitorUntilAskedToShowThem) {
    auto system = containerOf(TerminalPtr::create(-1));
    auto workplace = containerOf(TerminalPtr::create(1));
    // The system outputs have mask 0; the workplace output keeps output()'s default mask 0b1.
    system->insertDevice(output(VideoCard::findOrCreate(801), 1, false, 0), false);
    system->insertDevice(output(VideoCard::findOrCreate(801), 2, true, 0), false);
    workplace->insertDevice(output(VideoCard::findOrCreate(802), 1, false), false);
    const auto hidden = [](const DevContainer& c) {
        QList<bool> result;
        for (DevImage* picture : c.pictures()) {
            if (qobject_cast<DisplayImage*>(picture))
                result << picture->isHidden();
        }
        return result;
    };
    // In the system block, the output without a monitor is hidden and the one with a monitor is
    // shown; the workplace shows its own output even though no monitor is on it.
    EXPECT_EQ(hidden(*system), (QList<bool>{true, false}));
    EXPECT_EQ(hidden(*workplace), QList<bool>{false});
    system->slotShowHideDisplaysWithoutMonitors(true);
    // Asking a workplace not to show them changes nothing, since it never hides its outputs.
    workplace->slotShowHideDisplaysWithoutMonitors(false);
    EXPECT_EQ(hidden(*system), (QList<bool>{false, false}));
    EXPECT_EQ(hidden(*workplace), QList<bool>{false});
    system->slotShowHideDisplaysWithoutMonitors(false);
    EXPECT_EQ(hidden(*system), (QList<bool>{true, false}));
}

TEST_F(ContainerTest, OperationalStateFromTheWorkplacesDevices) {
    const auto kbd = [] { return device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("kbd")); };
    const auto mouse = [] { return device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("mouse")); };
    const auto hid = [] { return device(UUID_DEVINTERFACE_HID, QStringLiteral("hid")); };
    struct Case {
        const char* what;
        DevIfcList devices;
        int state;
        QString text;
    };
    // Shared tail of every text that is not fully operational; each %n is filled with the status
    // of one requirement.
    const QString details = QStringLiteral(
        "\nOperational workplace must contain:\n - connected display%1.\nOperational workplace should have:\n"
        " - keyboard%2,\n  - either mouse%3,\n  - or HID%4.");
    const Case cases[] = {
        {"monitor, keyboard and a HID device", {output(VideoCard::findOrCreate(811), 1, true), kbd(), hid()}, 2,
         QStringLiteral("The workplace looks operational.")},
        {"monitor, keyboard and mouse", {output(VideoCard::findOrCreate(812), 1, true), kbd(), mouse()}, 2,
         QStringLiteral("The workplace looks operational.")},
        {"an output without monitor", {output(VideoCard::findOrCreate(813), 1, false), kbd(), mouse()}, 1,
         QStringLiteral("The workplace is not fully operational.\nIt will start only when you attach display.") +
             details.arg(QStringLiteral(", status: DISCONNECTED"), QStringLiteral(", status: OK"),
                         QStringLiteral(", status: OK"), QStringLiteral("- status: NO HID"))},
        {"no keyboard", {output(VideoCard::findOrCreate(814), 1, true), mouse()}, 1,
         QStringLiteral("The workplace is not fully operational.") +
             details.arg(QStringLiteral(", connected"), QStringLiteral(" - status: NO KEYBOARD"),
                         QStringLiteral(", status: OK"), QStringLiteral("- status: NO HID"))},
        {"no display", {kbd(), mouse(), hid()}, 0,
         QStringLiteral("The workplace is not operational at all.") +
             details.arg(QStringLiteral(" - status: NO DISPLAY"), QStringLiteral(", status: OK"),
                         QStringLiteral(", status: OK"), QStringLiteral(", status: OK"))},
    };
    // Indexed by state: 0 is not usable, 1 is partly usable and 2 is fine, so the "no keyboard"
    // case with state 1 expects TERMINAL_STATE_PARTIALLY_USABLE.
    const QStringList pictures = {":/images/TERMINAL_STATE_NOTUSABLE", ":/images/TERMINAL_STATE_PARTIALLY_USABLE",
                                  ":/images/TERMINAL_STATE_OK"};
    for (const Case& c : cases) {
        // A fresh host for each case owns its view and deletes it when the iteration ends.
        QWidget host;
        auto* view = new TerminalView(&host);
        view->initialize(nullptr, TerminalPtr::create(2), false, 10);
        for (const DevIfcPtr& dev : c.devices)
            view->container()->insertDevice(dev, false);
        ASSERT_TRUE(view->container()->termState().has_value()) << c.what;
        EXPECT_EQ(view->container()->termState()->state, c.state) << c.what;
        EXPECT_EQ(view->stateIndicator()->toolTip(), c.text) << c.what;
        // The container's tool tip is the workplace heading above the same state text.
        EXPECT_EQ(view->container()->toolTip(), QStringLiteral("Workplace 2\n") + c.text) << c.what;
        EXPECT_EQ(view->stateIndicator()->icon().pixmap(32).toImage(), QIcon(pictures[c.state]).pixmap(32).toImage())
            << c.what;
    }

    auto system = containerOf(TerminalPtr::create(-1));
    system->insertDevice(kbd(), false);
    // The system block has no state, so its state text is empty and its tool tip only names the
    // block.
    EXPECT_FALSE(system->termState().has_value());
    EXPECT_EQ(system->termStateText(), QString());
    EXPECT_EQ(system->toolTip(), QStringLiteral("Unassigned and shared devices"));
    EXPECT_TRUE(system->whatsThis().startsWith(QStringLiteral("<b>This is ")));
}

TEST_F(ContainerTest, AWorkplacesHelpTellsItsNameDisplayUserAndAddress) {
    const TerminalPtr terminal = TerminalPtr::create(3);
    terminal->setName(QStringLiteral("3"));
    auto container = containerOf(terminal);
    const QString help = container->whatsThis();
    // A workplace named by its own number, with no devices, reads as having no name and no
    // display.
    EXPECT_TRUE(help.contains(QStringLiteral("Workplace number: 3<br>Workplace name: not set.<br>State: no display<br>"
                                             "User: not assigned<br>IP address: not assigned.<br>")))
        << help.toStdString();

    // The name contains markup, which the help must escape: "<desk>" becomes "&lt;desk&gt;".
    terminal->setName(QStringLiteral("Front <desk>"));
    terminal->domainName = QStringLiteral("OFFICE");
    terminal->userName = QStringLiteral("anna");
    terminal->setIP4Address(QHostAddress(QStringLiteral("10.0.0.7")));
    // An output without a monitor is enough for "has display".
    terminal->addDevice(output(VideoCard::findOrCreate(821), 1, false), false);
    // The help is rebuilt only when the terminal announces a change, so the signal is emitted by
    // hand.
    emit terminal->sigTermStateUpdated();
    EXPECT_TRUE(container->whatsThis().contains(
        QStringLiteral("Workplace name: 'Front &lt;desk&gt;'<br>State: has display<br>User: OFFICE\\anna<br>IP "
                       "address: set 10.0.0.7<br>")))
        << container->whatsThis().toStdString();
}

class TerminalButtonTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        // Clearing the terminals makes terminalByNumber build them afresh from the stored data.
        Terminal::clearTerminals();
        view = new TerminalView(&host);
        // The host owns the view, and through it the button.
        view->initialize(nullptr, Terminal::terminalByNumber(2), false, 10);
        button = view->terminalButton();
    }
    void TearDown() override {
        Terminal::clearTerminals();
        ContainerTest::TearDown();
    }

    // Clicks the button and answers the name dialog.
    void rename(const QString& typed, bool accept = true) {
        QString offered;
        // The dialog opens modally inside click(), so OnModal records the name offered, types the
        // answer and closes the dialog from within that loop.
        OnModal<TerminalNameDialog> answer([&](TerminalNameDialog* dialog) {
            offered = dialog->lineEdit()->text();
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit workplace name"));
            dialog->lineEdit()->setText(typed);
            accept ? dialog->accept() : dialog->reject();
        });
        button->click();
        // click() returns only once the dialog is closed, so the answer must have been given by
        // then.
        EXPECT_TRUE(answer.done());
        lastOffered = offered;
    }

    QWidget host;
    TerminalView* view = nullptr;
    TerminalButton* button = nullptr;
    QString lastOffered;
};

TEST_F(TerminalButtonTest, AClickRenamesTheWorkplaceAndTheNameComesBackAtTheNextStart) {
    const TerminalPtr terminal = Terminal::terminalByNumber(2);
    EXPECT_EQ(button->text(), QStringLiteral("2"));
    rename(QStringLiteral("Reception"));
    EXPECT_EQ(lastOffered, QStringLiteral("2"));
    EXPECT_EQ(button->text(), QStringLiteral("Reception"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Workplace 2: Reception"));
    EXPECT_TRUE(view->container()->whatsThis().contains(QStringLiteral("Workplace name: 'Reception'")));
    // The dialog went when it was answered.
    EXPECT_TRUE(button->findChildren<TerminalNameDialog*>().isEmpty());
    // The new name is written to the program's data file and read back by number.
    EXPECT_EQ(ProgDataFile().getTerminalName(2), QStringLiteral("Reception"));
    Terminal::clearTerminals();
    // After clearing, the terminal is built again and takes its name from that file.
    EXPECT_EQ(Terminal::terminalByNumber(2)->name(), QStringLiteral("Reception"));

    // A cancelled dialog leaves the name as it was.
    rename(QStringLiteral("Ignored"), false);
    EXPECT_EQ(button->text(), QStringLiteral("Reception"));
    rename(QString());
    // An empty name falls back to the workplace number.
    EXPECT_EQ(button->text(), QStringLiteral("2"));
    EXPECT_FALSE(button->isDown());

    TerminalNameDialog dialog(nullptr, QString(40, QLatin1Char('x')));
    // The dialog cuts a 40-character name down to 32.
    EXPECT_EQ(dialog.lineEdit()->text().size(), 32);
}

TEST_F(TerminalButtonTest, TheMenuOffersTheNameAndTheAutomaticLoginAndOpensWhereItWasAskedFor) {
    ASSERT_NE(button->menu(), nullptr);
    QStringList entries;
    for (QAction* action : button->menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Edit name", "Automatic Login..."}));
    // Entry 1 is the automatic login; value() gives null rather than failing if it is missing.
    QAction* login = button->menu()->actions().value(1);
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->whatsThis().contains(QStringLiteral("LightDM"))) << login->whatsThis().toStdString();
    // Its workplace's account dialog is asked for.
    QSignalSpy asked(button, &TerminalButton::sigCallUserLoginChange);
    login->trigger();
    ASSERT_EQ(asked.size(), 1);
    // The signal carries the number of the button's workplace, 2 here and 1 for the view below.
    EXPECT_EQ(asked.first().first().toInt(), 2);
    // Workplace 1's too.
    auto* first = new TerminalView(&host);
    first->initialize(nullptr, Terminal::terminalByNumber(1), false, 10);
    QSignalSpy askedFirst(first->terminalButton(), &TerminalButton::sigCallUserLoginChange);
    first->terminalButton()->menu()->actions().value(1)->trigger();
    ASSERT_EQ(askedFirst.size(), 1);
    EXPECT_EQ(askedFirst.first().first().toInt(), 1);

    host.show();
    const QPoint where = button->mapToGlobal(QPoint(3, 4));
    QPoint shownAt;
    // The menu also runs its own loop, so a timer fired from inside it records where the menu
    // opened and closes it.
    QTimer::singleShot(50, [&] {
        shownAt = button->menu()->pos();
        button->menu()->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 4), where);
    QApplication::sendEvent(button, &event);
    // The menu opens at the global point of the request, not under the button.
    EXPECT_EQ(shownAt, where);

    // Choosing the entry is a rename.
    OnModal<TerminalNameDialog> answer([](TerminalNameDialog* dialog) { dialog->reject(); });
    // Choosing the first entry opens the rename dialog; rejecting it leaves the name as it was.
    button->slotMenuAction(button->menu()->actions().first());
    EXPECT_TRUE(answer.done());
}

TEST_F(TerminalButtonTest, OnlyAChangeOfItsOwnStartedBitTouchesTheButton) {
    button->setCheckable(true);
    // The button is workplace 2's, bit 0b010. This call changes only 0b001, so the button is left
    // as it is.
    button->updateStartedFlag(0b001, 0b000, false);
    EXPECT_TRUE(button->isCheckable());
    // The next two calls change bit 0b010, and the last argument then decides whether the button
    // stays checkable.
    button->updateStartedFlag(0b011, 0b001, true);
    EXPECT_TRUE(button->isCheckable());
    button->updateStartedFlag(0b011, 0b001, false);
    EXPECT_FALSE(button->isCheckable());
}

TEST_F(TerminalButtonTest, AWorkplaceWithAssignedDevicesOrTheFirstOneCannotBeHidden) {
    const TerminalPtr second = Terminal::terminalByNumber(2);
    // Mask 0b010 assigns the keyboard to workplace 2 alone.
    second->addDevice(device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Own keyboard"), 0b010), false);
    {
        // ModalAnswers answers the refusal with Ok and records its title and text.
        ModalAnswers answers({QMessageBox::Ok});
        button->hideTerminal();
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].title, QStringLiteral("Hiding isn't allowed"));
        EXPECT_EQ(answers.seen()[0].text, QStringLiteral("It is not allowed to hide a workplace\nwhich has device assignments"));
    }
    // Hiding was refused, so the workplace stays displayed.
    EXPECT_TRUE(second->displayed);
    second->devices.clear();
    // A keyboard on all three workplaces is shared, not assigned, so it does not stop the hiding.
    second->addDevice(device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Shared keyboard"), 0b111), false);
    button->hideTerminal();
    EXPECT_FALSE(second->displayed);

    auto* first = new TerminalView(&host);
    first->initialize(nullptr, Terminal::terminalByNumber(1), false, 10);
    ModalAnswers answers({QMessageBox::Ok});
    // Workplace 1 is refused even though nothing is assigned to it.
    first->terminalButton()->hideTerminal();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, QStringLiteral("It is not allowed to hidethe main (first) workplace"));
}

}  // namespace
