#include "foundation/lifecycle/EndingSignals.h"

#include "foundation/log/GuiLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t writeEnd = -1;

void setDisposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // An interrupted call goes on: no other part of the program sees EINTR.
    action.sa_flags = SA_RESTART;
    for (const int sig : kEndingSignals) {
        ::sigaction(sig, &action, nullptr);
    }
}

// Only calls that are safe in a handler: write and sigaction.
extern "C" void onEndingSignal(int sig) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    setDisposition(SIG_DFL);
    errno = savedErrno;
}

}  // namespace

EndingSignals::EndingSignals(QObject* parent) : QObject(parent) {
    int ends[2];
    // Not blocking: a handler never waits for a full pipe. Not inherited by
    // the programs this one starts.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        GuiLog::Log(GuiLog::warning) << "EndingSignals: no pipe: a signal ends the program at once";
        return;
    }
    readEnd_ = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndingSignals::readSignals);
    setDisposition(&onEndingSignal);
}

EndingSignals::~EndingSignals() {
    if (readEnd_ < 0) {
        return;
    }
    setDisposition(SIG_DFL);
    const int writeFd = writeEnd;
    writeEnd = -1;
    ::close(writeFd);
    ::close(readEnd_);
}

void EndingSignals::readSignals() {
    unsigned char number = 0;
    while (::read(readEnd_, &number, 1) == 1) {
        if (received_ == 0) {
            received_ = number;
            GuiLog::Log(GuiLog::info) << "Ending on signal " << int(number);
        }
    }
    // Every event loop, a dialog's included.
    QCoreApplication::quit();
}
