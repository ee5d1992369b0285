#include "mainwindow/GuiLogFiltersSetup.h"

#include "foundation/log/GuiLog.h"
#include "foundation/store/ProgDataFile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

GuiLogFiltersSetup::GuiLogFiltersSetup(QWidget* parent) : ModalDialog(parent), form_(std::make_unique<Form>()) {
    setWindowTitle(tr("Log settings"));
    int mask = 0;
    {
        ProgDataFile record;
        mask = static_cast<int>(record.message().log_mask());
        if (mask == 0) {
            mask = GuiLog::defaultLogMask();
            record.message().set_log_mask(static_cast<std::uint32_t>(mask));
            record.setChanged();
            GuiLog::setLogMask(mask);
        }
    }
    auto* layout = new QVBoxLayout(this);
    auto box = [&](const QString& text, int bit) {
        auto* check = new QCheckBox(text, this);
        check->setChecked((mask & bit) != 0);
        layout->addWidget(check);
        return check;
    };
    form_->trace = box(tr("Trace"), GuiLog::trace);
    form_->debug = box(tr("Debug"), GuiLog::debug);
    form_->info = box(tr("Info"), GuiLog::info);
    form_->buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(form_->buttons, &QDialogButtonBox::accepted, this, &GuiLogFiltersSetup::accept);
    connect(form_->buttons, &QDialogButtonBox::rejected, this, &GuiLogFiltersSetup::reject);
    layout->addWidget(form_->buttons);
}

GuiLogFiltersSetup::~GuiLogFiltersSetup() = default;

void GuiLogFiltersSetup::accept() {
    int mask = GuiLog::minimalLogMask();
    if (form_->trace->isChecked()) mask |= GuiLog::trace;
    if (form_->debug->isChecked()) mask |= GuiLog::debug;
    if (form_->info->isChecked()) mask |= GuiLog::info;
    GuiLog::setLogMask(mask);
    {
        ProgDataFile record;
        record.message().set_log_mask(static_cast<std::uint32_t>(mask));
        record.setChanged();
    }
    ModalDialog::accept();
}
