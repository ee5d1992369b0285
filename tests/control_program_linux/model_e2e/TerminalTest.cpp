// Workplace objects over the fake engine's workplace and device records.

#include "FakeEngineFixture.h"
#include "model/Terminal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

namespace {

// The fake engine's validation knows single devices only; this binding
// answers whole-configuration checks with a scripted conflict chain.
class ScriptedEngine : public OrvelqvLibRealImplementation {
public:
    using OrvelqvLibRealImplementation::OrvelqvLibRealImplementation;
    // A null device marks a whole-configuration check. The call is counted, its mask is recorded,
    // no reboot is reported and the scripted conflict chain is returned. A real device still goes
    // to the fake engine's own single-device validation.
    const ORVEL_DEVICE* ValidateSettings(const ORVEL_DEVICE* device, std::uint32_t mask, bool* needReboot) override {
        if (!device) {
            ++wholeChecks;
            lastWholeMask = mask;
            if (needReboot)
                *needReboot = false;
            return wholeConflicts;
        }
        return OrvelqvLibRealImplementation::ValidateSettings(device, mask, needReboot);
    }
    // These static fields are shared by every instance. SetUp clears wholeConflicts and
    // wholeChecks before each test, but lastWholeMask keeps whatever the previous whole check
    // wrote.
    static inline const ORVEL_DEVICE* wholeConflicts = nullptr;
    static inline int wholeChecks = 0;
    static inline std::uint32_t lastWholeMask = 0;
};

// Clicks a button of the next message box once it is shown, and keeps its
// text.
class QuestionAnswer {
public:
    // A timer owned by owner_ polls every 5 ms for a modal QMessageBox. The box's own event loop
    // runs the timer, so the object must exist before the call that shows the box. When no box is
    // active the tick returns and polling goes on. Destroying the object also destroys the timer.
    explicit QuestionAnswer(QMessageBox::StandardButton button) {
        auto* timer = new QTimer(&owner_);
        QObject::connect(timer, &QTimer::timeout, [this, timer, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The timer stops before the click, so closing the box cannot lead to a second answer
            // on a later tick.
            timer->stop();
            title = box->windowTitle();
            text = box->text();
            defaultButton = box->standardButton(box->defaultButton());
            box->button(button)->click();
        });
        timer->start(5);
    }
    QString title;
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

private:
    QObject owner_;
};

class TerminalTest : public FakeEngineFixture {
protected:
    // The ScriptedEngine is installed as the singleton after the base SetUp, so every Terminal
    // call in these tests reaches the scripted whole-configuration check.
    void SetUp() override {
        FakeEngineFixture::SetUp();
        auto* engine = new ScriptedEngine(QStringLiteral(ORVEL_FAKE_ENGINE_DIR));
        ASSERT_TRUE(engine->initialize());
        OrvelqvLibSingleton::setInstance(engine);
        ScriptedEngine::wholeConflicts = nullptr;
        ScriptedEngine::wholeChecks = 0;
        // This value means eight existing cores, and every affinity expectation below is cut to
        // it. For example, 0x30F becomes 0x0F.
        status()->AllCpusMask = 0xFF;
        // Clearing here and in TearDown keeps Terminal objects from one test out of the next.
        Terminal::clearTerminals();
    }
    void TearDown() override {
        Terminal::clearTerminals();
        FakeEngineFixture::TearDown();
    }

    static OQV_STATUS* status() { return OrvelqvLibSingleton::getInstance()->OqvStatus(); }
    // This matches on the record's index field, not on its position in the list. After
    // record(2)->index is changed to 7, record(2) returns nullptr and record(7) finds that record.
    static ORVEL_TERMINAL* record(std::uint32_t index) {
        for (ORVEL_TERMINAL* t = OrvelqvLibSingleton::getInstance()->TerminalsList(); t; t = t->Next) {
            if (t->index == index)
                return t;
        }
        return nullptr;
    }
    // The whole field is zeroed before at most N-1 bytes are copied. The field therefore always
    // ends in a zero, and no bytes of a longer earlier value survive.
    template <size_t N>
    static void put(char (&field)[N], const char* text) {
        std::memset(field, 0, N);
        std::strncpy(field, text, N - 1);
    }
};

// name() is the workplace's own name if it has one, otherwise its number. The display name adds
// "Workplace N". Number -1 shows as "System" and 0 as "Inventory". Any other negative number shows
// an error text. A one-digit number is followed by a space, to the width of "12".
TEST_F(TerminalTest, NamesAndDisplayNames) {
    struct Case {
        int number;
        const char* ownName;
        const char* name;
        const char* displayName;
    };
    const Case cases[] = {
        {5, "", "5", "Workplace 5 "},
        {12, "", "12", "Workplace 12"},
        {3, "Reception", "Reception", "Workplace 3: Reception"},
        {-1, "", "-1", "System"},
        {0, "", "0", "Inventory"},
        {-7, "", "-7", "THIS IS ERROR!"},
    };
    for (const Case& c : cases) {
        Terminal terminal(c.number);
        terminal.setName(QString::fromUtf8(c.ownName));
        EXPECT_EQ(terminal.name().toStdString(), c.name);
        EXPECT_EQ(terminal.displayName().toStdString(), c.displayName);
    }
}

TEST_F(TerminalTest, LoadsTheEngineRecordsAndFindsWorkplacesByNumber) {
    // There are three records, and the second is renumbered to 7. The test then checks lookups
    // around the gap.
    fakeEngineSetTerminals(3);
    // The engine has no record for workplace 2.
    record(2)->index = 7;
    put(record(3)->DefaultUserName, "anna");
    put(record(3)->DefaultDomainName, "OFFICE");
    put(record(3)->DefaultPassword, "\xE2\x80\xA2\xE2\x80\xA2");
    // Only the bits of existing cores survive loading: 0x30F & 0xFF gives the 0x0F expected below.
    record(3)->Affinity = 0x30F;

    // workplaceCount() counts workplaces 1 and 3 and not the renumbered record 7, while
    // terminalsCount() counts all three records.
    EXPECT_EQ(Terminal::workplaceCount(), 2);
    EXPECT_EQ(terminalsCount(), 3);
    EXPECT_EQ(Terminal::allStationsMask(), 7u);
    struct Case {
        int number;
        int found;  // the number found, or 99 for none
    };
    // -1 and 0 are always found. Numbers -2, 2 (now 7 in the engine) and 4 have no workplace, so
    // 99 stands for "not found".
    for (const Case& c : {Case{-2, 99}, Case{-1, -1}, Case{0, 0}, Case{1, 1}, Case{2, 99}, Case{3, 3}, Case{4, 99}}) {
        const TerminalPtr terminal = Terminal::terminalByNumber(c.number);
        EXPECT_EQ(terminal ? terminal->number : 99, c.found) << c.number;
    }
    const TerminalPtr third = Terminal::terminalByNumber(3);
    EXPECT_EQ(third->userName, QStringLiteral("anna"));
    EXPECT_EQ(third->domainName, QStringLiteral("OFFICE"));
    EXPECT_EQ(third->affinity, 0x0Fu);
    EXPECT_EQ(third->name(), QStringLiteral("3"));
    EXPECT_TRUE(third->ip4Address.isNull());

    // Past the gap, workplace 3 is still saved into its own record, without
    // the password: automatic login needs none.
    third->userName = QStringLiteral("bob");
    // With null needReboot and ok and with applying off, a successful save returns an empty
    // string.
    EXPECT_EQ(Terminal::saveTerminalsConfig(nullptr, false, nullptr), QString());
    EXPECT_STREQ(record(3)->DefaultUserName, "bob");
    EXPECT_STREQ(record(3)->DefaultPassword, "");
    // The renumbered record is not a workplace, so the save leaves its user name empty.
    EXPECT_STREQ(record(7)->DefaultUserName, "");
}

TEST_F(TerminalTest, AffinityKeepsOnlyExistingCores) {
    Terminal terminal(1);
    struct Case {
        int mask;
        std::uint32_t affinity;
    };
    // Each mask is cut to the existing cores, 0xFF. A result of zero falls back to all cores: 0
    // and 0x300 both give 0xFF, 0x10F gives 0x0F, 0x3 stays, and -1 gives 0xFF.
    for (const Case& c : {Case{0, 0xFF}, Case{0x300, 0xFF}, Case{0x10F, 0x0F}, Case{0x3, 0x3}, Case{-1, 0xFF}}) {
        terminal.setAffinity(c.mask);
        EXPECT_EQ(terminal.affinity, c.affinity) << c.mask;
    }
}

TEST_F(TerminalTest, DevicesDisplaysAndHiding) {
    fakeEngineSetTerminals(3);
    const TerminalPtr first = Terminal::terminalByNumber(1);
    const TerminalPtr second = Terminal::terminalByNumber(2);
    // The last argument is the record's stations mask. The mouse's 7 covers every workplace, which
    // is what the check at the second canHide() call relies on.
    const DevIfcPtr keyboard = build(addRecord("UUID_DEVINTERFACE_KEYBOARD", "kbd", pathFor("kbd"), 2));
    const DevIfcPtr shared = build(addRecord("UUID_DEVINTERFACE_MOUSE", "mouse", pathFor("mouse"), 7));
    ORVEL_DEVICE* outRecord = addRecord("UUID_DEVINTERFACE_DISPLAY_ADAPTER", "out", pathFor("out"), 1);
    outRecord->u.Display.AdapterIndex = 90;
    outRecord->u.Display.OutputIndex = 1;
    const DevIfcPtr out = build(outRecord);

    // Workplace 1 can never be hidden, while the system workplace and workplace 2 (still empty)
    // can.
    EXPECT_FALSE(first->canHide());  // workplace 1, even empty
    EXPECT_TRUE(Terminal::terminalByNumber(-1)->canHide());
    EXPECT_TRUE(second->canHide());

    QSignalSpy inserted(second.data(), &Terminal::sigDevInserted);
    QSignalSpy removed(second.data(), &Terminal::sigDevRemoved);
    second->addDevice(shared, false);
    EXPECT_TRUE(second->canHide());  // shared with every workplace
    // Adding the keyboard twice emits sigDevInserted both times, but the list holds it once. The
    // three signals are mouse, keyboard and keyboard again.
    second->addDevice(keyboard, true);
    second->addDevice(keyboard, false);
    EXPECT_EQ(second->devices, (DevIfcList{shared, keyboard}));
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_FALSE(second->canHide());
    // A second removal of a device that is already gone emits nothing.
    second->removeDevice(keyboard);
    second->removeDevice(keyboard);
    EXPECT_EQ(removed.count(), 1);

    EXPECT_FALSE(first->hasDisplay(false));
    first->addDevice(out, false);
    EXPECT_TRUE(first->hasDisplay(false));
    // hasDisplay(true) also asks for a monitor on the output, which this adapter record does not
    // describe.
    EXPECT_FALSE(first->hasDisplay(true));  // no monitor on it

    QSignalSpy displayed(second.data(), &Terminal::sigDisplayed);
    // Three calls produce one sigDisplayed: repeating the same value emits nothing.
    second->setDisplayed(true);
    second->setDisplayed(false);
    second->setDisplayed(false);
    EXPECT_EQ(displayed.count(), 1);
}

TEST_F(TerminalTest, SaveWritesFieldsAndOwnMasksAndApplies) {
    fakeEngineSetTerminals(2);
    // The long domain name is overwritten with "ab" below. The loop after the save then checks
    // that every byte past "ab" is zero.
    put(record(2)->DefaultDomainName, "A-DOMAIN-NAME-MUCH-LONGER-THAN-THE-NEW-ONE");
    ORVEL_DEVICE* hubRecord = addRecord("UUID_DEVINTERFACE_USB_HUB", "hub", pathFor("hub"), 2);
    // The keyboard sits under the hub. Only its own mask is written on save, and the hub keeps 2.
    ORVEL_DEVICE* keyboardRecord = addRecord("UUID_DEVINTERFACE_KEYBOARD", "kbd", pathFor("hub/kbd"), 1, hubRecord);
    const TerminalPtr second = Terminal::terminalByNumber(2);
    const DevIfcPtr keyboard = build(keyboardRecord);
    // The false argument means the record does not have this mask yet, so only the save puts 3
    // into keyboardRecord.
    keyboard->setStationMask(3, false);  // not in the record yet

    // 200 two-byte characters: 400 bytes, cut to 254 so no character is split.
    second->userName = QString(200, QChar(0x00E9));
    second->domainName = QStringLiteral("ab");
    second->affinity = 0x0C;
    // The fake apply is set to result 0 with a reboot, so needReboot comes back true.
    fakeEngineSetApplyResult(0, true);
    bool needReboot = false;
    bool ok = false;
    EXPECT_EQ(Terminal::saveTerminalsConfig(&needReboot, true, &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(needReboot);
    EXPECT_EQ(fakeEngineCallCount("ApplySettings"), 1);
    // The whole-configuration check for this two-workplace setup is made with mask 3.
    EXPECT_EQ(ScriptedEngine::lastWholeMask, 3u);

    const ORVEL_TERMINAL* rec = record(2);
    EXPECT_EQ(std::strlen(rec->DefaultUserName), 254u);
    EXPECT_EQ(QString::fromUtf8(rec->DefaultUserName), QString(127, QChar(0x00E9)));
    EXPECT_STREQ(rec->DefaultDomainName, "ab");
    for (size_t i = 2; i < sizeof rec->DefaultDomainName; ++i)
        ASSERT_EQ(rec->DefaultDomainName[i], 0) << i;
    EXPECT_STREQ(rec->DefaultPassword, "");
    EXPECT_EQ(rec->Affinity, 0x0Cu);
    // The own mask, not the hub's.
    EXPECT_EQ(keyboardRecord->StationsMask, 3u);
    EXPECT_EQ(hubRecord->StationsMask, 2u);

    // Checking only: nothing applied, no reboot.
    keyboard->setStationMask(1, false);
    // Checking without applying still writes the keyboard's new mask 1 into the record. It clears
    // needReboot and makes no ApplySettings call.
    EXPECT_EQ(Terminal::saveTerminalsConfig(&needReboot, false, &ok), QString());
    EXPECT_FALSE(needReboot);
    EXPECT_EQ(fakeEngineCallCount("ApplySettings"), 1);
    EXPECT_EQ(keyboardRecord->StationsMask, 1u);

    // A failed save is a failure.
    fakeEngineSetApplyResult(1, true);
    // Apply result 1 turns into a non-empty error. ok stays true because the conflict check
    // passed, and needReboot is cleared.
    EXPECT_NE(Terminal::saveTerminalsConfig(&needReboot, true, &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_FALSE(needReboot);
}

TEST_F(TerminalTest, ConflictsAreAskedAboutAndARefusalPutsTheSavedConfigurationBack) {
    fakeEngineSetTerminals(2);
    put(record(1)->DefaultUserName, "saved-user");
    ORVEL_DEVICE* keyboardRecord = addRecord("UUID_DEVINTERFACE_KEYBOARD", "Keyboard <i>1</i>", pathFor("kbd"), 1);
    const DevIfcPtr keyboard = build(keyboardRecord);
    const TerminalPtr first = Terminal::terminalByNumber(1);
    // Whole-configuration validation now reports the keyboard record as conflicting. Its HTML-like
    // name checks how the name is shown in the question.
    ScriptedEngine::wholeConflicts = keyboardRecord;
    // A drop has already put the new mask into the record.
    keyboard->setStationMask(2, true);
    first->userName = QStringLiteral("new-user");

    bool needReboot = true;
    bool ok = true;
    {
        // The answer object is created before the save, so its timer is already running when the
        // conflict question opens its modal loop.
        QuestionAnswer answer(QMessageBox::No);
        EXPECT_EQ(Terminal::saveTerminalsConfig(&needReboot, true, &ok),
                  QStringLiteral("User canceled conflicting\nworkplaces configuration"));
        EXPECT_EQ(answer.title, QStringLiteral("Device conflicts"));
        // The device name appears as written, angle brackets included, on a line of its own in
        // brackets.
        EXPECT_TRUE(answer.text.contains(QStringLiteral("\n[Keyboard <i>1</i>]\n"))) << answer.text.toStdString();
        // No is the default button, so just pressing Enter keeps the conflicting configuration
        // from being applied.
        EXPECT_EQ(answer.defaultButton, QMessageBox::No);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(needReboot);
    EXPECT_EQ(fakeEngineCallCount("ApplySettings"), 0);
    // After the refusal, the record is back to its saved mask 1 and the saved user name, even
    // though setStationMask(2, true) had already written 2.
    EXPECT_EQ(keyboardRecord->StationsMask, 1u);
    EXPECT_STREQ(record(1)->DefaultUserName, "saved-user");
    // The objects keep the administrator's change for a later attempt.
    EXPECT_EQ(keyboard->ownStationMask(), 2u);
    EXPECT_EQ(first->userName, QStringLiteral("new-user"));

    {
        // Accepting the conflict applies the change once. The record then holds mask 2 and the new
        // user name.
        QuestionAnswer answer(QMessageBox::Yes);
        EXPECT_EQ(Terminal::saveTerminalsConfig(&needReboot, true, &ok), QString());
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(fakeEngineCallCount("ApplySettings"), 1);
    EXPECT_EQ(keyboardRecord->StationsMask, 2u);
    EXPECT_STREQ(record(1)->DefaultUserName, "new-user");

    // What was saved is what a later refusal goes back to.
    keyboard->setStationMask(1, true);
    {
        QuestionAnswer answer(QMessageBox::No);
        Terminal::saveTerminalsConfig(&needReboot, true, &ok);
    }
    // This refusal restores 2, the mask of the last successful save, not the original 1.
    EXPECT_EQ(keyboardRecord->StationsMask, 2u);
}

// The engine has no workplace records here, so the keyboard's mask 4 must stay as it is.
TEST_F(TerminalTest, WithoutWorkplacesNoMaskIsWrittenIntoRecords) {
    ORVEL_DEVICE* keyboardRecord = addRecord("UUID_DEVINTERFACE_KEYBOARD", "kbd", pathFor("kbd"), 4);
    EXPECT_EQ(Terminal::workplaceCount(), 0);
    EXPECT_EQ(Terminal::allStationsMask(), 0u);
    build(keyboardRecord);
    // Building the device object alone does not change the record's mask.
    EXPECT_EQ(keyboardRecord->StationsMask, 4u);
    Terminal::saveTerminalsConfig(nullptr, false, nullptr);
    EXPECT_EQ(keyboardRecord->StationsMask, 4u);
}

// The expected report shows each workplace's domain and user as six hex digits and an ellipsis,
// never in plain text. It shows the password only as <set> or <empty>, and the affinity as eight
// binary digits, one per core of AllCpusMask 0xFF.
TEST_F(TerminalTest, ReportShowsDigestsPasswordStateAndCores) {
    fakeEngineSetTerminals(2);
    put(record(1)->DefaultUserName, "anna");
    put(record(1)->DefaultDomainName, "OFFICE");
    put(record(1)->DefaultPassword, "secret");
    record(1)->Affinity = 15;
    Terminal::terminalByNumber(2)->setName(QStringLiteral("Hall"));
    // The capture holds the messages the report logs while it runs.
    QtMessageCapture quiet;
    EXPECT_EQ(Terminal::terminalReport(), (QStringList{
                                              "Terminal 1 Name=1",
                                              "  Domain:bcaf25...",
                                              "  User  :71c9bf...",
                                              "  Passwd:<set>",
                                              "  Affinity Mask=00001111",
                                              "Terminal 2 Name=Hall",
                                              "  Domain:<empty>",
                                              "  User  :<empty>",
                                              "  Passwd:<empty>",
                                              "  Affinity Mask=00000000",
                                          }));
    EXPECT_FALSE(Terminal::terminalReport().join('\n').contains(QStringLiteral("secret")));
    status()->AllCpusMask = 0;
    // With no cores known, no affinity line is written at all.
    EXPECT_FALSE(Terminal::terminalReport().join('\n').contains(QStringLiteral("Affinity")));
}

// The replay file is a copy of the engine's terminal records with every password blanked. The
// engine's own records are not changed.
TEST_F(TerminalTest, ReplayFileHasNoPasswords) {
    fakeEngineSetTerminals(2);
    put(record(2)->DefaultUserName, "anna");
    put(record(2)->DefaultPassword, "secret");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("terminals.bin"));
    ASSERT_TRUE(Terminal::writeReplayTerminalsFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file is a 4-byte header followed by an 808-byte copy of each of the two records.
    ASSERT_EQ(bytes.size(), 4 + 2 * 808);
    EXPECT_EQ(bytes.left(4), QByteArray("\x08\x00\x00\x01", 4));
    EXPECT_FALSE(bytes.contains("secret"));
    EXPECT_TRUE(bytes.contains("anna"));
    EXPECT_STREQ(record(2)->DefaultPassword, "secret");  // the engine's record is left alone

    // Writing into a directory that does not exist reports failure instead of creating it.
    EXPECT_FALSE(Terminal::writeReplayTerminalsFile(dir.filePath(QStringLiteral("missing/terminals.bin"))));
}

TEST_F(TerminalTest, StartVariant) {
    QtMessageCapture capture;
    // The first read gives variant 1 and logs the bypass message checked below.
    EXPECT_EQ(Terminal::startVariant(), 1);
    EXPECT_TRUE(capture.contains(QStringLiteral("orvel_BYPASS_RET readStartVariant")));
    for (int variant : {2, 3, 1}) {
        Terminal::setStartVariant(variant);
        EXPECT_EQ(Terminal::startVariant(), variant);
        // Only variant 2 turns on the engine's AutoStart. Variants 1 and 3 clear it.
        EXPECT_EQ(status()->AutoStart, variant == 2 ? 1 : 0);
    }
}

}  // namespace
