#include "support/SupportModule.h"

#include "foundation/brand/MiscUtils.h"
#include "foundation/log/GuiLog.h"

#include <QEvent>
#include <QLibrary>
#include <QTimer>
#include <QWidget>

// Defined when the support code is linked into the program, as in the
// tests; orvelctl itself has it only from its module.
extern "C" const SupportEntries* orvelSupportEntries() __attribute__((weak));

namespace {

constexpr const char* kModuleName = "liborvelctl_support.so";

struct Loaded {
    const SupportEntries* entries = nullptr;
    QString error;
};

Loaded load() {
    if (orvelSupportEntries)
        return {orvelSupportEntries(), QString()};
    // Never unloaded: the windows it makes live as long as the program.
    QLibrary module(MiscUtils::appDirPath() + QLatin1Char('/') + QLatin1String(kModuleName));
    using EntriesFunction = const SupportEntries* (*)();
    const auto resolved = reinterpret_cast<EntriesFunction>(module.resolve("orvelSupportEntries"));
    if (!resolved) {
        const QString error = module.errorString();
        GuiLog::Log(GuiLog::error) << "SupportModule: cannot load the support request: " << error;
        return {nullptr, error};
    }
    GuiLog::Log(GuiLog::trace) << "SupportModule: loaded";
    return {resolved(), QString()};
}

// Loading the module and starting the race (Qt Network, its threads, a
// connection per address) would compete with the window's first device and
// activity polls; a second later the window has settled, and a request sent
// sooner starts a race of its own.
constexpr int kRaceDelayAfterFirstPaintMs = 1000;

// Starts the race a while after the first paint of the window it watches.
class FirstPaintWatcher : public QObject {
public:
    explicit FirstPaintWatcher(QWidget* window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(kRaceDelayAfterFirstPaintMs, this, [this] {
                startRace();
                deleteLater();
            });
        }
        return false;
    }

    static void startRace() {
        if (const SupportEntries* support = SupportModule::entries())
            support->startConnectionRace();
    }
};

}  // namespace

const SupportEntries* SupportModule::entries(QString* error) {
    static const Loaded loaded = load();
    if (error)
        *error = loaded.error;
    return loaded.entries;
}

void SupportModule::startConnectionRaceAfterFirstPaint(QWidget* window) {
    if (window && window->isVisible())
        new FirstPaintWatcher(window);
    else
        FirstPaintWatcher::startRace();
}
