/*
 * Implements the support request window's form: the numbered request types, the address and
 * description that enable sending, the attachment table, clipboard pasting, and building then
 * saving the report archive. Each attachment row holds two flat buttons, remove in column 0 and
 * name in column 1. The name button carries the path, the delete-on-close flag and the
 * AttachedFile record, and every other method finds files through those properties. Pasted content
 * goes into files from createTempFile, listed with delete-on-close so that slotDelFile and
 * resetRequest remove them from disk.
 */
#include "support/SupportRequest.h"

#include "ui_SupportRequest.h"

#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/log/Bypass.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "support/AttachedFile.h"
#include "support/PrivateTempFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QToolTip>
#include <QUrl>
#include <QWhatsThis>

namespace {

// The request type number of each item of "requestType", in item order.
constexpr int kTypeNumbers[] = {SupportRequest::JustAQuestion, SupportRequest::DoesNotWork, SupportRequest::PcHangs,
                                SupportRequest::OtherIssues};

// Property names on the row buttons: the path, set on both buttons, and whether the file is
// deleted with its row, set on the name button only.
const char* const kFilePath = "filePath";
const char* const kDeleteOnClose = "deleteOnClose";

}  // namespace

QByteArray SupportRequest::utf16LittleEndian(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // QString iterates UTF-16 code units, so a character outside the BMP comes out as two units,
    // four bytes; for example U+20AC gives 0xAC then 0x20.
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

SupportRequest::SupportRequest(QWidget* parent) : ModalDialog(parent), ui(std::make_unique<Ui::SupportRequest>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // Closing this window never ends the program, even when it is the last one shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Tags items by position; the loop stops at the shorter of the item count and the table, and
    // findData cannot reach an untagged item.
    for (int i = 0; i < ui->requestType->count() && i < int(std::size(kTypeNumbers)); ++i) {
        ui->requestType->setItemData(i, kTypeNumbers[i]);
    }
    // Starts with no report: the path label and the save button are off, and the send state is
    // computed.
    setReportReady(false);

    connect(ui->requestType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &SupportRequest::slotRequestTypeChanged);
    connect(ui->addFilesButton, &QPushButton::clicked, this, &SupportRequest::slotAddFiles);
    connect(ui->createReport, &QPushButton::clicked, this, &SupportRequest::slotCreateReport);
    connect(ui->cancelButton, &QPushButton::clicked, this, &SupportRequest::slotCancel);
    connect(ui->pasteButton, &QPushButton::clicked, this, &SupportRequest::slotPasteClipboard);
    connect(ui->reportFilePath, &QPushButton::clicked, this, &SupportRequest::slotCopyReportLocation);
    connect(ui->detailedDebugInfo, &QRadioButton::clicked, this, &SupportRequest::slotMinidumpsClicked);
    connect(ui->saveButton, &QPushButton::clicked, this, &SupportRequest::slotSaveReport);
    connect(ui->requestText, &QPlainTextEdit::textChanged, this, &SupportRequest::slotEnableButtons);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &SupportRequest::slotClipboardDataChanged);
    connect(ui->fromEmail, &QLineEdit::textChanged, this, &SupportRequest::slotEmailEdited);
    // A send waits for the way to the site no longer than the race itself may take.
    connectWait_.setSingleShot(true);
    // A timed-out wait goes to the same slot as a finished race.
    connect(&connectWait_, &QTimer::timeout, this, &SupportRequest::slotRouteRaceFinished);
    // Without a support address the send button is hidden and never connected, so slotSend cannot
    // be reached from it.
    if (Brand::supportEmail().isEmpty()) {
        ui->sendButton->hide();
    } else {
        connect(ui->sendButton, &QPushButton::clicked, this, &SupportRequest::slotSend);
    }

    SomeGuiUtils::setWhatIsFromToolTip(this);
    auto* whatsThis = new QShortcut(QKeySequence::WhatsThis, this);
    connect(whatsThis, &QShortcut::activated, this, &SupportRequest::slotWhatsThis);
    // The validator is parented to the field, so it goes with it; it limits typing to the address
    // pattern.
    ui->fromEmail->setValidator(new QRegularExpressionValidator(MiscUtils::emailRegExp(), ui->fromEmail));

    // Both selections change the item, so the defaults of the first type are
    // applied whatever the form preselected.
    setRequestType(OtherIssues);
    setRequestType(JustAQuestion);
    // Sets the paste button for what the clipboard holds now, since no change signal has come yet.
    slotClipboardDataChanged();
    ui->requestType->setFocus(Qt::OtherFocusReason);
}

// The request is cleared while the form still exists: pasted files and the
// archive go with the window.
SupportRequest::~SupportRequest() { resetRequest(); }

void SupportRequest::setRequestType(int type) {
    // Clamps into 0..4, then looks the number up in the item data. For example, 7 becomes 4 and
    // selects OtherIssues, while 1 matches no item, so findData gives -1 and the selection stays.
    const int index = ui->requestType->findData(qBound(int(JustAQuestion), type, int(OtherIssues)));
    if (index >= 0) {
        ui->requestType->setCurrentIndex(index);
    }
}

// An untagged item or an empty combo reads as 0, which is JustAQuestion.
int SupportRequest::currentRequestType() const { return ui->requestType->currentData().toInt(); }

void SupportRequest::setEmail(const QString& address) {
    // The send button's rule: no ".pool" address, none of the maker's own
    // (but its two internal ones), and only a complete address.
    const QString text = address.trimmed().toLower();
    // An unacceptable address clears the field instead of keeping the old text; setText's
    // textChanged then reruns slotEnableButtons.
    ui->fromEmail->setText(MiscUtils::isAcceptableEmail(text) ? text : QString());
}

void SupportRequest::setReportReady(bool ready) {
    reportReady_ = ready;
    ui->reportFilePath->setText(ready ? tr("Report File Path: %1").arg(archivePath_) : tr("<No report file>"));
    ui->reportFilePath->setEnabled(ready);
    ui->saveButton->setEnabled(ready);
    // Send's state is rechecked on every readiness change.
    slotEnableButtons();
}

void SupportRequest::resetRequest() {
    // Only rows flagged delete-on-close lose their file: pasted files, never the files the user
    // picked.
    for (int row = 0; row < ui->filesTable->rowCount(); ++row) {
        const QWidget* name = ui->filesTable->cellWidget(row, 1);
        if (name && name->property(kDeleteOnClose).toBool()) {
            QFile::remove(name->property(kFilePath).toString());
        }
    }
    ui->filesTable->setRowCount(0);
    if (!archivePath_.isEmpty()) {
        QFile::remove(archivePath_);
    }
    setReportReady(false);
    ui->requestText->clear();
    // Two selections, so the item really changes and the OtherIssues defaults are applied even
    // when it was already current; the form ends on OtherIssues, not on JustAQuestion as after
    // construction.
    setRequestType(JustAQuestion);
    setRequestType(OtherIssues);
}

void SupportRequest::addFileRow(const QString& path, bool deleteOnClose, const QString& displayName) {
    auto* remove = new QPushButton(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/close.png")), QString());
    remove->setFlat(true);
    remove->setProperty(kFilePath, path);
    // The remove button keeps no row number; slotDelFile finds its row by the button itself, as
    // rows shift when others go.
    connect(remove, &QPushButton::clicked, this, &SupportRequest::slotDelFile);

    auto* name = new QPushButton(displayName.isEmpty() ? QFileInfo(path).fileName() : displayName);
    name->setFlat(true);
    name->setProperty(kFilePath, path);
    name->setProperty(kDeleteOnClose, deleteOnClose);
    // The file is recorded at listing time; addAttachedFiles later uses this to tell a file that
    // went from one that was replaced.
    name->setProperty(AttachedFile::kProperty, QVariant::fromValue(AttachedFile::choose(path)));
    name->setToolTip(path);
    name->setWhatsThis(tr("This is the file location:\n%1").arg(path));
    connect(name, &QPushButton::clicked, this, &SupportRequest::slotFileClicked);

    const int row = ui->filesTable->rowCount();
    ui->filesTable->insertRow(row);
    ui->filesTable->setCellWidget(row, 0, remove);
    ui->filesTable->setCellWidget(row, 1, name);
    ui->filesTable->resizeRowToContents(row);
    ui->filesTable->resizeColumnsToContents();
}

void SupportRequest::slotRequestTypeChanged(int index) {
    // -1 comes when the combo is emptied; any index outside the items is ignored.
    if (index < 0 || index >= ui->requestType->count()) {
        return;
    }
    applyRequestTypeDefaults(ui->requestType->itemData(index).toInt());
}

void SupportRequest::applyRequestTypeDefaults(int type) {
    // JustAQuestion checks genInfo, PcHangs checks detailedSystemInfo, and DoesNotWork and
    // OtherIssues check basicSystemInfo. genInfo is selectable only for a question, and the report
    // items only for the other types.
    QRadioButton* choice = ui->basicSystemInfo;
    if (type == JustAQuestion) {
        choice = ui->genInfo;
    } else if (type == PcHangs) {
        choice = ui->detailedSystemInfo;
    }
    choice->setChecked(true);
    ui->genInfo->setEnabled(type == JustAQuestion);
    ui->reportItems->setEnabled(type != JustAQuestion);
}

void SupportRequest::slotEmailEdited(const QString&) { slotEnableButtons(); }

void SupportRequest::slotEnableButtons() {
    // The address is trimmed and lowercased before the check, as setEmail does, and a description
    // of only spaces keeps send off.
    ui->sendButton->setEnabled(MiscUtils::isAcceptableEmail(ui->fromEmail->text().trimmed().toLower()) &&
                               !ui->requestText->toPlainText().trimmed().isEmpty());
}

void SupportRequest::slotAddFiles() {
    // A cancelled dialog gives an empty list; picked files are never deleted by this window.
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Select files to attach"));
    for (const QString& file : files) {
        addFileRow(file, false, QString());
    }
}

void SupportRequest::slotDelFile() {
    // Called other than from a button, sender() is null and nothing happens.
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button) {
        return;
    }
    for (int row = 0; row < ui->filesTable->rowCount(); ++row) {
        if (ui->filesTable->cellWidget(row, 0) != button) {
            continue;
        }
        const QWidget* name = ui->filesTable->cellWidget(row, 1);
        if (name && name->property(kDeleteOnClose).toBool()) {
            QFile::remove(name->property(kFilePath).toString());
        }
        // The table owns its cell widgets and deletes both buttons with the row; only the first
        // match is handled.
        ui->filesTable->removeRow(row);
        return;
    }
}

// The path is the file's, never text read as an address.
void SupportRequest::slotFileClicked() {
    auto* button = qobject_cast<QPushButton*>(sender());
    // No sender or no stored path opens nothing.
    const QString path = button ? button->property(kFilePath).toString() : QString();
    if (!path.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
}

void SupportRequest::slotClipboardDataChanged() {
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QString text = tr("Paste");
    if (data && data->hasImage()) {
        text = tr("Paste Image");
    } else if (data && data->hasHtml()) {
        text = tr("Paste HTML");
    } else if (data && data->hasText()) {
        text = tr("Paste Text");
    }
    ui->pasteButton->setText(text);
    // Enabled only when an image, HTML or text is present; the label takes the first of these in
    // the order slotPasteClipboard tests them.
    ui->pasteButton->setEnabled(data && (data->hasImage() || data->hasHtml() || data->hasText()));
}

void SupportRequest::slotPasteClipboard() {
    // The count rises before any failure, so a failed paste skips its number: clipboard_1, then
    // clipboard_3.
    ++pasteCounter_;
    const QString displayName = QStringLiteral("clipboard_%1").arg(pasteCounter_);
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data) {
        return;
    }
    QString path;
    QString extension;
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // QTemporaryFile replaces XXXXXX with a unique part; QImage::save picks PNG from the
        // suffix.
        path = createTempFile(QStringLiteral("imgXXXXXX.png"));
        if (path.isEmpty() || !image.save(path)) {
            // A failed paste leaves no empty file behind.
            if (!path.isEmpty()) {
                QFile::remove(path);
            }
            showBox(QMessageBox::Critical, tr("Image write error"), tr("Can't paste image from clipboard"));
            return;
        }
        extension = QStringLiteral(".png");
    } else {
        QByteArray bytes;
        if (data->hasHtml()) {
            // HTML is wrapped with a UTF-8 charset tag and stored as UTF-8.
            bytes = (QStringLiteral("<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>") +
                     data->html() + QStringLiteral("</html>"))
                        .toUtf8();
            path = createTempFile(QStringLiteral("htmlXXXXXX.html"));
            extension = QStringLiteral(".html");
        } else if (data->hasText()) {
            // Text gets a byte-order mark and CRLF line ends and is stored as UTF-16LE; "a\nb"
            // becomes FF FE 61 00 0D 00 0A 00 62 00, ten bytes.
            QString text = QChar(0xFEFF) + data->text();
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            bytes = utf16LittleEndian(text);
            path = createTempFile(QStringLiteral("txtXXXXXX.txt"));
            extension = QStringLiteral(".txt");
        } else {
            return;
        }
        QFile file(path);
        // A short write counts as a failure, like a failed open or a missing path.
        const bool written = !path.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        file.close();
        if (!written) {
            if (!path.isEmpty()) {
                QFile::remove(path);
            }
            showBox(QMessageBox::Critical, tr("Text write error"), tr("Can't paste text from clipboard"));
            return;
        }
    }
    // Listed as clipboard_N plus the extension, and deleted with its row or the request.
    addFileRow(path, true, displayName + extension);
}

void SupportRequest::slotCopyReportLocation() {
    // Nothing is copied before the first build.
    if (archivePath_.isEmpty()) {
        return;
    }
    QApplication::clipboard()->setText(archivePath_, QClipboard::Clipboard);
    QToolTip::showText(QCursor::pos(), tr("Report file path has been copied to the Windows clipboard"));
}

void SupportRequest::slotSaveReport() {
    const QString chosen =
        QFileDialog::getSaveFileName(this, tr("Save Report"), QDir::homePath() + "/" + tr("$(BRANDUP)report") + ".zip",
                                     tr("$(BRANDUP) report file (*.zip)"));
    if (chosen.isEmpty()) {
        return;
    }
    // An existing target is removed first because QFile::copy does not overwrite.
    if (QFile::exists(chosen) && !QFile::remove(chosen)) {
        showBox(QMessageBox::Critical, tr("Can't delete file"), tr("Can't delete the file \n%1").arg(chosen));
        return;
    }
    // The archive stays in the private folder, so it can be saved again elsewhere.
    if (!QFile::copy(archivePath_, chosen)) {
        showBox(QMessageBox::Critical, tr("Can't save file"),
                tr("Can't save file in $(BRANDUP) program folder, choose another folder please"));
    }
}

void SupportRequest::slotCreateReport() {
    SomeGuiUtils::startBusyEffect(this, tr("Creating"));
    Bypass::log(QStringLiteral("slotCreateReport"));
    setEnabled(false);
    // Restores a minimized window so the busy effect can be seen.
    showNormal();
    // Lets the busy effect and the disabled state paint before the long build blocks the loop.
    QCoreApplication::processEvents();
    const bool built = buildReportArchive();
    endBusyEffect();
    setEnabled(true);
    // A finished build goes straight to the save dialog.
    if (built) {
        slotSaveReport();
    } else {
        showBuildError();
    }
}

void SupportRequest::slotCancel() { done(0); }

void SupportRequest::slotWhatsThis() { QWhatsThis::enterWhatsThisMode(); }

void SupportRequest::slotMinidumpsClicked() { Bypass::log(QStringLiteral("slotMinidumpsClicked")); }

void SupportRequest::closeEvent(QCloseEvent* event) {
    // While an archive is being built, closing is refused, so the table and the private folder
    // stay in place.
    if (busy_) {
        event->ignore();
        return;
    }
    ModalDialog::closeEvent(event);
}

void SupportRequest::showBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    // Plain text, so markup in a file name or in a server's text is shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SupportRequest::showBuildError() {
    // A build the user cancelled shows no box.
    if (!buildCancelled_) {
        // The reason follows the heading on a new line; with no reason, only the heading shows.
        showBox(QMessageBox::Critical, tr("Creating Report Error"), tr("Can't create report\n") + buildError_);
    }
}

void SupportRequest::endBusyEffect() { setGraphicsEffect(nullptr); }

QProgressDialog* SupportRequest::showProgress(const QString& text) {
    // Only one box at a time: an earlier one is taken down first.
    endProgress();
    // A 0..0 range shows a busy bar with no percentage.
    progress_ = new QProgressDialog(text, tr("Cancel"), 0, 0, this);
    progress_->setWindowTitle(windowTitle());
    progress_->setWindowModality(Qt::WindowModal);
    // This window is disabled while it works; the box over it is not.
    progress_->setEnabled(true);
    // A zero minimum duration shows the box at once instead of after Qt's usual delay.
    progress_->setMinimumDuration(0);
    progress_->show();
    return progress_;
}

void SupportRequest::endProgress() {
    // progress_ is a QPointer, so it reads null once the box is destroyed, and this does nothing
    // then.
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
}
