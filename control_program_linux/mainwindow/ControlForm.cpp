#include "mainwindow/ControlForm.h"

#include "foundation/brand/Brand.h"
#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "mainwindow/GuiLogFiltersSetup.h"
#include "model/DevEnumerator.h"
#include "model/Terminal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace {

constexpr int kDevChangesPeriodMs = 1000;
constexpr int kDevActivityPeriodMs = 100;

QString deviceKeyOf(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toString(); }

}  // namespace

ControlForm::ControlForm(QWidget* parent) : QWidget(parent) {
    GuiLog::Log(GuiLog::trace) << "ControlForm::ControlForm start";
    QString title = QStringLiteral("$(BRAND_PROG_NAME)");
    Brand::expandMacros(title);
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/images/ui/run.png")));

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("Devices of this computer"), this);
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);

    GuiLog::Log(GuiLog::trace) << "ControlForm::ControlForm device list";
    devices_ = new QTreeWidget(this);
    devices_->setObjectName(QStringLiteral("devices"));
    devices_->setColumnCount(2);
    devices_->setHeaderLabels({tr("Device"), tr("Kind")});
    devices_->setRootIsDecorated(false);
    devices_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(devices_);

    auto* buttons = new QHBoxLayout;
    auto* logFilters = new QPushButton(tr("Log settings..."), this);
    logFilters->setObjectName(QStringLiteral("logFilters"));
    connect(logFilters, &QPushButton::clicked, this, &ControlForm::slotShowLogFilters);
    buttons->addWidget(logFilters);
    buttons->addStretch(1);
    startTerminals_ = new QPushButton(QIcon(QStringLiteral(":/images/ui/run.png")), tr("Run"), this);
    startTerminals_->setObjectName(QStringLiteral("startTerminals"));
    startTerminals_->setEnabled(OrvelqvLibSingleton::canStartStations());
    connect(startTerminals_, &QPushButton::clicked, this,
            [] { OrvelqvLibSingleton::getInstance()->StartStations(Terminal::allStationsMask()); });
    buttons->addWidget(startTerminals_);
    layout->addLayout(buttons);

    GuiLog::Log(GuiLog::trace) << "ControlForm::ControlForm device enumeration";
    DevEnumerator* enumerator = DevEnumerator::instance();
    for (const DevIfcPtr& device : enumerator->enumDevices(QUuid())) {
        addDevice(device);
    }
    // Connected after the first fill, which announces each device too.
    connect(enumerator, &DevEnumerator::sigDevAdded, this, [this](DevIfcPtr device, bool) { addDevice(device); });
    connect(enumerator, &DevEnumerator::sigDevRemoved, this, &ControlForm::removeDevice);
    devices_->sortItems(1, Qt::AscendingOrder);

    GuiLog::Log(GuiLog::trace) << "ControlForm::ControlForm timers";
    QTimer::singleShot(kDevChangesPeriodMs, this, &ControlForm::slotCheckDevChanges);
    QTimer::singleShot(kDevActivityPeriodMs, this, &ControlForm::slotCheckDevActivity);
    resize(640, 480);
    GuiLog::Log(GuiLog::trace) << "ControlForm::ControlForm done";
}

ControlForm::~ControlForm() = default;

bool ControlForm::hideToTrayOnStart() {
    Bypass::ret(QStringLiteral("hideToTrayOnStart"));
    return false;
}

void ControlForm::slotScreenChanged(QScreen*) { adjustSize(); }

void ControlForm::slotCheckDevChanges() {
    QTimer::singleShot(kDevChangesPeriodMs, this, &ControlForm::slotCheckDevChanges);
    DevEnumerator::instance()->checkDevChanges();
}

void ControlForm::slotCheckDevActivity() {
    QTimer::singleShot(kDevActivityPeriodMs, this, &ControlForm::slotCheckDevActivity);
    DevEnumerator::instance()->checkDevActivity();
}

void ControlForm::slotShowLogFilters() {
    GuiLogFiltersSetup dialog(this);
    dialog.exec();
}

void ControlForm::closeEvent(QCloseEvent* event) {
    event->accept();
    // Queued: a close that arrives before the event loop runs (the window is
    // shown first) would otherwise be lost, leaving a program with no window.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void ControlForm::addDevice(const DevIfcPtr& device) {
    if (!device) {
        return;
    }
    // Names come from the hardware: item texts are never read as markup.
    auto* item = new QTreeWidgetItem(devices_, {device->name(), DevIfc::className(device->classGuid(), true)});
    item->setData(0, Qt::UserRole, device->key());
}

void ControlForm::removeDevice(const DevIfcPtr& device) {
    if (!device) {
        return;
    }
    for (int i = devices_->topLevelItemCount() - 1; i >= 0; --i) {
        if (deviceKeyOf(devices_->topLevelItem(i)) == device->key()) {
            delete devices_->takeTopLevelItem(i);
        }
    }
}
