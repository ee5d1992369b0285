/*
 * Shows a notice unless its key is already stored as true in the data store. Whenever the box
 * finishes, it stores the check box's state under that key.
 */
#include "foundation/widgets/NoAgainMsgBox.h"

#include "foundation/store/GuiDataStore.h"

#include <QCheckBox>

NoAgainMsgBox::NoAgainMsgBox(QWidget* parent)
    : QMessageBox(parent), dontShowAgain_(new QCheckBox(tr("Don't show this again"), this)) {
    // finished fires for every way the box closes, so a box closed unticked also writes false.
    connect(this, &QMessageBox::finished, this, &NoAgainMsgBox::slotDontShowAgainClicked);
    // A message box closes on any of its buttons' clicks; the check box must
    // only toggle.
    dontShowAgain_->blockSignals(true);
    addButton(dontShowAgain_, QMessageBox::ActionRole);
    setDefaultButton(addButton(QMessageBox::Close));
    setTextFormat(Qt::AutoText);
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void NoAgainMsgBox::information(QWidget* parent, const QString& title, const QString& text, const QString& key) {
    {
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        if (GuiDataStore::value(settings, key, false).toBool()) {
            return;
        }
    }
    auto* box = new NoAgainMsgBox(parent);
    box->key = key;
    box->setWindowTitle(title);
    box->setText(text);
    box->setIcon(QMessageBox::Information);
    box->exec();
    delete box;
}

void NoAgainMsgBox::slotDontShowAgainClicked() {
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    GuiDataStore::setValue(settings, key, dontShowAgain_->isChecked());
}
