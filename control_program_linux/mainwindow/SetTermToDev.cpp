/*
 * Stacks one TermSelector per device in a column and forwards each mask change a selector reports
 * as sigDevConfigChanged. Changes take effect as they are reported, so Save only accepts.
 * slotCancel asks every selector to restore, which sends the old masks back through the same
 * relay.
 */
#include "mainwindow/SetTermToDev.h"

#include "ui_SetTermToDev.h"

#include "foundation/log/Bypass.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "mainwindow/TermSelector.h"

#include <QDebug>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWhatsThis>

SetTermToDev::SetTermToDev(const DevIfcList& devs, quint32 termVisibleMask, QWidget* parent)
    : ModalDialog(parent), ui(std::make_unique<Ui::SetTermToDev>()), devices(devs) {
    // The visible-workplace mask is logged in binary; for example, 0b1011 prints as 1011.
    qDebug().noquote() << "SetTermToDev::SetTermToDev termVisibleMask=" + QString::number(termVisibleMask, 2);
    ui->setupUi(this);
    auto* selectors = new QVBoxLayout;
    // SetMinimumSize gives the container at least the layout's minimum size, so no selector is
    // squeezed.
    selectors->setSizeConstraint(QLayout::SetMinimumSize);
    selectors->setSpacing(1);
    for (const DevIfcPtr& dev : qAsConst(devices)) {
        auto* selector = new TermSelector(dev, termVisibleMask, this);
        connect(selector, &TermSelector::sigStationMaskChanged, this, &SetTermToDev::slotStationMaskChanged);
        selectors->addWidget(selector);
    }
    ui->selContainer->setLayout(selectors);
    SomeGuiUtils::setWhatIsFromToolTip(this);
    auto* whatsThis = new QShortcut(QKeySequence::WhatsThis, this);
    whatsThis->setContext(Qt::WindowShortcut);
    connect(whatsThis, &QShortcut::activated, this, &SetTermToDev::slotWhatsThis);
    connect(ui->btnCancel, &QPushButton::clicked, this, &SetTermToDev::slotCancel);
    connect(ui->btnSave, &QPushButton::clicked, this, &SetTermToDev::slotOk);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
}

SetTermToDev::~SetTermToDev() = default;

void SetTermToDev::slotStationMaskChanged(DevIfcPtr dev, uint newMask, bool needReboot) {
    emit sigDevConfigChanged(dev, newMask, needReboot);
    Bypass::log(QStringLiteral("SetTermToDev::slotStationMaskChanged"));
}

void SetTermToDev::slotWhatsThis() { QWhatsThis::enterWhatsThisMode(); }

void SetTermToDev::slotOk() { accept(); }

void SetTermToDev::slotCancel() {
    // Each restore emits the old masks through slotStationMaskChanged; this slot itself does not
    // close the dialog.
    for (TermSelector* selector : findChildren<TermSelector*>())
        selector->restore();
}
