#pragma once

#include "foundation/widgets/ModalDialog.h"

#include <memory>

namespace Ui {
class TermsViewSettings;
}

// The view options of the Workplaces tab. The main window fills the boxes
// from its options and applies them when the dialog is accepted; the slider
// sets how long a new device is marked while it moves, and that stays even
// when the dialog is cancelled.
class TermsViewSettings : public ModalDialog {
    Q_OBJECT
public:
    explicit TermsViewSettings(QWidget* parent);
    ~TermsViewSettings() override;

    bool surfacesWithoutOuts() const;
    void setSurfacesWithoutOuts(bool checked);
    bool allUsbHubDisplay() const;
    void setAllUsbHubDisplay(bool checked);
    void hideAllUsbHubDisplay();
    bool showSharedInWorkplaces() const;
    void setShowSharedInWorkplaces(bool checked);
    bool adjustIconSizes() const;
    void setAdjustIconSizes(bool checked);
    bool distributeEven() const;
    void setDistributeEven(bool checked);

public slots:
    void slotWhatsThis();
    void slotInsDevIndicateDuration(int value);

private:
    std::unique_ptr<Ui::TermsViewSettings> ui;
};
