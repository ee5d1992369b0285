// Turns the fake engine into one whose OqvInitialize fails, for a control
// program started as a process of its own; when the process ends it writes
// how often OqvUninitialize was called into FAILING_ENGINE_RECORD.

#include "FakeEngineControl.h"

#include <cstdio>
#include <cstdlib>

namespace {

void recordCalls() {
    const char* path = std::getenv("FAILING_ENGINE_RECORD");
    if (path == nullptr) {
        return;
    }
    if (FILE* out = std::fopen(path, "w")) {
        std::fprintf(out, "OqvInitialize=%d\nOqvUninitialize=%d\n", fakeEngineCallCount("OqvInitialize"),
                     fakeEngineCallCount("OqvUninitialize"));
        std::fclose(out);
    }
}

// Runs after the fake engine's own initialisers (it follows them in the
// link); the exit handler registered here therefore runs before the fake
// engine's tables are destroyed.
__attribute__((constructor)) void failInitialize() {
    fakeEngineSetInitializeResult(0);
    std::atexit(&recordCalls);
}

}  // namespace
