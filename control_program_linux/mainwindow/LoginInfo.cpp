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
    ui->formLayout->getWidgetPosition(ui->openUsersGroups, &row, &role);
    if (row >= 0) {
        const QFormLayout::TakeRowResult taken = ui->formLayout->takeRow(row);
        delete taken.labelItem;
        delete taken.fieldItem;
    }
    ui->label->hide();
    ui->openUsersGroups->hide();

    setAccountType(terminal->domainName.isEmpty() && !isConnectedToDomain());
    ui->domainName->setText(terminal->domainName);
    ui->domainUserName->setText(terminal->userName);
    ui->passwordEdit->setText(terminal->password);
    ui->passwordCheck->setText(terminal->password);
    refreshLocalAccounts();
    validate();

    connect(ui->localAccountType, &QRadioButton::clicked, this, &LoginInfo::slotAccountTypeClicked);
    connect(ui->domainAccountType, &QRadioButton::clicked, this, &LoginInfo::slotAccountTypeClicked);
    connect(ui->passwordEdit, &QLineEdit::textEdited, this, &LoginInfo::slotPasswordEdited);
    connect(ui->passwordCheck, &QLineEdit::textEdited, this, &LoginInfo::slotPasswordCheckEdited);
    connect(ui->passwordEdit, &QLineEdit::editingFinished, this, &LoginInfo::slotPasswordEditFinished);
    connect(ui->passwordCheck, &QLineEdit::editingFinished, this, &LoginInfo::slotPasswordCheckEditFinished);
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
    refreshLocalAccounts();
}

void LoginInfo::refreshLocalAccounts() {
    QString selected;
    if (ui->localUserName->count() == 0)
        selected = terminal->domainName.isEmpty() ? terminal->userName : QString();
    else if (ui->localUserName->currentIndex() >= 1)
        selected = ui->localUserName->currentText();
    QStringList names = LocalAccounts::names();
    // An account the database does not list (removed meanwhile, or from a
    // source that cannot be listed) stays what it is until the
    // administrator picks another one.
    if (!selected.isEmpty() && !names.contains(selected))
        names << selected;
    // Refilling is no choice of the administrator: the password stays.
    const QSignalBlocker blocker(ui->localUserName);
    ui->localUserName->clear();
    ui->localUserName->addItem(tr("Display Login Dialog"));
    ui->localUserName->addItems(names);
    ui->localUserName->setCurrentIndex(selected.isEmpty() ? 0 : names.indexOf(selected) + 1);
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
    resize(width(), std::max(minimumSizeHint().height(), heightForWidth(width())));
}

void LoginInfo::showRow(QWidget* label, QWidget* field, bool show) {
    if (field->isVisibleTo(this) == show)
        return;
    label->setVisible(show);
    field->setVisible(show);
    fitHeight();
}

void LoginInfo::showPasswordRow(bool show) { showRow(ui->editPasswordLabel, ui->passwordEdit, show); }

void LoginInfo::showCheckRow(bool show) { showRow(ui->checkPasswordLabel, ui->passwordCheck, show); }

void LoginInfo::markPasswords(bool match) {
    if (match) {
        ui->editPasswordLabel->setPalette(ui->checkPasswordLabel->palette());
        showCheckRow(false);
        return;
    }
    QPalette palette = ui->passwordEdit->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    ui->editPasswordLabel->setPalette(palette);
    showCheckRow(true);
}

void LoginInfo::clearPasswords() {
    ui->passwordEdit->clear();
    ui->passwordCheck->clear();
}

void LoginInfo::validate() {
    QPushButton* ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    if (ui->passwordEdit->text().isEmpty())
        ui->passwordCheck->clear();
    if (ui->passwordEdit->text() != ui->passwordCheck->text()) {
        markPasswords(false);
        return;
    }
    markPasswords(true);
    QString user;
    QString domain;
    if (!localMode) {
        user = ui->domainUserName->text();
        domain = ui->domainName->text();
        const bool complete = !user.isEmpty() && !domain.isEmpty();
        if (!complete)
            clearPasswords();
        showPasswordRow(complete);
        // An account needs its domain.
        if (domain.isEmpty() && !user.isEmpty())
            return;
    } else if (ui->localUserName->currentIndex() < 1) {
        showPasswordRow(false);
        clearPasswords();
    } else {
        user = ui->localUserName->currentText();
        showPasswordRow(true);
    }
    ok->setEnabled(user != terminal->userName || domain != terminal->domainName ||
                   ui->passwordEdit->text() != terminal->password);
}

void LoginInfo::slotAccountTypeClicked() { setAccountType(ui->localAccountType->isChecked()); }

void LoginInfo::slotUsersAndGroups() { Bypass::log(QStringLiteral("LoginInfo::slotUsersAndGroups")); }

void LoginInfo::slotInputAccepted() {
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
    terminal->password = ui->passwordEdit->text();
    emit terminal->sigTermStateUpdated();
}

void LoginInfo::slotPasswordEdited(QString txt) {
    passwordEdited = true;
    validate();
    showCheckRow(!txt.isEmpty());
}

void LoginInfo::slotDomainAndNameEdited(QString) {
    showPasswordRow(!ui->domainName->text().isEmpty() && !ui->domainUserName->text().isEmpty());
}

void LoginInfo::slotPasswordEditFinished() {
    if (passwordEdited) {
        passwordEdited = false;
        if (ui->passwordEdit->text() != terminal->password)
            ui->passwordCheck->clear();
    }
    validate();
    if (ui->passwordCheck->isVisible())
        ui->passwordCheck->setFocus();
}

void LoginInfo::slotPasswordCheckEdited(QString) { validate(); }

void LoginInfo::slotPasswordCheckEditFinished() { validate(); }

void LoginInfo::slotDomainUserNameEditFinished() { validate(); }

// Another account: the password typed for the last one is not its password.
void LoginInfo::slotLocalUserChanged(int) {
    ui->passwordEdit->clear();
    validate();
}

void LoginInfo::slotWhatsThis() { QWhatsThis::enterWhatsThisMode(); }
