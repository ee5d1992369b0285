// The Workplaces tab on an X server of the test's own (Xvfb, 1440 x 900), over
// the real engine (its library beside this program), the real service and
// the logind stand-in, on the sample PC (umockdev): a keyboard dragged with
// real pointer input (xdotool) from the System block onto workplace 2's view,
// applied and read back from the service; and pictures of the tab with three
// workplaces in both line splits, saved for people to look at
// (ORVEL_SCREENSHOT_DIR). One case per process.

#include "MockMachine.hpp"
#include "support/ModalAnswers.h"
#include "support/NothingCutOff.h"
#include "support/PrivateXServer.h"
#include "support/QtTestSupport.h"
#include "support/SamplePcPaths.h"
#include "SamplePcWithService.h"
#include "WindowViews.h"

#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "mainwindow/ControlForm.h"
#include "mainwindow/LoginInfo.h"
#include "model/DevEnumerator.h"
#include "morvsvc/MorvSvcProxy.hpp"
#include "views/AccountButton.h"
#include "views/DevContainer.h"
#include "views/DevContainersLayout.h"
#include "views/DevImage.h"
#include "views/DevLayout.h"
#include "views/SharedDevicesHideout.h"
#include "views/TermState.h"
#include "views/TerminalButton.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

using namespace DevClassIds;

namespace {

using samplepc::deviceAt;

using namespace samplepc::paths;

// The typing case's test bed is the program's own (umockdev-wrapper): it
// types on the keyboard's node itself, while the window watches.
std::unique_ptr<MockMachine> machine;

// The cases named "...Twelve..." start with twelve workplaces stored: the
// GeForce on workplace 2, and input devices and a hub stored for workplaces
// that have no graphics card.
bool twelve() { return ::testing::GTEST_FLAG(filter).find("Twelve") != std::string::npos; }

// Stored path, workplace.
const std::vector<std::pair<QString, int>>& twelveStored() {
    static const std::vector<std::pair<QString, int>> stored{
        {kGeForce, 2},
        {kDellKeyboardStored, 4},
        {kHub13 + QStringLiteral("/1-3.2/1-3.2:1.0"), 5},
        {kHub134, 7},
        {kUsb1 + QStringLiteral("/1-1/1-1:1.0"), 11},
    };
    return stored;
}

class SamplePcOnX : public samplepc::Environment {
    void prepare() override {
        if (!std::getenv("UMOCKDEV_DIR")) {
            machine = std::make_unique<MockMachine>();
            machine->addFixture("sample-pc.umockdev");
        }
        server_ = std::make_unique<orvel::test::PrivateXServer>("1440x900x24");
        ASSERT_TRUE(server_->ready());
        qputenv("DISPLAY", QByteArray::fromStdString(server_->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The machine's people, for the account dialog and the service alike.
        const std::string passwd = samplepc::env("ORVEL_TEST_TMP") + "/passwd";
        std::ofstream(passwd) << "root:x:0:0:root:/root:/bin/bash\n"
                                 "alice:x:1000:1000:Alice:/home/alice:/bin/bash\n"
                                 "bob:x:1001:1001:Bob:/home/bob:/bin/bash\n";
        // The domain account as sssd resolves it, for the cases of stored accounts.
        if (withAccounts())
            std::ofstream(passwd, std::ios::app) << "erin@corp.example:x:1002:1002:Erin:/home/erin:/bin/bash\n";
        qputenv("ORVEL_PASSWD_FILE", QByteArray::fromStdString(passwd));
        qputenv("MORVSVC_PASSWD_FILE", QByteArray::fromStdString(passwd));
        const std::string loginDefs = samplepc::env("ORVEL_TEST_TMP") + "/login.defs";
        std::ofstream(loginDefs) << "UID_MIN\t\t\t 1000\n";
        qputenv("ORVEL_LOGIN_DEFS", QByteArray::fromStdString(loginDefs));
        qputenv("MORVSVC_LOGIN_DEFS", QByteArray::fromStdString(loginDefs));
        // ALSA's status files of the sound cards' test bed, for the case that
        // has them.
        std::filesystem::copy(ORVEL_FIXTURES_DIR "/asound", samplepc::env("ORVEL_ASOUND_ROOT"),
                              std::filesystem::copy_options::recursive);
    }
    // The Dell keyboard is free: it starts in the System block. The cases
    // named "...Demo..." start as the program does after the demo stored its
    // two workplaces: the GeForce, the hub 1-3 with everything on it and the
    // receiver's keyboard on workplace 2.
    static bool withAccounts() { return ::testing::GTEST_FLAG(filter).find("WithAccounts") != std::string::npos; }
    std::string configText() const override {
        // Twelve workplaces: the GeForce and the hub 1-3 on workplace 2, the
        // receiver's keyboard on 5, which has no card; accounts on 1, 2, 3 (a
        // name with a line break) and 12.
        if (twelve() && withAccounts()) {
            return R"({"Devices":[{"Path":")" + kGeForce.toStdString() + R"(","StationsMask":2},{"Path":")" +
                   kHub13.toStdString() + R"(","StationsMask":2},{"Path":")" +
                   (kUsb1 + QStringLiteral("/1-1/1-1:1.0")).toStdString() +
                   R"(","StationsMask":16}],"Terminals":[{"index":1,"DefaultUserName":"alice"},)"
                   R"({"index":2,"DefaultUserName":"bob"},{"index":3,"DefaultUserName":"bob\nx"},)"
                   R"({"index":12,"DefaultUserName":"bob"}],"MaxTerminals":12,"ServiceEnabled":1})";
        }
        // The demo's devices, with the accounts an administrator stored.
        if (withAccounts()) {
            return R"({"Devices":[{"Path":")" + kGeForce.toStdString() + R"(","StationsMask":2},{"Path":")" +
                   kHub13.toStdString() + R"(","StationsMask":2}],"Terminals":[)"
                   R"({"index":1,"DefaultUserName":"alice"},)"
                   R"({"index":2,"DefaultUserName":"erin","DefaultDomainName":"corp.example"}],)"
                   R"("MaxTerminals":2,"ServiceEnabled":1})";
        }
        if (twelve()) {
            QStringList devices;
            for (const auto& [path, workplace] : twelveStored())
                devices << QStringLiteral(R"({"Path":"%1","StationsMask":%2})").arg(path).arg(1u << (workplace - 1));
            QStringList entries;
            for (int n = 1; n <= 12; ++n)
                entries << QStringLiteral(R"({"index":%1})").arg(n);
            return QStringLiteral(R"({"Devices":[%1],"Terminals":[%2],"MaxTerminals":12,"ServiceEnabled":1})")
                .arg(devices.join(QLatin1Char(',')), entries.join(QLatin1Char(',')))
                .toStdString();
        }
        if (::testing::GTEST_FLAG(filter).find("Demo") != std::string::npos) {
            const auto device = [](const QString& path) {
                return R"({"Path":")" + path.toStdString() + R"(","StationsMask":2})";
            };
            return R"({"Devices":[)" + device(kGeForce) + "," + device(kHub13) + "," +
                   device(kUsb1 + QStringLiteral("/1-1/1-1:1.0")) + R"(],"MaxTerminals":2,"ServiceEnabled":1})";
        }
        return R"({"Devices":[{"Path":")" + kDellKeyboardStored.toStdString() +
               R"(","StationsMask":0}],"MaxTerminals":3,"ServiceEnabled":false})";
    }
    void ready() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // All workplaces start, so all their views show.
        int code = 0;
        ASSERT_EQ(GuiDataStore::writeStartStationsMask(twelve() ? 0xfff : 0b111, &code), "") << code;
    }
    // The application's X connection goes before its server does.
    void finish() override {
        delete qApp;
        server_.reset();
        machine.reset();
    }

    std::unique_ptr<orvel::test::PrivateXServer> server_;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SamplePcOnX);

class WorkplacesOnX : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<ControlForm>(nullptr);
        window->move(0, 0);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The first device of the class whose path begins so.
    static DevIfcPtr deviceBelow(const QString& prefix, const QUuid& classGuid) {
        for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(classGuid)) {
            if (dev->path().startsWith(prefix))
                return dev;
        }
        return DevIfcPtr();
    }
    DevContainer* container(int number) const { return windowviews::containerOf(*window, number); }
    QWidget* viewOf(int number) const { return windowviews::viewOf(*window, number); }
    DevImage* pictureIn(int number, const DevIfcPtr& dev) const { return windowviews::pictureIn(*window, number, dev); }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QTest::qWait(40);
    }
    void save(const QString& name) {
        settle();
        // A picture still flashing is taken as it is.
        (void)QTest::qWaitFor([this] {
            for (DevImage* picture : window->findChildren<DevImage*>()) {
                if (picture->insertFlashCountdown() != 0)
                    return false;
            }
            return true;
        });
        saveShot(window->grab(), name);
        expectNothingCutOff(*window, name);
        expectPicturesByKind(name);
    }

    // In every view each picture has its size type's size, and the kinds
    // follow the kind table line by line: no picture stands above one that
    // the table puts before it, and a picture of a later group begins below.
    void expectPicturesByKind(const QString& name) const {
        for (DevContainer* container : window->findChildren<DevContainer*>()) {
            if (!container->isVisibleTo(window.get()))
                continue;
            QList<DevImage*> shown;
            for (DevImage* picture : container->pictures()) {
                if (picture->isVisibleTo(container))
                    shown << picture;
            }
            for (DevImage* picture : shown) {
                // The expander shows no device and takes the width its button needs.
                if (!qobject_cast<SharedDevicesHideout*>(picture)) {
                    EXPECT_EQ(picture->size(), DevImage::cellsOf(picture->sizeType()) * container->zoom())
                        << name.toStdString() << " " << picture->toolTipText().toStdString();
                }
                for (DevImage* later : shown) {
                    const DevLayout::DevOrderInfo a = DevLayout::orderInfo(picture);
                    const DevLayout::DevOrderInfo b = DevLayout::orderInfo(later);
                    if (a.order >= b.order)
                        continue;
                    const std::string what = name.toStdString() + " " + picture->toolTipText().toStdString() +
                                             " before " + later->toolTipText().toStdString();
                    EXPECT_GE(later->y(), picture->y()) << what;
                    if (a.group != b.group) {
                        EXPECT_GE(later->y(), picture->y() + picture->height()) << what;
                    }
                }
            }
        }
    }

    // Presses the pointer at `from`, moves it in steps to `to`, holds it
    // there for `holdSeconds` and lets go, by real X events.
    static void startRealDrag(QProcess& xdotool, const QPoint& from, const QPoint& to, double holdSeconds = 0.3) {
        const auto at = [](const QPoint& p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
        QStringList script = QStringList{"mousemove"} + at(from) + QStringList{"sleep", "0.2", "mousedown", "1"};
        for (int step = 1; step <= 6; ++step) {
            const QPoint p = from + (to - from) * step / 6;
            script += QStringList{"sleep", "0.15", "mousemove"} + at(p);
        }
        script += QStringList{"sleep", "0.3", "mousemove"} + at(to + QPoint(1, 1)) +
                  QStringList{"sleep", QString::number(holdSeconds), "mouseup", "1"};
        xdotool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), script);
    }
    static QPixmap grabScreen() { return QGuiApplication::primaryScreen()->grabWindow(0); }
    static void saveShot(const QPixmap& shot, const QString& name) {
        QDir().mkpath(QStringLiteral(ORVEL_SCREENSHOT_DIR));
        const QString path = QStringLiteral(ORVEL_SCREENSHOT_DIR "/") + name;
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }

    std::unique_ptr<ControlForm> window;
};

// The pointer is pressed on the keyboard's picture, moved in steps to the
// middle of workplace 2's view and let go there, by real X events.
TEST_F(WorkplacesOnX, AKeyboardDraggedFromTheSystemBlockToWorkplace2IsStoredThereOnApply) {
    const DevIfcPtr keyboard = deviceAt(kDellKeyboard);
    ASSERT_TRUE(keyboard);
    DevImage* picture = pictureIn(-1, keyboard);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(pictureIn(2, keyboard), nullptr);
    const QPoint from = picture->mapToGlobal(picture->rect().center());
    DevContainer* target = container(2);
    const QPoint to = target->mapToGlobal(QPoint(target->width() / 2, target->height() - 12));
    QProcess xdotool;
    startRealDrag(xdotool, from, to);
    ASSERT_TRUE(xdotool.waitForStarted());
    const bool moved = QTest::qWaitFor(
        [&] { return xdotool.state() == QProcess::NotRunning && pictureIn(2, keyboard) != nullptr; }, 15000);
    ASSERT_TRUE(moved) << xdotool.readAllStandardError().toStdString();
    EXPECT_EQ(pictureIn(-1, keyboard), nullptr);
    EXPECT_EQ(keyboard->ownStationMask(), 0b10u);

    auto* apply = window->findChild<QPushButton*>(QStringLiteral("applyBtn"));
    ASSERT_TRUE(apply->isEnabled());
    {
        ModalAnswers answers({QMessageBox::Close});
        apply->click();
        EXPECT_EQ(answers.titles(), QStringList{"Reminder"});
    }
    EXPECT_FALSE(apply->isEnabled());

    com::tavolab::MorvSvcProxy client;
    const QJsonObject config = QJsonDocument::fromJson(QByteArray::fromStdString(client.read_config())).object();
    std::int64_t mask = -1;
    for (const QJsonValue& device : config.value(QStringLiteral("Devices")).toArray()) {
        if (device[QStringLiteral("Path")].toString() == kDellKeyboardStored)
            mask = device[QStringLiteral("StationsMask")].toInt();
    }
    EXPECT_EQ(mask, 0b10);
}

// A right-click on workplace 2's name and "Automatic Login..." chosen from its
// menu, by real X events, open the account dialog of workplace 2. The
// account chosen there shows beside the workplace's name with the accounts
// picture, Apply stores it, and a shutdown started elsewhere has the service
// write it into LightDM's drop-in for workplace 2's seat.
TEST_F(WorkplacesOnX, AnAccountChosenFromTheWorkplaceMenuOfTheDemoShowsInTheViewAndReachesLightDm) {
    DevImage::setSecondsToFlashInsertedDevice(0);
    QWidget* view = viewOf(2);
    auto* user = view->findChild<QPushButton*>(QStringLiteral("terminalUser"));
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->isVisible());
    auto* name = view->findChild<TerminalButton*>();
    ASSERT_NE(name, nullptr);

    // Each step as soon as what it needs is up: the menu, then the dialog.
    QProcess rightClick;
    QProcess entryClick;
    QStringList entries;
    QString dialogTitle;
    QPixmap menuShot;
    // The menu is painted on its first expose: the shot waits one tick more.
    int menuExposedTicks = 0;
    QTimer steps;
    steps.setInterval(20);
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            menu && menu->isVisible() && entryClick.state() == QProcess::NotRunning && entries.isEmpty()) {
            if (!menu->windowHandle() || !menu->windowHandle()->isExposed() || ++menuExposedTicks < 2)
                return;
            for (QAction* action : menu->actions())
                entries << action->text();
            QAction* login = menu->actions().value(1);
            if (!login)
                return;
            menuShot = grabScreen();
            const QPoint at = menu->mapToGlobal(menu->actionGeometry(login).center());
            entryClick.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                             {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2", "click",
                              "1"});
            return;
        }
        auto* dialog = qobject_cast<LoginInfo*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        steps.stop();
        dialogTitle = dialog->windowTitle();
        auto* accounts = dialog->findChild<QComboBox*>(QStringLiteral("localUserName"));
        accounts->setCurrentIndex(accounts->findText(QStringLiteral("alice")));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    steps.start();
    const QPoint at = name->mapToGlobal(name->rect().center());
    rightClick.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                     {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2", "click", "3"});
    ASSERT_TRUE(rightClick.waitForStarted());
    auto* apply = window->findChild<QPushButton*>(QStringLiteral("applyBtn"));
    const bool chosen = QTest::qWaitFor([&] { return !steps.isActive() && apply->isEnabled(); }, 20000);
    steps.stop();
    ASSERT_TRUE(chosen) << "menu entries: " << entries.join(", ").toStdString()
                        << "; xdotool: " << rightClick.readAllStandardError().toStdString()
                        << entryClick.readAllStandardError().toStdString();
    EXPECT_EQ(entries, (QStringList{"Edit name", "Automatic Login..."}));
    EXPECT_EQ(dialogTitle, QStringLiteral("User Account. Workplace 2"));
    saveShot(menuShot, QStringLiteral("workplace-menu-automatic-login.png"));

    // The account beside the workplace's name, with the accounts picture.
    settle();
    EXPECT_EQ(Terminal::terminalByNumber(2)->userName, QStringLiteral("alice"));
    EXPECT_TRUE(user->isVisible());
    EXPECT_EQ(user->text(), QStringLiteral("alice"));
    const QImage accountsPicture =
        SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/users.png")).pixmap(16, 16).toImage();
    EXPECT_EQ(user->icon().pixmap(16, 16).toImage(), accountsPicture);
    const QRect header(name->mapTo(view, QPoint()), name->size());
    const QRect account(user->mapTo(view, QPoint()), user->size());
    EXPECT_EQ(account.top(), header.top());
    EXPECT_GE(account.left(), header.right());
    EXPECT_TRUE(view->rect().contains(account));
    EXPECT_FALSE(viewOf(1)->findChild<QPushButton*>(QStringLiteral("terminalUser"))->isVisible());
    save(QStringLiteral("workplace-automatic-login.png"));

    {
        ModalAnswers answers({QMessageBox::Close});
        apply->click();
    }
    EXPECT_FALSE(apply->isEnabled());
    QString stored;
    for (const QJsonValue& entry :
         QJsonDocument::fromJson(samplepc::storedConfigText()).object().value(QStringLiteral("Terminals")).toArray()) {
        if (entry[QStringLiteral("index")].toInt() == 2)
            stored = entry[QStringLiteral("DefaultUserName")].toString();
    }
    EXPECT_EQ(stored, QStringLiteral("alice"));

    // The multiseat mode is on: the seats of the next start get the account.
    samplepc::Environment::service->logind().control().emitPrepareForShutdown(true);
    orvel::test::ChildProcess& service = samplepc::Environment::service->service();
    ASSERT_EQ(service.wait(), 0) << service.output();
    std::ifstream dropIn(samplepc::env("MORVSVC_LIGHTDM_DIR") + "/60-morvsvc-seats.conf");
    std::stringstream text;
    text << dropIn.rdbuf();
    EXPECT_NE(text.str().find("\n[Seat:seat1]\nautologin-user=alice\nautologin-user-timeout=0\n"), std::string::npos)
        << text.str();
    EXPECT_EQ(text.str().find("seat0"), std::string::npos) << text.str();
}

// The program as it starts after the demo stored its configuration: every
// workplace's lamp and tool tip tell its state from the first paint on, before
// any poll, and stay so.
TEST_F(WorkplacesOnX, AWorkplaceOfTheDemoShowsItsStateFromTheFirstPaint) {
    const auto stateOf = [this](int n) { return container(n)->termState()->state; };
    const auto lampOf = [this](int n) { return viewOf(n)->findChild<QAbstractButton*>(QStringLiteral("terminalStateIndicator")); };
    for (int n : {1, 2}) {
        // What is shown is what the workplace's devices give.
        EXPECT_EQ(stateOf(n), TermState::compute(container(n)->devices()).state) << n;
    }
    EXPECT_EQ(stateOf(2), 2);
    ASSERT_NE(lampOf(2), nullptr);
    EXPECT_EQ(lampOf(2)->toolTip(), QStringLiteral("The workplace looks operational."));
    EXPECT_TRUE(container(2)->toolTip().endsWith(QStringLiteral("The workplace looks operational.")));
    DevImage::setSecondsToFlashInsertedDevice(0);
    save(QStringLiteral("workplaces-demo-first-paint.png"));
    // Polls come and go; the state stays.
    QTest::qWait(2500);
    EXPECT_EQ(stateOf(2), 2);
    EXPECT_EQ(lampOf(2)->toolTip(), QStringLiteral("The workplace looks operational."));
}

// The Dell keyboard sits on the hub 1-3, which belongs to workplace 2: a real
// drag of it onto workplace 1 is refused, and the reason names the hub; the
// keyboard stays, nothing is stored, nothing is left to apply.
TEST_F(WorkplacesOnX, AKeyboardOnTheDemosHubOfWorkplace2IsNotDraggedAway) {
    const DevIfcPtr keyboard = deviceAt(kDellKeyboard);
    const DevIfcPtr hub = deviceAt(kHub13);
    ASSERT_TRUE(keyboard && hub);
    DevImage* picture = pictureIn(2, keyboard);
    ASSERT_NE(picture, nullptr);
    const std::uint32_t ownMask = keyboard->ownStationMask();
    const QByteArray storedBefore = samplepc::storedConfigText();
    DevContainer* target = container(1);
    // The refusal, and the screen while it is shown: taken inside the drag,
    // with the pointer held over workplace 1.
    QStringList refusals;
    QPixmap shot;
    QString tipShown;
    QObject::connect(target, &DevContainer::sigDragEnterError, target, [&](const QString& text) {
        if (text.isEmpty() || !refusals.isEmpty())
            return;
        refusals << text;
        QTimer::singleShot(400, target, [&] {
            shot = grabScreen();
            tipShown = QToolTip::isVisible() ? QToolTip::text() : QString();
        });
    });
    QProcess xdotool;
    startRealDrag(xdotool, picture->mapToGlobal(picture->rect().center()),
                  target->mapToGlobal(QPoint(target->width() / 2, target->height() / 2)), 1.2);
    ASSERT_TRUE(xdotool.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 15000));
    settle();

    const QString reason = "Device " + keyboard->name() + " is imposible to move to workplace\n" + keyboard->name() +
                           " is plugged into " + hub->name() +
                           ", which takes it to workplace 2. Move the hub, or share the hub with all workplaces first.";
    EXPECT_EQ(refusals, QStringList{reason});
    EXPECT_EQ(tipShown, reason);
    EXPECT_NE(pictureIn(2, keyboard), nullptr);
    EXPECT_EQ(pictureIn(1, keyboard), nullptr);
    EXPECT_EQ(keyboard->stationMask(), 0b10u);
    EXPECT_EQ(keyboard->ownStationMask(), ownMask);
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("applyBtn"))->isEnabled());
    EXPECT_EQ(samplepc::storedConfigText(), storedBefore);
    ASSERT_FALSE(shot.isNull());
    saveShot(shot, QStringLiteral("workplaces-drag-refused.png"));
}

// A key pressed and let go on an input node, as the kernel reports it; a
// full node drops the stroke.
void typeKey(int node) {
    const auto event = [](std::uint16_t type, std::uint16_t code, std::int32_t value) {
        input_event e{};
        e.type = type;
        e.code = code;
        e.value = value;
        return e;
    };
    const input_event stroke[] = {event(EV_KEY, KEY_A, 1), event(EV_SYN, SYN_REPORT, 0), event(EV_KEY, KEY_A, 0),
                                  event(EV_SYN, SYN_REPORT, 0)};
    [[maybe_unused]] const ssize_t written = ::write(node, stroke, sizeof stroke);
}

// Somebody types on the Dell keyboard (keys written to its node from when
// the window shows it until the test has seen the sign): the keyboard's
// picture and that of the hub 1-3 above it show the detect sign while the
// keys come, and lose it half a second after the last; the other keyboards
// never show it.
TEST_F(WorkplacesOnX, AKeyPressedOnAKeyboardShowsTheDetectSignOnItAndItsHub) {
    ASSERT_TRUE(machine) << "run under umockdev-wrapper: the case types on a test bed of its own";
    const int node = machine->nodeFd("/dev/input/event6");
    ASSERT_GE(node, 0);
    ASSERT_EQ(::fcntl(node, F_SETFL, ::fcntl(node, F_GETFL) | O_NONBLOCK), 0);
    QTimer typing;
    typing.setInterval(100);
    QObject::connect(&typing, &QTimer::timeout, [node] { typeKey(node); });
    const DevIfcPtr keyboard = deviceAt(kDellKeyboard);
    const DevIfcPtr hub = deviceAt(kHub13);
    ASSERT_TRUE(keyboard && hub);
    // The hub is shared by all workplaces: its picture shows once the hidden
    // shared devices are.
    for (SharedDevicesHideout* hideout : window->findChildren<SharedDevicesHideout*>()) {
        if (hideout->isVisible() && !hideout->isExpanded())
            hideout->findChild<QAbstractButton*>()->click();
    }
    settle();
    const auto pictureOf = [this](const DevIfcPtr& dev) -> DevImage* {
        for (DevImage* picture : window->findChildren<DevImage*>()) {
            if (picture->isVisible() && !qobject_cast<SharedDevicesHideout*>(picture) &&
                picture->showsDevice(dev.data()))
                return picture;
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureOf(hub) != nullptr; }, 5000));
    DevImage* keyboardPicture = pictureOf(keyboard);
    DevImage* hubPicture = pictureOf(hub);
    ASSERT_NE(keyboardPicture, nullptr);
    ASSERT_NE(hubPicture, nullptr);
    QList<DevIfcPtr> others;
    for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(UUID_DEVINTERFACE_KEYBOARD)) {
        if (dev != keyboard)
            others << dev;
    }
    ASSERT_FALSE(others.isEmpty());
    bool anotherActive = false;
    for (const DevIfcPtr& other : others) {
        DevIfc* dev = other.data();
        QObject::connect(dev, &DevIfc::sigActivityChanged, window.get(),
                         [&anotherActive, dev] { anotherActive = anotherActive || dev->active(); });
    }
    const auto onScreen = [](QWidget* widget) {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, widget->mapToGlobal(QPoint()).x(), widget->mapToGlobal(QPoint()).y(), widget->width(),
                         widget->height())
            .toImage();
    };

    DevImage::setSecondsToFlashInsertedDevice(0);
    typing.start();
    bool keyboardSeen = false;
    bool hubSeen = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            keyboardSeen = keyboardSeen || keyboard->active();
            hubSeen = hubSeen || hub->active();
            return keyboard->active() && hub->active();
        },
        30000))
        << "keyboard seen active: " << keyboardSeen << ", hub: " << hubSeen;
    settle();
    const QImage keyboardActive = onScreen(keyboardPicture);
    const QImage hubActive = onScreen(hubPicture);
    saveShot(grabScreen(), QStringLiteral("workplaces-keyboard-touched.png"));

    typing.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keyboard->active() && !hub->active(); }, 30000));
    settle();
    const auto differingPixels = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < qMin(a.height(), b.height()); ++y) {
            for (int x = 0; x < qMin(a.width(), b.width()); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        }
        return count;
    };
    // The sign is a mark of its own, not a shade of the picture.
    EXPECT_GT(differingPixels(keyboardActive, onScreen(keyboardPicture)), 30);
    EXPECT_GT(differingPixels(hubActive, onScreen(hubPicture)), 30);
    EXPECT_FALSE(anotherActive);
}

// The GeForce's DP output, dragged by real pointer input onto workplace 2,
// takes the card's other output and its HDMI audio along, as a hub takes what
// is plugged into it; the onboard card stays. Apply stores all of them there.
// Dragged on its own afterwards, the HDMI audio goes alone. The picture of
// workplace 2 holding the card's monitors and sound is saved.
TEST_F(WorkplacesOnX, AGraphicsCardsMonitorDraggedToWorkplace2TakesTheCardsSoundAlong) {
    const DevIfcPtr dp = deviceAt(kGeForceDp);
    const DevIfcPtr dvi = deviceAt(kGeForce + QStringLiteral("/drm/card1/card1-DVI-D-1"));
    const DevIfcPtr hdmi = deviceAt(kHdmiAudio);
    const DevIfcPtr onboard = deviceAt(kOnboardAudio);
    ASSERT_TRUE(dp && dvi && hdmi && onboard);
    for (const DevIfcPtr& dev : {dp, dvi, hdmi, onboard})
        ASSERT_NE(pictureIn(1, dev), nullptr) << dev->path().toStdString();
    // The audio says whose it is; the onboard card, playing, goes by ALSA's
    // short name.
    EXPECT_EQ(pictureIn(1, hdmi)->toolTipText(),
              QStringLiteral("Sound card: GP107GL High Definition Audio Controller\n"
                             "Sound of the graphics card PH-GTX1050TI-4G (Workplace: 1)"));
    EXPECT_EQ(pictureIn(1, onboard)->toolTipText(), QStringLiteral("Sound card: HDA Intel PCH\n(Active) (Workplace: 1)"));

    const auto realDrag = [this](const DevIfcPtr& dev, int from, int to) {
        DevImage* picture = pictureIn(from, dev);
        DevContainer* target = container(to);
        QProcess xdotool;
        startRealDrag(xdotool, picture->mapToGlobal(picture->rect().center()),
                      target->mapToGlobal(QPoint(target->width() / 2, target->height() - 12)));
        EXPECT_TRUE(xdotool.waitForStarted());
        const bool moved = QTest::qWaitFor(
            [&] { return xdotool.state() == QProcess::NotRunning && pictureIn(to, dev) != nullptr; }, 15000);
        EXPECT_TRUE(moved) << xdotool.readAllStandardError().toStdString();
        settle();
        return moved;
    };
    ASSERT_TRUE(realDrag(dp, 1, 2));
    for (const DevIfcPtr& dev : {dp, dvi, hdmi}) {
        EXPECT_NE(pictureIn(2, dev), nullptr) << dev->path().toStdString();
        EXPECT_EQ(pictureIn(1, dev), nullptr) << dev->path().toStdString();
        EXPECT_EQ(dev->ownStationMask(), 0b10u) << dev->path().toStdString();
    }
    EXPECT_NE(pictureIn(1, onboard), nullptr);
    EXPECT_EQ(onboard->ownStationMask(), 0b1u);
    save(QStringLiteral("workplaces-graphics-card-with-its-sound.png"));

    auto* apply = window->findChild<QPushButton*>(QStringLiteral("applyBtn"));
    ASSERT_TRUE(apply->isEnabled());
    {
        ModalAnswers answers({QMessageBox::Close});
        apply->click();
    }
    EXPECT_EQ(samplepc::storedMask(kGeForce), 0b10u);
    EXPECT_EQ(samplepc::storedMask(kHdmiAudio), 0b10u);
    EXPECT_EQ(samplepc::storedMask(kOnboardAudio), 0b1u);

    // On its own it goes alone.
    ASSERT_TRUE(realDrag(hdmi, 2, 1));
    EXPECT_EQ(pictureIn(2, hdmi), nullptr);
    EXPECT_EQ(hdmi->ownStationMask(), 0b1u);
    EXPECT_NE(pictureIn(2, dp), nullptr);
    EXPECT_NE(pictureIn(2, dvi), nullptr);
    EXPECT_EQ(dp->ownStationMask(), 0b10u);
}

// Switched on for a later reboot, the button at once offers to switch off,
// and Reboot system shows.
TEST_F(WorkplacesOnX, TheMultiseatSwitchShowsTheModeItSet) {
    auto* modeSwitch = window->findChild<QPushButton*>(QStringLiteral("startAfterReboot"));
    auto* reboot = window->findChild<QPushButton*>(QStringLiteral("rebootButton"));
    ASSERT_FALSE(modeSwitch->isChecked());
    ASSERT_FALSE(reboot->isVisible());
    {
        ModalAnswers answers({QMessageBox::No});
        modeSwitch->click();
        EXPECT_EQ(answers.titles(), QStringList{"How to perform operation?"});
    }
    EXPECT_TRUE(modeSwitch->isChecked());
    EXPECT_EQ(modeSwitch->text(), QStringLiteral("Disable ") + Brand::brandNameUpper());
    EXPECT_TRUE(reboot->isVisible());
    DevImage::setSecondsToFlashInsertedDevice(0);
    save(QStringLiteral("workplaces-switched-on-for-the-next-reboot.png"));
}

// Workplace 1 keeps the integrated graphics and the wireless set and takes
// the GeForce's DVI output; workplace 2 its DP output with the keyboard and
// mouse on the hub; workplace 3 the keyboard and mouse on the hub below it,
// and no display yet.
TEST_F(WorkplacesOnX, ThreeWorkplacesInGreedyAndEvenLines) {
    const struct {
        DevIfcPtr dev;
        std::uint32_t mask;
    } assignments[] = {
        {deviceBelow(kGeForce + QStringLiteral("/drm/card1/card1-DVI"), UUID_DEVINTERFACE_DISPLAY_ADAPTER), 0b1},
        {deviceBelow(kGeForce + QStringLiteral("/drm/card1/card1-DP"), UUID_DEVINTERFACE_DISPLAY_ADAPTER), 0b10},
        {deviceAt(kDellKeyboard), 0b10},
        {deviceBelow(kHub13 + QStringLiteral("/1-3.2/"), UUID_DEVINTERFACE_MOUSE), 0b10},
        {deviceAt(kHub13 + QStringLiteral("/1-3.4")), 0b100},
    };
    // The pictures flash once, so that the shots show them at rest.
    DevImage::setSecondsToFlashInsertedDevice(0);
    for (const auto& a : assignments) {
        ASSERT_TRUE(a.dev);
        window->slotDevConfigChanged(a.dev, a.mask, false);
    }
    for (int n : {1, 2, 3})
        ASSERT_FALSE(viewOf(n)->isHidden()) << n;
    EXPECT_EQ(container(1)->termState()->state, 2);
    EXPECT_EQ(container(2)->termState()->state, 2);
    EXPECT_EQ(container(3)->termState()->state, 0);

    // Greedy: the second workplace still fits beside the first, the third
    // does not.
    save(QStringLiteral("workplaces-greedy.png"));
    EXPECT_EQ(viewOf(2)->y(), viewOf(1)->y());
    EXPECT_GT(viewOf(3)->y(), viewOf(1)->y());

    // Even: the wide first workplace alone, the two others together.
    DevContainersLayout::evenLayout = true;
    window->fitToScreen();
    save(QStringLiteral("workplaces-even.png"));
    DevContainersLayout::evenLayout = false;
    EXPECT_GT(viewOf(2)->y(), viewOf(1)->y());
    EXPECT_EQ(viewOf(3)->y(), viewOf(2)->y());
    // Every view lies inside the window.
    for (int n : {1, 2, 3}) {
        const QRect view(viewOf(n)->mapTo(window.get(), QPoint(0, 0)), viewOf(n)->size());
        EXPECT_TRUE(window->rect().contains(view)) << n;
    }
}

// At the program's smallest size and a little above it, every workplace
// view shown can be scrolled to and shows its whole header there, and no
// device shows on another view than the one of its workplace.
class SmallWindowOnX : public WorkplacesOnX {
protected:
    void expectEveryWorkplaceReachable(const QString& shotPrefix) {
        DevImage::setSecondsToFlashInsertedDevice(0);
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("workplacesScroll"));
        ASSERT_NE(scroll, nullptr);
        const int workplaces = Terminal::workplaceCount();
        for (const QSize size : {window->minimumSize(), QSize(900, 600)}) {
            SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
            window->resize(size);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }));
            settle();
            int shown = 0;
            for (int n = 1; n <= workplaces; ++n) {
                QWidget* view = viewOf(n);
                if (view->isHidden())
                    continue;
                ++shown;
                auto* header = view->findChild<QWidget*>(QStringLiteral("commands"));
                auto* name = view->findChild<TerminalButton*>(QStringLiteral("workplaceName"));
                scroll->ensureWidgetVisible(header, 0, 0);
                QCoreApplication::processEvents();
                const QRect inViewport(header->mapTo(scroll->viewport(), QPoint(0, 0)), header->size());
                EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport))
                    << "workplace " << n << " header at " << inViewport.x() << "," << inViewport.y() << " "
                    << inViewport.width() << "x" << inViewport.height();
                // The view holds its header whole, and the name button the
                // room its text needs.
                EXPECT_TRUE(view->rect().contains(QRect(header->mapTo(view, QPoint(0, 0)), header->size()))) << n;
                EXPECT_GE(header->height(), header->minimumSizeHint().height()) << n;
                EXPECT_GE(name->width(), name->minimumSizeHint().width()) << n;
            }
            EXPECT_GE(shown, 2);
            scroll->ensureVisible(0, 0);
            save(QStringLiteral("%1-%2x%3.png").arg(shotPrefix).arg(size.width()).arg(size.height()));
        }
    }
};

TEST_F(SmallWindowOnX, EveryWorkplaceOfTheSamplePcCanBeScrolledToWithItsHeaderWhole) {
    expectEveryWorkplaceReachable(QStringLiteral("workplaces-small"));
}

TEST_F(SmallWindowOnX, EveryOneOfTwelveWorkplacesCanBeScrolledToWithItsHeaderWhole) {
    ASSERT_EQ(Terminal::workplaceCount(), 12);
    expectEveryWorkplaceReachable(QStringLiteral("workplaces-twelve"));
    // A stored device shows on the view of its workplace, when that is
    // shown, and on no other.
    for (const auto& [path, workplace] : twelveStored()) {
        for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(QUuid())) {
            if (!dev->path().startsWith(path))
                continue;
            for (int n = -1; n <= 12; ++n) {
                if (n == 0 || !container(n) || viewOf(n)->isHidden() || !pictureIn(n, dev))
                    continue;
                EXPECT_EQ(n, workplace) << dev->path().toStdString() << " stored for workplace " << workplace;
            }
        }
    }
}

// Keys of the X server's own keyboard (xdotool): Tab from the tabs to
// workplace 2's "≡", Space opens its menu, Escape closes it; Shift+F10 and
// the Menu key on the keyboard's picture open the device menu at the
// picture, with the move to workplace 2 in it: the Menu key, which X turns
// into a context menu itself, opens one menu, not two.
TEST_F(WorkplacesOnX, RealKeysReachAWorkplacesMenuAndAPicturesMenu) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty());
    const auto key = [&xdotool](const char* keys) {
        return QProcess::execute(xdotool, {QStringLiteral("key"), QString::fromLatin1(keys)}) == 0;
    };
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow(); }));
    window->findChild<QTabBar*>()->setFocus(Qt::TabFocusReason);
    QWidget* menuButton = viewOf(2)->findChild<QWidget*>(QStringLiteral("terminalToolButton"));
    for (int i = 0; i < 60 && QApplication::focusWidget() != menuButton; ++i) {
        QWidget* before = QApplication::focusWidget();
        ASSERT_TRUE(key("Tab"));
        ASSERT_TRUE(QTest::qWaitFor([before] { return QApplication::focusWidget() != before; }));
    }
    ASSERT_EQ(QApplication::focusWidget(), menuButton);
    saveShot(window->grab(), QStringLiteral("workplaces-keyboard-focus-on-menu-button.png"));
    ASSERT_TRUE(key("space"));
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    EXPECT_TRUE(qobject_cast<QMenu*>(QApplication::activePopupWidget())->actions().size() >= 2);
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));

    DevImage* picture = pictureIn(-1, deviceAt(kDellKeyboard));
    ASSERT_NE(picture, nullptr);
    for (const char* keys : {"shift+F10", "Menu"}) {
        SCOPED_TRACE(keys);
        picture->setFocus(Qt::TabFocusReason);
        if (QByteArray(keys) == "Menu")
            saveShot(window->grab(), QStringLiteral("workplaces-keyboard-focus-on-picture.png"));
        int menus = 0;
        QStringList entries;
        QPoint at;
        QTimer watch;
        watch.setInterval(5);
        QPointer<QMenu> seen;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || menu == seen)
                return;
            seen = menu;
            ++menus;
            at = menu->pos();
            for (QAction* action : menu->actions())
                entries << action->text();
            menu->close();
        });
        watch.start();
        ASSERT_TRUE(key(keys));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menus > 0 && QApplication::activePopupWidget() == nullptr; }));
        watch.stop();
        EXPECT_EQ(menus, 1);
        EXPECT_TRUE(entries.contains("Move to workplace 2")) << entries.join(", ").toStdString();
        EXPECT_TRUE(QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size()).contains(at));
    }
}

// The same tab in German, the language with the longest texts: the window as
// it comes back after the restart that a change of language makes.
class WorkplacesOnXInGerman : public WorkplacesOnX {
protected:
    void SetUp() override {
        ASSERT_TRUE(MiscUtils::selectLocale(QStringLiteral("de")));
        WorkplacesOnX::SetUp();
    }
    void TearDown() override {
        window.reset();
        MiscUtils::selectLocale(QStringLiteral("en"));
    }
};

TEST_F(WorkplacesOnXInGerman, TheWorkplacesTabInGerman) {
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("applyBtn"))->text(), QStringLiteral(" Übernehmen"));
    // The display manager's name beside the multiseat switch, and what it
    // does with the accounts, speak the language of the window too.
    auto* manager = window->findChild<QLabel*>(QStringLiteral("displayManagerLabel"));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->text(), QStringLiteral("Anzeigemanager: LightDM"));
    EXPECT_EQ(manager->toolTip(),
              QStringLiteral("Anzeigemanager: LightDM, der jeden Arbeitsplatz mit einem Konto von selbst anmeldet"));
    save(QStringLiteral("workplaces-german.png"));
    // What the picture shows: workplace 1 in use, and beside it an empty one
    // (the devices all workplaces share stay behind the System block's fold).
    EXPECT_EQ(container(1)->termState()->state, 2);
    EXPECT_EQ(container(2)->termState()->state, 0);
    EXPECT_FALSE(viewOf(2)->isHidden());
    for (DevImage* picture : container(2)->pictures())
        EXPECT_FALSE(picture->isVisible());
    EXPECT_TRUE(viewOf(3)->isHidden());

    // Texts added after the rest, each as the window shows it: the device
    // menus opened by the Menu key on a focused picture, the box a refused
    // move from such a menu brings, and a view's help.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow(); }));
    // The menu's entries; the one named is chosen by the keys, else Escape.
    const auto menuByKey = [](DevImage* picture, const QString& choose = QString()) {
        QStringList entries;
        if (!picture)
            return entries;
        picture->setFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([picture] { return QApplication::focusWidget() == picture; }))
            return entries;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            watch.stop();
            for (QAction* action : menu->actions())
                entries << action->text();
            const auto atChoice = [&] { return menu->activeAction() && menu->activeAction()->text() == choose; };
            for (int i = 0; i < 20 && !choose.isEmpty() && !atChoice(); ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            const bool chosen = !choose.isEmpty() && atChoice();
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        watch.start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
        (void)QTest::qWaitFor([&] { return !entries.isEmpty() && QApplication::activePopupWidget() == nullptr; });
        return entries;
    };
    DevImage* onWorkplace1 = nullptr;
    for (DevImage* picture : container(1)->pictures()) {
        if (!onWorkplace1 && picture->isVisible() && !picture->dragDisabled && picture->isDragable())
            onWorkplace1 = picture;
    }
    ASSERT_NE(onWorkplace1, nullptr);
    // A keyboard a program made lies on no bus and stays with workplace 1.
    const QString madeByAProgram = QStringLiteral("/sys/devices/virtual/input/input99");
    machine->addFixture("virtual-keyboard.umockdev");
    DevIfcPtr made;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            made = deviceAt(madeByAProgram + QStringLiteral("/event99"));
            return made && pictureIn(1, made);
        },
        60000));
    QString refusedBox;
    {
        ModalAnswers answers({QMessageBox::Close});
        menuByKey(pictureIn(1, made), QStringLiteral("Auf Arbeitsplatz 2 verschieben"));
        // No box when the entry was not found: the row below says so.
        if (QTest::qWaitFor([&] { return !answers.seen().empty(); }))
            refusedBox = answers.seen().front().title + QLatin1Char('|') + answers.seen().front().text;
    }
    struct Shown {
        const char* where;
        QString text;
        QString expected;
    };
    const Shown shown[] = {
        {"menu of the keyboard in the System block",
         menuByKey(pictureIn(-1, deviceAt(kDellKeyboard))).join(QLatin1Char('|')),
         QStringLiteral("Auf Arbeitsplatz 2 verschieben")},
        {"menu of a picture on workplace 1", menuByKey(onWorkplace1).join(QLatin1Char('|')),
         QStringLiteral("Nach „System“ verschieben")},
        {"box after the move of a keyboard a program made", refusedBox,
         made->name() + QStringLiteral(" hängt an keinem Bus, wie Geräte, die Programme selbst anlegen, daher kann das "
                                       "System es keinem anderen Arbeitsplatz zuweisen: Es bleibt bei Arbeitsplatz 1.")},
        {"help of workplace 2's view", container(2)->whatsThis(), QStringLiteral("<br>Benutzer: ")},
    };
    for (const Shown& row : shown) {
        SCOPED_TRACE(row.where);
        EXPECT_TRUE(row.text.contains(row.expected)) << row.text.toStdString();
    }
    EXPECT_EQ(made->orvelDevice()->StationsMask, 1u);
    machine->unplug(madeByAProgram.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !deviceAt(madeByAProgram + QStringLiteral("/event99")); }, 60000));
}

// What each workplace's account button showed the first time it was drawn.
struct HeaderShown {
    QString account;
    QString text;
    QString toolTip;
    bool struckOut = false;
};

HeaderShown headerShown(const QAbstractButton& button) {
    const auto* account = qobject_cast<const AccountButton*>(&button);
    return {account ? account->account() : button.text(), button.text(), button.toolTip(), button.font().strikeOut()};
}

class FirstHeaderPaints : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("terminalUser")) {
            const int number = watched->property("TerminalNumber").toInt();
            if (!seen.contains(number))
                seen.insert(number, headerShown(*static_cast<QAbstractButton*>(watched)));
        }
        return false;
    }
    QMap<int, HeaderShown> seen;
};

// The window's first paint is watched from before the window exists.
class WorkplaceHeadersOnX : public WorkplacesOnX {
protected:
    void SetUp() override {
        DevImage::setSecondsToFlashInsertedDevice(0);
        qApp->installEventFilter(&firstPaints);
        WorkplacesOnX::SetUp();
    }
    void TearDown() override { qApp->removeEventFilter(&firstPaints); }

    struct Expected {
        int number;
        QString account;
        QString toolTip;  // whole, or its beginning when it ends in "..."
        bool used;
    };
    // Each header as drawn first, when it was drawn, and as it is now.
    void expectHeaders(const std::vector<Expected>& rows, const QList<int>& drawnAtLeast) {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return std::all_of(drawnAtLeast.begin(), drawnAtLeast.end(),
                               [&](int n) { return firstPaints.seen.contains(n); });
        }));
        for (const Expected& row : rows) {
            SCOPED_TRACE(row.number);
            auto* button = viewOf(row.number)->findChild<QAbstractButton*>(QStringLiteral("terminalUser"));
            ASSERT_NE(button, nullptr);
            QList<HeaderShown> shown{headerShown(*button)};
            if (firstPaints.seen.contains(row.number))
                shown.prepend(firstPaints.seen.value(row.number));
            for (const HeaderShown& header : shown) {
                EXPECT_EQ(header.account, row.account);
                EXPECT_FALSE(header.text.contains(QLatin1Char('\n'))) << header.text.toStdString();
                if (row.toolTip.endsWith(QLatin1String("...")))
                    EXPECT_TRUE(header.toolTip.startsWith(row.toolTip.chopped(3))) << header.toolTip.toStdString();
                else
                    EXPECT_EQ(header.toolTip, row.toolTip);
                EXPECT_EQ(header.struckOut, !row.used);
            }
        }
    }

    FirstHeaderPaints firstPaints;
};

// Stored accounts on the demo's two workplaces, each of which holds a card's
// output and a monitor: both log on by themselves, from the first paint on,
// and the domain account shows in the form that resolves. The window names
// the display manager that will log them on.
TEST_F(WorkplaceHeadersOnX, TheHeadersOfTheDemoWithAccountsAreTrueFromTheFirstPaint) {
    expectHeaders({{1, "alice", "Logs on by itself as alice", true},
                   {2, "erin@corp.example", "Logs on by itself as erin@corp.example", true}},
                  {1, 2});
    auto* manager = window->findChild<QLabel*>(QStringLiteral("displayManagerLabel"));
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    EXPECT_EQ(manager->text(), "Display manager: LightDM");
    EXPECT_EQ(manager->toolTip(), "Display manager: LightDM, which logs each workplace with an account on by itself");
    saveShot(window->grab(), QStringLiteral("workplace-headers-sample-pc.png"));
    // Polls come and go; the verdict stays.
    QTest::qWait(2500);
    expectHeaders({{1, "alice", "Logs on by itself as alice", true},
                   {2, "erin@corp.example", "Logs on by itself as erin@corp.example", true}},
                  {1, 2});
}

// Twelve workplaces stored, of which the sample PC's two cards serve 1 and
// 2: a name with a line break is drawn on one line and not used, and an
// account of a workplace without a card is not used, each with its reason.
TEST_F(WorkplaceHeadersOnX, TwelveWorkplacesWithAccountsShowTrueHeadersFromTheFirstPaint) {
    const QString broken = QStringLiteral("bob\u23cex");
    expectHeaders({{1, "alice", "Logs on by itself as alice", true},
                   {2, "bob", "Logs on by itself as bob", true},
                   {3, broken, broken + " is not used: its account name...", false},
                   {12, "bob",
                    "bob is not used: the workplace has no graphics card output, so it has no screen to log on at.",
                    false}},
                  {1, 2});
    window->resize(1440, 900);
    settle();
    saveShot(window->grab(), QStringLiteral("workplace-headers-twelve.png"));
}

}  // namespace
