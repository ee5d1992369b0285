// The service client against a recording stand-in of the service on the
// private bus: which calls each function makes, in which order, and what it
// returns when a call fails or nobody serves the name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "Harness.hpp"
#include "MorvSvc_adaptor.h"
#include "foundation/service/MorvSvcClient.h"
#include "foundation/service/ServiceAccess.h"
#include "foundation/store/GuiDataStore.h"

#include <pwd.h>
#include <unistd.h>

namespace {

// Serves the service's D-Bus interface at its object path and logs each incoming call as
// "method(args)". Calls are handled on the connection's event-loop thread while the test reads the
// log from its own thread, so every access to the log, the failing method and the file data goes
// through one mutex.
class RecordingService final : public sdbus::AdaptorInterfaces<com::tavolab::MorvSvc_adaptor> {
public:
    // sdbus-c++ requires the adaptor to be registered once the object is fully built and
    // unregistered before its members are destroyed.
    explicit RecordingService(sdbus::IConnection& connection)
        : AdaptorInterfaces(connection, "/com/tavolab/morvsvc") {
        registerAdaptor();
    }
    ~RecordingService() { unregisterAdaptor(); }

    std::vector<std::string> takeCalls() {
        std::lock_guard<std::mutex> hold(mutex_);
        // std::exchange hands back the log and leaves it empty, so each check sees only the calls
        // made since the previous take.
        return std::exchange(calls_, {});
    }
    // Only one method fails at a time, and a later call replaces the earlier choice. The client
    // reports the refusal as "[errorName] refused method".
    void failMethod(const std::string& method, const std::string& errorName = "com.tavolab.MorvSvc") {
        std::lock_guard<std::mutex> hold(mutex_);
        failing_ = method;
        failingError_ = errorName;
    }
    void setFileData(std::vector<std::uint8_t> data) {
        std::lock_guard<std::mutex> hold(mutex_);
        fileData_ = std::move(data);
    }

private:
    // The call is logged before it can be refused, so a refused call still shows in the log. The
    // lock_guard releases the mutex while the exception unwinds.
    void record(const std::string& method, const std::string& args) {
        std::lock_guard<std::mutex> hold(mutex_);
        calls_.push_back(method + "(" + args + ")");
        if (method == failing_) {
            throw sdbus::Error(failingError_, "refused " + method);
        }
    }
    static std::string flag(bool b) { return b ? "true" : "false"; }

    // The service answers these asynchronously; a refusal thrown before the
    // answer reaches the client as the error reply.
    void save_config(sdbus::Result<>&& result, std::string config) override {
        record("save_config", config);
        result.returnResults();
    }
    std::string read_config() override {
        record("read_config", "");
        return "{}";
    }
    void reboot(sdbus::Result<>&& result) override {
        record("reboot", "");
        result.returnResults();
    }
    void create_dir(sdbus::Result<>&& result, std::string path, bool interactive) override {
        record("create_dir", path + "," + flag(interactive));
        result.returnResults();
    }
    void set_permissions(sdbus::Result<>&& result, std::string path, int32_t permissions, bool interactive) override {
        record("set_permissions", path + "," + std::to_string(permissions) + "," + flag(interactive));
        result.returnResults();
    }
    void write_file(sdbus::Result<>&& result, std::string name, bool interactive, std::vector<uint8_t> data) override {
        // The data is appended byte for byte, so an embedded NUL stays in the logged text.
        record("write_file", name + "," + flag(interactive) + "," + std::string(data.begin(), data.end()));
        result.returnResults();
    }
    void read_file(sdbus::Result<std::vector<uint8_t>>&& result, std::string name, bool interactive) override {
        record("read_file", name + "," + flag(interactive));
        // The lock is taken only after record() returns, because record() locks the same
        // non-recursive mutex and taking it twice would deadlock.
        std::lock_guard<std::mutex> hold(mutex_);
        result.returnResults(fileData_);
    }
    void remove_path(sdbus::Result<>&& result, std::string path, bool interactive) override {
        record("remove_path", path + "," + flag(interactive));
        result.returnResults();
    }
    bool seat_info_updated() override {
        record("seat_info_updated", "");
        return false;
    }

    std::mutex mutex_;
    std::vector<std::string> calls_;
    // An empty name matches no method, so nothing fails until failMethod is called.
    std::string failing_;
    std::string failingError_;
    std::vector<std::uint8_t> fileData_;
};

// The stand-in owns the service's name on a connection of its own, served by
// that connection's thread.
class ServedName {
public:
    // The service name is claimed on a connection of its own, and the object is registered before
    // the event loop starts, so no call can arrive before the object exists.
    ServedName() : connection_(sdbus::createSystemBusConnection("com.tavolab.morvsvc")) {
        service_ = std::make_unique<RecordingService>(*connection_);
        connection_->enterEventLoopAsync();
    }
    ~ServedName() {
        // Dispatch stops before the service object is destroyed, so no call is handled on a
        // destroyed object.
        connection_->leaveEventLoop();
        service_.reset();
    }
    RecordingService& service() { return *service_; }

private:
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<RecordingService> service_;
};

using Calls = std::vector<std::string>;

TEST(MorvSvcClient, WithoutBusOrServiceEveryCallSaysSoAndTriesAgainLater) {
    // The bus address is pointed at a socket path that does not exist, so connecting fails. The
    // real address is restored after that one call.
    const std::string realBus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + orvel::test::testTmp() + "/no-bus").c_str(), 1);
    EXPECT_EQ(MorvSvcClient::createDir("/x", false, 0), "Can't connect to morvsvc service");
    setenv("DBUS_SYSTEM_BUS_ADDRESS", realBus.c_str(), 1);

    // Starting from "kept" checks that a readFile that fails leaves the caller's array as it was.
    QByteArray out("kept");
    const std::vector<std::pair<const char*, std::function<std::string()>>> calls{
        {"createDir", [] { return MorvSvcClient::createDir("/x", false, 0777); }},
        {"removePath", [] { return MorvSvcClient::removePath("/x", false); }},
        {"reboot", [] { return MorvSvcClient::reboot(); }},
        {"writeFile", [] { return MorvSvcClient::writeFile("/x", "data", false); }},
        {"readFile", [&out] { return MorvSvcClient::readFile("/x", out, false); }},
    };
    for (const auto& [name, call] : calls) {
        // With the real bus back but no owner of the service name, every function still reports
        // that it cannot connect.
        EXPECT_EQ(call(), "Can't connect to morvsvc service") << name;
    }
    EXPECT_EQ(out, "kept");

    // Once the name is served, the next call goes through, so an earlier failure to connect is not
    // remembered.
    ServedName served;
    EXPECT_EQ(MorvSvcClient::removePath("/x", false), "");
    EXPECT_EQ(served.service().takeCalls(), Calls{"remove_path(/x,false)"});
}

TEST(MorvSvcClient, EachFunctionMakesItsCallsInOrder) {
    ServedName served;
    RecordingService& service = served.service();
    QByteArray out("old");
    service.setFileData({'n', 'e', 'w'});

    struct Case {
        const char* what;
        std::function<std::string()> call;
        Calls expected;
    };
    // A mode of 0 sends no set_permissions call, and setPermissions with mode 0 makes no call at
    // all. A nonzero mode goes out in decimal, 0777 as 511 and 0666 as 438, after create_dir or
    // after the write_file that createFile sends with no data. The writeFile entry is built with
    // length 24 ("write_file(/f,false," is 20, "a\0b" is 3, ")" is 1), so its NUL is compared.
    const Case cases[] = {
        {"createDir without mode", [] { return MorvSvcClient::createDir("/d", false, 0); }, {"create_dir(/d,false)"}},
        {"createDir with mode", [] { return MorvSvcClient::createDir("/d", true, 0777); },
         {"create_dir(/d,true)", "set_permissions(/d,511,true)"}},
        {"setPermissions without mode", [] { return MorvSvcClient::setPermissions("/f", false, 0); }, {}},
        {"setPermissions", [] { return MorvSvcClient::setPermissions("/f", false, 0666); },
         {"set_permissions(/f,438,false)"}},
        {"removePath", [] { return MorvSvcClient::removePath("/f", false); }, {"remove_path(/f,false)"}},
        {"reboot", [] { return MorvSvcClient::reboot(); }, {"reboot()"}},
        {"createFile", [] { return MorvSvcClient::createFile("/f", false, 0666); },
         {"write_file(/f,false,)", "set_permissions(/f,438,false)"}},
        {"createFile without mode", [] { return MorvSvcClient::createFile("/f", false, 0); }, {"write_file(/f,false,)"}},
        {"writeFile", [] { return MorvSvcClient::writeFile("/f", QByteArray("a\0b", 3), false); },
         {std::string("write_file(/f,false,a\0b)", 24)}},
        {"readFile", [&out] { return MorvSvcClient::readFile("/f", out, false); }, {"read_file(/f,false)"}},
    };
    for (const Case& c : cases) {
        // An empty string means success.
        EXPECT_EQ(c.call(), "") << c.what;
        EXPECT_EQ(service.takeCalls(), c.expected) << c.what;
    }
    // The readFile case replaced "old" with the service's bytes.
    EXPECT_EQ(out, "new");

    // The service answers a missing file with no bytes: the array is emptied.
    service.setFileData({});
    EXPECT_EQ(MorvSvcClient::readFile("/missing", out, false), "");
    EXPECT_TRUE(out.isEmpty());
}

// A function stops at its first refused call and returns the error name in brackets followed by
// the message. For createFile, write_file succeeded before set_permissions was refused, so both
// calls are logged. A refused readFile leaves the caller's array untouched.
TEST(MorvSvcClient, AFailedCallEndsTheFunctionWithTheServiceText) {
    ServedName served;
    RecordingService& service = served.service();

    service.failMethod("create_dir");
    EXPECT_EQ(MorvSvcClient::createDir("/d", false, 0777), "[com.tavolab.MorvSvc] refused create_dir");
    EXPECT_EQ(service.takeCalls(), Calls{"create_dir(/d,false)"});

    service.failMethod("set_permissions");
    EXPECT_EQ(MorvSvcClient::createFile("/f", false, 0666), "[com.tavolab.MorvSvc] refused set_permissions");
    EXPECT_EQ(service.takeCalls(), (Calls{"write_file(/f,false,)", "set_permissions(/f,438,false)"}));

    service.failMethod("read_file");
    service.setFileData({'x'});
    QByteArray out("kept");
    EXPECT_EQ(MorvSvcClient::readFile("/f", out, false), "[com.tavolab.MorvSvc] refused read_file");
    EXPECT_EQ(out, "kept");
}

// diagnose sorts a failure text into a Problem. Empty text gives None. The shared-memory error and
// the connect error give ServiceNotRunning when no service runs. An AccessDenied refusal gives
// NotAllowed, with the quoted group taken as adminGroup when the text names one. Anything else
// gives Other.
TEST(ServiceAccess, AFailureIsToldAsWhatMendsIt) {
    using ServiceAccess::Problem;
    const QString refusal = QStringLiteral(
        "[org.freedesktop.DBus.Error.AccessDenied] Not authorized for action com.tavolab.morvsvc.manage");
    const QString segment = QStringLiteral("MorvSvcGlobalMutex: Bad morvsvc shared memory");
    const struct {
        const char* what;
        bool serviceRunning;
        QString failure;
        Problem problem;
        QString group;
    } cases[] = {
        {"no failure", false, QString(), Problem::None, QString()},
        {"no service, no segment", false, segment, Problem::ServiceNotRunning, QString()},
        {"no service, no connection", false, QStringLiteral("Can't connect to morvsvc service"),
         Problem::ServiceNotRunning, QString()},
        {"refused, group named", true, refusal + "; root and the members of group 'wheel' need no authorization",
         Problem::NotAllowed, QStringLiteral("wheel")},
        {"refused, no group", true, refusal + "; only root needs no authorization", Problem::NotAllowed, QString()},
        {"some other failure", true, QStringLiteral("[com.tavolab.MorvSvc] No space left on device"), Problem::Other,
         QString()},
    };
    for (const auto& c : cases) {
        // The service is served only in cases that say it runs, so diagnose sees the bus in that
        // state. The pointer releases the name again at the end of each iteration.
        std::unique_ptr<ServedName> served = c.serviceRunning ? std::make_unique<ServedName>() : nullptr;
        const ServiceAccess::Finding finding = ServiceAccess::diagnose(c.failure);
        EXPECT_EQ(finding.problem, c.problem) << c.what;
        EXPECT_EQ(finding.adminGroup, c.group) << c.what;
    }

    // Each box says what to run.
    EXPECT_EQ(ServiceAccess::title({Problem::ServiceNotRunning, {}}), "Service not running");
    EXPECT_TRUE(ServiceAccess::text({Problem::ServiceNotRunning, {}}).contains("systemctl start morvsvc"));
    // The access text must name the current login user in the usermod command, taken here from the
    // password database.
    const QString user = QString::fromLocal8Bit(getpwuid(getuid())->pw_name);
    EXPECT_EQ(ServiceAccess::title({Problem::NotAllowed, QStringLiteral("wheel")}), "Access denied");
    EXPECT_TRUE(ServiceAccess::text({Problem::NotAllowed, QStringLiteral("wheel")})
                    .contains("usermod -a -G wheel " + user));
    EXPECT_TRUE(ServiceAccess::text({Problem::NotAllowed, {}}).contains("only root may"));
}

// Kept last: the client remembers the refusal for the rest of the process.
TEST(MorvSvcClient, TheStoreLetsPolkitAskOnceAndNotAgainAfterARefusal) {
    // This test runs last because the refusal below changes the client's behaviour for the rest of
    // the process.
    ServedName served;
    RecordingService& service = served.service();
    // If the store did not ask for a password, the interactive flag would already be false and the
    // checks below would prove nothing.
    ASSERT_TRUE(GuiDataStore::kAskForPassword);
    QByteArray out;
    EXPECT_EQ(MorvSvcClient::readFile("/f", out, GuiDataStore::kAskForPassword), "");
    EXPECT_EQ(service.takeCalls(), Calls{"read_file(/f,true)"});

    // An AccessDenied refusal of an interactive call is what the client remembers.
    service.failMethod("create_dir", "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_EQ(MorvSvcClient::createDir("/d", GuiDataStore::kAskForPassword, 0777),
              "[org.freedesktop.DBus.Error.AccessDenied] refused create_dir");
    EXPECT_EQ(service.takeCalls(), Calls{"create_dir(/d,true)"});
    EXPECT_EQ(MorvSvcClient::readFile("/f", out, GuiDataStore::kAskForPassword), "");
    // After that refusal, the client sends interactive=false even though the store still passes
    // true, so polkit does not prompt again.
    EXPECT_EQ(service.takeCalls(), Calls{"read_file(/f,false)"});
}

}  // namespace
