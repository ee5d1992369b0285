/*
 * Assembles one workplace's view. The constructor loads the pictures, and initialize, given the
 * workplace, binds the device container, the name button and the scroll arrows, then connects
 * their signals to the main window when one is given. The shared TerminalsViewItem part scrolls
 * and sizes the view once setupScrolling has named the container, scroll area and arrows. The
 * account button goes to the window and the state indicator to the container, which keep them
 * current.
 */
#include "views/TerminalView.h"

#include "ui_TerminalView.h"

#include "foundation/widgets/SomeGuiUtils.h"
#include "mainwindow/ControlForm.h"
#include "views/DevContainer.h"
#include "views/DevImage.h"
#include "views/TerminalButton.h"

#include <QScrollBar>

TerminalView::TerminalView(QWidget* parent) : QFrame(parent), ui(std::make_unique<Ui::TerminalView>()) {
    ui->setupUi(this);
    // Set here rather than in the form: the form would read the picture anew
    // for every view, and look its name up in the MIME database first.
    ui->workplaceStatus->setIcon(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/TERMINAL_STATE_NOTUSABLE")));
    setButtonIcons(ui->btnUp, ui->btnDown, ui->workplaceTools);
}

TerminalView::~TerminalView() = default;

DevContainer* TerminalView::container() const { return ui->devContainer; }

TerminalButton* TerminalView::terminalButton() const { return ui->workplaceName; }

QAbstractButton* TerminalView::stateIndicator() const { return ui->workplaceStatus; }

void TerminalView::initialize(ControlForm* mainWindow, TerminalPtr terminal, bool checkable, int zoom) {
    DevContainer* devContainer = ui->devContainer;
    TerminalButton* button = ui->workplaceName;
    // Read before the move below, which leaves terminal empty.
    const int number = terminal->number;
    devContainer->initialize(std::move(terminal));
    // Must follow the container's initialize, since the button reads the workplace from the
    // container.
    button->setTerminal(devContainer);
    setupScrolling(devContainer, ui->terminalViewcrollArea, this, ui->btnUp, ui->btnDown);
    QScrollBar* bar = ui->terminalViewcrollArea->verticalScrollBar();
    // Any change of the scroll bar's value or range re-enables or hides the arrows, so they also
    // follow keyboard scrolling.
    connect(bar, &QScrollBar::valueChanged, this, [this] { updateScrollButtons(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { updateScrollButtons(); });
    // Connected to pressed rather than clicked, so a scroll step happens as soon as the arrow goes
    // down.
    connect(ui->btnUp, &QToolButton::pressed, this, [this] { scrollUp(); });
    connect(ui->btnDown, &QToolButton::pressed, this, [this] { scrollDown(); });
    if (mainWindow) {
        connect(devContainer, &DevContainer::sigDragEnterError, mainWindow, &ControlForm::slotDragEnterError);
        connect(devContainer, &DevContainer::sigConfigChanged, mainWindow, &ControlForm::slotConfigChanged);
        connect(devContainer, &DevContainer::sigDeviceContextMenu, mainWindow, &ControlForm::slotDeviceContextMenu);
        connect(devContainer, &DevContainer::sigStartStopDrag, mainWindow, &ControlForm::slotStartStopDrag);
        connect(button, &TerminalButton::sigSetAffinity, mainWindow, &ControlForm::slotSetAffinityForTerm);
    }
    // A flag set earlier is kept; otherwise updateStartedFlag reads the workplace number from it.
    if (!button->property("TerminalStartedFlag").isValid())
        button->setProperty("TerminalStartedFlag", number);
    if (!checkable)
        button->setCheckable(false);

    QPushButton* status = ui->workplaceStatus;
    status->setObjectName(QStringLiteral("terminalStateIndicator"));
    status->setIcon(SomeGuiUtils::pictureIcon(QStringLiteral("://images/TERMINAL_STATE_OFF")));
    status->setToolTip(tr("The workplace is switched off"));
    // Releasing the name button opens the rename dialog.
    connect(button, &QPushButton::released, button, &TerminalButton::slotSetName);
    QPushButton* user = ui->workplaceUser;
    user->setObjectName(QStringLiteral("terminalUser"));
    // Hidden until showTerminalUser decides otherwise; without a main window it stays hidden.
    user->hide();
    if (mainWindow) {
        connect(button, &TerminalButton::sigCallUserLoginChange, mainWindow, &ControlForm::slotCallUserLoginChange);
        connect(button, &TerminalButton::sigCallChangeIpAddress, mainWindow, &ControlForm::slotCallChangeIpAddress);
        connect(button, &TerminalButton::sigTermRelogonAction, mainWindow, &ControlForm::slotStartRelogonClicked);
        connect(button, &TerminalButton::sigWhaitIsThis, mainWindow, &ControlForm::slotWhatsThisTerminalButton);
        // The account the workplace logs on with, beside its name from the
        // start and after each change, whichever way its dialog was opened,
        // and whether it is used, which also hangs on the workplace's
        // devices.
        user->setProperty("TerminalNumber", number);
        connect(user, &QPushButton::clicked, mainWindow, &ControlForm::slotUserClicked);
        const TerminalPtr& workplace = devContainer->terminal();
        mainWindow->showTerminalUser(user, workplace);
        // The lambda holds the workplace only weakly, so the connections keep no workplace alive,
        // and because the user button is their context they end with that button.
        const auto showUser = [mainWindow, user, terminal = workplace.toWeakRef()] {
            if (const TerminalPtr current = terminal.toStrongRef())
                mainWindow->showTerminalUser(user, current);
        };
        connect(workplace.data(), &Terminal::sigTermStateUpdated, user, showUser);
        connect(workplace.data(), &Terminal::sigDevInserted, user, showUser);
        // The first enumeration, and each poll's additions, come as one batch.
        connect(workplace.data(), &Terminal::sigDevsInserted, user, showUser);
        connect(workplace.data(), &Terminal::sigDevRemoved, user, showUser);
        // Its right-click offers the workplace's menu, as the name's does.
        user->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(user, &QWidget::customContextMenuRequested, button,
                [button, user](const QPoint& pos) { button->popUpMenu(user->mapToGlobal(pos)); });
    }

    QToolButton* tools = ui->workplaceTools;
    tools->setObjectName(QStringLiteral("terminalToolButton"));
    tools->setToolTip(tr("Workplace %1 menu").arg(number));
    connect(tools, &QToolButton::clicked, button,
            [button, tools] { button->popUpMenu(tools->mapToGlobal(QPoint(0, tools->height()))); });

    // The container is given the button and the indicator that it updates.
    devContainer->setTerminalButton(button, status);
    const TerminalPtr& shown = devContainer->terminal();
    // A workplace not marked displayed gets a hidden view, which isHidden then reports to the
    // layout.
    setVisible(shown->displayed);
    if (mainWindow) {
        connect(devContainer, &DevContainer::sigTermOperationalChanged, mainWindow,
                &ControlForm::slotShowHideOneMoreTerminal);
    }
    devContainer->setZoom(zoom);
    // Done last, so the arrows match the zoomed content: with nothing to scroll, both are hidden.
    updateScrollButtons();
}
