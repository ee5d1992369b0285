// Calls logind's manager on the system bus as whoever runs it (the tests run
// it as nobody), one call per argument, and prints each answer on a line of
// its own: "ok", or "ErrorName: message".
//
//   logind_caller 'AttachDevice SEAT PATH' FlushDevices 'Inhibit WHAT MODE' Reboot ListSeats

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kManager = "org.freedesktop.login1.Manager";

void call(sdbus::IProxy& logind, const std::vector<std::string>& words) {
    const std::string& member = words.at(0);
    if (member == "AttachDevice") {
        logind.callMethod(member).onInterface(kManager).withArguments(words.at(1), words.at(2), false);
    } else if (member == "FlushDevices" || member == "Reboot") {
        logind.callMethod(member).onInterface(kManager).withArguments(false);
    } else if (member == "Inhibit") {
        sdbus::UnixFd lock;
        logind.callMethod(member).onInterface(kManager)
            .withArguments(words.at(1), std::string("test"), std::string("why"), words.at(2)).storeResultsTo(lock);
    } else if (member == "ListSeats") {
        std::vector<sdbus::Struct<std::string, sdbus::ObjectPath>> seats;
        logind.callMethod(member).onInterface(kManager).storeResultsTo(seats);
    } else {
        throw std::invalid_argument("unknown call " + member);
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto connection = sdbus::createSystemBusConnection();
    auto logind = sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1");
    for (int i = 1; i < argc; ++i) {
        std::istringstream text(argv[i]);
        std::vector<std::string> words;
        for (std::string word; text >> word;) words.push_back(word);
        try {
            call(*logind, words);
            std::printf("ok\n");
        } catch (const sdbus::Error& e) {
            std::printf("%s: %s\n", e.getName().c_str(), e.getMessage().c_str());
        }
    }
    return 0;
}
