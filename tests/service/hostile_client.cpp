// A local user's client that sends the service what no honest client does.
// Prints "sent <count>" once everything is on its way.
//
//   hostile_client calls DEST COUNT [REFUSED]
//                                         write_file calls that carry 16 unix
//                                         descriptors beside their arguments,
//                                         over several connections; then
//                                         REFUSED (0) more once this client
//                                         has as many descriptors in flight
//                                         as the kernel lets it, which it
//                                         therefore refuses; prints "sent
//                                         <n>: <n> kept from the service by
//                                         the bus, <n> refused by the kernel,
//                                         <n> reached the service", then keeps
//                                         the calls that got through pending
//   hostile_client signals DEST COUNT DESCRIPTORS
//                                         PrepareForShutdown(true), each with
//                                         that many descriptors (at most 16),
//                                         sent to DEST alone; prints "sent <n>:
//                                         <n> refused by the kernel"
//   hostile_client owner DEST             NameOwnerChanged that names this
//                                         client logind's owner, then a
//                                         PrepareForShutdown(true), both to DEST
//   hostile_client burst DEST METHOD COUNT [ROUNDS]
//                                         ROUNDS (1) rounds of COUNT calls of
//                                         METHOD on one connection, each
//                                         round's calls all sent before any
//                                         of their replies is read; prints
//                                         the replies (below) once all are in
//   hostile_client wave DEST METHOD CONNECTIONS COUNT
//                                         one call of METHOD on each of
//                                         CONNECTIONS connections, its reply
//                                         awaited (DEST then knows whose each
//                                         connection is); prints "ready". On
//                                         SIGUSR1, COUNT calls of METHOD on
//                                         each, then a round trip to the bus
//                                         daemon on each (which has then passed
//                                         them all on to DEST); prints "sent
//                                         <n>", and the replies once all are in
//   hostile_client unread DEST CONNECTIONS COUNT
//                                         COUNT read_config calls on each of
//                                         CONNECTIONS connections, no reply read;
//                                         prints "sent <n>", and only on SIGUSR1
//                                         reads the replies and prints "refused
//                                         by the bus <n> answered <n> other <n>"
//
// The calls carry harmless arguments: the path $MORVSVC_DATA_ROOT/burst,
// "{}" as configuration. The replies are printed one line per kind, "<n>
// answered" or "<n> <error name>: <message>".
//
// sd-bus puts a descriptor only where the signature has an "h", and the
// service checks signatures; the calls are therefore written byte by byte,
// with the descriptors outside the body, as the bus daemon lets through.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDescriptorsPerMessage = 16;
// The bus daemon lets a connection wait for at most 128 replies.
constexpr long kCallsPerConnection = 100;
// Messages with descriptors on their way at once, before a round trip to the
// bus daemon. The kernel lets a user have only as many descriptors in flight,
// over all their sockets on the machine, as the sender may have open
// (RLIMIT_NOFILE); beyond that sendmsg fails with ETOOMANYREFS. A few at a
// time leave room for the user's other programs, another run of these tests
// among them.
constexpr long kMessagesInFlight = 4;
static_assert(kCallsPerConnection % kMessagesInFlight == 0, "a round's calls share a connection");

[[noreturn]] void fail(const char* what, int error) {
    std::fprintf(stderr, "hostile_client: %s: %s\n", what, std::strerror(error));
    std::exit(1);
}

sd_bus* connect() {
    sd_bus* bus = nullptr;
    if (const int r = sd_bus_open_system(&bus); r < 0) {
        fail("no system bus", -r);
    }
    const char* unique = nullptr;
    if (const int r = sd_bus_get_unique_name(bus, &unique); r < 0) {
        fail("no unique name", -r);
    }
    return bus;
}

// The next message the connection has read, or nothing (after a wait when
// `wait` is set).
sd_bus_message* nextMessage(sd_bus* bus, bool wait) {
    sd_bus_message* message = nullptr;
    const int r = sd_bus_process(bus, &message);
    if (r < 0) {
        fail("reading the replies", -r);
    }
    if (r == 0 && wait) {
        sd_bus_wait(bus, UINT64_MAX);
    }
    return message;
}

// The bus daemon handles a connection's messages in order: once it has
// answered this call, it has passed on or refused every message sent
// before, and its refusals wait in the connection's read queue.
void roundTripToBus(sd_bus* bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "GetId", &error, &reply, "");
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    if (r < 0) {
        fail("round trip to the bus daemon", -r);
    }
}

// A little-endian D-Bus message, laid out by hand.
class RawMessage {
public:
    void byte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void uint32(std::uint32_t value) {
        align(4);
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void string(const std::string& text) {
        uint32(static_cast<std::uint32_t>(text.size()));
        bytes_ += text;
        byte(0);
    }
    void signature(const std::string& text) {
        byte(static_cast<std::uint8_t>(text.size()));
        bytes_ += text;
        byte(0);
    }
    // A header field: its code, then a variant of one basic type.
    template <typename Write>
    void field(std::uint8_t code, const char* type, Write write) {
        align(8);
        byte(code);
        signature(type);
        write();
    }
    void align(std::size_t to) {
        while (bytes_.size() % to != 0) {
            byte(0);
        }
    }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

std::string writeFileCall(std::uint32_t serial, const std::string& destination, std::uint32_t descriptors) {
    RawMessage body;
    body.string(std::string(std::getenv("MORVSVC_DATA_ROOT")) + "/hostile");
    body.uint32(0);           // interactive: false
    body.uint32(1);           // file_data: one byte
    body.byte('x');

    RawMessage m;
    m.byte('l');
    m.byte(1);                // method call
    m.byte(0);
    m.byte(1);                // protocol version
    m.uint32(static_cast<std::uint32_t>(body.bytes().size()));
    m.uint32(serial);
    m.uint32(0);              // length of the header fields, set below
    m.field(1, "o", [&] { m.string("/com/tavolab/morvsvc"); });
    m.field(2, "s", [&] { m.string("com.tavolab.MorvSvc"); });
    m.field(3, "s", [&] { m.string("write_file"); });
    m.field(6, "s", [&] { m.string(destination); });
    m.field(8, "g", [&] { m.signature("sbay"); });
    m.field(9, "u", [&] { m.uint32(descriptors); });
    const auto fieldsLength = static_cast<std::uint32_t>(m.bytes().size() - 16);
    std::memcpy(&m.bytes()[12], &fieldsLength, sizeof fieldsLength);
    m.align(8);
    return m.bytes() + body.bytes();
}

// False when the kernel refused the descriptors (see kMessagesInFlight):
// then no byte of the message was sent.
bool sendWithDescriptors(int socket, const std::string& bytes, const std::vector<int>& fds) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        iovec iov{const_cast<char*>(bytes.data() + sent), bytes.size() - sent};
        msghdr header{};
        header.msg_iov = &iov;
        header.msg_iovlen = 1;
        std::vector<char> control;
        if (sent == 0) {
            control.resize(CMSG_SPACE(sizeof(int) * fds.size()));
            header.msg_control = control.data();
            header.msg_controllen = control.size();
            cmsghdr* rights = CMSG_FIRSTHDR(&header);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            rights->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
            std::memcpy(CMSG_DATA(rights), fds.data(), sizeof(int) * fds.size());
        }
        const ssize_t n = ::sendmsg(socket, &header, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{socket, POLLOUT, 0};
            ::poll(&p, 1, 1000);
            continue;
        }
        if (n < 0 && errno == ETOOMANYREFS && sent == 0) {
            return false;
        }
        if (n < 0) {
            fail("sendmsg", errno);
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<int> spareDescriptors() {
    std::vector<int> fds;
    for (int i = 0; i < kDescriptorsPerMessage; ++i) {
        fds.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    return fds;
}

// The bus daemon's error replies among the messages the connection has read.
long refusalsOfTheBus(sd_bus* bus) {
    long refusals = 0;
    while (sd_bus_message* message = nextMessage(bus, false)) {
        std::uint8_t type = 0;
        sd_bus_message_get_type(message, &type);
        const char* sender = sd_bus_message_get_sender(message);
        if (type == SD_BUS_MESSAGE_METHOD_ERROR && sender != nullptr &&
            std::strcmp(sender, "org.freedesktop.DBus") == 0) {
            ++refusals;
        }
        sd_bus_message_unref(message);
    }
    return refusals;
}

// Descriptors sent over a socket pair whose other end never reads stay in
// flight until the pair is closed. Sent until the kernel refuses more, under
// a limit lowered to two messages' worth (it counts the descriptors in
// flight of every program of the user, against the sender's own limit):
// from then on it refuses every message with descriptors this client sends,
// while other programs of the user, under their own limits, go on.
class InFlightAllowanceFilled {
public:
    explicit InFlightAllowanceFilled(const std::vector<int>& fds) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_) != 0) {
            fail("socketpair", errno);
        }
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 2 * kDescriptorsPerMessage;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            fail("setrlimit", errno);
        }
        for (int parked = 0; sendWithDescriptors(pair_[0], "x", fds); ++parked) {
            if (parked > 16) {
                std::fprintf(stderr, "hostile_client: the kernel refuses no descriptors in flight\n");
                std::exit(1);
            }
        }
    }
    ~InFlightAllowanceFilled() {
        ::close(pair_[0]);
        ::close(pair_[1]);
    }

private:
    int pair_[2] = {-1, -1};
};

void calls(const std::string& destination, long count, long refusedCount) {
    const std::vector<int> fds = spareDescriptors();
    // Kept open to the end, so that calls that got through stay pending.
    std::vector<sd_bus*> connections;
    long keptByTheBus = 0;
    long refusedByTheKernel = 0;
    long reached = 0;
    std::unique_ptr<InFlightAllowanceFilled> filled;
    for (long i = 0; i < count + refusedCount;) {
        if (i % kCallsPerConnection == 0) {
            connections.push_back(connect());
        }
        // At a round's start, when the bus daemon has read every message
        // sent before: what is in flight then is this client's own.
        if (i == count) {
            filled = std::make_unique<InFlightAllowanceFilled>(fds);
        }
        sd_bus* bus = connections.back();
        const long round = std::min(kMessagesInFlight, (i < count ? count : count + refusedCount) - i);
        long sent = 0;
        for (const long end = i + round; i < end; ++i) {
            // sd-bus has sent Hello and waits for nothing: the socket is ours.
            // (Its own cookies stay far below these serials.)
            sent += sendWithDescriptors(
                        sd_bus_get_fd(bus),
                        writeFileCall(static_cast<std::uint32_t>(1000 + i), destination, kDescriptorsPerMessage), fds)
                        ? 1
                        : 0;
        }
        refusedByTheKernel += round - sent;
        roundTripToBus(bus);
        // A call the bus daemon did not refuse went on to the destination,
        // whether it has answered yet or not.
        const long kept = refusalsOfTheBus(bus);
        keptByTheBus += kept;
        reached += sent - kept;
    }
    filled.reset();
    std::printf("sent %ld: %ld kept from the service by the bus, %ld refused by the kernel, %ld reached the service\n",
                count + refusedCount, keptByTheBus, refusedByTheKernel, reached);
    std::fflush(stdout);
    ::pause();
}

// False when the kernel refused the signal's descriptors (see kMessagesInFlight).
bool sendSignal(sd_bus* bus, const std::string& destination, const char* path, const char* interface,
                const char* member, const std::function<int(sd_bus_message*)>& append) {
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_signal(bus, &m, path, interface, member);
    if (r >= 0) r = sd_bus_message_set_destination(m, destination.c_str());
    if (r >= 0) r = append(m);
    // With nothing queued before it (see signals), sd-bus writes the message
    // at once and leaves the connection usable when the kernel refuses it.
    if (r >= 0) r = sd_bus_send(bus, m, nullptr);
    sd_bus_message_unref(m);
    if (r == -ETOOMANYREFS) {
        return false;
    }
    if (r < 0) {
        fail(member, -r);
    }
    return true;
}

void signals(const std::string& destination, long count, int descriptors) {
    std::vector<int> fds = spareDescriptors();
    fds.resize(static_cast<std::size_t>(std::clamp(descriptors, 0, kDescriptorsPerMessage)));
    sd_bus* bus = connect();
    long refusedByTheKernel = 0;
    for (long i = 0; i < count; ++i) {
        refusedByTheKernel += sendSignal(bus, destination, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                         "PrepareForShutdown",
                                         [&](sd_bus_message* m) {
                                             int r = sd_bus_message_append(m, "b", 1);
                                             for (int fd : fds) {
                                                 if (r >= 0) r = sd_bus_message_append_basic(m, 'h', &fd);
                                             }
                                             return r;
                                         })
                                  ? 0
                                  : 1;
        // Without descriptors, as fast as the socket takes them.
        if (!fds.empty() && i % kMessagesInFlight == kMessagesInFlight - 1) {
            roundTripToBus(bus);
        } else if (i % 64 == 63) {
            sd_bus_flush(bus);
        }
    }
    sd_bus_flush_close_unref(bus);
    std::printf("sent %ld: %ld refused by the kernel\n", count, refusedByTheKernel);
}

void owner(const std::string& destination) {
    sd_bus* bus = connect();
    const char* self = nullptr;
    sd_bus_get_unique_name(bus, &self);
    sendSignal(bus, destination, "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
               [&](sd_bus_message* m) { return sd_bus_message_append(m, "sss", "org.freedesktop.login1", "", self); });
    sendSignal(bus, destination, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForShutdown",
               [](sd_bus_message* m) { return sd_bus_message_append(m, "b", 1); });
    sd_bus_flush_close_unref(bus);
    std::printf("sent 2\n");
}

// Replies counted by kind.
class Replies {
public:
    // Counts the message when it is a reply; returns whether it was.
    bool count(sd_bus_message* message) {
        std::uint8_t type = 0;
        sd_bus_message_get_type(message, &type);
        if (type != SD_BUS_MESSAGE_METHOD_RETURN && type != SD_BUS_MESSAGE_METHOD_ERROR) {
            return false;
        }
        const sd_bus_error* error = sd_bus_message_get_error(message);
        ++kinds_[error == nullptr ? "answered"
                                  : std::string(error->name) + ": " + (error->message ? error->message : "")];
        return true;
    }
    void print() const {
        for (const auto& [kind, n] : kinds_) {
            std::printf("%ld %s\n", n, kind.c_str());
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, long> kinds_;
};

void sendCall(sd_bus* bus, const std::string& destination, const std::string& method) {
    const char* dataRoot = std::getenv("MORVSVC_DATA_ROOT");
    const std::string path = std::string(dataRoot != nullptr ? dataRoot : "") + "/burst";
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(bus, &m, destination.c_str(), "/com/tavolab/morvsvc",
                                           "com.tavolab.MorvSvc", method.c_str());
    if (r >= 0) {
        if (method == "save_config") {
            r = sd_bus_message_append(m, "s", "{}");
        } else if (method == "set_permissions") {
            r = sd_bus_message_append(m, "sib", path.c_str(), 0700, 0);
        } else if (method == "write_file") {
            r = sd_bus_message_append(m, "sbay", path.c_str(), 0, 1, 'x');
        } else if (method != "read_config" && method != "reboot") {
            r = sd_bus_message_append(m, "sb", path.c_str(), 0);
        }
    }
    // Without a place for the cookie, sd-bus marks the call as wanting no reply.
    std::uint64_t cookie = 0;
    if (r >= 0) r = sd_bus_send(bus, m, &cookie);
    sd_bus_message_unref(m);
    if (r < 0) {
        fail(method.c_str(), -r);
    }
}

// Reads until `count` replies have come, counting them.
void awaitReplies(sd_bus* bus, long count, Replies& replies) {
    for (long seen = 0; seen < count;) {
        if (sd_bus_message* message = nextMessage(bus, true)) {
            seen += replies.count(message) ? 1 : 0;
            sd_bus_message_unref(message);
        }
    }
}

// SIGUSR1, blocked before anything is sent, so that one sent early waits for sigwait.
sigset_t blockUsr1() {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);
    return usr1;
}

void burst(const std::string& destination, const std::string& method, long count, long rounds) {
    sd_bus* bus = connect();
    Replies replies;
    for (long round = 0; round < rounds; ++round) {
        for (long i = 0; i < count; ++i) {
            sendCall(bus, destination, method);
        }
        sd_bus_flush(bus);
        if (round == 0) {
            std::printf("sent %ld\n", count);
            std::fflush(stdout);
        }
        awaitReplies(bus, count, replies);
    }
    replies.print();
    sd_bus_flush_close_unref(bus);
}

void wave(const std::string& destination, const std::string& method, long connectionCount, long count) {
    const sigset_t usr1 = blockUsr1();
    std::vector<sd_bus*> connections;
    for (long c = 0; c < connectionCount; ++c) {
        connections.push_back(connect());
        sendCall(connections.back(), destination, method);
        Replies first;
        awaitReplies(connections.back(), 1, first);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int signal = 0;
    sigwait(&usr1, &signal);

    for (sd_bus* bus : connections) {
        for (long i = 0; i < count; ++i) {
            sendCall(bus, destination, method);
        }
    }
    for (sd_bus* bus : connections) {
        roundTripToBus(bus);
    }
    std::printf("sent %ld\n", connectionCount * count);
    std::fflush(stdout);
    Replies replies;
    for (sd_bus* bus : connections) {
        awaitReplies(bus, count, replies);
    }
    replies.print();
    for (sd_bus* bus : connections) {
        sd_bus_flush_close_unref(bus);
    }
}

void unread(const std::string& destination, long connectionCount, long count) {
    const sigset_t usr1 = blockUsr1();
    std::vector<sd_bus*> connections;
    for (long c = 0; c < connectionCount; ++c) {
        connections.push_back(connect());
    }
    // A few calls on each connection at a time, a millisecond apart: the
    // service has time to answer them, and the bus daemon no reason to
    // refuse them for too many waiting replies.
    constexpr long kBurst = 4;
    for (long sent = 0; sent < count; sent += kBurst) {
        for (sd_bus* bus : connections) {
            for (long i = sent; i < std::min(count, sent + kBurst); ++i) {
                sendCall(bus, destination, "read_config");
            }
            // Writes only: sd_bus_flush reads nothing.
            if (const int r = sd_bus_flush(bus); r < 0) {
                fail("sending", -r);
            }
        }
        ::usleep(1000);
    }
    std::printf("sent %ld\n", connectionCount * count);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&usr1, &signal);

    long refused = 0;
    long answered = 0;
    long other = 0;
    for (sd_bus* bus : connections) {
        for (long seen = 0; seen < count;) {
            sd_bus_message* reply = nextMessage(bus, true);
            if (reply == nullptr) {
                continue;
            }
            std::uint8_t type = 0;
            sd_bus_message_get_type(reply, &type);
            if (type == SD_BUS_MESSAGE_METHOD_RETURN || type == SD_BUS_MESSAGE_METHOD_ERROR) {
                ++seen;
                const sd_bus_error* error = sd_bus_message_get_error(reply);
                const char* sender = sd_bus_message_get_sender(reply);
                if (error == nullptr) {
                    ++answered;
                } else if (sender != nullptr && std::strcmp(sender, "org.freedesktop.DBus") == 0 &&
                           sd_bus_error_has_name(error, "org.freedesktop.DBus.Error.AccessDenied")) {
                    ++refused;
                } else {
                    ++other;
                    std::fprintf(stderr, "%s: %s\n", error->name, error->message);
                }
            }
            sd_bus_message_unref(reply);
        }
        sd_bus_flush_close_unref(bus);
    }
    std::printf("refused by the bus %ld answered %ld other %ld\n", refused, answered, other);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "calls" && (argc == 4 || argc == 5)) {
        calls(argv[2], std::strtol(argv[3], nullptr, 10), argc == 5 ? std::strtol(argv[4], nullptr, 10) : 0);
    } else if (mode == "signals" && argc == 5) {
        signals(argv[2], std::strtol(argv[3], nullptr, 10), std::atoi(argv[4]));
    } else if (mode == "owner" && argc == 3) {
        owner(argv[2]);
    } else if (mode == "burst" && (argc == 5 || argc == 6)) {
        burst(argv[2], argv[3], std::strtol(argv[4], nullptr, 10), argc == 6 ? std::strtol(argv[5], nullptr, 10) : 1);
    } else if (mode == "wave" && argc == 6) {
        wave(argv[2], argv[3], std::strtol(argv[4], nullptr, 10), std::strtol(argv[5], nullptr, 10));
    } else if (mode == "unread" && argc == 5) {
        unread(argv[2], std::strtol(argv[3], nullptr, 10), std::strtol(argv[4], nullptr, 10));
    } else {
        std::fprintf(stderr, "usage: hostile_client calls DEST COUNT [REFUSED] | signals DEST COUNT DESCRIPTORS | owner DEST | "
                             "burst DEST METHOD COUNT [ROUNDS] | wave DEST METHOD CONNECTIONS COUNT | "
                             "unread DEST CONNECTIONS COUNT\n");
        return 2;
    }
    return 0;
}
