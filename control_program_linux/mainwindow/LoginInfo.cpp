/*
 * The dialog switches between a local-account combo box and the domain and user fields. It checks
 * the choice against LocalAccounts::refusal on every edit, index change and return of the focus.
 * OK copies the choice into the shared workplace object and emits that object's state signal. The
 * local list is rebuilt when the dialog is built and again each time it gets the focus. Item 0 of
 * the combo is always the login-dialog entry, so an index of 1 or more means an account.
 */
#include "mainwindow/LoginInfo.h"

#include "ui_LoginInfo.h"

#include "foundation/accounts/LocalAccounts.h"
#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QFormLayout>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QWhatsThis>

#include <algorithm>

LoginInfo::LoginInfo(const QSharedPointer<Terminal>& terminal, QWidget* parent)
    : ModalDialog(parent), ui(std::make_unique<Ui::LoginInfo>()), terminal(terminal) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(tr("User Account. Workplace %1").arg(terminal->number));
    // This platform has no accounts tool the button could open; its row
    // leaves the form, so no gap stays behind.
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    // getWidgetPosition leaves row at -1 when the button is not in the form. takeRow only hands
    // back the layout items, which are deleted here. The widgets stay children of the dialog and
    // are hidden below.
    ui->formLayout->getWidgetPosition(ui->openUsersGroups, &row, &role);
    if (row >= 0) {
        const QFormLayout::TakeRowResult taken = ui->formLayout->takeRow(row);
        delete taken.labelItem;
        delete taken.fieldItem;
    }
    ui->label->hide();
    ui->openUsersGroups->hide();

    // Local mode applies when no domain is stored and the machine is not on a domain.
    // isConnectedToDomain always returns false, so only a stored domain selects domain mode.
    setAccountType(terminal->domainName.isEmpty() && !isConnectedToDomain());
    ui->domainName->setText(terminal->domainName);
    ui->domainUserName->setText(terminal->userName);
    ui->accountRefusal->hide();
    // The list is filled before validate runs, so acceptable already sees the stored account
    // selected.
    refreshLocalAccounts();
    validate();

    connect(ui->localAccountType, &QRadioButton::clicked, this, &LoginInfo::slotAccountTypeClicked);
    connect(ui->domainAccountType, &QRadioButton::clicked, this, &LoginInfo::slotAccountTypeClicked);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &LoginInfo::slotInputAccepted);
    connect(ui->openUsersGroups, &QPushButton::clicked, this, &LoginInfo::slotUsersAndGroups);
    connect(ui->domainName, &QLineEdit::editingFinished, this, &LoginInfo::slotDomainUserNameEditFinished);
    connect(ui->domainUserName, &QLineEdit::editingFinished, this, &LoginInfo::slotDomainUserNameEditFinished);
    connect(ui->domainName, &QLineEdit::textEdited, this, &LoginInfo::slotDomainAndNameEdited);
    connect(ui->domainUserName, &QLineEdit::textEdited, this, &LoginInfo::slotDomainAndNameEdited);
    connect(ui->localUserName, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LoginInfo::slotLocalUserChanged);
    auto* whatsThis = new QShortcut(QKeySequence::WhatsThis, this);
    whatsThis->setContext(Qt::WindowShortcut);
    connect(whatsThis, &QShortcut::activated, this, &LoginInfo::slotWhatsThis);
    SomeGuiUtils::setWhatIsFromToolTip(this);
}

LoginInfo::~LoginInfo() = default;

bool LoginInfo::isConnectedToDomain() {
    Bypass::ret(QStringLiteral("isConnectedToDomain"));
    return false;
}

void LoginInfo::focusInEvent(QFocusEvent* event) {
    ModalDialog::focusInEvent(event);
    // Accounts created or removed while the dialog was in the background show up, and the verdict
    // is taken again.
    refreshLocalAccounts();
    validate();
}

void LoginInfo::refreshLocalAccounts() {
    QString selected;
    // On the first fill the stored user is preselected only if it was stored as local, that is
    // with no domain. Later refills keep the current pick, and index 0 yields an empty name.
    if (ui->localUserName->count() == 0)
        selected = terminal->domainName.isEmpty() ? terminal->userName : QString();
    else if (ui->localUserName->currentIndex() >= 1)
        selected = ui->localUserName->currentText();
    QStringList names = LocalAccounts::names();
    // An account the database does not list (from a source that cannot be
    // listed) stays what it is while the service would still use it; one it
    // would not use is left out, and the dialog says why.
    if (!selected.isEmpty() && !names.contains(selected) && LocalAccounts::refusal(selected, QString()).isEmpty())
        names << selected;
    storedAccountRefusal.clear();
    const QString stored = terminal->domainName.isEmpty() ? terminal->userName : QString();
    // A stored local account that is not listed and is refused gets a reason saved here.
    // acceptable shows that reason while no account is picked.
    if (!stored.isEmpty() && !names.contains(stored)) {
        const QString refusal = LocalAccounts::refusal(stored, QString());
        if (!refusal.isEmpty())
            storedAccountRefusal = tr("The stored account is not used: %1.").arg(refusal);
    }
    // Without the blocker, clear and addItem would fire currentIndexChanged and run validate on a
    // half-built list.
    const QSignalBlocker blocker(ui->localUserName);
    ui->localUserName->clear();
    ui->localUserName->addItem(tr("Display Login Dialog"));
    ui->localUserName->addItems(names);
    // indexOf gives -1 for an empty or unlisted name, so +1 lands on the login-dialog entry. A
    // name at position 2 of the list lands on index 3.
    ui->localUserName->setCurrentIndex(names.indexOf(selected) + 1);
}

void LoginInfo::setAccountType(bool local) {
    localMode = local;
    ui->localUserLabel->setVisible(local);
    ui->localUserName->setVisible(local);
    ui->domainLabel->setVisible(!local);
    ui->domainName->setVisible(!local);
    ui->domainUserLabel->setVisible(!local);
    ui->domainUserName->setVisible(!local);
    (local ? ui->localAccountType : ui->domainAccountType)->setChecked(true);
    fitHeight();
}

void LoginInfo::fitHeight() {
    layout()->activate();
    // Taking the larger of the two heights keeps the dialog from shrinking below what its layout
    // needs.
    resize(width(), std::max(minimumSizeHint().height(), heightForWidth(width())));
}

void LoginInfo::showRefusal(const QString& text) {
    // When the same text is already shown with matching visibility, nothing changes, so the dialog
    // is not resized on every validation.
    if (ui->accountRefusal->text() == text && ui->accountRefusal->isVisibleTo(this) == !text.isEmpty())
        return;
    ui->accountRefusal->setText(text);
    ui->accountRefusal->setVisible(!text.isEmpty());
    fitHeight();
}

// OK is set once, to its verdict: disabled for a moment, it would drop the
// keyboard focus that Tab had just given it onto Cancel (validation runs as
// the field loses the focus), and Return would cancel what was typed.
void LoginInfo::validate() {
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(acceptable());
}

// Domain mode with a user but no domain refuses without any text. Otherwise a refused user blocks
// OK and shows the reason. A choice is accepted only when it differs from the stored one: local
// "ann" stored and "ann" picked gives false.
bool LoginInfo::acceptable() {
    QString user;
    QString domain;
    if (!localMode) {
        user = ui->domainUserName->text();
        domain = ui->domainName->text();
        // An account needs its domain.
        if (domain.isEmpty() && !user.isEmpty()) {
            showRefusal(QString());
            return false;
        }
    } else if (ui->localUserName->currentIndex() >= 1) {
        user = ui->localUserName->currentText();
    }
    // What the service would leave out of LightDM's configuration is no
    // choice: the workplace would show the login screen all the same.
    const QString refusal = user.isEmpty() ? QString() : LocalAccounts::refusal(user, domain);
    if (!refusal.isEmpty()) {
        showRefusal(tr("This account can't log on by itself: %1.").arg(refusal));
        return false;
    }
    // The stored account's reason appears only in local mode with the login-dialog entry picked,
    // which is the state the refused stored account leaves behind.
    showRefusal(localMode && user.isEmpty() ? storedAccountRefusal : QString());
    return user != terminal->userName || domain != terminal->domainName;
}

void LoginInfo::slotAccountTypeClicked() { setAccountType(ui->localAccountType->isChecked()); }

void LoginInfo::slotUsersAndGroups() { Bypass::log(QStringLiteral("LoginInfo::slotUsersAndGroups")); }

void LoginInfo::slotInputAccepted() {
    // Clearing the domain marks the stored account as local; index 0 also clears the user, so the
    // workplace shows the login screen.
    if (localMode) {
        terminal->domainName.clear();
        if (ui->localUserName->currentIndex() > 0) {
            const QString user = ui->localUserName->currentText();
            GuiLog::Log(GuiLog::debug) << "LoginInfo::slotInputAccepted user = " << user;
            terminal->userName = user;
        } else {
            terminal->userName.clear();
        }
    } else {
        terminal->domainName = ui->domainName->text();
        terminal->userName = ui->domainUserName->text();
    }
    // Listeners of the workplace object learn of the new account through this signal.
    emit terminal->sigTermStateUpdated();
}

void LoginInfo::slotDomainAndNameEdited(QString) { validate(); }

void LoginInfo::slotDomainUserNameEditFinished() { validate(); }

void LoginInfo::slotLocalUserChanged(int) { validate(); }

void LoginInfo::slotWhatsThis() { QWhatsThis::enterWhatsThisMode(); }
