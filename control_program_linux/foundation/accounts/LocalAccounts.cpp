#include "foundation/accounts/LocalAccounts.h"

#include "foundation/log/GuiLog.h"

#include <pwd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr uid_t kFirstPersonUid = 1000;
constexpr uid_t kOverflowUid = 65534;

// Empty: the system's user database.
const QByteArray& sourceFile() {
    static const QByteArray path = qgetenv("ORVEL_PASSWD_FILE");
    return path;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Calls next(entry, buffer, size, &result) until the source ends, growing the
// buffer when an entry does not fit.
template <typename Next>
QStringList collect(Next next) {
    QStringList names;
    std::vector<char> buffer(4096);
    for (;;) {
        passwd entry{};
        passwd* result = nullptr;
        const int error = next(&entry, buffer.data(), buffer.size(), &result);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || result == nullptr)
            break;
        if (result->pw_uid < kFirstPersonUid || result->pw_uid >= kOverflowUid || result->pw_name == nullptr)
            continue;
        const QString name = QString::fromLocal8Bit(result->pw_name);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

}  // namespace

QStringList LocalAccounts::names() {
    if (sourceFile().isEmpty()) {
        setpwent();
        QStringList names = collect(getpwent_r);
        endpwent();
        return names;
    }
    const std::unique_ptr<FILE, FileCloser> file(std::fopen(sourceFile().constData(), "re"));
    if (!file) {
        GuiLog::Log(GuiLog::error) << "LocalAccounts: cannot read " << QString::fromLocal8Bit(sourceFile());
        return {};
    }
    return collect([&](passwd* entry, char* buffer, size_t size, passwd** result) {
        return fgetpwent_r(file.get(), entry, buffer, size, result);
    });
}
