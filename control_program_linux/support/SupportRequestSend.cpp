// Sending the support request with its archive to the maker's web service,
// and its answer.

#include "support/SupportRequest.h"

#include "ui_SupportRequest.h"

#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "support/BestConnectionMethod.h"
#include "support/SiteInterface.h"
#include "support/SiteRequestRepeater.h"
#include "foundation/brand/SiteUrl.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QProgressDialog>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

// Trims before encoding, so leading and trailing white space of a form field never reaches the
// site.
std::string utf8Trimmed(const QString& text) { return text.trimmed().toUtf8().toStdString(); }

// Reads exactly size bytes, so a zero byte inside the reply's string does not cut it short, and
// then trims the result.
QString fromUtf8Trimmed(const std::string& text) {
    return QString::fromUtf8(text.data(), int(text.size())).trimmed();
}

}  // namespace

// Builds the archive and then sends it. A collection stopped by the administrator only re-enables
// the dialog; any other build failure shows its error and still goes on to the send.
void SupportRequest::slotSend() {
    setEnabled(false);
    SomeGuiUtils::startBusyEffect(this, tr("Creating"));
    QCoreApplication::processEvents();
    const bool created = buildReportArchive();
    if (!created && buildCancelled_) {
        // The administrator stopped the collection: nothing to tell.
        endBusyEffect();
        setEnabled(true);
        return;
    }
    if (!created) {
        showBuildError();
    }
    // The splash message is added on both paths, since either one ends in a send attempt.
    SomeGuiUtils::addSplashMessage(tr("Sending"), false);
    if (created) {
        startSending();
    } else {
        // Without an archive the send fails at once, and its own box tells
        // where to turn instead; no route needs to be found for that.
        sendWithRoute();
    }
    // Under way: the dialog stays disabled and busy until the answer.
}

// Sends again without building a new archive; sendReportFile reads whatever archivePath_ and
// reportReady_ hold from the last build. The dialog is disabled first so a second click cannot
// start another send.
void SupportRequest::slotSendRequest() {
    SomeGuiUtils::startBusyEffect(this, tr("Sending"));
    setEnabled(false);
    QCoreApplication::processEvents();
    startSending();
}

// When raceUnlessKnown reports a race under way, the send waits for sigRaceFinished behind a
// cancelable progress dialog; otherwise it goes straight to sendWithRoute. A null selector also
// goes straight on, and sendReportFile then fails for lack of it.
void SupportRequest::startSending() {
    BestConnectionMethod* selector = bestConnectionMethod();
    // A race that found nothing at start (the network was down, the site
    // away) would otherwise refuse every request until the program restarts.
    if (selector && selector->raceUnlessKnown()) {
        // UniqueConnection keeps a second send during a running race from connecting the slot
        // twice, which would send the request twice when the race ends.
        connect(selector, &BestConnectionMethod::sigRaceFinished, this, &SupportRequest::slotRouteRaceFinished,
                Qt::UniqueConnection);
        connectWait_.start(BestConnectionMethod::kRaceTimeoutMs);
        QProgressDialog* progress = showProgress(tr("Connecting to the $(BRANDUP) support service..."));
        connect(progress, &QProgressDialog::canceled, this, &SupportRequest::slotCancelConnecting);
        return;
    }
    sendWithRoute();
}

// The race's end leads to the send whatever it found. stopConnecting comes first, so the timer,
// the connection and the progress dialog are gone before the request goes out.
void SupportRequest::slotRouteRaceFinished() {
    stopConnecting();
    sendWithRoute();
}

// The race itself is not stopped here; with its signal disconnected, its end no longer leads to a
// send.
void SupportRequest::slotCancelConnecting() {
    stopConnecting();
    endBusyEffect();
    setEnabled(true);
}

void SupportRequest::stopConnecting() {
    connectWait_.stop();
    if (BestConnectionMethod* selector = bestConnectionMethod()) {
        disconnect(selector, &BestConnectionMethod::sigRaceFinished, this, &SupportRequest::slotRouteRaceFinished);
    }
    endProgress();
}

// True means the request is on its way and its answer comes to slotOnSendRequest. Any false gives
// the error box, which re-enables the dialog, and ends the busy effect.
void SupportRequest::sendWithRoute() {
    if (sendReportFile()) {
        return;
    }
    showSendError(tr("Can't start request sending"));
    endBusyEffect();
}

// Returns false, with nothing sent, when no archive is ready, the file cannot be opened or is
// empty, or there is no selector. The archive is read whole into memory and goes into the message
// with the form's trimmed fields.
bool SupportRequest::sendReportFile() {
    setEnabled(false);
    if (archivePath_.isEmpty() || !reportReady_) {
        return false;
    }
    QFile archive(archivePath_);
    if (!archive.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray report = archive.readAll();
    archive.close();
    if (report.isEmpty()) {
        return false;
    }

    pb::SendToSiteInfo info;
    SiteInterface::prepareSendToSiteInfo(info);
    pb::SupportRequest* request = info.mutable_support_request();
    request->set_report(report.constData(), std::size_t(report.size()));
    request->set_from_email(utf8Trimmed(ui->fromEmail->text()));
    request->set_support_email(utf8Trimmed(SiteInterface::supportEmail()));
    request->set_request_type(utf8Trimmed(ui->requestType->currentText()));
    request->set_description(utf8Trimmed(ui->requestText->toPlainText()));
    Bypass::log(QStringLiteral("sendReportFile"));
    // The code sent is currentRequestType() plus one, so a type of 0 sends 1 and -1 sends 0.
    request->set_request_type_code(std::uint32_t(currentRequestType() + 1));

    BestConnectionMethod* selector = bestConnectionMethod();
    if (!selector) {
        return false;
    }
    // The answer's slot is passed by its name as a string, so renaming slotOnSendRequest means
    // changing this line too.
    return SiteInterface::sendToSite(info, this, SLOT(slotOnSendRequest()), selector->bestParams());
}

void SupportRequest::slotOnSendRequest() {
    DuplicateReplyNote note(QStringLiteral("slotOnSendRequest"));
    // The sending repeater is taken over and deleted when the slot returns. A sender of any other
    // type makes the slot return at once, without touching the dialog.
    std::unique_ptr<SiteRequestRepeater> repeater(qobject_cast<SiteRequestRepeater*>(sender()));
    if (!repeater) {
        return;
    }
    endBusyEffect();

    pb::SendToSiteReply reply;
    QString error = SiteInterface::decodeSendToSiteReply(repeater->reply(), reply, note);
    QString redirect;
    QString number;
    // Without a support part in the reply, error, redirect and number all stay empty, and the send
    // counts as successful.
    if (error.isEmpty() && reply.has_support_reply()) {
        const pb::SupportReply& answer = reply.support_reply();
        if (answer.has_error())
            error = fromUtf8Trimmed(answer.error());
        if (answer.has_redirect())
            redirect = fromUtf8Trimmed(answer.redirect());
        if (answer.has_request_number())
            number = fromUtf8Trimmed(answer.request_number());
    }

    if (!error.isEmpty()) {
        showSendError(error);
    } else {
        QString text = tr("Your request has been sent successfully");
        if (!number.isEmpty()) {
            text += tr("\nRequest number is %1").arg(number);
        }
        QString title = tr("Successful send");
        QUrl target;
        if (!redirect.isEmpty()) {
            QUrlQuery query;
            // The redirect text is parsed as a query, and the number is added as "ticket": a
            // redirect "a=1" with number 42 becomes "a=1&ticket=42".
            query.setQuery(redirect);
            if (!number.isEmpty()) {
                query.addQueryItem(QStringLiteral("ticket"), number);
            }
            const QString address = query.toString(QUrl::PrettyDecoded);
            // The browser goes only to the maker's own https sites; any other
            // address is only shown.
            if (const QUrl url(address, QUrl::TolerantMode); isTrustedSupportSite(url)) {
                target = url;
                text += tr("\nYou will be redirected to the $(BRANDUP)\nsupport site now to finish of your request");
                title = tr("Redirecting");
            } else {
                GuiLog::Log(GuiLog::warning) << "SupportRequest: redirect address not opened: " << address;
                text += tr("\nPlease open this address to finish your request:\n%1").arg(address);
            }
        }
        // The box is shown before openUrl is called, so the number is given first. The request is
        // then reset, and only a non-modal dialog closes itself.
        showBox(QMessageBox::Information, title, text);
        if (!target.isEmpty()) {
            QDesktopServices::openUrl(target);
        }
        resetRequest();
        if (windowModality() == Qt::NonModal) {
            close();
        }
    }
    setEnabled(true);
}

// Gives the error together with the support address and the archive path, so the request can be
// sent by mail instead.
void SupportRequest::showSendError(const QString& error) {
    setEnabled(true);
    showBox(QMessageBox::Critical, tr("Report Send error"),
            tr("Sorry. Can't send your request\ndue to the following error:\n%1\n\nPlease send the request by your "
               "email application.\nEmail address of the $(BRANDUP) support team is:\n%2\n\nDon't forget to attach "
               "the $(BRANDUP) report file:\n%3\n\nDon't close the 'Support Request' window\nwhile you are sending "
               "email\nto prevent report file deletion.")
                .arg(error, SiteInterface::supportEmail(), archivePath_));
}
