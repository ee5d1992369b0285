/*
 * Builds one group box per device, with its picture and a grid of buttons: one per visible,
 * non-conflicting workplace, plus To none and To all when the engine accepts those masks. Engine
 * probes at construction pick the button kinds, and the masks of the device and of every display
 * adapter are recorded. Each click becomes a candidate mask checked with the engine; only an
 * accepted mask is emitted, and restore replays the recorded masks.
 */
#include "mainwindow/TermSelector.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/DevEnumerator.h"
#include "model/Terminal.h"
#include "views/DevImage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Workplace i goes to row (i-1)/4, column (i-1)%4; for example, workplace 6 sits at row 1, column
// 1.
constexpr int kColumns = 4;
// Workplaces 3 and 4 together: a mask the engine takes only for a device
// that may belong to several workplaces.
constexpr quint32 kSharedProbe = 12;

// Each button carries its id in this dynamic property, so one slot and applyMask can serve every
// button.
const char kIdProperty[] = "TerminalNumberBtn";

QString buttonText(int id) {
    if (id == TermSelector::kToAll)
        return TermSelector::tr("To all");
    if (id == TermSelector::kToNone)
        return TermSelector::tr("To none");
    return QStringLiteral("%1").arg(id, 2, 10, QLatin1Char('0'));
}

bool checkedFor(int id, quint32 mask) {
    if (id == TermSelector::kToAll)
        return mask == Terminal::allStationsMask();
    if (id == TermSelector::kToNone)
        return mask == 0;
    return (mask & stationBitOf(id)) != 0;
}

// Radio buttons of one box exclude each other and refuse to be unchecked
// when no other one takes over: a refused click on the only one that would
// be checked must still be undone on screen.
void setCheckedFreely(QAbstractButton* button, bool checked) {
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
}

}  // namespace

TermSelector::TermSelector(const DevIfcPtr& dev, quint32 visibleMask, QWidget* parent)
    : QGroupBox(parent), device(dev), termVisibleMask(visibleMask) {
    DevEnumerator* enumerator = DevEnumerator::instance();
    const quint32 all = Terminal::allStationsMask();
    // Three probes with fixed masks decide the buttons: whether the engine accepts no workplace,
    // every workplace, or two workplaces at once.
    canBeUnassigned = enumerator->checkStationMask(device, 0, false);
    canBeAll = enumerator->checkStationMask(device, all, false);
    canBeShared = enumerator->checkStationMask(device, kSharedProbe, false);
    // Every display adapter's mask is kept by its record so restore can undo moves caused by this
    // device; adapters without a record are left out.
    for (const DevIfcPtr& display : enumerator->enumDevices(DevClassIds::UUID_DEVINTERFACE_DISPLAY_ADAPTER)) {
        if (const ORVEL_DEVICE* record = orvelDeviceOf(display))
            savedDisplayMasks.insert(record, display->stationMask());
    }
    initialMask = device->stationMask();

    setTitle(device->name());
    auto* grid = new QGridLayout;
    const int count = Terminal::workplaceCount();
    for (int i = 1; i <= count; ++i) {
        if (!enumerator->conflictingDevices(device, stationBitOf(i), nullptr, false, this).isEmpty())
            continue;
        // Workplace i is visible through bit i+1. The 32 bound keeps the shift inside quint32, so
        // workplaces from 31 up never get a button.
        if (i + 1 >= 32 || (termVisibleMask & (quint32(1) << (i + 1))) == 0)
            continue;
        // Shareable devices get check boxes for any mix of workplaces; others get radio buttons,
        // which as siblings exclude each other.
        QAbstractButton* button = canBeShared ? static_cast<QAbstractButton*>(new QCheckBox(this))
                                              : static_cast<QAbstractButton*>(new QRadioButton(this));
        addButton(grid, i, button, (i - 1) / kColumns, (i - 1) % kColumns);
    }
    // When only one of To none and To all exists it is a radio button and joins the workplace
    // radios' exclusion. When both exist they are checkable push buttons, placed below the last
    // workplace row.
    if (canBeUnassigned) {
        QAbstractButton* button = canBeAll ? static_cast<QAbstractButton*>(new QPushButton(this))
                                           : static_cast<QAbstractButton*>(new QRadioButton(this));
        addButton(grid, kToNone, button, count / kColumns + 1, 0);
    }
    if (canBeAll) {
        QAbstractButton* button = canBeUnassigned ? static_cast<QAbstractButton*>(new QPushButton(this))
                                                  : static_cast<QAbstractButton*>(new QRadioButton(this));
        addButton(grid, kToAll, button, count / kColumns + 1, 1);
    }

    auto* row = new QHBoxLayout(this);
    DevImage* picture = device->createImage(nullptr, false);
    picture->dragDisabled = true;
    picture->addDevice(device);
    row->addWidget(picture);
    row->addStretch();
    row->addLayout(grid, 1);
}

TermSelector::~TermSelector() = default;

void TermSelector::addButton(QGridLayout* grid, int id, QAbstractButton* button, int row, int column) {
    button->setText(buttonText(id));
    button->setProperty(kIdProperty, id);
    button->setCheckable(true);
    const quint32 mask = device->stationMask();
    button->setChecked(checkedFor(id, mask) || (id > 0 && canBeAll && mask == Terminal::allStationsMask()));
    connect(button, &QAbstractButton::clicked, this, &TermSelector::slotTermClicked);
    grid->addWidget(button, row, column);
}

void TermSelector::slotTermClicked() {
    auto* button = qobject_cast<QAbstractButton*>(sender());
    bool ok = false;
    const int id = button ? button->property(kIdProperty).toInt(&ok) : 0;
    if (!ok)
        return;
    const quint32 current = device->stationMask();
    const bool checked = button->isChecked();
    quint32 mask = current;
    // To all and To none act only when the click leaves them checked; unchecking them leaves the
    // mask as it was.
    if (id == kToAll) {
        if (checked)
            mask = Terminal::allStationsMask();
    } else if (id == kToNone) {
        if (checked)
            mask = 0;
    } else {
        // A shared device toggles one bit and keeps the others. An exclusive one gets just this
        // workplace, or none when its button is unchecked.
        const quint32 bit = stationBitOf(id);
        if (checked)
            mask = canBeShared ? (current | bit) : bit;
        else
            mask = canBeShared ? (current & ~bit) : 0;
    }
    if (mask == current)
        return;
    bool needReboot = false;
    // An accepted mask redraws the buttons and is emitted for the receiver to store. A refused one
    // redraws them to current, undoing what the click drew.
    if (applyMask(mask, true, &needReboot)) {
        applyMask(mask, false, nullptr);
        emit sigStationMaskChanged(device, mask, needReboot);
    } else {
        applyMask(current, false, nullptr);
    }
}

bool TermSelector::applyMask(quint32 mask, bool checkOnly, bool* needReboot) {
    if (checkOnly) {
        // Cleared first, so it reads false unless checkStationMask sets it.
        if (needReboot)
            *needReboot = false;
        return DevEnumerator::instance()->checkStationMask(device, mask, false, needReboot);
    }
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        bool ok = false;
        const int id = button->property(kIdProperty).toInt(&ok);
        if (ok)
            setCheckedFreely(button, checkedFor(id, mask));
    }
    return true;
}

void TermSelector::restore() {
    // Nothing is emitted for the device when its mask already equals the one taken at
    // construction.
    if (initialMask != device->stationMask()) {
        applyMask(initialMask, false, nullptr);
        emit sigStationMaskChanged(device, initialMask, false);
    }
    // A hub's new mask also moved the display surfaces below it. The
    // window stores each mask it is told of and moves the pictures from
    // where the surface is now, so the surface is not changed here first.
    for (const DevIfcPtr& display :
         DevEnumerator::instance()->enumDevices(DevClassIds::UUID_DEVINTERFACE_DISPLAY_ADAPTER)) {
        // Displays are matched by engine record; one not seen at construction has no saved mask
        // and is skipped.
        const auto saved = savedDisplayMasks.constFind(orvelDeviceOf(display));
        if (saved != savedDisplayMasks.constEnd() && *saved != display->stationMask())
            emit sigStationMaskChanged(display, *saved, false);
    }
}
