// The report archive of the support request: the GUI logs, the technical
// report, the system dump and the attached files in one zip file.

#include "support/SupportRequest.h"

#include "ui_SupportRequest.h"

#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/store/GuiDataStore.h"
#include "support/AttachedFile.h"
#include "support/PrivateTempFolder.h"
#include "support/ReportZip.h"
#include "support/SystemDump.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryFile>

QString SupportRequest::createTempFile(const QString& nameTemplate, QString* why) {
    // The window's own folder (mode 0700): nobody else can guess, plant or
    // swap a name in it, as one could in the shared temporary folder.
    if (privateFolder_ && !QFileInfo(privateFolder_->path()).isDir()) {
        privateFolder_.reset();
    }
    if (!privateFolder_) {
        privateFolder_ = std::make_unique<PrivateTempFolder>();
        if (!privateFolder_->isValid()) {
            GuiLog::Log(GuiLog::error) << "SupportRequest: no private temporary folder: "
                                       << privateFolder_->errorString();
            if (why) {
                *why = privateFolder_->errorString();
            }
            privateFolder_.reset();
            return {};
        }
    }
    QTemporaryFile file(privateFolder_->path() + QLatin1Char('/') + nameTemplate);
    file.setAutoRemove(false);
    if (!file.open()) {
        return {};
    }
    return file.fileName();
}

bool SupportRequest::failBuild(const QString& reason) {
    if (buildError_.isEmpty()) {
        buildError_ = reason;
    }
    return false;
}

bool SupportRequest::buildReportArchive() {
    busy_ = true;
    setModal(true);
    setReportReady(false);
    buildError_.clear();
    buildCancelled_ = false;

    // A step that fails without a reason of its own leaves the box at "Can't
    // create report", which already says all there is to say.
    bool built = prepareReportArchive() && addGuiLogs() && addTextReport();
    if (built) {
        if (ui->genInfo->isChecked()) {
            built = addTextReport();
            QCoreApplication::processEvents();
        } else if (ui->basicSystemInfo->isChecked()) {
            built = addCoreLogs(false);
        } else if (ui->detailedSystemInfo->isChecked()) {
            built = addCoreLogs(true);
        }
    }
    if (built && ui->filesTable->rowCount() > 0) {
        built = addAttachedFiles();
    }

    if (built) {
        setReportReady(true);
    } else if (!archivePath_.isEmpty()) {
        QFile::remove(archivePath_);
    }
    setModal(false);
    busy_ = false;
    return built;
}

bool SupportRequest::prepareReportArchive() {
    if (!archivePath_.isEmpty()) {
        QFile::remove(archivePath_);
        archivePath_.clear();
    }
    QString why;
    archivePath_ = createTempFile(QStringLiteral("arpXXXXXX.zip"), &why);
    QFile probe(archivePath_);
    if (archivePath_.isEmpty() || !probe.open(QIODevice::WriteOnly)) {
        archivePath_.clear();
        const QString reason = tr("No temporary file could be made for the report.");
        return failBuild(why.isEmpty() ? reason : reason + QLatin1Char('\n') + why);
    }
    // libzip makes the archive itself; the name stays reserved in the
    // private folder.
    probe.close();
    probe.remove();
    return true;
}

bool SupportRequest::addGuiLogs() {
    GuiLog::flush();
    const QString folder = GuiDataStore::logsDir(true);
    if (folder.isEmpty()) {
        return true;
    }
    // Only the folder's own regular files: a link planted under a log name
    // would carry any file the administrator can read into the archive.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    if (names.isEmpty()) {
        return true;
    }
    if (!createFolder(archivePath_, QStringLiteral("GuiLogs"))) {
        return false;
    }
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file;
        if (openRegularFileNoFollow(file, path)) {
            addToZip(archivePath_, path, &file, QStringLiteral("GuiLogs"), name);
        }
    }
    return true;
}

bool SupportRequest::addTextReport() {
    for (const QString& step : {QStringLiteral("createMorvWizardFiles"), QStringLiteral("createConfigurationDump")}) {
        Bypass::log(step);
        Bypass::ret(step);
    }
    QByteArray bytes = utf16LittleEndian(createTextReportData(true));
    const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".txt");
    return addToZip(archivePath_, name, &bytes, QString(), QString());
}

bool SupportRequest::addCoreLogs(bool runDump) {
    const bool reportAdded = addTextReport();
    QCoreApplication::processEvents();
    if (!runDump) {
        return reportAdded;
    }
    // The script may take minutes (up to one a command): the program goes on
    // meanwhile, and the administrator may cancel it.
    SystemDump::Run run;
    QEventLoop wait;
    connect(&run, &SystemDump::Run::finished, &wait, &QEventLoop::quit);
    QProgressDialog* progress = showProgress(tr("Collecting the system information. This can take a few minutes."));
    connect(progress, &QProgressDialog::canceled, &run, &SystemDump::Run::cancel);
    run.start();
    if (run.isRunning()) {
        wait.exec();
    }
    // The loop also ends when the program quits.
    run.cancel();
    endProgress();
    const SystemDump::Result& dump = run.result();
    if (!dump.error.isEmpty()) {
        buildCancelled_ = run.wasCancelled();
        return failBuild(dump.error);
    }
    if (!createFolder(archivePath_, QStringLiteral("CoreLogs"))) {
        return false;
    }
    bool added = true;
    for (const SystemDump::File& file : dump.files) {
        QByteArray data = file.data;
        added = addToZip(archivePath_, dump.folder + QLatin1Char('/') + file.name, &data, QStringLiteral("CoreLogs"),
                         file.name) &&
                added;
    }
    return added;
}

bool SupportRequest::addAttachedFiles() {
    if (ui->filesTable->rowCount() == 0) {
        return true;
    }
    if (!createFolder(archivePath_, QStringLiteral("AddFiles"))) {
        return false;
    }
    for (int row = 0; row < ui->filesTable->rowCount(); ++row) {
        const auto* name = qobject_cast<QPushButton*>(ui->filesTable->cellWidget(row, 1));
        const QString path = name ? name->property("filePath").toString() : QString();
        if (path.isEmpty()) {
            continue;
        }
        QFile file;
        const AttachedFile::Open opened = name->property(AttachedFile::kProperty).value<AttachedFile>().open(file);
        if (opened == AttachedFile::Open::Gone) {
            // A file that went after it was listed is left out.
            continue;
        }
        if (opened == AttachedFile::Open::Changed) {
            return failBuild(tr("The attached file %1 was replaced after it was added. Remove it from the list "
                                "and add it again if it is still the file to send.")
                                 .arg(path));
        }
        // A file that cannot be read fails the same way as one the archive
        // could not take.
        if (opened != AttachedFile::Open::Opened ||
            !addToZip(archivePath_, QFileInfo(path).absoluteFilePath(), &file, QStringLiteral("AddFiles"), QString())) {
            return failBuild(tr("The attached file %1 could not be added.").arg(path));
        }
    }
    return true;
}
