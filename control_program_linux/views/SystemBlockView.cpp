/*
 * A frame that holds a computer's device container in a scroll area, with up and down buttons and
 * an options button. Construction only builds the form, and initialize must follow. It fills the
 * options menu, or disables the button when computerMenu gives no actions. It then hands the
 * terminal to the container, wires scrolling, and, given a main window, routes the container's
 * drag, config, context-menu and drag-state signals to it. Both scroll-bar value and range changes
 * refresh the scroll buttons.
 */
#include "views/SystemBlockView.h"

#include "ui_SystemBlockView.h"

#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "mainwindow/ControlForm.h"
#include "views/DevContainer.h"
#include "views/DevImage.h"

#include <QMenu>
#include <QScrollBar>

SystemBlockView::SystemBlockView(QWidget* parent) : QFrame(parent), ui(std::make_unique<Ui::SystemBlockView>()) {
    ui->setupUi(this);
    setButtonIcons(ui->btnUp, ui->btnDown, ui->buttonOptions);
}

SystemBlockView::~SystemBlockView() = default;

DevContainer* SystemBlockView::container() const { return ui->devContainer; }

QList<QAction*> SystemBlockView::computerMenu() {
    Bypass::ret(QStringLiteral("computerMenu"));
    return {};
}

void SystemBlockView::initialize(ControlForm* mainWindow, TerminalPtr terminal, int zoom) {
    QToolButton* options = ui->buttonOptions;
    options->setPopupMode(QToolButton::InstantPopup);
    const QList<QAction*> actions = computerMenu();
    if (actions.isEmpty()) {
        options->setEnabled(false);
    } else {
        options->addActions(actions);
        // The menu is built on the stack at each click, parented to the main window, from the
        // button's actions. The button is held down while exec blocks and released afterwards.
        connect(options, &QToolButton::clicked, this, [this, options, mainWindow] {
            QMenu menu(mainWindow);
            menu.addActions(options->actions());
            options->setDown(true);
            // Opens at the button's bottom-left corner.
            menu.exec(options->mapToGlobal(options->rect().bottomLeft()));
            options->setDown(false);
        });
    }
    GuiLog::Log(GuiLog::trace) << "SystemBlockView::initialize compFrame";
    DevContainer* devContainer = ui->devContainer;
    // The terminal is moved into the container.
    devContainer->initialize(std::move(terminal));
    setupScrolling(devContainer, ui->scrollDevices, this, ui->btnUp, ui->btnDown);
    QScrollBar* bar = ui->scrollDevices->verticalScrollBar();
    // A change in either value or range can change whether there is room to scroll further, so
    // both refresh the buttons.
    connect(bar, &QScrollBar::valueChanged, this, &SystemBlockView::slotSliderValueChanged);
    connect(bar, &QScrollBar::rangeChanged, this, &SystemBlockView::slotSliderRangeChanged);
    connect(ui->btnUp, &QToolButton::pressed, this, &SystemBlockView::slotUp);
    connect(ui->btnDown, &QToolButton::pressed, this, &SystemBlockView::slotDown);
    // Without a main window the container's signals stay unconnected, but scrolling still works.
    if (mainWindow) {
        connect(devContainer, &DevContainer::sigDragEnterError, mainWindow, &ControlForm::slotDragEnterError);
        connect(devContainer, &DevContainer::sigConfigChanged, mainWindow, &ControlForm::slotConfigChanged);
        connect(devContainer, &DevContainer::sigDeviceContextMenu, mainWindow, &ControlForm::slotDeviceContextMenu);
        connect(devContainer, &DevContainer::sigStartStopDrag, mainWindow, &ControlForm::slotStartStopDrag);
    }
    devContainer->setZoom(zoom);
    devContainer->setTerminalButton(nullptr, nullptr);
    // Sets the buttons once for the first range, since no scroll signal may have fired yet.
    updateScrollButtons();
}

void SystemBlockView::slotSliderValueChanged(int) { updateScrollButtons(); }

void SystemBlockView::slotSliderRangeChanged(int, int) { updateScrollButtons(); }

// The buttons act on press rather than release.
void SystemBlockView::slotUp() { scrollUp(); }

void SystemBlockView::slotDown() { scrollDown(); }
