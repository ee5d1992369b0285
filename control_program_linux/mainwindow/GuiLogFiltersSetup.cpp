/*
 * Reads the log mask from the persistent record when the dialog is built and ticks the trace,
 * debug and info boxes from it. On acceptance it rebuilds the mask from the boxes, applies it to
 * the running log and stores it in the record. A record that holds 0 first gets the default mask,
 * in the record and in the live log alike.
 */
#include "mainwindow/GuiLogFiltersSetup.h"

#include "ui_GuiLogFiltersSetup.h"

#include "foundation/log/GuiLog.h"
#include "foundation/store/ProgDataFile.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QShortcut>
#include <QWhatsThis>

GuiLogFiltersSetup::GuiLogFiltersSetup(QWidget* parent)
    : ModalDialog(parent), ui(std::make_unique<Ui::GuiLogFiltersSetup>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    connect(this, &QDialog::accepted, this, &GuiLogFiltersSetup::slotAccepted);

    int mask = 0;
    {
        // A record that never had a mask gets the default one now, so the
        // boxes show what the log does.
        ProgDataFile record;
        // A stored 0 means no mask was ever saved, since the mask built on acceptance always
        // includes the minimal levels.
        mask = static_cast<int>(record.message().log_mask());
        if (mask == 0) {
            mask = GuiLog::defaultLogMask();
            record.message().set_log_mask(static_cast<std::uint32_t>(mask));
            record.setChanged();
            GuiLog::setLogMask(mask);
        }
    }
    ui->trace->setChecked((mask & GuiLog::trace) != 0);
    ui->debug->setChecked((mask & GuiLog::debug) != 0);
    ui->info->setChecked((mask & GuiLog::info) != 0);

    SomeGuiUtils::setWhatIsFromToolTip(this);
    auto* whatsThis = new QShortcut(QKeySequence::WhatsThis, this);
    whatsThis->setContext(Qt::WindowShortcut);
    connect(whatsThis, &QShortcut::activated, this, [] { QWhatsThis::enterWhatsThisMode(); });
}

GuiLogFiltersSetup::~GuiLogFiltersSetup() = default;

void GuiLogFiltersSetup::slotAccepted() {
    // Starting from the minimal mask keeps those levels even with every box unticked; with only
    // debug ticked the result is the minimal mask OR debug.
    int mask = GuiLog::minimalLogMask();
    if (ui->trace->isChecked())
        mask |= GuiLog::trace;
    if (ui->debug->isChecked())
        mask |= GuiLog::debug;
    if (ui->info->isChecked())
        mask |= GuiLog::info;
    // The running log takes the mask before the record is marked changed, so the choice is in
    // force at once.
    GuiLog::setLogMask(mask);
    ProgDataFile record;
    record.message().set_log_mask(static_cast<std::uint32_t>(mask));
    record.setChanged();
}
