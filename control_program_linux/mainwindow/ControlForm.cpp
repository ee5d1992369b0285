// The main window's construction, destruction and process-wide pointer.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "model/DevEnumerator.h"
#include "views/DevContainersLayout.h"
#include "views/DevImage.h"
#include "views/UsbTreeModel.h"
#include "views/ViewOptions.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QSplashScreen>
#include <QStyleFactory>
#include <QTimer>

namespace {

// The process-wide pointer behind instance(). The constructor sets it only in its last steps, and
// the destructor clears it only while it still points at that window. So slots the constructor
// calls earlier, such as the started-mask and core-error checks, see null.
ControlForm* g_instance = nullptr;

// The start-up steps are traced, so a start that hangs or fails shows in the
// log how far it came.
void step(const char* label) { GuiLog::Log(GuiLog::trace) << "ControlForm::ControlForm " << label; }

// Gives the mask's base-2 digits with no padding, for log lines. For example, 5 gives "101" and 0
// gives "0".
QString binary(std::uint32_t mask) { return QString::number(mask, 2); }

}  // namespace

// Returns null until construction passes its late steps, and null again once the window is
// destroyed, so callers must test it.
ControlForm* ControlForm::instance() { return g_instance; }

// Returns false after the Bypass call, so the constructor always builds and shows the splash
// screen.
bool ControlForm::hideToTrayOnStart() {
    Bypass::ret(QStringLiteral("hideToTrayOnStart"));
    return false;
}

// For example, a rectangle at (10, 20) sized 300 by 200 gives "rect(x=10,y=20,w=300,h=200)".
QString ControlForm::rectToString(const QRect& rect) {
    return QStringLiteral("rect(x=%1,y=%2,w=%3,h=%4)")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.width())
        .arg(rect.height());
}

void ControlForm::createTrayIcon() {}

// Only logs through Bypass; no workplace is started from here.
void ControlForm::checkDelayedStationsStart() { Bypass::log(QStringLiteral("checkDelayedStationsStart")); }

// The empty result makes createShortcuts skip the HelpContents shortcut.
QString ControlForm::helpFileURL() {
    Bypass::ret(QStringLiteral("helpFileURL"));
    return QString();
}

ControlForm::ControlForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::ControlForm>()) {
    // Replaces the field's initial 10 with the picture default before readSettings runs.
    imageZoom = DevImage::defaultZoom();
    connections = new InicateConnections(this);
    menuIndicationTimer = new QTimer(this);
    menuIndicationTimer->setObjectName(QStringLiteral("menuIndicationTimer"));
    // Single-shot, so each start gives one timeout kMenuIndicationMs (10 s) later, which calls
    // slotStopMenuIndication.
    menuIndicationTimer->setSingleShot(true);
    menuIndicationTimer->setInterval(kMenuIndicationMs);
    connect(menuIndicationTimer, &QTimer::timeout, this, &ControlForm::slotStopMenuIndication);
    startScreen = QGuiApplication::primaryScreen();
    // primaryScreen can be null when no screen is known; the ratio then stays at 1.0.
    startPixelRatio = startScreen ? startScreen->devicePixelRatio() : 1.0;
    // The window is built in many small steps; it is drawn once, at the end.
    const bool updatesWereEnabled = updatesEnabled();
    setUpdatesEnabled(false);

    // Runs before setupUi creates ui's child widgets, so it must not reach them.
    applyStartStyle();
    ui->setupUi(this);
    ui->logoLabel->setPixmap(SomeGuiUtils::picture(QStringLiteral(":/images/appLogo.png")));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // Only Workplaces and About are offered. The settings pages live on in a
    // hidden holder, because their widgets keep state other parts read; never
    // in the tabs, where each page made current once would lay itself out.
    ui->frame_2->hide();
    ui->tabControl->setCurrentIndex(0);

    step("start");
    step("netManager");
    step("isAdmin");
    // Connected only after the first tab was made current, so that initial selection never reaches
    // slotControlTabChanged.
    connect(ui->tabControl, &QTabWidget::currentChanged, this, &ControlForm::slotControlTabChanged);

    fillInterfaceStyles();
    fillColorSchemes();

    step("readSettings");
    readSettings();
    step("createTrayIcon");
    createTrayIcon();
    step("fillLanguages");
    fillLanguages();

    // Stays null when the window starts hidden in the tray; it is closed and deleted only after
    // every build step, so it covers the whole build.
    QSplashScreen* splash = nullptr;
    if (!hideToTrayOnStart()) {
        step("splash create");
        // Takes the logo pixmap set just after setupUi, so it must come after that line.
        splash = SomeGuiUtils::createSplashScreen(this, ui->logoLabel->pixmap(Qt::ReturnByValue), tr("Wait"));
        splash->showNormal();
        step("splashShown");
    }

    step("createCtlPipe");
    DevEnumerator::instance()->initOrvelDeviceListFirst();
    ui->rebootButton->hide();
    step("systemFrame");
    termFrameMenu = new QMenu(this);
    termFrameMenu->setObjectName(QStringLiteral("termFrameMenu"));
    commonMenu = new QMenu(this);
    termFrameMenu->addAction(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/help.png")), tr("Info"), this,
                             &ControlForm::slotWhatsThis);

    step("sysFrame layout");
    ui->computerModel->setLayout(new DevContainersLayout(nullptr, 0, 0, 0));
    connect(ui->proxyBtn, &QPushButton::clicked, this, &ControlForm::slotProxySettings);
    // This signal fires only once showTerminals sets the CustomContextMenu policy.
    connect(this, &QWidget::customContextMenuRequested, this, &ControlForm::slotCommonCtxMenuRequested);

    // The enumerator's signals are connected before enumDevices runs below, so the devices found
    // there reach slotDevsAdded.
    connectDeviceEnumerator();
    connect(ui->quitButton, &QPushButton::clicked, this, &ControlForm::slotRealQuit);

    // The workplace list comes before the devices: building a device narrows
    // its mask to the workplaces that exist, and their number is known only
    // once the list is loaded.
    step("enumTerminals");
    terminals = Terminal::terminals();
    step("enumTerminals done");
    // Adds to commonMenu, so it must run after that menu was created above.
    showTerminals();

    step("enumDevices");
    {
        // The hold lives only for this block: its destructor runs right after enumeration ends.
        const DevImage::UpdateHold pictures;
        DevEnumerator::instance()->enumDevices(QUuid());
    }
    step("usbTreeModel");
    auto* usbTree = new UsbTreeModel(this, true);
    // Registered as the shared tree model before its root is set to an empty device pointer.
    UsbTreeModel::setInstance(usbTree);
    usbTree->setRootDevice(DevIfcPtr());

    createShortcuts();
    // The views showed and hid workplaces while the devices arrived one by
    // one; that is the saved state being loaded, not a change to apply.
    ui->applyBtn->setEnabled(false);
    ui->rebootButton->setEnabled(false);
    // With no start-stations record in the data store, the variant is forced to 2 unless it
    // already is, and startVariantForced records the forcing. This runs before wireStartVariants
    // reads the variant, so the radio buttons show the forced value.
    if (!GuiDataStore::startStationsExists() && Terminal::startVariant() != 2) {
        Terminal::setStartVariant(2);
        startVariantForced = true;
    }
    if (!Brand::showSOS())
        ui->supportRequest->hide();
    if (!Brand::showProxy())
        ui->proxyBtn->hide();

    wireStartVariants();
    refreshState();
    connect(ui->applyBtn, &QPushButton::clicked, this, [this] { applyConfig(false); });
    wireButtons();
    step("fillAccountState");
    showDisplayManager();
    step("fillAddrsApps");

    setWindowFlags(windowFlags() | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);

    step("setWhatIsFromToolTip");
    SomeGuiUtils::setWhatIsFromToolTip(this);
    // Records the flags with all the title-bar hints added above, so they can be restored later.
    savedWindowFlags = windowFlags();

    step("delete splash");
    if (splash) {
        splash->close();
        delete splash;
    }

    // Every single shot here uses this window as context, so a destroyed window cancels the
    // pending call: 200 ms for device activity, 100 ms for device changes.
    QTimer::singleShot(200, this, &ControlForm::slotCheckDevActivity);
    connect(this, &ControlForm::sigPlaceToTray, this, &ControlForm::slotPlaceToTray);
    ui->hideTrayIcon->hide();
    // The stack shows only while termMasterDetail is true.
    ui->terminalStack->setVisible(termMasterDetail);

    step("shoHideNonConectedDisplays");
    // Bit 0 of the view mask decides the display filter: a mask of 3 shows non-connected displays,
    // 2 hides them.
    slotShowHideNonConnectedDisplays(ViewOptions::displayViewMask & 1u);
    slotShowAllUsbHubs(ViewOptions::showAllUsbHubs != 0);

    // The engine's current mask goes through the same slot as later changes, so the start state
    // follows the same path.
    const std::uint32_t started = OrvelqvLibSingleton::getInstance()->getStartedStationsMask();
    GuiLog::Log(GuiLog::trace) << "ControlForm::ControlForm slotStartedMaskChanged =" << binary(started);
    slotStartedStationsMaskChanged(started);

    step("checkOrvelCoreErrors");
    slotCheckOrvelCoreErrors();
    QTimer::singleShot(100, this, &ControlForm::slotCheckDevChanges);
    step("checkDelayedStationsStart");
    checkDelayedStationsStart();
    g_instance = this;

    setupScreenSaverBox();
    clearFocusOnAbout();
    // Runs after all views and boxes exist, so it fits the finished layout to the screen.
    fitToScreen();
    step("done");
    raise();
    // Bound to the window: a window that goes first takes the check along.
    QTimer::singleShot(2000, this, [this] { checkPcState(); });
    // Restores the earlier setting, so the fully built window is drawn in one pass.
    setUpdatesEnabled(updatesWereEnabled);
}

ControlForm::~ControlForm() {
    // Timers and dialogs that outlive the window must not reach it.
    if (g_instance == this)
        g_instance = nullptr;
    // Deleting a null process pointer is a no-op.
    delete screenSaverProcess;
    // Deletes through data(): if the object already went, the QPointer is null and nothing
    // happens.
    delete connections.data();
    terminals.clear();
    // Only the pointers are dropped; the containers themselves are not deleted here.
    dragErrorContainers.clear();
}

void ControlForm::fillInterfaceStyles() {
    // One entry per QStyleFactory key, in the factory's order. activated, unlike
    // currentIndexChanged, fires only on a user's choice.
    for (const QString& style : QStyleFactory::keys())
        ui->interfaceStyleSelector->addItem(style);
    connect(ui->interfaceStyleSelector, QOverload<int>::of(&QComboBox::activated), this,
            &ControlForm::slotStyleSelected);
    connect(ui->logoScreenOrvelCheckBox, &QCheckBox::toggled, this,
            [this](bool checked) { logoScreenToggled(checked); });
}

void ControlForm::fillColorSchemes() {
    const QString folder = MiscUtils::appDirPath() + QStringLiteral("/Skins");
    GuiLog::Log(GuiLog::trace) << "ControlForm" << " styleSheetPath=" << folder;
    qDebug().noquote() << "ControlForm" << "styleSheetPath=" + folder;
    // Entry 0 is "System default"; each .qss file found under Skins, subfolders included, follows
    // with its extension removed. For example, "Skins/dark/Night.qss" gives "Night". A missing
    // folder leaves only entry 0, and equal file names in different subfolders give duplicate
    // entries.
    ui->colorSchemeSelector->addItem(tr("System default"));
    QDirIterator it(folder, {QStringLiteral("*.qss")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QString name = it.fileName();
        name.remove(QStringLiteral(".qss"), Qt::CaseSensitive);
        GuiLog::Log(GuiLog::trace) << "ControlForm" << " found it.fileName()=" << name;
        ui->colorSchemeSelector->addItem(name);
    }
    GuiLog::Log(GuiLog::trace) << "ControlForm" << " done searching for .qss files";
    connect(ui->colorSchemeSelector, QOverload<int>::of(&QComboBox::activated), this,
            &ControlForm::slotColorSchemeSelected);
}

void ControlForm::connectDeviceEnumerator() {
    DevEnumerator* de = DevEnumerator::instance();
    connect(de, &DevEnumerator::sigDevsAdded, this, &ControlForm::slotDevsAdded);
    connect(de, &DevEnumerator::sigDevRemoved, this, &ControlForm::slotDevRemoved);
    connect(de, &DevEnumerator::sigOpenPseudTerm, this, &ControlForm::slotOpenPseudoTerm);
    connect(de, &DevEnumerator::sigStationMaskChanged, this, &ControlForm::slotDevConfigChanged);
    connect(de, &DevEnumerator::sigStationMaskChangedDueHubAssignment, this,
            &ControlForm::slotDevConfigChangedDueHubReassignment);
    Bypass::log(QStringLiteral(
        "connect(&de, SIGNAL(sigVideoHubFamilyChanged(DevIfcPtr, VideoHubFamily, VideoHubFamily)),this, "
        "SLOT(slotVideoHubFamilyChanged(DevIfcPtr, VideoHubFamily, VideoHubFamily)));"));
}

void ControlForm::showTerminals() {
    // The views follow the workplaces that start; what the settings held is
    // replaced.
    visibleTermMask = Terminal::startStationsMask() << 2;
    qDebug().noquote() << "ControlForm::ControlForm visibleTermMask =" + binary(visibleTermMask)
                       << "term quantity = " + QString::number(terminals.size());
    GuiLog::Log(GuiLog::trace) << "ControlForm::ControlForm visibleTermMask =" << binary(visibleTermMask)
                               << "term quantity = " << terminals.size();
    // An empty mask falls back to 15: positions 0 to 3, that is System, Inventory and the first
    // two workplaces.
    if (visibleTermMask == 0)
        visibleTermMask = 15;
    commonMenu->addAction(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/help.png")), tr("Info"), this,
                          &ControlForm::slotWhatsThis);

    step("createTerminals");
    for (int i = 0; i < terminals.size(); ++i) {
        const TerminalPtr& terminal = terminals.at(i);
        // Positions 0 and 1 are always shown. The i < 32 test keeps the shift inside the 32-bit
        // mask, so positions from 32 up are never shown.
        const bool visible = i < 2 || (i < 32 && (visibleTermMask >> i) & 1u);
        terminal->setDisplayed(visible);
        GuiLog::Log(GuiLog::trace) << "ControlForm::ControlForm term=" << terminal->number
                                   << " visible=" << (visible ? 1 : 0);
        // setDisplayed ran before this connect, so the initial state does not reach
        // slotVisibleTermMask.
        connect(terminal.data(), &Terminal::sigDisplayed, this, &ControlForm::slotVisibleTermMask);
        createTerminalView(terminal);
    }
    // Turns on the customContextMenuRequested signal connected in the constructor.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void ControlForm::createShortcuts() {
    // Each shortcut is parented to the window. WindowShortcut makes it fire while any widget of
    // this window has focus.
    const auto shortcut = [this](const QKeySequence& keys, void (ControlForm::*slot)()) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::WhatsThis, &ControlForm::slotWhatsThis);
    shortcut(QKeySequence::ZoomIn, &ControlForm::slotZoomIn);
    // A second key for zooming in, besides the platform's ZoomIn sequence.
    shortcut(QKeySequence(QStringLiteral("Ctrl+=")), &ControlForm::slotZoomIn);
    shortcut(QKeySequence::ZoomOut, &ControlForm::slotZoomOut);
    if (!helpFileURL().isEmpty())
        shortcut(QKeySequence::HelpContents, &ControlForm::slotHelpContext);
    shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+L")), &ControlForm::slotLoadDump);
    shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+D")), &ControlForm::slotSaveDump);
    shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+R")), &ControlForm::slotSupportRequest);
    shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+Y")), &ControlForm::slotProxySettings);
}

void ControlForm::wireStartVariants() {
    // Sets the radio buttons before connecting them; clicked comes only from the user, not from
    // setChecked.
    setStartVariant(Terminal::startVariant());
    connect(ui->rbManually, &QRadioButton::clicked, this, &ControlForm::slotStartVariantManually);
    // Replaces every "%1" in the radio text with the trimmed text of startTerminals. For example,
    // "Press %1" with " Start " becomes "Press Start".
    ui->rbManually->setText(ui->rbManually->text().replace(QStringLiteral("%1"), ui->startTerminals->text().trimmed()));
    connect(ui->rbOnSystemStartup, &QRadioButton::clicked, this, &ControlForm::slotStartVariantOnSystemStartup);
    connect(ui->rbOnLogin1stWorkplace, &QRadioButton::clicked, this, &ControlForm::slotStartVariantOnLogin1sWorkplace);
}

void ControlForm::wireButtons() {
    // currentIndexChanged also fires on changes made in code; it is connected only after
    // fillLanguages filled the box, so the filling does not trigger a language change.
    connect(ui->langSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ControlForm::slotLanguageChanged);
    connect(ui->startNetMgr, &QPushButton::clicked, this, &ControlForm::slotStartNetworkMgr);
    connect(ui->devManager, &QPushButton::clicked, this, &ControlForm::slotStartDevManager);
    connect(ui->startAfterReboot, &QPushButton::clicked, this, &ControlForm::slotStartStopService);
    connect(ui->rebootButton, &QPushButton::clicked, this, &ControlForm::slotReboot);
    connect(ui->checkForUpdates, &QPushButton::clicked, this, &ControlForm::slotCheckForUpdates);
    ui->checkForUpdates->setCursor(Qt::PointingHandCursor);
    connect(ui->openSite, &QPushButton::clicked, this, &ControlForm::slotOpenSite);
    connect(ui->thanks, &QLabel::linkActivated, this, &ControlForm::slotThanksUrlClicked);
    connect(ui->supportRequest, &QPushButton::clicked, this, &ControlForm::slotSupportRequest);
}

void ControlForm::setupScreenSaverBox() {
    connect(ui->checkBoxScreenSaver, &QCheckBox::toggled, this, &ControlForm::slotToggleScreenSaver);
    // Relative on purpose: the screen saver is looked for where the program
    // was started.
    const bool available = QFile::exists(QStringLiteral("VuzorAdoru.scr"));
    // setEnabled does not toggle the box, so the toggled connection above stays quiet here.
    ui->checkBoxScreenSaver->setEnabled(available);
    if (!available) {
        ui->checkBoxScreenSaver->setToolTip(tr("To enable $(BRANDUP) VuzorAdoru screensaver run $(BRANDUP) Setup "
                                               "Wizard and enable $(BRANDUP) VuzorAdoru screensaver."));
    }
}

void ControlForm::clearConnections() {
    // The QPointer turns null once the highlighter is deleted, which the destructor does, so this
    // test covers calls made during teardown.
    if (connections)
        connections->slotClearArrows();
}
