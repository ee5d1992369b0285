/*
 * Builds the program's error box from a MsgBoxData and reports which button closed it. The
 * constructor adds only the buttons the data asks for and keeps pointers to them. showMessageBox
 * sets the title, text and icon, logs the text and runs the box modally. It then maps the clicked
 * button to a Choice through choice() before deleting the box.
 */
#include "foundation/widgets/MsgBoxSupport.h"

#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QIcon>
#include <QPointer>
#include <QPushButton>

MsgBoxSupport::MsgBoxSupport(QWidget* parent, const MsgBoxData& data) : QMessageBox(parent) {
    Bypass::log(QStringLiteral("MsgBoxSupport::MsgBoxSupport"));
    if (data.supportRequestType) {
        supportButton_ = new QPushButton(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/sos.png")),
                                         tr("Support Request"), this);
        connect(supportButton_, &QPushButton::clicked, this, &MsgBoxSupport::slotSupportRequest);
        // Only a button of the box can be its default.
        addButton(supportButton_, QMessageBox::ActionRole);
        // This button is made default first; a Reboot or Run button added below takes the default
        // over.
        setDefaultButton(supportButton_);
    }
    if (data.rebootButton) {
        // With both flags set, Run gets no button of its own and is folded into the Reboot
        // button's text.
        const QString text = data.runButton ? tr("Enable $(BRANDUP) and Reboot") : tr("Reboot");
        rebootButton_ =
            new QPushButton(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/reboot.png")), text, this);
        addButton(rebootButton_, QMessageBox::ResetRole);
        setDefaultButton(rebootButton_);
    } else if (data.runButton && parent != nullptr) {
        QIcon icon(QStringLiteral(":/images/ui/run.png"));
        QString text = QStringLiteral("Run");
        // When the parent has the main window's start button, its icon and text are copied so both
        // read the same; otherwise the plain run picture and text are used.
        if (auto* mainRun = parent->findChild<QPushButton*>(QStringLiteral("startTerminals"))) {
            icon = mainRun->icon();
            text = mainRun->text();
        }
        runButton_ = new QPushButton(icon, text, this);
        addButton(runButton_, QMessageBox::ResetRole);
        setDefaultButton(runButton_);
    }
    addButton(QMessageBox::Close);
    // Error texts carry device names and service messages: never markup.
    setTextFormat(Qt::PlainText);
    supportRequestType = 4;
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

MsgBoxSupport::Choice MsgBoxSupport::showMessageBox(QWidget* parent, const MsgBoxData& data) {
    // A parent destroyed while the box runs deletes the box as its child.
    QPointer<MsgBoxSupport> box = new MsgBoxSupport(parent, data);
    box->setWindowTitle(data.title);
    box->setText(data.text.value_or(QString()));
    box->supportRequestType = data.supportRequestType.value_or(4);
    box->setIcon(static_cast<QMessageBox::Icon>(data.iconKind + 2));
    GuiLog::Log(GuiLog::error) << "MsgBoxSupport::showMessageBox:\n" << data.text.value_or(QString());
    box->exec();
    // The QPointer is null once the parent was destroyed during exec() and took the box with it,
    // so nothing is read or deleted.
    if (!box) {
        return Choice::Close;
    }
    const Choice choice = box->choice();
    delete box.data();
    return choice;
}

MsgBoxSupport::Choice MsgBoxSupport::choice() const {
    const QAbstractButton* clicked = clickedButton();
    // A box closed with no button clicked counts as Close, as does the standard Close button.
    if (clicked == nullptr) {
        return Choice::Close;
    }
    if (clicked == supportButton_) {
        return Choice::SupportRequest;
    }
    if (clicked == rebootButton_) {
        return Choice::Reboot;
    }
    if (clicked == runButton_) {
        return Choice::Run;
    }
    return Choice::Close;
}

// The caller opens the support request once the box has closed (see choice()).
void MsgBoxSupport::slotSupportRequest() {}
