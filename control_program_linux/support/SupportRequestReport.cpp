// The technical report: what the support team reads first about the state of
// the program and the PC. It goes into every report archive and, before the
// multiseat mode is switched on, into the data folder.

#include "support/SupportRequest.h"

#include "foundation/brand/Brand.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/service/MorvSvcClient.h"
#include "foundation/store/GuiDataStore.h"
#include "model/DevEnumerator.h"
#include "model/Terminal.h"
#include "foundation/engine/TerminalsCount.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>

namespace {

// Gives the report's wording for the stored start variant. Values 1 to 3 each have a sentence, and
// any other number, 0 or negative included, reads "Unknown". A variant of 2, for example, reads
// "When a system starts up".
QString startVariantText(int variant) {
    switch (variant) {
        case 1:
            return QStringLiteral("Manually by the 'Run workplaces' button");
        case 2:
            return QStringLiteral("When a system starts up");
        case 3:
            return QStringLiteral("When user logins on worplace 1");
        default:
            return QStringLiteral("Unknown");
    }
}

}  // namespace

QString SupportRequest::filesChecksums() {
    Bypass::ret(QStringLiteral("filesChecksums"));
    return QStringLiteral("orvel_BYPASS_RET fake checksum");
}

// Builds the whole report as one string: clock times, any core error, service state and workplace
// maps, the system, then the services' own text and the checksums. The terminal settings and
// device lists come only with full, which saveEnableReport always passes.
QString SupportRequest::createTextReportData(bool full) {
    // The processEvents calls between the slower steps keep the window painting while the report
    // is gathered, so any queued event handled there runs in the middle of the build.
    QCoreApplication::processEvents();
    OrvelqvLib* engine = OrvelqvLibSingleton::getInstance();
    const QString product = Brand::brandNameUpper();
    const QString timeFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");

    QString text = QStringLiteral("Current  UTC  time: %1\nCurrent local time: %2\n\n")
                       .arg(QDateTime::currentDateTimeUtc().toString(timeFormat),
                            QDateTime::currentDateTime().toString(timeFormat));
    if (const std::optional<MsgBoxData> message = engine->getCoreErrorMessage(false); message && message->text) {
        text += *message->text + QStringLiteral("\n\n\n");
    }

    // A null status does not stop the report: it then reads as disabled, not run, and workplace 0.
    const OQV_STATUS* status = engine->OqvStatus();
    const bool enabled = status && status->ServiceEnabled;
    const bool started = status && status->StationsStarted;
    const std::uint32_t terminal = status ? std::uint32_t(status->TerminalNumber) : 0;
    text += QStringLiteral("State                : %1 and %2\nWorkplace            : %3\nStarted Workplaces Map: %4\n")
                .arg(product + (enabled ? QStringLiteral(" Enabled") : QStringLiteral(" Disabled")),
                     started ? QStringLiteral("Run") : QStringLiteral("Not run"), QString::number(terminal),
                     engine->getStartedStationsMap());
    // The auto start mask is printed in binary and padded on the left with zeros to the terminal
    // count, one digit per place: mask 5 with four terminals gives "0101". A mask with more digits
    // than terminals is printed whole, because rightJustified does not cut.
    text += QStringLiteral("Auto Start Places Map: %1\n")
                .arg(QString::number(Terminal::startStationsMask(), 2).rightJustified(terminalsCount(), QLatin1Char('0')));
    text += QStringLiteral("Workplaces start variant: %1\n").arg(startVariantText(Terminal::startVariant()));

    QCoreApplication::processEvents();
    text += QStringLiteral("\nVERSION.\n") + QSysInfo::prettyProductName() + QLatin1Char('\n') +
            QSysInfo::kernelType() + QLatin1Char('\n') + QSysInfo::currentCpuArchitecture() + QLatin1Char('\n');

    QCoreApplication::processEvents();
    if (full) {
        // The workplace lines say only whether a password is set.
        text += QStringLiteral("\n\nTERMINAL SETTINGS\n") + Terminal::terminalReport().join(QLatin1Char('\n'));
        QCoreApplication::processEvents();
        text += QStringLiteral("\n\n") + product + QStringLiteral(" DEVICES\n") +
                DevEnumerator::instance()->devicesReport(true).join(QLatin1Char('\n'));
    }

    text += QStringLiteral("\n\n") + product + QStringLiteral(" SERVICES INFO.\n");
    // The engine's buffer is read as UTF-8 up to its first zero byte and then handed back through
    // OqvLocalFree. A null buffer leaves the heading with nothing under it.
    if (void* buffer = engine->GetSuppInfoBuffer()) {
        text += QString::fromUtf8(static_cast<const char*>(buffer));
        engine->OqvLocalFree(buffer);
    }
    Bypass::log(QStringLiteral("createTextReportData"));
    text += filesChecksums();

    // The byte order mark goes in first, and then every line end becomes CRLF, including those in
    // the services' text.
    text.prepend(QChar(0xFEFF));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void SupportRequest::saveEnableReport(bool afterWizard, const QString& wizardErrors) {
    QString text = createTextReportData(true);
    if (afterWizard) {
        QString result = wizardErrors.isEmpty()
                             ? QStringLiteral("\n\nWizard settings applied without errors\n")
                             : QStringLiteral("\n\nThere are errors during aplying wizard settings:\n%1\n").arg(wizardErrors);
        // These lines are added after createTextReportData converted its line ends, so they need
        // their own conversion.
        result.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        text += result;
    }

    // Without a data folder there is no place for the report: never "/".
    const QString folder = GuiDataStore::dataFolder();
    if (folder.isEmpty()) {
        GuiLog::Log(GuiLog::warning) << "SupportRequest::saveEnableReport: no data folder, the report is not written";
        return;
    }
    // The text is written as UTF-32 little endian, four bytes per code point with the lowest byte
    // first. For example, "A" gives 41 00 00 00, and the leading byte order mark gives FF FE 00
    // 00.
    QByteArray bytes;
    // toUcs4 joins surrogate pairs, so a character outside the basic plane still takes a single
    // four-byte unit.
    const QVector<uint> codePoints = text.toUcs4();
    bytes.reserve(codePoints.size() * 4);
    for (const uint codePoint : codePoints) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.append(char((codePoint >> shift) & 0xFF));
        }
    }
    // Through the service, as every file of the data folder: it writes the
    // whole file at once and follows no link planted under the name.
    const QString path = folder + (afterWizard ? QStringLiteral("/postWizardReport.txt") : QStringLiteral("/preEnableReport.txt"));
    // A non-empty string from writeFile is the failure text; it is only logged, and the caller is
    // not told.
    const std::string error = MorvSvcClient::writeFile(path.toStdString(), bytes, GuiDataStore::kAskForPassword);
    if (!error.empty()) {
        GuiLog::Log(GuiLog::warning) << "SupportRequest::saveEnableReport: " << path << ": "
                                     << QString::fromStdString(error);
    }
}
