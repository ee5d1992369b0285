#pragma once

#include "foundation/widgets/MsgBoxData.h"
#include "model/DevIfc.h"
#include "model/Terminal.h"
#include "views/InicateConnections.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdint>
#include <memory>

class DevContainer;
class DevImage;
class QAbstractButton;
class QAction;
class QKeyEvent;
class QMenu;
class QProcess;
class QTimer;
class SupportRequest;
class TerminalButton;

namespace Ui {
class ControlForm;
}

// The control program's one main window: the Workplaces and About tabs, the
// style, colour-scheme and language selectors and the button row. It mirrors
// the device enumerator's events into the workplace model, polls the engine
// and runs the commands that change the whole system.
//
// The implementation is split by concern:
//   ControlForm.cpp              construction, destruction, instance
//   ControlFormPolls.cpp         polls, state display, start-up checks
//   ControlFormApply.cpp         apply, multiseat switch, reboots, reset
//   ControlFormLifecycle.cpp     show, hide, close, visible workplace views
//   ControlFormSettings.cpp      the window's settings
//   ControlFormDeviceEvents.cpp  device events, workplace views
//   ControlFormActions.cpp       device menu, workplace actions, dialogs, tools
//   ControlFormLooks.cpp         languages, styles, zoom, start variants, restart
//   ControlFormKeyboard.cpp      focus order, keyboard menus, moves from a menu
class ControlForm : public QWidget {
    Q_OBJECT
public:
    explicit ControlForm(QWidget* parent);
    ~ControlForm() override;

    // The window once its construction has wired everything; null before and
    // after the window's life.
    static ControlForm* instance();
    static bool hideToTrayOnStart();
    // "rect(x=..,y=..,w=..,h=..)", for log lines.
    static QString rectToString(const QRect& rect);

    void createTrayIcon();
    void checkDelayedStationsStart();
    QString helpFileURL();

    // Polls and state display.
    void refreshState();
    void checkPcState();
    void processCtlCommands();

    // Apply, multiseat switch, reboots.
    bool applyConfig(bool silent);
    int askHowToSwitch();
    // True when the engine switched the mode (and, with rebootNow, the
    // service accepted the reboot).
    bool switchService(bool enable, bool rebootNow);
    bool confirmReboot(QWidget* parent);
    bool askRebootNow();
    bool rebootSystem();
    void resetSettings();
    // Shows an error box over the window and does what its Run, Reboot or
    // Support Request button says when one of them closed it.
    void showMessageBox(const MsgBoxData& data);

    // Lifecycle.
    bool reshow();

    // Settings.
    void readSettings();
    void writeSettings();
    void setOrvelLogo(bool on);

    // Device events and workplace views.
    void createTerminalView(const TerminalPtr& terminal);
    void updateRebootButton();
    void clearFocusOnAbout();
    TerminalButton* findTerminalButton(int number);
    // The Tab order: the tabs, the views with their headers and pictures,
    // the selectors, then Apply, the multiseat switch, Reboot and Exit.
    void orderKeyboardFocus();
    // Orders it again, once, after the container's pictures changed.
    void watchFocusOrder(DevContainer* container);

    // Device menu and workplace actions.
    QMenu* createDeviceMenu(DevImage* devImage);
    void execDeviceMenuAction(QAction* action, DevImage* devImage);
    // Gives the picture's devices to the workplace (-1: the System block) as
    // a drop of the picture there would, refusals included.
    void moveDevicesTo(DevImage* picture, int number);
    void assignTermsToDev(const DevIfcList& devices);
    void setHardwareCursor(const DevIfcPtr& dev, bool on);
    QString terminalUserName(const TerminalPtr& terminal);
    // The workplace's account on a button of its view: its name with the
    // accounts picture, and no picture without an account; hidden while
    // there is nothing to show.
    void showTerminalUser(QAbstractButton* button, const TerminalPtr& terminal);
    // Beside the window's buttons: the display manager that runs, and what it
    // does with the workplaces' accounts.
    void showDisplayManager();
    void openSupportRequest();

    // Languages, styles, zoom, start variants.
    void fillLanguages();
    void addLanguageItem(const QString& text, const QString& code);
    bool selectLanguage(const QString& code);
    bool restartUI();
    int askSaveChanges(bool withCancel);
    void fitToScreen();
    void setStartVariant(int variant);

    // The window's state, shared by the operations above and read by the
    // views (the terminal list, the masks, the reboot flags).
    std::unique_ptr<Ui::ControlForm> ui;
    bool configRebootNeeded = false;
    bool serviceRebootNeeded = false;
    bool configRebootPending = false;
    // No tray icon exists on this platform; it stays null.
    QSystemTrayIcon* trayIcon = nullptr;
    Qt::WindowFlags savedWindowFlags;
    bool termMasterDetail = false;
    // Bit i: the terminal at position i of `terminals` is shown (0 System,
    // 1 Inventory, n + 1 workplace n).
    std::uint32_t visibleTermMask = 0;
    QMenu* termFrameMenu = nullptr;
    QMenu* commonMenu = nullptr;
    bool reallyQuit = false;
    bool quitRequested = false;
    bool firstShow = true;
    std::uint32_t startedStationsMask = 0;
    bool windowVisible = false;
    bool startVariantForced = false;
    QPointer<InicateConnections> connections;
    QScreen* startScreen = nullptr;
    double startPixelRatio = 1.0;
    // System, Inventory, then the workplaces, as at construction.
    QList<TerminalPtr> terminals;
    QList<DevContainer*> dragErrorContainers;
    bool geometryRestored = false;
    bool adjustTermIconsSizes = false;
    bool evenLayout = false;
    int imageZoom = 10;
    // The picture whose menu offered "Info" last; it may go before its menu.
    QPointer<DevImage> whatsThisImage;
    QPoint whatsThisPos;
    bool whatsThisPosSet = false;
    SupportRequest* supportRequest = nullptr;
    QProcess* screenSaverProcess = nullptr;
    // Runs while an indication chosen from a device menu lasts: its end
    // stops the indication, as does the window losing focus.
    QTimer* menuIndicationTimer = nullptr;
    static constexpr int kMenuIndicationMs = 10000;
    QTimer* focusOrderTimer = nullptr;
    // The windowing system turns the Menu key into a context menu itself.
    bool platformKeyboardMenus = false;

signals:
    void sigPlaceToTray();
    void sigNewUsbVideoHubAdded();
    void sigNewUsbVideoHubRemoved();

public slots:
    // Polls and state display.
    void slotCheckDevChanges();
    void slotCheckDevActivity();
    void slotStartedStationsMaskChanged(std::uint32_t newMask);
    void slotCheckOrvelCoreErrors();
    void slotCheckSingleUserOnSeveralTerms();
    void slotAskForStart();
    void slotTests();

    // Apply, multiseat switch, reboots.
    void slotConfigChanged(bool needReboot);
    void slotStartStopService();
    void slotReboot();
    void slotResetSettings();
    void slotStartStopTerminals();
    void slotSetMonitors(DevIfcList displayDevs);

    // Lifecycle.
    void slotRealQuit();
    void slotPlaceToTray();
    void slotTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void slotShowAgain();

    // Device events and workplace views.
    void slotDevAdded(DevIfcPtr dev, bool flash);
    void slotDevsAdded(DevIfcList devs, bool flash);
    void slotDevRemoved(DevIfcPtr dev);
    void slotDevConfigChanged(DevIfcPtr dPtr, std::uint32_t newMask, bool needReboot);
    void slotDevConfigChangedDueHubReassignment(DevIfcPtr dPtr, std::uint32_t oldMask, std::uint32_t newMask,
                                                bool needReboot);
    void slotDragEnterError(QString msg);
    void slotStartStopDrag(bool start);
    void slotVisibleTermMask(bool vis);
    void slotShowHideOneMoreTerminal();
    void slotShowHideNonConnectedDisplays(bool show);
    void slotControlTabChanged(int index);

    // Device menu, workplace actions and dialogs.
    void slotDeviceContextMenu(DevImage* devImage, bool enableTermAssign, int termNo);
    void slotStopMenuIndication();
    void slotWhatsThis();
    void slotWhatsThisDevice();
    void slotWhatsThisTerminalButton(QPoint pos);
    void slotCommonCtxMenuRequested(QPoint pos);
    void slotTermFrameMenuRequested(QPoint pos);
    void slotCallUserLoginChange(int termNo);
    void slotCallChangeIpAddress(int termNo);
    void slotSetAffinityForTerm(int termNo);
    void slotSetAffinity();
    void slotUserClicked();
    void slotAddrClicked();
    void slotTerminalStateChanged(int idx);
    void slotSupportRequest();
    void slotSendMail();
    void slotSetLogFilter();
    void slotInpDevSwitcher();
    void slotShowTermsViewSettings();

    // Tools of another operating system and other small slots.
    void slotUserAndGroups();
    void slotDesktopControl();
    void slotStartNetworkMgr();
    void slotStartDevManager();
    void slotToggleScreenSaver(bool bOn);
    void slotOpenSite();
    void slotReadEula();
    void slotHelpContext();
    void slotThanksUrlClicked(QString link);
    void slotOnGuidLabelClick();
    void slotStartRelogonClicked(int termNo);
    void slotIndicateChildren(DevIfcPtr node);
    void slotShowAllUsbHubs(bool show);
    void slotOnSendToSiteReply();
    void slotCheckForUpdates();
    void slotSaveDump();
    void slotLoadDump();
    void slotUnsupportedSettings();
    void slotSpecialPatches();
    void slotProxySettings();
    void slotDisplayChange();
    void slotProcessBadWinVersion();
    void slotOpenPseudoTerm(int termNo);
    void slotExpandPseudoTerm(int termNo);

    // Languages, styles, zoom, start variants.
    void slotLanguageChanged(int idx);
    void slotStyleSelected(int index);
    void slotColorSchemeSelected(int index);
    void slotResizeImages(int delta);
    void slotZoomIn();
    void slotZoomOut();
    void slotResizeAfterMove();
    void slotScreenChanged(QScreen* screen);
    void slotStartVariantManually();
    void slotStartVariantOnSystemStartup();
    void slotStartVariantOnLogin1sWorkplace();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction steps; in the order they run.
    void applyStartStyle();
    void fillInterfaceStyles();
    void fillColorSchemes();
    void connectDeviceEnumerator();
    void showTerminals();
    void createShortcuts();
    void wireStartVariants();
    void wireButtons();
    void setupScreenSaverBox();
    // Ends the connection highlighting, when the highlighter is still there.
    void clearConnections();
    // The start-up logo check box of the settings page.
    void logoScreenToggled(bool checked);
};
