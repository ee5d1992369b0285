/*
 * Shows a video card's monitors as rows against one surface, with a checkbox per monitor for each
 * surface. Only the first surface's column is visible, and the rest are hidden in each monitor's
 * button group. A click enforces the exclusivity rules and writes ForcedOutput into the monitor
 * records. It then validates the whole setup and either commits, which remembers the boxes,
 * updates the monitor objects and emits sigConfigChanged, or restores records and boxes.
 * setDisplayFlags and slotHwPointerClicked change bit 0 of a surface's flags with the same
 * validate-then-keep pattern.
 */
#include "mainwindow/MonitorConnection.h"

#include "ui_MonitorConnection.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/Bypass.h"
#include "foundation/widgets/MsgBoxSupport.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "model/DevEnumerator.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "model/Terminal.h"
#include "views/DevImage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QShortcut>
#include <QWhatsThis>

#include <algorithm>
#include <utility>

namespace {

// Dynamic properties: the surface column on each box, the box's state at the last commit, and the
// monitor row on each group.
const char kDisplayIndex[] = "DisplayIndex";
const char kLastChecked[] = "LastCheckedState";
const char kMonitorIndex[] = "MonitorIndex";
// Above every surface index: no surface is preferred.
constexpr int kNoPreferredSurface = 0x7fff;

// qobject_cast yields null for a device of another kind, and every caller checks for it.
DisplayIfc* surfaceOf(const DevIfcPtr& dev) { return qobject_cast<DisplayIfc*>(dev.data()); }
MonitorIfc* monitorOf(const DevIfcPtr& dev) { return qobject_cast<MonitorIfc*>(dev.data()); }
quint16 surfaceIndexOf(const DevIfcPtr& dev) {
    const DisplayIfc* surface = surfaceOf(dev);
    return surface ? surface->surfaceIndex() : 0;
}

// The device's picture, for information only.
DevImage* pictureOf(const DevIfcPtr& dev) {
    // The picture is created without a parent; the frame takes it over when the grid adds it.
    DevImage* picture = dev->createImage(nullptr, false);
    picture->dragDisabled = true;
    picture->addDevice(dev);
    return picture;
}

// Shown over the application's active window, because this free function has no dialog of its own.
void showError(const QString& text, std::uint8_t iconKind) {
    MsgBoxData box;
    box.title = MonitorConnection::tr("Error");
    box.text = text;
    box.iconKind = iconKind;
    MsgBoxSupport::showMessageBox(QApplication::activeWindow(), box);
}

// A monitor record's outputs, kept so a refused change can be undone.
struct SavedOutputs {
    // The record the forced output was written into, followed by its three output fields as they
    // stood before, which the undo writes back.
    ORVEL_DEVICE* record;
    std::uint16_t current;
    std::uint16_t forced;
    std::uint16_t output;
};

}  // namespace

MonitorConnection::MonitorConnection(const DevIfcList& given, QWidget* parent)
    : ModalDialog(parent), ui(std::make_unique<Ui::MonitorConnection>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    const DisplayIfc* first = given.isEmpty() ? nullptr : surfaceOf(given.first());
    const VideoCardPtr card = first ? first->videoCard() : VideoCardPtr();
    // Editing is allowed only for a card that exists and is shared between workplaces, and only
    // when a single device was given.
    readOnly = !card || !card->isSharedBetweenWorkplaces() || given.size() > 1;

    const std::int32_t capabilities = OrvelqvLibSingleton::getInstance()->OqvStatus()->CapabilityFlags;
    // Without the cloning capability the box is hidden and unticked, so slotMonitorClicked always
    // applies the one-monitor-per-surface rule.
    if (capabilities & OQV_CAPABILITY_DISPLAY_CLONING) {
        ui->enableClone->setEnabled(!readOnly);
    } else {
        ui->enableClone->setChecked(false);
        ui->enableClone->hide();
    }
    grid = new QGridLayout(ui->frame);

    if (card) {
        if (readOnly) {
            displays = given;
        } else {
            // When editing, the given surface is current. The other surfaces of the card are
            // listed only if a workplace holds them or they have monitors.
            currentDisplay = given.first();
            for (const DevIfcPtr& dev : card->displays()) {
                const DisplayIfc* surface = surfaceOf(dev);
                if (dev->stationMask() != 0 || (surface && surface->hasMonitors(false)) || dev == currentDisplay)
                    displays << dev;
            }
        }
        monitors = card->monitors();
    }

    if (displays.size() >= 2) {
        // With one given device its surface sorts first. Otherwise no surface can match, and the
        // order is by index alone. For indexes 3, 1 and 2 with 2 preferred, the keys (true,3),
        // (true,1) and (false,2) give the order 2, 1, 3.
        const int preferred = given.size() < 2 ? surfaceIndexOf(given.first()) : kNoPreferredSurface;
        // The preferred surface first, then by ascending surface index.
        const auto key = [preferred](const DevIfcPtr& dev) {
            const int index = surfaceIndexOf(dev);
            return std::make_pair(index != preferred, index);
        };
        std::stable_sort(displays.begin(), displays.end(),
                         [&key](const DevIfcPtr& a, const DevIfcPtr& b) { return key(a) < key(b); });
    }
    // When either device is not a monitor, both comparisons give false, so the pair counts as
    // equal and stable_sort keeps their order.
    if (monitors.size() >= 2) {
        std::stable_sort(monitors.begin(), monitors.end(), [](const DevIfcPtr& a, const DevIfcPtr& b) {
            Bypass::log(QStringLiteral("operator()"));
            const MonitorIfc* x = monitorOf(a);
            const MonitorIfc* y = monitorOf(b);
            return x && y && x->orderKey() < y->orderKey();
        });
    }

    buildGrid();
    SomeGuiUtils::setWhatIsFromToolTip(this);
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMaximizeButtonHint);
    auto* whatsThis = new QShortcut(QKeySequence::WhatsThis, this);
    whatsThis->setContext(Qt::WindowShortcut);
    connect(whatsThis, &QShortcut::activated, this, &MonitorConnection::slotWhatsThis);
    // The scroll area gets 32 pixels more than the frame's minimum in each direction.
    ui->scrollArea->setMinimumSize(ui->frame->minimumSizeHint() + QSize(32, 32));
}

MonitorConnection::~MonitorConnection() = default;

void MonitorConnection::buildGrid() {
    // Nothing is built without both lists, so buttonGroups stays empty and the loops bounded by
    // its size do nothing.
    if (monitors.isEmpty() || displays.isEmpty())
        return;
    for (int i = 0; i < monitors.size(); ++i) {
        // The group is not exclusive, so a row can have no box ticked, which means not forced. The
        // one-box rule is kept by slotMonitorClicked.
        auto* group = new QButtonGroup(this);
        group->setExclusive(false);
        group->setProperty(kMonitorIndex, i);
        // The id sent is the column j, because each box is added with id j.
        connect(group, &QButtonGroup::idClicked, this, &MonitorConnection::slotMonitorClicked);
        buttonGroups << group;
    }

    DevImage* surfacePicture = pictureOf(displays.first());
    surfacePicture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The surface picture spans every monitor row in column 0.
    grid->addWidget(surfacePicture, 0, 0, monitors.size(), 1);
    grid->setColumnMinimumWidth(0, surfacePicture->sizeHint().width());
    const quint16 shownSurface = surfaceIndexOf(displays.first());

    for (int i = 0; i < monitors.size(); ++i) {
        const MonitorIfc* monitor = monitorOf(monitors[i]);
        DevImage* monitorPicture = pictureOf(monitors[i]);
        // A monitor's picture has no image of its own (its output's picture
        // shows it); here it stands for the output, so it shows one.
        monitorPicture->setPixmap(QPixmap(QStringLiteral(":/images/ui/video_out.png")));
        grid->addWidget(monitorPicture, i, 1);
        for (int j = 0; j < displays.size(); ++j) {
            auto* box = new QCheckBox(ui->frame);
            const quint16 surface = surfaceIndexOf(displays[j]);
            // Forced index 0 means not forced, so a surface whose index is 0 never starts ticked.
            const bool checked = monitor && monitor->forcedIndex() != 0 && monitor->forcedIndex() == surface;
            box->setChecked(checked);
            // This remembered state is what revert restores after a refused change.
            box->setProperty(kLastChecked, checked);
            box->setProperty(kDisplayIndex, j);
            box->setEnabled(!readOnly);
            buttonGroups[i]->addButton(box, j);
            if (j > 0) {
                // The other surfaces' states ride along in the groups unseen.
                box->hide();
                continue;
            }
            grid->addWidget(box, i, 2);
            // The monitor that the shown surface currently uses gets a framed picture and bold,
            // underlined text.
            if (monitor && monitor->displayIndex() != 0 && monitor->displayIndex() == shownSurface) {
                monitorPicture->setFrameShape(QFrame::Box);
                monitorPicture->setLineWidth(3);
                QFont font = box->font();
                font.setWeight(75);
                font.setUnderline(true);
                box->setFont(font);
            }
        }
    }
    refreshTexts();
    grid->setColumnStretch(2, 1);
}

// Each row reads like "name (Used with 1.3) (Forced to 1.2)": card id, then the surface index. The
// card id is 0 when the first surface has no card.
void MonitorConnection::refreshTexts() {
    const DisplayIfc* first = displays.isEmpty() ? nullptr : surfaceOf(displays.first());
    const int cardId = first && first->videoCard() ? first->videoCard()->cardId() : 0;
    for (int i = 0; i < buttonGroups.size() && i < monitors.size(); ++i) {
        MonitorIfc* monitor = monitorOf(monitors[i]);
        QString text = monitors[i]->name();
        if (monitor && monitor->displayIndex() != 0)
            text += tr(" (Used with %1.%2)").arg(cardId).arg(monitor->displayIndex());
        if (monitor && monitor->forcedIndex() != 0)
            text += tr(" (Forced to %1.%2)").arg(cardId).arg(monitor->forcedIndex());
        for (QAbstractButton* box : buttonGroups[i]->buttons())
            box->setText(text);
    }
}

// The group comes from sender(), so only a call through a group's idClicked signal finds a box.
void MonitorConnection::slotMonitorClicked(int id) {
    auto* group = qobject_cast<QButtonGroup*>(sender());
    auto* box = group ? qobject_cast<QCheckBox*>(group->button(id)) : nullptr;
    if (!box)
        return;
    if (box->isChecked()) {
        // A monitor goes to one surface at most; without cloning a surface
        // takes one monitor at most.
        for (QAbstractButton* other : group->buttons()) {
            if (other != box)
                other->setChecked(false);
        }
        // Without cloning the same column is cleared in the other rows. Ticking monitor 0 on
        // column 0 unticks monitor 1 there.
        if (!ui->enableClone->isChecked()) {
            const int surface = box->property(kDisplayIndex).toInt();
            for (QButtonGroup* otherGroup : qAsConst(buttonGroups)) {
                if (otherGroup == group)
                    continue;
                if (QAbstractButton* other = otherGroup->button(surface))
                    other->setChecked(false);
            }
        }
    }
    // The whole grid is applied and validated in one step; a failure rolls every row back to the
    // last commit.
    bool needReboot = false;
    if (applyForcedOutputs(&needReboot)) {
        commit();
        emit sigConfigChanged(needReboot);
    } else {
        revert();
    }
}

// Returns the surface index of the first ticked column, or 0 when the row has none.
quint16 MonitorConnection::forcedIndexOf(int monitor) const {
    const QButtonGroup* group = buttonGroups[monitor];
    for (int j = 0; j < displays.size(); ++j) {
        const QAbstractButton* box = group->button(j);
        if (box && box->isChecked())
            return surfaceIndexOf(displays[j]);
    }
    return 0;
}

// ForcedOutput is written for each monitor, with earlier values saved first. A missing record
// stops the loop, but validation still runs. On failure the saved values go back and the error is
// shown. needReboot takes the validator's answer even when the change is refused.
bool MonitorConnection::applyForcedOutputs(bool* needReboot) {
    *needReboot = false;
    QString error;
    QList<SavedOutputs> saved;
    bool ok = true;
    for (int i = 0; i < monitors.size() && i < buttonGroups.size(); ++i) {
        ORVEL_DEVICE* record = orvelDeviceOf(monitors[i]);
        if (!record) {
            error = tr("Device is not found in the system");
            ok = false;
            break;
        }
        ORVEL_MONITOR_PART& part = record->u.Monitor;
        // All three output fields are kept, so the undo restores the record exactly as it was
        // before the loop.
        saved << SavedOutputs{record, part.CurrentOutput, part.ForcedOutput, part.OutputIndex};
        part.ForcedOutput = forcedIndexOf(i);
    }
    bool reboot = false;
    // A non-null result is the list of conflicting devices, checked against every workplace's
    // mask.
    if (const ORVEL_DEVICE* conflicts =
            OrvelqvLibSingleton::getInstance()->ValidateSettings(nullptr, Terminal::allStationsMask(), &reboot)) {
        error = tr("Conflicting devices:\n") + DevEnumerator::instance()->conflictsText(conflicts);
        ok = false;
    }
    *needReboot = reboot;
    if (ok)
        return true;
    for (const SavedOutputs& outputs : qAsConst(saved)) {
        outputs.record->u.Monitor.CurrentOutput = outputs.current;
        outputs.record->u.Monitor.ForcedOutput = outputs.forced;
        outputs.record->u.Monitor.OutputIndex = outputs.output;
    }
    showError(tr("Can't reassign video output\n") + error, 0);
    return false;
}

// The ticked states become the new baseline for revert, and each monitor object takes its row's
// forced index.
void MonitorConnection::commit() {
    for (int i = 0; i < buttonGroups.size() && i < monitors.size(); ++i) {
        for (QAbstractButton* box : buttonGroups[i]->buttons())
            box->setProperty(kLastChecked, box->isChecked());
        if (MonitorIfc* monitor = monitorOf(monitors[i]))
            monitor->setForcedDisplayIndex(forcedIndexOf(i));
    }
    refreshTexts();
}

// The boxes return to their baseline, and the monitor objects are recomputed from those restored
// boxes.
void MonitorConnection::revert() {
    for (int i = 0; i < buttonGroups.size() && i < monitors.size(); ++i) {
        for (QAbstractButton* box : buttonGroups[i]->buttons())
            box->setChecked(box->property(kLastChecked).toBool());
        if (MonitorIfc* monitor = monitorOf(monitors[i]))
            monitor->setForcedDisplayIndex(forcedIndexOf(i));
    }
    refreshTexts();
}

// Writes the flags into the display record and validates them. With keep false it only tests: the
// old flags are restored and the result is true. A quiet call gives up only on a missing record
// and keeps the flags despite conflicts. needReboot is set only when the flags are kept.
bool MonitorConnection::setDisplayFlags(const DevIfcPtr& display, quint32 flags, bool keep, bool* needReboot,
                                        bool quiet) {
    if (needReboot)
        *needReboot = false;
    ORVEL_DEVICE* record = orvelDeviceOf(display);
    // Only a record of the display adapter class may take display flags.
    if (!record || DevIfc::classGuidOf(record) != DevClassIds::UUID_DEVINTERFACE_DISPLAY_ADAPTER) {
        if (!quiet)
            showError(tr("Can't set display flags:\n") + tr("Device is not found in the system"), 1);
        return false;
    }
    const std::uint32_t old = record->u.Display.Flags;
    record->u.Display.Flags = flags;
    bool reboot = false;
    const ORVEL_DEVICE* conflicts =
        OrvelqvLibSingleton::getInstance()->ValidateSettings(record, Terminal::allStationsMask(), &reboot);
    // The check is against every workplace, which a surface of a PC with
    // several workplaces never passes: a quiet caller (the device menu, the
    // dialog's pointer box) goes on past it.
    if (conflicts && !quiet) {
        const QString text = DevEnumerator::instance()->conflictsText(conflicts);
        record->u.Display.Flags = old;
        showError(tr("Can't set display flags:\n") + tr("Conflicting devices:\n") + text, 1);
        return false;
    }
    if (!keep) {
        record->u.Display.Flags = old;
        return true;
    }
    if (needReboot)
        *needReboot = reboot;
    return true;
}

void MonitorConnection::slotHwPointerClicked() {
    auto* box = qobject_cast<QCheckBox*>(sender());
    bool ok = false;
    const int j = box ? box->property(kDisplayIndex).toInt(&ok) : -1;
    if (!ok || j < 0 || j >= displays.size())
        return;
    DisplayIfc* surface = surfaceOf(displays[j]);
    if (!surface)
        return;
    // Only bit 0 changes: flags of 0x6 become 0x7 when ticked and 0x6 when not.
    const quint32 flags = box->isChecked() ? (surface->displayFlags() | 1u) : (surface->displayFlags() & ~1u);
    bool needReboot = false;
    // The call is quiet, so a conflict does not block the change. The surface object takes the
    // flags only after the record has accepted them.
    if (setDisplayFlags(displays[j], flags, true, &needReboot, true)) {
        surface->setDisplayFlags(flags);
        emit sigConfigChanged(needReboot);
    }
}

void MonitorConnection::slotWhatsThis() { QWhatsThis::enterWhatsThisMode(); }
