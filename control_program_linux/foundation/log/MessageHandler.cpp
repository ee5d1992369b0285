#include "foundation/log/MessageHandler.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include <QByteArray>
#include <QHash>

namespace {

struct ByteArrayHash {
    std::size_t operator()(const QByteArray& bytes) const { return qHash(bytes); }
};

// Messages can come from any thread; the set lives as long as the process.
std::mutex& printedMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// True the first time a text is seen.
bool firstTimeSeen(const QByteArray& text) {
    static auto* messagePrintedSet = new std::unordered_set<QByteArray, ByteArrayHash>;
    std::lock_guard<std::mutex> lock(printedMutex());
    if (messagePrintedSet->count(text) != 0) {
        return false;
    }
    // A program that logs ever new texts must not grow without end.
    if (messagePrintedSet->size() < static_cast<std::size_t>(kMessageHandlerMemory)) {
        messagePrintedSet->insert(text);
    }
    return true;
}

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QByteArray local = text.toLocal8Bit();
    // A fatal message ends the program: its reason is printed even when the
    // same text went by before.
    if (!firstTimeSeen(local) && type != QtFatalMsg) {
        return;
    }
    const char* format = nullptr;
    switch (type) {
    case QtDebugMsg: format = "Debug: %s (%s:%u, %s)\n"; break;
    case QtWarningMsg: format = "Warning: %s (%s:%u, %s)\n"; break;
    case QtCriticalMsg: format = "Critical: %s (%s:%u, %s)\n"; break;
    case QtFatalMsg: format = "Fatal: %s (%s:%u, %s)\n"; break;
    case QtInfoMsg: format = "Info: %s (%s:%u, %s)\n"; break;
    }
    if (format != nullptr) {
        std::fprintf(stderr, format, local.constData(), orEmpty(context.file), static_cast<unsigned>(context.line),
                     orEmpty(context.function));
    }
    if (type == QtFatalMsg) {
        std::abort();
    }
}
