// The main window's settings in the workplace INI file.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/store/GuiDataStore.h"
#include "views/DevContainer.h"
#include "views/DevContainersLayout.h"
#include "views/DevImage.h"
#include "views/SharedDevicesHideout.h"
#include "views/ViewOptions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const QString kShowLogoKey = QStringLiteral("ShowBRANDLogoOnStartup");

// Longer than a minute is no flash any more: a picture would blink for as
// long as the window is open, and a wild number overflows the tick count.
// What is no number reads as 0.
constexpr double kMaxFlashSeconds = 60;

unsigned flashSeconds(const QVariant& value) {
    bool number = false;
    const double seconds = value.toDouble(&number);
    // Also false for "nan".
    if (!number || !(seconds > 0))
        return 0;
    return unsigned(std::min(seconds, kMaxFlashSeconds));
}

// Selects the item of that exact text, when there is one; the current item
// is what is applied either way.
int selectExactItem(QComboBox& combo, const QString& text) {
    const int found = combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        combo.setCurrentIndex(found);
    return combo.currentIndex();
}

bool sharedHideoutExpanded(const DevContainer& container) {
    const auto* hideout = container.findChild<SharedDevicesHideout*>();
    return hideout && hideout->isExpanded();
}

QRect primaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QString primaryScreenName() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->name() : QString();
}

}  // namespace

void ControlForm::readSettings() {
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    const auto value = [&settings](const QString& key, const QVariant& def) {
        return GuiDataStore::value(settings, key, def);
    };
    visibleTermMask = value(QStringLiteral("visibleTermMask"), 0u).toUInt();
    termMasterDetail = value(QStringLiteral("termMasterDetail"), false).toBool();
    ui->hideTrayIcon->setChecked(value(QStringLiteral("hideTrayIcon"), false).toBool());
    ViewOptions::showInventory = value(QStringLiteral("showInventory"), false).toBool();
    ViewOptions::displayViewMask = value(QStringLiteral("displayViewMask"), 0u).toUInt();
    ViewOptions::showAllUsbHubs = value(QStringLiteral("showAllUsbHubs"), 1u).toUInt();
    DevImage::setSecondsToFlashInsertedDevice(flashSeconds(value(QStringLiteral("secondsToFlashInsertedDevice"), 4u)));
    ViewOptions::sharedShownInWorkplaces = value(QStringLiteral("sharedShownInWorkplaces"), false).toBool();
    adjustTermIconsSizes = value(QStringLiteral("adjustTermIconsSizes"), false).toBool();
    evenLayout = DevContainersLayout::evenLayout =
        value(QStringLiteral("DevContainersLayout_EvenLayout"), false).toBool();

    slotStyleSelected(
        selectExactItem(*ui->interfaceStyleSelector, value(QStringLiteral("uiStyle"), QString()).toString()));
    slotColorSchemeSelected(
        selectExactItem(*ui->colorSchemeSelector, value(QStringLiteral("uiColorScheme"), QString()).toString()));
    {
        // Restoring the box is no choice of the administrator's: the handler
        // must not write the file while the window is being built.
        const QSignalBlocker quiet(ui->logoScreenOrvelCheckBox);
        ui->logoScreenOrvelCheckBox->setChecked(value(kShowLogoKey, true).toBool());
    }

    const QRect savedScreen = value(QStringLiteral("screenGeometry"), QRect()).toRect();
    const QRect savedWindow = value(QStringLiteral("windowGeometry"), QRect()).toRect();
    const QString savedScreenName = value(QStringLiteral("screenName"), QString()).toString();
    GuiLog::Log(GuiLog::debug) << "readSettings: " << "savedScreenGeometry =" << rectToString(savedScreen)
                               << "primaryScreenGeometry= " << rectToString(primaryScreenGeometry())
                               << "storedGeometry= " << rectToString(savedWindow);
    // Only on the very screen it was saved on, and only wholly inside it, so
    // the window never comes back out of sight.
    geometryRestored = savedScreen == primaryScreenGeometry() && savedScreen.contains(savedWindow, true) &&
                       savedScreenName == primaryScreenName();
    if (geometryRestored)
        window()->setGeometry(savedWindow);
    GuiLog::Log(GuiLog::debug) << "readSettings: " << "geometryRestored= " << geometryRestored;
}

void ControlForm::writeSettings() {
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    const auto setValue = [&settings](const QString& key, const QVariant& value) {
        GuiDataStore::setValue(settings, key, value);
    };
    setValue(QStringLiteral("visibleTermMask"), visibleTermMask);
    setValue(QStringLiteral("termMasterDetail"), termMasterDetail);
    setValue(QStringLiteral("showInventory"), ViewOptions::showInventory);
    setValue(QStringLiteral("showAllUsbHubs"), ViewOptions::showAllUsbHubs);
    setValue(QStringLiteral("displayViewMask"), ViewOptions::displayViewMask);
    // Only noted: the window always opens on the Workplaces tab.
    setValue(QStringLiteral("ctrlTab"), ui->tabControl->currentIndex());
    setValue(QStringLiteral("hideTrayIcon"), ui->hideTrayIcon->isChecked());
    setValue(QStringLiteral("secondsToFlashInsertedDevice"), DevImage::secondsToFlashInsertedDevice());
    setValue(QStringLiteral("uiStyle"), ui->interfaceStyleSelector->currentText());
    setValue(QStringLiteral("uiColorScheme"), ui->colorSchemeSelector->currentText());
    setValue(QStringLiteral("sharedShownInWorkplaces"), ViewOptions::sharedShownInWorkplaces);
    setValue(QStringLiteral("adjustTermIconsSizes"), adjustTermIconsSizes);
    setValue(QStringLiteral("DevContainersLayout_EvenLayout"), evenLayout);
    for (const DevContainer* container : DevContainer::containersBelow(this)) {
        if (container->terminal()) {
            setValue(QStringLiteral("sharedHideoutShown_") + QString::number(container->terminal()->number),
                     sharedHideoutExpanded(*container));
        }
    }
    setValue(QStringLiteral("screenGeometry"), primaryScreenGeometry());
    setValue(QStringLiteral("screenName"), primaryScreenName());
    setValue(QStringLiteral("windowGeometry"), window()->geometry());
}

void ControlForm::logoScreenToggled(bool checked) {
    if (OrvelqvLibSingleton::getInstance()->OqvStatus()->ServiceEnabled)
        setOrvelLogo(checked);
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    GuiDataStore::setValue(settings, kShowLogoKey, checked);
}

void ControlForm::setOrvelLogo(bool) { Bypass::log(QStringLiteral("ControlForm::setOrvelLogo")); }
