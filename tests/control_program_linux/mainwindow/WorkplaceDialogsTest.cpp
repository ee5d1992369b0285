// The main window's option and workplace dialogs, each opened by its slot of
// the main window and driven through its widgets offscreen: over the fake
// engine with three workplaces, with the real service behind the data store
// and a user database of the test's own. Every dialog is pictured into
// ORVEL_DIALOG_SHOTS_DIR.

#include "DialogDriving.h"
#include "EngineRecords.h"
#include "support/RunningService.h"

#include "FakeEngineControl.h"
#include "foundation/accounts/DisplayManager.h"
#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/GuiLog.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/store/ProgDataFile.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "mainwindow/ControlForm.h"
#include "mainwindow/InputDevSwitcher.h"
#include "mainwindow/LoginInfo.h"
#include "mainwindow/SelectApps.h"
#include "mainwindow/SetAffinity.h"
#include "mainwindow/TermsViewSettings.h"
#include "model/DevEnumerator.h"
#include "model/Terminal.h"
#include "morvsvc/WireNames.hpp"
#include "support/ModalAnswers.h"
#include "support/QtTestSupport.h"
#include "support/SavedViewOptions.h"
#include "views/DevContainersLayout.h"
#include "views/DevImage.h"
#include "views/DevContainer.h"
#include "views/TerminalButton.h"
#include "views/TerminalView.h"
#include "views/ViewOptions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace {

using com::tavolab::kPasswordMask;

const QString kPlaceholder = QString::fromUtf8(kPasswordMask);

// root and system accounts below 1000, people from 1000 on, people who can't
// log in, names LightDM would read as something else, lines of NIS's compat
// mode (no accounts), domain accounts as winbind and sssd name them, the
// overflow account at 65534, and one name twice (as NSS may list it from two
// sources).
const char kPasswd[] =
    "root:x:0:0:root:/root:/bin/bash\n"
    "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
    "svc:x:999:999:service:/var/lib/svc:/bin/bash\n"
    "alice:x:1000:1000:Alice:/home/alice:/bin/bash\n"
    "bob:x:1001:1001:Bob:/home/bob:/bin/bash\n"
    "kiosk:x:1002:1002:Kiosk:/home/kiosk:/usr/sbin/nologin\n"
    "dave:x:1003:1003:Dave:/home/dave:/bin/false\n"
    "ev=il:x:1004:1004::/home/evil:/bin/bash\n"
    "br[ack:x:1005:1005::/home/brack:/bin/bash\n"
    "cr\rx:x:1006:1006::/home/crx:/bin/bash\n"
    "+nisfull:x:1007:1007::/home/nisfull:/bin/bash\n"
    "-nisout:x:1008:1008::/home/nisout:/bin/bash\n"
    "CORP\\jdoe:x:1500001:1500001:John Doe:/home/CORP/jdoe:/bin/bash\n"
    "mary@corp.example:x:1600001:1600001:Mary:/home/mary:/bin/bash\n"
    "CORP\\oldsvc:x:998:998::/var/lib/oldsvc:/bin/bash\n"
    "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"
    "carol:x:60000:60000:Carol:/home/carol:/bin/bash\n"
    "alice:x:1000:1000:Alice:/home/alice:/bin/bash\n";

template <typename T>
T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QAbstractButton* standardButton(QWidget& dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

ORVEL_TERMINAL* engineRecord(std::uint32_t number) {
    for (ORVEL_TERMINAL* record = OrvelqvLibSingleton::getInstance()->TerminalsList(); record; record = record->Next) {
        if (record->index == number)
            return record;
    }
    return nullptr;
}

void setField(char (&field)[ORVEL_TEXT_FIELD_SIZE], const char* text) {
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text, sizeof field - 1);
}

QString fieldText(const char (&field)[ORVEL_TEXT_FIELD_SIZE]) {
    return QString::fromUtf8(field, int(strnlen(field, sizeof field)));
}

// The workplaces as the engine hands them over: 1 without an account, 2 with
// the local account bob, 3 with the domain account CORP\jdoe; 2 and 3 with a
// stored password, which the engine shows only as its placeholder.
void resetWorkplaceRecords() {
    struct Account {
        const char* user;
        const char* domain;
        const char* password;
        std::uint32_t affinity;
    };
    const Account accounts[] = {{"", "", "", 0}, {"bob", "", kPasswordMask, 0b0011}, {"jdoe", "CORP", kPasswordMask, 0}};
    for (std::uint32_t n = 1; n <= 3; ++n) {
        ORVEL_TERMINAL* record = engineRecord(n);
        ASSERT_NE(record, nullptr);
        setField(record->DefaultUserName, accounts[n - 1].user);
        setField(record->DefaultDomainName, accounts[n - 1].domain);
        setField(record->DefaultPassword, accounts[n - 1].password);
        record->Affinity = accounts[n - 1].affinity;
    }
}

// Writes the workplace objects into the engine's records, as applying the
// configuration does first.
void saveToEngine() {
    bool needReboot = false;
    bool ok = false;
    EXPECT_EQ(Terminal::saveTerminalsConfig(&needReboot, false, &ok), QString());
    EXPECT_TRUE(ok);
}

class WorkplaceDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureQtApplication();
        qRegisterMetaType<DevIfcPtr>();
        qRegisterMetaType<std::uint32_t>("std::uint32_t");
        users_ = new QTemporaryDir;
        QFile passwd(users_->filePath(QStringLiteral("passwd")));
        ASSERT_TRUE(passwd.open(QIODevice::WriteOnly));
        passwd.write(kPasswd);
        passwd.close();
        qputenv("ORVEL_PASSWD_FILE", passwd.fileName().toLocal8Bit());
        QFile loginDefs(users_->filePath(QStringLiteral("login.defs")));
        ASSERT_TRUE(loginDefs.open(QIODevice::WriteOnly));
        loginDefs.write("UID_MIN\t\t\t 1000\nUID_MAX\t\t\t60000\n");
        loginDefs.close();
        qputenv("ORVEL_LOGIN_DEFS", loginDefs.fileName().toLocal8Bit());
        // The cases under GDM run in a process of their own, on a machine
        // whose display-manager.service is GDM's: set before the first
        // window, which looks it up once.
        if (::testing::GTEST_FLAG(filter) == "*UnderGdm*") {
            const QString units = users_->filePath(QStringLiteral("root/etc/systemd/system"));
            ASSERT_TRUE(QDir().mkpath(units));
            ASSERT_TRUE(QFile::link(QStringLiteral("/lib/systemd/system/gdm3.service"),
                                    units + QStringLiteral("/display-manager.service")));
            qputenv("ORVEL_SYSTEM_ROOT", users_->filePath(QStringLiteral("root")).toLocal8Bit());
        }
        Brand::init(false, nullptr);
        store_ = std::make_unique<ServiceStore>();
        MiscUtils::selectLocale(QStringLiteral("en"));
        fakeEngineReset();
        fakeEngineSetTerminals(3);
        // Before the first window, which builds the device objects: a
        // graphics card's output on workplaces 2 and 3 each, none on 1; each
        // card's sound, the first kept on workplace 1 as a configuration from
        // before the sound went with its card holds it.
        addSurface("Radeon->HDMI-A-1", "/sys/test/card1-HDMI-A-1", 1, 1, 0b010);
        addSurface("GeForce->HDMI-A-1", "/sys/test/card2-HDMI-A-1", 2, 1, 0b100);
        for (const auto& [name, card, mask] : {std::make_tuple("Radeon HDMI sound", 1, 0b001u),
                                               std::make_tuple("GeForce HDMI sound", 2, 0b100u)}) {
            ORVEL_DEVICE* sound =
                addRecord("UUID_DEVINTERFACE_AUDIO_RENDER", name, card == 1 ? "/sys/test/snd1" : "/sys/test/snd2", mask);
            sound->u.Audio.AdapterIndex = std::uint16_t(card);
            sound->u.Audio.GraphicsCardName = card == 1 ? "Radeon" : "GeForce";
        }
    }
    static void TearDownTestSuite() {
        fakeEngineReset();
        store_.reset();
        delete users_;
        users_ = nullptr;
    }
    void SetUp() override {
        OrvelqvLibSingleton::getInstance()->OqvStatus()->AllCpusMask = 0xFF;
        fakeEngineSetAdminResult(false, 0);
        resetWorkplaceRecords();
        Terminal::clearTerminals();
        window = std::make_unique<ControlForm>(nullptr);
    }
    void TearDown() override { window.reset(); }

    TerminalPtr workplace(int number) const { return Terminal::terminalByNumber(number); }
    // Only the first window of the process is handed the devices at its
    // start; a later one gets them as they arrive.
    void showTheDevices() {
        for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(QUuid()))
            window->slotDevAdded(dev, false);
    }

    static inline std::unique_ptr<ServiceStore> store_;
    static QTemporaryDir* users_;
    std::unique_ptr<ControlForm> window;
};

QTemporaryDir* WorkplaceDialogsTest::users_ = nullptr;

// A setting of the main window's group, as the workplace INI file holds it.
int storedWindowSetting(const char* key) {
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    settings->beginGroup(QStringLiteral("v2.0.0"));
    return settings->value(QString::fromLatin1(key), -1).toInt();
}

// ---- Log filter

std::uint32_t storedLogMask() { return ProgDataFile().message().log_mask(); }

void storeLogMask(std::uint32_t mask) {
    ProgDataFile record;
    record.message().set_log_mask(mask);
    record.setChanged();
}

TEST_F(WorkplaceDialogsTest, LogFilterStoresTheMinimalMaskPlusTheTickedSeveritiesAndAppliesItAtOnce) {
    // A record without a mask: the default, stored as the dialog opens, even
    // when it is then cancelled.
    storeLogMask(0);
    GuiLog::setLogMask(56);
    ASSERT_TRUE(whileOpen<QDialog>([&] { window->slotSetLogFilter(); }, [&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "GuiLogFiltersSetup");
        EXPECT_EQ(dialog.windowTitle(), "Log Setup");
        EXPECT_EQ(dialog.size(), QSize(380, 180));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
        EXPECT_EQ(child<QLabel>(dialog, "label")->text(), "Add or remove log content verbosity");
        EXPECT_FALSE(child<QCheckBox>(dialog, "trace")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(dialog, "debug")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "info")->isChecked());
        EXPECT_EQ(storedLogMask(), 60u);
        EXPECT_EQ(GuiLog::logMask(), 60);
        picture(dialog, QStringLiteral("log-filter"));
        child<QCheckBox>(dialog, "trace")->click();
        standardButton(dialog, QDialogButtonBox::Cancel)->click();
    }));
    EXPECT_EQ(storedLogMask(), 60u);
    EXPECT_EQ(GuiLog::logMask(), 60);

    struct Case {
        bool trace, debug, info;
        int mask;
    };
    for (const Case& c : {Case{false, false, false, 56}, Case{true, true, true, 63}, Case{true, false, false, 57},
                          Case{false, true, true, 62}}) {
        ASSERT_TRUE(whileOpen<QDialog>([&] { window->slotSetLogFilter(); }, [&](QDialog& dialog) {
            child<QCheckBox>(dialog, "trace")->setChecked(c.trace);
            child<QCheckBox>(dialog, "debug")->setChecked(c.debug);
            child<QCheckBox>(dialog, "info")->setChecked(c.info);
            standardButton(dialog, QDialogButtonBox::Ok)->click();
        }));
        EXPECT_EQ(GuiLog::logMask(), c.mask);
        EXPECT_EQ(storedLogMask(), std::uint32_t(c.mask));
    }
    // The next opening shows what is stored.
    ASSERT_TRUE(whileOpen<QDialog>([&] { window->slotSetLogFilter(); }, [&](QDialog& dialog) {
        EXPECT_FALSE(child<QCheckBox>(dialog, "trace")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "debug")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "info")->isChecked());
        dialog.reject();
    }));
    GuiLog::setLogMask(GuiLog::defaultLogMask());
}

// ---- Hot key

std::uint32_t lastHotKeyCode(std::uint32_t* context = nullptr) {
    std::uint32_t code = 0;
    std::uint32_t ctx = 0;
    EXPECT_EQ(fakeEngineLastAdminCall(&ctx, &code, sizeof code), sizeof code);
    if (context)
        *context = ctx;
    return code;
}

TEST(InputDevSwitcherCodes, EachScanCodeBecomesTheCodeTheEngineTakes) {
    struct Case {
        int scanCode;
        std::uint32_t code;
    };
    for (const Case& c : {Case{0, 0xE0FF}, Case{1, 1}, Case{88, 88}, Case{255, 255}, Case{256, 0xE000},
                          Case{0x1158, 0xE058}, Case{0xE053, 0xE053}, Case{-1, 0xE0FF}}) {
        EXPECT_EQ(InputDevSwitcher::hotKeyCode(c.scanCode), c.code) << c.scanCode;
    }
}

// Typed keys change nothing: Ok hands the engine the code of the field's
// "scanCode", which only Reset sets.
TEST_F(WorkplaceDialogsTest, HotKeyTypedKeysChangeNothingAndOkWritesTheFieldsCode) {
    fakeEngineSetAdminResult(true, 0);
    struct Case {
        std::vector<int> keys;  // 0: the Reset button
        std::optional<int> scanCode;
        std::uint32_t code;
    };
    const Case cases[] = {
        {{}, std::nullopt, 0xE0FF},
        {{Qt::Key_F12}, std::nullopt, 0xE0FF},
        {{Qt::Key_Delete, Qt::Key_A, Qt::Key_Control}, std::nullopt, 0xE0FF},
        {{Qt::Key_F5}, 88, 88},
        {{}, 0x1158, 0xE058},
        {{0}, 88, 0xE0FF},
    };
    bool pictured = false;
    for (const Case& c : cases) {
        const int callsBefore = fakeEngineCallCount("OqvCallAdmin");
        ASSERT_TRUE(whileOpen<InputDevSwitcher>([&] { window->slotInpDevSwitcher(); }, [&](InputDevSwitcher& dialog) {
            auto* field = child<QLineEdit>(dialog, "keyPressed");
            EXPECT_TRUE(field->isReadOnly());
            EXPECT_EQ(field->property("scanCode").toInt(), 0);
            if (c.scanCode)
                field->setProperty("scanCode", *c.scanCode);
            for (int key : c.keys) {
                if (key == 0)
                    standardButton(dialog, QDialogButtonBox::Reset)->click();
                else
                    QTest::keyClick(field, Qt::Key(key), Qt::ControlModifier);
            }
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(field->text(), QString());
            if (!std::exchange(pictured, true))
                picture(dialog, QStringLiteral("hot-key"));
            standardButton(dialog, QDialogButtonBox::Ok)->click();
        }));
        EXPECT_EQ(fakeEngineCallCount("OqvCallAdmin"), callsBefore + 1);
        std::uint32_t context = 0;
        EXPECT_EQ(lastHotKeyCode(&context), c.code) << c.keys.size() << " keys, code " << c.code;
        EXPECT_EQ(context, AdminContextInputSwitchHotKey);
    }
}

// The field is read-only, yet a key it let through would still act: Enter
// would reach the dialog and press Ok, Tab would move on. A typed key leaves
// the dialog open, the field as it was and the focus in it.
TEST_F(WorkplaceDialogsTest, HotKeyFieldSwallowsTypedKeys) {
    fakeEngineSetAdminResult(true, 0);
    const int calls = fakeEngineCallCount("OqvCallAdmin");
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_A, Qt::NoModifier},
        {Qt::Key_Tab, Qt::NoModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        SCOPED_TRACE(QKeySequence(int(key) | int(modifiers)).toString().toStdString());
        ASSERT_TRUE(whileOpen<InputDevSwitcher>([&] { window->slotInpDevSwitcher(); }, [&](InputDevSwitcher& dialog) {
            auto* field = child<QLineEdit>(dialog, "keyPressed");
            field->setProperty("scanCode", 88);
            field->setFocus();
            QTest::keyClick(field, key, modifiers);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(field->text(), QString());
            EXPECT_EQ(field->property("scanCode").toInt(), 88);
            EXPECT_EQ(dialog.focusWidget(), field);
            dialog.reject();
        }));
    }
    EXPECT_EQ(fakeEngineCallCount("OqvCallAdmin"), calls);
}

TEST_F(WorkplaceDialogsTest, HotKeyEscapeAndCancelWriteNothingAndAnEngineErrorIsShownWithItsCode) {
    fakeEngineSetAdminResult(true, 0);
    const int calls = fakeEngineCallCount("OqvCallAdmin");
    ASSERT_TRUE(whileOpen<InputDevSwitcher>([&] { window->slotInpDevSwitcher(); }, [&](InputDevSwitcher& dialog) {
        QTest::keyClick(child<QLineEdit>(dialog, "keyPressed"), Qt::Key_F5);
        QTest::keyClick(child<QLineEdit>(dialog, "keyPressed"), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }));
    ASSERT_TRUE(whileOpen<InputDevSwitcher>([&] { window->slotInpDevSwitcher(); }, [&](InputDevSwitcher& dialog) {
        QTest::keyClick(child<QLineEdit>(dialog, "keyPressed"), Qt::Key_F5);
        standardButton(dialog, QDialogButtonBox::Reset)->click();
        standardButton(dialog, QDialogButtonBox::Cancel)->click();
    }));
    EXPECT_EQ(fakeEngineCallCount("OqvCallAdmin"), calls);

    fakeEngineSetAdminResult(true, 5);
    ASSERT_TRUE(whileOpen<InputDevSwitcher>([&] { window->slotInpDevSwitcher(); }, [&](InputDevSwitcher& dialog) {
        QTest::keyClick(child<QLineEdit>(dialog, "keyPressed"), Qt::Key_F5);
        const QString text = messageBoxText([&] { standardButton(dialog, QDialogButtonBox::Ok)->click(); });
        EXPECT_EQ(text, "Error writing keyboard/mouse\nworkplace switch hotkey.\nError code=5");
    }));
    EXPECT_EQ(lastHotKeyCode(), 0xE0FFu);
}

// ---- Workplaces tab settings

TEST_F(WorkplaceDialogsTest, TabSettingsOkAppliesTheOptionsAndTheHiddenHubBoxTurnsAllHubsOff) {
    SavedViewOptions saved;
    ViewOptions::showInventory = true;
    ASSERT_TRUE(whileOpen<TermsViewSettings>([&] { window->slotShowTermsViewSettings(); }, [&](TermsViewSettings& dialog) {
        EXPECT_EQ(dialog.objectName(), "TermsViewSettings");
        EXPECT_EQ(dialog.windowTitle(), "Workplaces Tab Settings");
        EXPECT_FALSE(dialog.windowIcon().isNull());
        auto* slider = child<QSlider>(dialog, "insertIndicationDuration");
        EXPECT_EQ(slider->value(), 4);
        EXPECT_EQ(slider->minimum(), 2);
        EXPECT_EQ(slider->maximum(), 20);
        // Hidden and unchecked, whatever the option holds.
        ASSERT_EQ(ViewOptions::showAllUsbHubs, 1u);
        EXPECT_FALSE(child<QCheckBox>(dialog, "allUsbHubDisplay")->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.allUsbHubDisplay());
        EXPECT_FALSE(dialog.surfacesWithoutOuts());
        // Tool tips serve as What's This help where there is none.
        EXPECT_EQ(child<QCheckBox>(dialog, "showSharedInWorkplaces")->whatsThis(),
                  child<QCheckBox>(dialog, "showSharedInWorkplaces")->toolTip());
        picture(dialog, QStringLiteral("tab-settings"));
        child<QCheckBox>(dialog, "surfacesWithoutOuts")->click();
        child<QCheckBox>(dialog, "showSharedInWorkplaces")->click();
        child<QCheckBox>(dialog, "distributeEven")->click();
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(DevImage::secondsToFlashInsertedDevice(), 6u);
        standardButton(dialog, QDialogButtonBox::Ok)->click();
    }));
    EXPECT_EQ(ViewOptions::displayViewMask, 1u);
    EXPECT_EQ(ViewOptions::showAllUsbHubs, 0u);
    EXPECT_TRUE(ViewOptions::sharedShownInWorkplaces);
    EXPECT_FALSE(ViewOptions::showInventory);
    EXPECT_TRUE(window->evenLayout);
    EXPECT_TRUE(DevContainersLayout::evenLayout);
    EXPECT_FALSE(window->adjustTermIconsSizes);
    EXPECT_EQ(DevImage::secondsToFlashInsertedDevice(), 6u);

    // The next opening shows the options as they are now.
    ASSERT_TRUE(whileOpen<TermsViewSettings>([&] { window->slotShowTermsViewSettings(); }, [&](TermsViewSettings& dialog) {
        EXPECT_EQ(child<QSlider>(dialog, "insertIndicationDuration")->value(), 6);
        EXPECT_TRUE(dialog.surfacesWithoutOuts());
        EXPECT_TRUE(dialog.showSharedInWorkplaces());
        EXPECT_TRUE(dialog.distributeEven());
        EXPECT_FALSE(dialog.adjustIconSizes());
        dialog.reject();
    }));
}

// The slider sets the duration at once, and Cancel or Escape keep it; it is
// written with the window's settings either way.
TEST_F(WorkplaceDialogsTest, TabSettingsCancelKeepsTheSliderDurationAndChangesNoOption) {
    SavedViewOptions saved;
    for (bool byEscape : {false, true}) {
        DevImage::setSecondsToFlashInsertedDevice(4);
        ASSERT_TRUE(whileOpen<TermsViewSettings>([&] { window->slotShowTermsViewSettings(); }, [&](TermsViewSettings& dialog) {
            auto* slider = child<QSlider>(dialog, "insertIndicationDuration");
            QTest::keyClick(slider, Qt::Key_Right);
            QTest::keyClick(slider, Qt::Key_Right);
            EXPECT_EQ(DevImage::secondsToFlashInsertedDevice(), 8u);
            child<QCheckBox>(dialog, "surfacesWithoutOuts")->click();
            child<QCheckBox>(dialog, "adjustIconSizes")->click();
            if (byEscape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                standardButton(dialog, QDialogButtonBox::Cancel)->click();
        }));
        EXPECT_EQ(DevImage::secondsToFlashInsertedDevice(), 8u);
        EXPECT_EQ(storedWindowSetting("secondsToFlashInsertedDevice"), 8) << byEscape;
        EXPECT_EQ(ViewOptions::displayViewMask, 0u);
        EXPECT_EQ(ViewOptions::showAllUsbHubs, 1u);
        EXPECT_FALSE(window->adjustTermIconsSizes);
    }
}

// ---- Processor cores

TEST_F(WorkplaceDialogsTest, CoresTableShowsEachWorkplaceAgainstTheCoresAndSaveStoresTheMasks) {
    workplace(1)->setName(QString(40, QLatin1Char('n')));
    ASSERT_TRUE(whileOpen<SetAffinity>([&] { window->slotSetAffinityForTerm(2); }, [&](SetAffinity& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Workplace CPU Cores Usage");
        auto* table = child<QTableWidget>(dialog, "table");
        ASSERT_EQ(table->columnCount(), 8);
        ASSERT_EQ(table->rowCount(), 12);
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(table->horizontalHeaderItem(c)->text(), QStringLiteral("CPU %1").arg(c));
        EXPECT_EQ(table->verticalHeaderItem(0)->text(), QStringLiteral("Workplace 1: ") + QString(19, 'n') + "...");
        EXPECT_EQ(table->verticalHeaderItem(1)->text(), "Workplace 2: 2");
        // Rows of workplaces the machine lacks are neither filled nor shown.
        EXPECT_EQ(table->verticalHeaderItem(3), nullptr);
        EXPECT_TRUE(table->isRowHidden(3));
        EXPECT_FALSE(table->isRowHidden(2));
        EXPECT_EQ(dialog.coreBox(3, 0), nullptr);
        EXPECT_EQ(table->currentRow(), 1);
        // Workplace 1 has no mask of its own: every core; workplace 2 cores 0 and 1.
        for (int c = 0; c < 8; ++c) {
            EXPECT_TRUE(dialog.coreBox(0, c)->isChecked()) << c;
            EXPECT_EQ(dialog.coreBox(1, c)->isChecked(), c < 2) << c;
        }
        auto* save = child<QPushButton>(dialog, "saveButton");
        EXPECT_FALSE(save->isEnabled());
        picture(dialog, QStringLiteral("processor-cores"));
        dialog.coreBox(1, 1)->click();
        dialog.coreBox(2, 7)->click();
        EXPECT_TRUE(save->isEnabled());
        save->click();
    }));
    EXPECT_EQ(workplace(1)->affinity, 0xFFu);
    EXPECT_EQ(workplace(2)->affinity, 0b1u);
    EXPECT_EQ(workplace(3)->affinity, 0x7Fu);
    saveToEngine();
    EXPECT_EQ(engineRecord(2)->Affinity, 0b1u);
    EXPECT_EQ(engineRecord(3)->Affinity, 0x7Fu);
}

// A row without a core checked stores all of them, the engine's reading of
// no core, and counts as a change even where the workplace had them all.
TEST_F(WorkplaceDialogsTest, CoresWorkplaceWithoutAnyCoreGetsThemAllAndSaveReportsAChange) {
    for (int number : {2, 1}) {
        SetAffinity dialog(window.get());
        int result = -1;
        ModalAnswers answers({});
        ASSERT_TRUE(whileOpen<SetAffinity>([&] { result = dialog.exec(); }, [&](SetAffinity& shown) {
            for (int c = 0; c < 8; ++c) {
                if (shown.coreBox(number - 1, c)->isChecked())
                    shown.coreBox(number - 1, c)->click();
            }
            child<QPushButton>(shown, "saveButton")->click();
        }));
        EXPECT_TRUE(answers.seen().empty()) << number;
        EXPECT_EQ(result, QDialog::Accepted) << number;
        EXPECT_EQ(workplace(number)->affinity, 0xFFu) << number;
    }
}

TEST_F(WorkplaceDialogsTest, CoresMaskWithAGapDisablesTheMissingCoreAndNoChangeEndsAsRejected) {
    OrvelqvLibSingleton::getInstance()->OqvStatus()->AllCpusMask = 0b1011;
    Terminal::clearTerminals();
    SetAffinity dialog(window.get());
    int result = -1;
    ASSERT_TRUE(whileOpen<SetAffinity>([&] { result = dialog.exec(); }, [&](SetAffinity& shown) {
        auto* table = child<QTableWidget>(shown, "table");
        ASSERT_EQ(table->columnCount(), 4);
        EXPECT_FALSE(shown.coreBox(0, 2)->isEnabled());
        EXPECT_FALSE(shown.coreBox(0, 2)->isChecked());
        EXPECT_TRUE(shown.coreBox(0, 3)->isChecked());
        // Clicked twice: Save is offered, but nothing changed.
        shown.coreBox(0, 0)->click();
        shown.coreBox(0, 0)->click();
        child<QPushButton>(shown, "saveButton")->click();
    }));
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(workplace(1)->affinity, 0b1011u);
}

// ---- User account

QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

TerminalView* viewOf(QWidget& window, int number) {
    for (TerminalView* view : window.findChildren<TerminalView*>()) {
        if (view->container()->terminal()->number == number)
            return view;
    }
    return nullptr;
}

QPushButton* accountOf(QWidget& window, int number) {
    TerminalView* view = viewOf(window, number);
    return view ? view->findChild<QPushButton*>(QStringLiteral("terminalUser")) : nullptr;
}

const QStringList kUsableLocalAccounts = {QStringLiteral("Display Login Dialog"), QStringLiteral("alice"),
                                          QStringLiteral("bob"),         QStringLiteral("CORP\\jdoe"),
                                          QStringLiteral("mary@corp.example"), QStringLiteral("carol")};

// The list holds only the accounts the service would log a workplace on
// with; a stored account it would not use is not offered, and the dialog
// says why in the service's words, so that OK clears it.
TEST_F(WorkplaceDialogsTest, AccountListsOnlyAccountsTheServiceWouldWriteAndSaysWhyTheStoredOneIsNotUsed) {
    struct Case {
        int number;
        QString user;
        int selected;
        QString refusal;  // shown under the fields; empty: none shown
    };
    const Case cases[] = {
        {1, QString(), 0, QString()},
        {2, QStringLiteral("bob"), 2, QString()},
        {1, QStringLiteral("kiosk"), 0,
         "The stored account is not used: 'kiosk' can't log in (its shell is /usr/sbin/nologin)."},
        {2, QStringLiteral("svc"), 0, "The stored account is not used: 'svc' is a system account (user id 999, below 1000)."},
        {1, QStringLiteral("cr\rx"), 0,
         "The stored account is not used: its account name \"cr\\x0dx\" holds a line break."},
        {1, QStringLiteral("+nisfull"), 0, "The stored account is not used: there is no account '+nisfull'."},
        {2, QStringLiteral("zed"), 0, "The stored account is not used: there is no account 'zed'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        workplace(c.number)->userName = c.user;
        ASSERT_TRUE(whileOpen<LoginInfo>([&] { window->slotCallUserLoginChange(c.number); }, [&](LoginInfo& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("User Account. Workplace %1").arg(c.number));
            EXPECT_TRUE(child<QRadioButton>(dialog, "localAccountType")->isChecked());
            EXPECT_FALSE(child<QLineEdit>(dialog, "domainName")->isVisibleTo(&dialog));
            auto* accounts = child<QComboBox>(dialog, "localUserName");
            EXPECT_EQ(items(accounts), kUsableLocalAccounts);
            EXPECT_EQ(accounts->currentIndex(), c.selected);
            auto* refusal = child<QLabel>(dialog, "accountRefusal");
            EXPECT_EQ(refusal->isVisibleTo(&dialog), !c.refusal.isEmpty());
            EXPECT_EQ(refusal->text(), c.refusal);
            // Nothing changed: nothing to save, unless a stored account is
            // not used, which OK then clears.
            EXPECT_EQ(standardButton(dialog, QDialogButtonBox::Ok)->isEnabled(), !c.refusal.isEmpty());
            if (c.number == 2 && c.selected > 0)
                picture(dialog, QStringLiteral("user-account-local"));
            if (c.user == QStringLiteral("kiosk"))
                picture(dialog, QStringLiteral("user-account-stored-not-used"));
            standardButton(dialog, QDialogButtonBox::Cancel)->click();
        }));
        EXPECT_EQ(workplace(c.number)->userName, c.user);
    }
    EXPECT_TRUE(child<QPushButton>(*window, "applyBtn") && !child<QPushButton>(*window, "applyBtn")->isEnabled());
}

// LightDM logs the account on without a password: the dialog says that
// LightDM does it, asks for none, and the next save drops a stored one (2
// and 3 come with one).
TEST_F(WorkplaceDialogsTest, AccountAsksForNoPasswordAndTheNextSaveDropsAStoredOne) {
    QtMessageCapture capture;
    ASSERT_TRUE(whileOpen<LoginInfo>([&] { window->slotCallUserLoginChange(2); }, [&](LoginInfo& dialog) {
        const QString description = child<QLabel>(dialog, "labelDescription")->text();
        EXPECT_TRUE(description.contains(QStringLiteral("logs on with by itself"))) << description.toStdString();
        EXPECT_TRUE(description.contains(QStringLiteral("LightDM"))) << description.toStdString();
        EXPECT_FALSE(description.contains(QStringLiteral("password to be used"))) << description.toStdString();
        for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
            EXPECT_EQ(field->echoMode(), QLineEdit::Normal) << field->objectName().toStdString();
            EXPECT_FALSE(field->text().contains(kPlaceholder));
        }
        for (QLabel* label : dialog.findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("Password"))) << label->text().toStdString();
        auto* accounts = child<QComboBox>(dialog, "localUserName");
        accounts->setCurrentIndex(accounts->findText(QStringLiteral("alice")));
        standardButton(dialog, QDialogButtonBox::Ok)->click();
    }));
    EXPECT_EQ(workplace(2)->userName, "alice");
    EXPECT_TRUE(child<QPushButton>(*window, "applyBtn")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*window, "rebootButton")->isEnabled());
    saveToEngine();
    EXPECT_EQ(fieldText(engineRecord(2)->DefaultUserName), "alice");
    for (std::uint32_t n : {1u, 2u, 3u})
        EXPECT_EQ(fieldText(engineRecord(n)->DefaultPassword), QString()) << n;
    EXPECT_EQ(fieldText(engineRecord(3)->DefaultUserName), "jdoe");
}

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// What the administrator types or pastes into the domain fields is judged
// as the service will judge it: an account it would leave out keeps OK
// disabled and shows its reason.
TEST_F(WorkplaceDialogsTest, AccountDomainFieldsRefuseWhatTheServiceWouldNotWriteWithItsReason) {
    const QString pasted = QStringLiteral("erin\n[LightDM]\ngreeter-setup-script=/tmp/evil");
    struct Case {
        QString domain;
        QString user;  // typed, or pasted when it is `pasted`
        QString refusal;
    };
    const Case cases[] = {
        {"CORP", "pat", "neither 'CORP\\pat' nor 'pat@CORP' is an account"},
        {"CORP", "oldsvc", "'CORP\\oldsvc' is a system account (user id 998, below 1000)"},
        {"CORP]", "jdoe", "its domain name \"CORP]\" holds \"]\""},
        {"CORP", "ev=il", "its account name \"ev=il\" holds \"=\""},
        {"CORP", pasted, "its account name \"erin\\n[LightDM]\\ngreeter-setup-script=/tmp/evil\" holds a line break"},
        {"corp.example", "mary", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        ASSERT_TRUE(whileOpen<LoginInfo>([&] { window->slotCallUserLoginChange(3); }, [&](LoginInfo& dialog) {
            EXPECT_TRUE(child<QRadioButton>(dialog, "domainAccountType")->isChecked());
            auto* domain = child<QLineEdit>(dialog, "domainName");
            auto* user = child<QLineEdit>(dialog, "domainUserName");
            auto* refusal = child<QLabel>(dialog, "accountRefusal");
            EXPECT_EQ(domain->text(), "CORP");
            EXPECT_EQ(user->text(), "jdoe");
            EXPECT_FALSE(refusal->isVisibleTo(&dialog));
            QApplication::setActiveWindow(&dialog);
            typeInto(domain, c.domain);
            if (c.user == pasted) {
                QApplication::clipboard()->setText(pasted);
                user->setFocus();
                user->selectAll();
                user->paste();
                EXPECT_EQ(user->text(), pasted);
            } else {
                typeInto(user, c.user);
            }
            QTest::keyClick(user, Qt::Key_Tab);
            QAbstractButton* ok = standardButton(dialog, QDialogButtonBox::Ok);
            if (!c.refusal.isEmpty()) {
                EXPECT_TRUE(refusal->isVisibleTo(&dialog));
                EXPECT_EQ(refusal->text(), "This account can't log on by itself: " + c.refusal + ".");
                EXPECT_FALSE(ok->isEnabled());
                if (c.user == pasted)
                    picture(dialog, QStringLiteral("user-account-domain-refused"));
                dialog.reject();
                return;
            }
            EXPECT_FALSE(refusal->isVisibleTo(&dialog));
            EXPECT_TRUE(ok->isEnabled());
            picture(dialog, QStringLiteral("user-account-domain"));
            // Tab from the account lands on OK, and Return takes what was typed.
            EXPECT_EQ(QApplication::focusWidget(), ok);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }));
    }
    EXPECT_EQ(workplace(3)->domainName, "corp.example");
    EXPECT_EQ(workplace(3)->userName, "mary");

    // An account name without a domain cannot be saved.
    ASSERT_TRUE(whileOpen<LoginInfo>([&] { window->slotCallUserLoginChange(3); }, [&](LoginInfo& dialog) {
        auto* domain = child<QLineEdit>(dialog, "domainName");
        QApplication::setActiveWindow(&dialog);
        typeInto(domain, QString());
        QTest::keyClick(domain, Qt::Key_Tab);
        EXPECT_FALSE(standardButton(dialog, QDialogButtonBox::Ok)->isEnabled());
        dialog.reject();
    }));
    EXPECT_EQ(workplace(3)->domainName, "corp.example");
}

TEST_F(WorkplaceDialogsTest, AccountAnotherLocalAccountAndTheFirstEntryEndsAutomaticLogin) {
    QPushButton userButton;
    userButton.setProperty("TerminalNumber", 2);
    QObject::connect(&userButton, &QPushButton::clicked, window.get(), &ControlForm::slotUserClicked);
    struct Case {
        int choose;
        QString user;
        bool icon;
    };
    for (const Case& c : {Case{1, QStringLiteral("alice"), true}, Case{0, QString(), false}}) {
        ASSERT_TRUE(whileOpen<LoginInfo>([&] { userButton.click(); }, [&](LoginInfo& dialog) {
            child<QComboBox>(dialog, "localUserName")->setCurrentIndex(c.choose);
            standardButton(dialog, QDialogButtonBox::Ok)->click();
        }));
        EXPECT_EQ(workplace(2)->userName, c.user);
        EXPECT_EQ(userButton.text(), c.user);
        EXPECT_EQ(userButton.icon().isNull(), !c.icon);
    }
    saveToEngine();
    EXPECT_EQ(fieldText(engineRecord(2)->DefaultUserName), QString());
    EXPECT_EQ(fieldText(engineRecord(2)->DefaultPassword), QString());
}

// Each workplace's view shows its account beside its name, with the
// accounts picture: from the start, and after the account dialog, opened
// from the workplace's menu or from the account itself. Without an account
// nothing shows.
TEST_F(WorkplaceDialogsTest, AccountEachViewShowsItsWorkplacesAccount) {
    const auto viewOf = [&](int number) { return ::viewOf(*window, number); };
    const auto accountOf = [&](int number) { return ::accountOf(*window, number); };
    const QImage picture = SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/users.png")).pixmap(16).toImage();
    const auto expectShown = [&](int number, const QString& text) {
        SCOPED_TRACE(number);
        QPushButton* account = accountOf(number);
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->isVisibleTo(viewOf(number)), !text.isEmpty());
        EXPECT_EQ(account->text(), text);
        if (text.isEmpty())
            EXPECT_TRUE(account->icon().isNull());
        else
            EXPECT_EQ(account->icon().pixmap(16).toImage(), picture);
    };
    expectShown(1, QString());
    expectShown(2, QStringLiteral("bob"));
    expectShown(3, QStringLiteral("CORP\\jdoe"));

    // From workplace 2's menu: no account any more.
    QAction* entry = viewOf(2)->terminalButton()->menu()->actions().value(1);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(whileOpen<LoginInfo>([&] { entry->trigger(); }, [&](LoginInfo& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("User Account. Workplace 2"));
        child<QComboBox>(dialog, "localUserName")->setCurrentIndex(0);
        standardButton(dialog, QDialogButtonBox::Ok)->click();
    }));
    expectShown(2, QString());
    EXPECT_TRUE(child<QPushButton>(*window, "applyBtn")->isEnabled());

    // From workplace 3's account: a local account instead of the domain's.
    ASSERT_TRUE(whileOpen<LoginInfo>([&] { accountOf(3)->click(); }, [&](LoginInfo& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("User Account. Workplace 3"));
        child<QRadioButton>(dialog, "localAccountType")->click();
        auto* accounts = child<QComboBox>(dialog, "localUserName");
        accounts->setCurrentIndex(accounts->findText(QStringLiteral("alice")));
        standardButton(dialog, QDialogButtonBox::Ok)->click();
    }));
    expectShown(3, QStringLiteral("alice"));
    EXPECT_EQ(workplace(3)->domainName, QString());
    expectShown(1, QString());
}

// An account that will not log the workplace on is shown struck out, and
// its tool tip says why: the reason the service would give, or that the
// workplace has no graphics card output (workplace 1 here), which the
// service leaves out too. One that will is shown plain.
TEST_F(WorkplaceDialogsTest, AccountHeaderShowsAnAccountThatWillNotLogOnAsNotUsedWithTheReason) {
    struct Case {
        int number;
        QString user;
        QString domain;
        QString tip;
        bool used;
    };
    const Case cases[] = {
        {2, "bob", "", "Logs on by itself as bob", true},
        {3, "jdoe", "CORP", "Logs on by itself as CORP\\jdoe", true},
        {2, "kiosk", "", "kiosk is not used: 'kiosk' can't log in (its shell is /usr/sbin/nologin).", false},
        {2, "ev=il", "", "ev=il is not used: its account name \"ev=il\" holds \"=\".", false},
        {3, "pat", "CORP", "CORP\\pat is not used: neither 'CORP\\pat' nor 'pat@CORP' is an account.", false},
        {1, "alice", "",
         "alice is not used: the workplace has no graphics card output, so it has no screen to log on at.", false},
        {2, "alice", "", "Logs on by itself as alice", true},
    };
    showTheDevices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        workplace(c.number)->userName = c.user;
        workplace(c.number)->domainName = c.domain;
        emit workplace(c.number)->sigTermStateUpdated();
        QPushButton* account = accountOf(*window, c.number);
        ASSERT_NE(account, nullptr);
        EXPECT_TRUE(account->isVisibleTo(viewOf(*window, c.number)));
        EXPECT_EQ(account->text(), c.domain.isEmpty() ? c.user : c.domain + "\\" + c.user);
        EXPECT_EQ(account->toolTip(), c.tip);
        EXPECT_EQ(account->font().strikeOut(), !c.used);
    }
}

// Under GDM no account of this program logs a workplace on by itself: the
// header says why for each, and the window names GDM.
TEST_F(WorkplaceDialogsTest, AccountHeaderUnderGdmShowsEveryAccountAsNotUsedWithTheReason) {
    struct Case {
        int number;
        QString user;
        QString tip;
    };
    const Case cases[] = {
        {2, "bob", "bob is not used: GDM logs on by itself only at the first workplace."},
        {3, "alice", "alice is not used: GDM logs on by itself only at the first workplace."},
        {1, "alice",
         "alice is not used: GDM takes its automatic login from its own settings (/etc/gdm3/daemon.conf), never "
         "from this program's."},
        // The account's own fault comes first.
        {2, "kiosk", "kiosk is not used: 'kiosk' can't log in (its shell is /usr/sbin/nologin)."},
    };
    showTheDevices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        workplace(c.number)->userName = c.user;
        workplace(c.number)->domainName.clear();
        emit workplace(c.number)->sigTermStateUpdated();
        QPushButton* account = accountOf(*window, c.number);
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->toolTip(), c.tip);
        EXPECT_TRUE(account->font().strikeOut());
    }
    auto* manager = window->findChild<QLabel*>(QStringLiteral("displayManagerLabel"));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->text(), "Display manager: GDM");
}

// The display manager is the one systemd starts (its unit's link), else the
// one Debian's file names; each says what becomes of a workplace's account.
TEST(DisplayManager, TheOneThatRunsDecidesWhichWorkplacesLogOnByThemselves) {
    using DisplayManager::Kind;
    struct Case {
        const char* link;
        const char* file;
        Kind kind;
        QString name;
        QString first;   // what becomes of workplace 1's account ("" used)
        QString second;  // and of workplace 2's
    };
    const QString gdmOwn = "GDM takes its automatic login from its own settings (/etc/gdm3/daemon.conf), never from "
                           "this program's";
    const QString gdmFirst = "GDM logs on by itself only at the first workplace";
    const QString sddm = "SDDM logs no workplace on by itself";
    const QString none = "no display manager is set up to start, so nothing logs the workplace on";
    const Case cases[] = {
        {"/lib/systemd/system/lightdm.service", "", Kind::LightDm, "LightDM", "", ""},
        {"", "/usr/sbin/lightdm\n", Kind::LightDm, "LightDM", "", ""},
        {"/lib/systemd/system/gdm3.service", "/usr/sbin/lightdm", Kind::Gdm, "GDM", gdmOwn, gdmFirst},
        {"/lib/systemd/system/gdm.service", "", Kind::Gdm, "GDM", gdmOwn, gdmFirst},
        {"", "/usr/sbin/gdm3", Kind::Gdm, "GDM", gdmOwn, gdmFirst},
        {"/lib/systemd/system/sddm.service", "", Kind::Sddm, "SDDM", sddm, sddm},
        {"", "/usr/bin/sddm\nanything after\n", Kind::Sddm, "SDDM", sddm, sddm},
        {"/lib/systemd/system/xdm.service", "", Kind::Other, "xdm",
         "the display manager is xdm, and only LightDM logs workplaces on by themselves",
         "the display manager is xdm, and only LightDM logs workplaces on by themselves"},
        {"", "", Kind::None, "", none, none},
        {"", "   \n", Kind::None, "", none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " | " + c.file);
        const DisplayManager::Running manager = DisplayManager::identify(c.link, c.file);
        EXPECT_EQ(manager.kind, c.kind);
        EXPECT_EQ(manager.name, c.name);
        EXPECT_EQ(DisplayManager::autoLoginRefusal(manager, 1), c.first);
        EXPECT_EQ(DisplayManager::autoLoginRefusal(manager, 2), c.second);
        EXPECT_FALSE(DisplayManager::summary(manager).isEmpty());
    }
    // The run's machine is the harness's, whose file names LightDM.
    EXPECT_EQ(DisplayManager::running().kind, Kind::LightDm);
}

// A name is drawn on one line whatever line breaks it holds.
TEST(OneLine, EveryLineBreakShowsAsAMark) {
    const QString mark(QChar(0x23ce));
    const std::pair<QString, QString> cases[] = {
        {"bob", "bob"},
        {"bob\nx", "bob" + mark + "x"},
        {"a\r\nb\rc", "a" + mark + "b" + mark + "c"},
        {QString("a") + QChar(0x2028) + "b" + QChar(0x2029), "a" + mark + "b" + mark},
        {"\n", mark},
        {"", ""},
    };
    for (const auto& [text, line] : cases)
        EXPECT_EQ(SomeGuiUtils::oneLine(text), line) << text.toStdString();
}

// The header's "≡" button and a right-click on the account open the
// workplace's menu, as a right-click on the name does; from there the
// account dialog opens.
TEST_F(WorkplaceDialogsTest, HeaderMenuButtonAndAccountRightClickOpenTheWorkplaceMenu) {
    TerminalView* view = viewOf(*window, 2);
    ASSERT_NE(view, nullptr);
    QMenu* menu = view->terminalButton()->menu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Edit name", "Automatic Login..."}));

    auto* tools = view->findChild<QToolButton*>(QStringLiteral("terminalToolButton"));
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->toolTip(), "Workplace 2 menu");
    EXPECT_TRUE(tools->isEnabled());
    tools->click();
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    EXPECT_FALSE(menu->isVisible());

    QPushButton* account = accountOf(*window, 2);
    ASSERT_NE(account, nullptr);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(3, 3), account->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(account, &rightClick);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_TRUE(whileOpen<LoginInfo>([&] { menu->actions().value(1)->trigger(); }, [&](LoginInfo& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("User Account. Workplace 2"));
        dialog.reject();
    }));
    menu->close();
}

// However long the account, the workplace's number stays readable: the
// account gives way, elided, and its tool tip holds it whole.
TEST_F(WorkplaceDialogsTest, HeaderElidesALongAccountBeforeTheWorkplaceNumberShrinks) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    TerminalView* view = viewOf(*window, 2);
    ASSERT_NE(view, nullptr);
    TerminalButton* number = view->terminalButton();
    QPushButton* account = accountOf(*window, 2);
    ASSERT_NE(account, nullptr);
    QWidget* header = number->parentWidget();
    const QString longAccount = QString(50, QLatin1Char('m'));
    struct Case {
        QString user;
        bool elided;
    };
    for (const Case& c : {Case{QStringLiteral("bob"), false}, Case{longAccount, true}}) {
        SCOPED_TRACE(c.user.toStdString());
        workplace(2)->userName = c.user;
        emit workplace(2)->sigTermStateUpdated();
        header->layout()->invalidate();
        header->layout()->setGeometry(QRect(0, 0, 220, header->height()));
        QStyleOptionButton option;
        option.initFrom(number);
        option.text = number->text();
        const QRect room = number->style()->subElementRect(QStyle::SE_PushButtonContents, &option, number);
        EXPECT_EQ(number->text(), "2");
        EXPECT_GE(room.width(), number->fontMetrics().horizontalAdvance(number->text()));
        EXPECT_EQ(account->text() != c.user, c.elided) << account->text().toStdString();
        EXPECT_EQ(account->text().contains(QChar(0x2026)), c.elided) << account->text().toStdString();
        EXPECT_TRUE(account->toolTip().contains(c.user));
        EXPECT_LE(account->geometry().right(), header->width());
        EXPECT_FALSE(account->geometry().intersects(number->geometry()));
    }
    window->hide();
}

// After an upgrade, a graphics card's sound may be kept on another workplace
// than its card: the sound stays there, and its tool tip says where the card
// is. A card's sound kept with its card says nothing more.
TEST_F(WorkplaceDialogsTest, AGraphicsCardsSoundKeptAwayFromItsCardSaysSoInItsToolTip) {
    showTheDevices();
    const auto tipOf = [&](const QString& name) {
        for (DevImage* picture : window->findChildren<DevImage*>()) {
            for (const DevIfcPtr& dev : picture->devices) {
                if (dev->name() == name)
                    return picture->toolTipText();
            }
        }
        return QStringLiteral("(no picture)");
    };
    EXPECT_EQ(tipOf(QStringLiteral("Radeon HDMI sound")),
              "Sound card: Radeon HDMI sound\nSound of the graphics card Radeon\nKept on another workplace than its "
              "graphics card, which is on workplace 2: drag it there for sound on that card's monitors (Workplace: 1)");
    const QString kept = tipOf(QStringLiteral("GeForce HDMI sound"));
    EXPECT_TRUE(kept.startsWith("Sound card: GeForce HDMI sound\nSound of the graphics card GeForce")) << kept.toStdString();
    EXPECT_FALSE(kept.contains("Kept on another workplace")) << kept.toStdString();
}

TEST_F(WorkplaceDialogsTest, NoWorkplaceDialogOpensForANumberWithoutAWorkplace) {
    for (int number : {0, -1, 4}) {
        EXPECT_FALSE(whileOpen<QDialog>([&] { window->slotCallUserLoginChange(number); }, [](QDialog& d) { d.reject(); }));
        EXPECT_FALSE(whileOpen<QDialog>([&] { window->slotCallChangeIpAddress(number); }, [](QDialog& d) { d.reject(); }));
    }
}

// ---- Applications and address

TEST_F(WorkplaceDialogsTest, ApplicationsFormShowsTheWorkplaceAndStoresNothing) {
    ASSERT_TRUE(whileOpen<SelectApps>([&] { window->slotCallChangeIpAddress(2); }, [&](SelectApps& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select Apllications");
        // Nothing fills the form: the description keeps its place holder,
        // the address list is empty and the list's buttons do nothing.
        EXPECT_TRUE(child<QLabel>(dialog, "labelDescriprion")->text().startsWith("You can setup workplace %1 so"));
        EXPECT_TRUE(child<QRadioButton>(dialog, "applyToAllApps")->isChecked());
        auto* table = child<QTableWidget>(dialog, "objTable");
        EXPECT_EQ(table->columnCount(), 2);
        EXPECT_EQ(table->rowCount(), 0);
        EXPECT_EQ(child<QComboBox>(dialog, "ipAddr")->count(), 0);
        for (const char* name : {"ipAddr", "addToList", "delFromList"})
            EXPECT_TRUE(child<QWidget>(dialog, name)->isEnabled()) << name;
        child<QPushButton>(dialog, "addToList")->click();
        child<QPushButton>(dialog, "delFromList")->click();
        EXPECT_EQ(table->rowCount(), 0);
        picture(dialog, QStringLiteral("applications-address"));
        standardButton(dialog, QDialogButtonBox::Ok)->click();
    }));
    EXPECT_TRUE(child<QPushButton>(*window, "applyBtn")->isEnabled());
    EXPECT_TRUE(workplace(2)->ip4Address.isNull());
}

}  // namespace
