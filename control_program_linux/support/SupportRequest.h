#pragma once

#include "foundation/widgets/ModalDialog.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class PrivateTempFolder;
class QCloseEvent;
class QProgressDialog;

namespace Ui {
class SupportRequest;
}

// The "Support Request" window: the administrator picks a request type, gives
// an address and a description, chooses how much technical data goes with it,
// attaches files or pastes the clipboard, and then saves the report archive or
// sends it to the maker's support service.
//
// The main window makes one, keeps it for its own lifetime and shows it
// without a modal run; while an archive is being built the window is
// window-modal and refuses to close. The archive and every pasted file live in
// a private folder of the window (mode 0700) that goes with it.
class SupportRequest : public ModalDialog {
    Q_OBJECT
public:
    explicit SupportRequest(QWidget* parent);
    ~SupportRequest() override;

    // Request types by number; there is no type 1.
    enum RequestType { JustAQuestion = 0, DoesNotWork = 2, PcHangs = 3, OtherIssues = 4 };

    // Values below 0 count as 0, values above 4 as 4.
    void setRequestType(int type);
    void setEmail(const QString& address);
    void setReportReady(bool ready);
    // Forgets the attachments (deleting pasted files), the archive and the
    // description; the address and the paste count stay.
    void resetRequest();
    void addFileRow(const QString& path, bool deleteOnClose, const QString& displayName);

    QString archivePath() const { return archivePath_; }
    bool reportReady() const { return reportReady_; }
    bool busy() const { return busy_; }
    // Why the last build failed, for the error box; empty after a success.
    QString buildError() const { return buildError_; }
    // The last build failed because the administrator cancelled it.
    bool buildCancelled() const { return buildCancelled_; }

    // Builds a new archive from scratch; false leaves no archive file.
    bool buildReportArchive();
    // True when the request is under way; its answer reaches slotOnSendRequest.
    bool sendReportFile();

    // The technical report: the program's state, its workplaces and the PC;
    // never a password. Lines end in "\r\n" and the text starts with U+FEFF.
    static QString createTextReportData(bool full);
    // Writes the technical report into the data folder ("/preEnableReport.txt",
    // or "/postWizardReport.txt" after the wizard) as 32-bit little-endian
    // code points. Without a data folder nothing is written.
    static void saveEnableReport(bool afterWizard, const QString& wizardErrors);
    static QString filesChecksums();
    // The text's UTF-16 code units, two bytes each, low byte first.
    static QByteArray utf16LittleEndian(const QString& text);

public slots:
    void slotRequestTypeChanged(int index);
    void slotEmailEdited(const QString& text);
    void slotEnableButtons();
    void slotAddFiles();
    void slotDelFile();
    void slotFileClicked();
    void slotClipboardDataChanged();
    void slotPasteClipboard();
    void slotCopyReportLocation();
    void slotSaveReport();
    void slotCreateReport();
    void slotCancel();
    void slotWhatsThis();
    void slotMinidumpsClicked();

    void slotSend();
    void slotSendRequest();
    void slotOnSendRequest();
    // The way to the site is known, or the wait for it ended.
    void slotRouteRaceFinished();
    void slotCancelConnecting();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void applyRequestTypeDefaults(int type);
    int currentRequestType() const;
    // Shows a box whose text is taken as plain text: texts from the web
    // service or from file names are never read as markup.
    void showBox(QMessageBox::Icon icon, const QString& title, const QString& text);
    void showSendError(const QString& error);
    // Says why the archive could not be built, unless the user cancelled it.
    void showBuildError();
    void endBusyEffect();
    // A small window over this one that says what the program waits for, with
    // a Cancel button; the rest of the program goes on meanwhile.
    QProgressDialog* showProgress(const QString& text);
    void endProgress();
    // Sends when the way to the site is known; otherwise waits for the race
    // (running it again when it found nothing) up to the race's time-out.
    void startSending();
    void stopConnecting();
    void sendWithRoute();

    // An empty file named after the template in the window's private folder;
    // empty when it cannot be made, and *why then says why when the folder
    // itself could not be.
    QString createTempFile(const QString& nameTemplate, QString* why = nullptr);
    bool prepareReportArchive();
    bool addGuiLogs();
    bool addTextReport();
    bool addCoreLogs(bool runDump);
    bool addAttachedFiles();
    bool failBuild(const QString& reason);

    std::unique_ptr<Ui::SupportRequest> ui;
    std::unique_ptr<PrivateTempFolder> privateFolder_;
    QString archivePath_;
    QString buildError_;
    QPointer<QProgressDialog> progress_;
    QTimer connectWait_;
    int pasteCounter_ = 0;
    bool reportReady_ = false;
    bool busy_ = false;
    bool buildCancelled_ = false;
};
