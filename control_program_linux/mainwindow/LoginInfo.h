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

// The account a workplace logs on with automatically: a local account of the
// machine or a domain account, and its password; no account means the
// workplace shows the login screen. OK writes the values into the workplace
// object, from where applying the configuration takes them to the engine.
//
// A stored password arrives as the engine's placeholder and goes back as it
// came unless a new one is typed. Passwords are shown only as dots and never
// written to the log.
class LoginInfo : public ModalDialog {
    Q_OBJECT
public:
    LoginInfo(const QSharedPointer<Terminal>& terminal, QWidget* parent);
    ~LoginInfo() override;

    // Lists the machine's local accounts after the "no automatic login"
    // entry, keeping the account that is selected.
    void refreshLocalAccounts();

public slots:
    void slotAccountTypeClicked();
    void slotUsersAndGroups();
    void slotInputAccepted();
    void slotPasswordEdited(QString txt);
    void slotDomainAndNameEdited(QString txt);
    void slotPasswordEditFinished();
    void slotPasswordCheckEdited(QString txt);
    void slotPasswordCheckEditFinished();
    void slotDomainUserNameEditFinished();
    void slotLocalUserChanged(int);
    void slotWhatsThis();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void setAccountType(bool local);
    // A label and its field are shown or hidden together.
    void showRow(QWidget* label, QWidget* field, bool show);
    void showPasswordRow(bool show);
    void showCheckRow(bool show);
    void markPasswords(bool match);
    void clearPasswords();
    // The wrapped description needs the height that goes with the width.
    void fitHeight();
    void validate();
    static bool isConnectedToDomain();

    std::unique_ptr<Ui::LoginInfo> ui;
    TerminalPtr terminal;
    bool localMode = true;
    bool passwordEdited = false;
};
