#pragma once

#include "foundation/widgets/MsgBoxData.h"

#include <QMessageBox>

class QPushButton;

// The program's error box: an optional Support Request button, optional
// Reboot (or "Enable ... and Reboot") or Run button, always Close.
class MsgBoxSupport : public QMessageBox {
    Q_OBJECT
public:
    // The button that closed the box, so that the caller can act on it.
    enum class Choice { Close, SupportRequest, Reboot, Run };

    MsgBoxSupport(QWidget* parent, const MsgBoxData& data);

    // Shows the box modally and says which button closed it.
    static Choice showMessageBox(QWidget* parent, const MsgBoxData& data);

    Choice choice() const;

    int supportRequestType = 4;

public slots:
    void slotSupportRequest();

private:
    QPushButton* supportButton_ = nullptr;
    QPushButton* rebootButton_ = nullptr;
    QPushButton* runButton_ = nullptr;
};
