// A second program using the data store, for tests that need another process:
//   data-root                   prints the data root
//   open                        opens the data store and prints its code and text
//   hold-mutex                  takes the cross-process mutex, prints "locked" and waits to be killed
//   set-terminal-name N NAME    names workplace N in the persistent record
//   set-wiki-langs TEXT         stores the help languages in the persistent record

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/store/GuiDataStore.h"
#include "foundation/service/MorvSvcGlobalMutexGuard.h"
#include "foundation/store/ProgDataFile.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "data-root") == 0) {
        std::printf("%s\n", GuiDataStore::dataRoot().toUtf8().constData());
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "open") == 0) {
        int code = 1;
        const QString error = GuiDataStore::open(&code);
        std::printf("%d %s\n", code, error.toUtf8().constData());
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "hold-mutex") == 0) {
        MorvSvcGlobalMutexToken token;
        int code = 0;
        const QString error = MorvSvcGlobalMutexGuard(token, code);
        if (!error.isEmpty()) {
            std::printf("failed: %s\n", error.toUtf8().constData());
            return 1;
        }
        std::printf("locked\n");
        std::fflush(stdout);
        for (;;) {
            pause();
        }
    }
    if (argc >= 4 && std::strcmp(argv[1], "set-terminal-name") == 0) {
        ProgDataFile record;
        record.setTerminalName(std::atoi(argv[2]), QString::fromUtf8(argv[3]));
        return record.save() ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "set-wiki-langs") == 0) {
        ProgDataFile record;
        record.setWikiLangs(QString::fromUtf8(argv[2]));
        return record.save() ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s data-root | open | hold-mutex | set-terminal-name N NAME | set-wiki-langs TEXT\n", argv[0]);
    return 2;
}
