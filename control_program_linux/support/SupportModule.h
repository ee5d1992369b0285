#pragma once

#include <QString>

class QWidget;
class SupportRequest;

// The support request and the site client live in a module beside the
// program (liborvelctl_support.so), with the libraries only they need: the
// site's protobuf messages, libcrypto and libzip. The main window is up
// before any of it is loaded. These are its entry points.
struct SupportEntries {
    // Starts the race for the way to the site, once per run.
    void (*startConnectionRace)();
    // A new support request window of the request type.
    SupportRequest* (*createRequest)(QWidget* parent, int requestType);
    void (*saveEnableReport)(bool afterWizard, const QString& wizardErrors);
};

// The module's one export; the tests link the same code into their programs.
extern "C" const SupportEntries* orvelSupportEntries();

namespace SupportModule {

// The entry points linked into the program, else those of the module beside
// it, which the first call loads; null, after an error record, when the
// module cannot be loaded. *error, when given, then says why.
const SupportEntries* entries(QString* error = nullptr);

// Starts the race for the way to the site a second after the window's first
// paint (at once when it is not shown): it delays nothing of the first frame.
void startConnectionRaceAfterFirstPaint(QWidget* window);

}  // namespace SupportModule
