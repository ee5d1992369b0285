#pragma once

#include "foundation/widgets/ModalDialog.h"
#include "model/Terminal.h"

#include <QSharedPointer>
#include <QString>

#include <memory>

class QFocusEvent;

namespace Ui {
class LoginInfo;
}

// The account a workplace logs on with automatically, through LightDM: a
// local account of the machine or a domain account; no account means the
// workplace shows the login screen. OK writes the values into the workplace
// object, from where applying the configuration takes them to the engine.
//
// The dialog offers, and lets through, only accounts the service would write
// into LightDM's configuration, by the service's own rule; any other shows
// the service's reason and keeps OK disabled. LightDM needs no password to
// log an account on, so none is asked for, and saving drops one stored
// before.
class LoginInfo : public ModalDialog {
    Q_OBJECT
public:
    LoginInfo(const QSharedPointer<Terminal>& terminal, QWidget* parent);
    ~LoginInfo() override;

    // Lists the local accounts the service would log the workplace on with
    // after the "no automatic login" entry, keeping the account that is
    // selected while it may still be used.
    void refreshLocalAccounts();

public slots:
    void slotAccountTypeClicked();
    void slotUsersAndGroups();
    void slotInputAccepted();
    void slotDomainAndNameEdited(QString txt);
    void slotDomainUserNameEditFinished();
    void slotLocalUserChanged(int);
    void slotWhatsThis();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void setAccountType(bool local);
    void showRefusal(const QString& text);
    // The wrapped description needs the height that goes with the width.
    void fitHeight();
    void validate();
    // Whether OK may be pressed; shows the reason when an account is refused.
    bool acceptable();
    static bool isConnectedToDomain();

    std::unique_ptr<Ui::LoginInfo> ui;
    TerminalPtr terminal;
    bool localMode = true;
    // Why the workplace's stored local account is not offered; empty when it is.
    QString storedAccountRefusal;
};
