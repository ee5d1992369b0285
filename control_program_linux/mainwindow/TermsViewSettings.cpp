/*
 * Dialog for the workplace view options, with paired getters and setters that read and set its
 * check boxes. The insertion-indication slider is the exception: as it moves, it writes straight
 * into the flash duration that DevImage holds for all device pictures. The constructor builds the
 * UI, loads the slider from the current duration and binds the What's This key sequence to this
 * window.
 */
#include "mainwindow/TermsViewSettings.h"

#include "ui_TermsViewSettings.h"

#include "foundation/widgets/SomeGuiUtils.h"
#include "views/DevImage.h"

#include <QShortcut>
#include <QWhatsThis>

TermsViewSettings::TermsViewSettings(QWidget* parent)
    : ModalDialog(parent), ui(std::make_unique<Ui::TermsViewSettings>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // The slider is loaded before its valueChanged connection below, so this initial value does
    // not call back into DevImage.
    ui->insertIndicationDuration->setValue(int(DevImage::secondsToFlashInsertedDevice()));
    SomeGuiUtils::setWhatIsFromToolTip(this);
    auto* whatsThis = new QShortcut(QKeySequence::WhatsThis, this);
    // With window context, the shortcut fires while any widget inside this dialog has focus, not
    // only the dialog itself.
    whatsThis->setContext(Qt::WindowShortcut);
    connect(whatsThis, &QShortcut::activated, this, &TermsViewSettings::slotWhatsThis);
    connect(ui->insertIndicationDuration, &QSlider::valueChanged, this,
            &TermsViewSettings::slotInsDevIndicateDuration);
}

TermsViewSettings::~TermsViewSettings() = default;

bool TermsViewSettings::surfacesWithoutOuts() const { return ui->surfacesWithoutOuts->isChecked(); }

void TermsViewSettings::setSurfacesWithoutOuts(bool checked) { ui->surfacesWithoutOuts->setChecked(checked); }

bool TermsViewSettings::allUsbHubDisplay() const { return ui->allUsbHubDisplay->isChecked(); }

void TermsViewSettings::setAllUsbHubDisplay(bool checked) { ui->allUsbHubDisplay->setChecked(checked); }

// The box is only hidden, so allUsbHubDisplay still reports whatever state the setter gave it.
void TermsViewSettings::hideAllUsbHubDisplay() { ui->allUsbHubDisplay->hide(); }

bool TermsViewSettings::showSharedInWorkplaces() const { return ui->showSharedInWorkplaces->isChecked(); }

void TermsViewSettings::setShowSharedInWorkplaces(bool checked) { ui->showSharedInWorkplaces->setChecked(checked); }

bool TermsViewSettings::adjustIconSizes() const { return ui->adjustIconSizes->isChecked(); }

void TermsViewSettings::setAdjustIconSizes(bool checked) { ui->adjustIconSizes->setChecked(checked); }

bool TermsViewSettings::distributeEven() const { return ui->distributeEven->isChecked(); }

void TermsViewSettings::setDistributeEven(bool checked) { ui->distributeEven->setChecked(checked); }

void TermsViewSettings::slotWhatsThis() { QWhatsThis::enterWhatsThisMode(); }

// Pictures that start flashing from now on show the new duration at once.
void TermsViewSettings::slotInsDevIndicateDuration(int value) {
    DevImage::setSecondsToFlashInsertedDevice(unsigned(value));
}
