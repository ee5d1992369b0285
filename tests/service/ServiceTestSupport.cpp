#include "ServiceTestSupport.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sdbus-c++/Error.h>

#include "morvsvc/WireNames.hpp"

namespace orvel::test {

std::vector<std::string> serviceLogLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("morvsvc[", 0) != 0) {
            continue;
        }
        const auto colon = line.find("]: ");
        if (colon != std::string::npos) {
            lines.push_back(line.substr(colon + 3));
        }
    }
    return lines;
}

std::size_t countLines(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

bool containsLine(const std::vector<std::string>& lines, const std::string& line) {
    return countLines(lines, line) > 0;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string serviceErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "com.tavolab.MorvSvc") << e.getMessage();
        return e.getMessage();
    }
    return "";
}

std::string shmPath() { return std::string("/dev/shm/") + std::getenv("MORVSVC_SHM_NAME"); }

bool shmExists() {
    struct stat st {};
    return ::stat(shmPath().c_str(), &st) == 0;
}

ServiceProcess::ServiceProcess(std::vector<std::string> extraEnv)
    : process_(std::make_unique<ChildProcess>(std::vector<std::string>{MORVSVC_BINARY}, std::move(extraEnv))) {}

bool ServiceProcess::waitUntilServing(std::chrono::milliseconds timeout) {
    return process_->waitForOutput("Enterind event loop", timeout) && waitForBusName(com::tavolab::kServiceBusName, timeout);
}

StderrCapture::StderrCapture() : file_(testTmp() + "/stderr-" + std::to_string(getpid()) + ".txt") {
    fflush(stderr);
    savedFd_ = dup(2);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, 2);
    ::close(fd);
}

StderrCapture::~StderrCapture() {
    fflush(stderr);
    dup2(savedFd_, 2);
    ::close(savedFd_);
}

std::string StderrCapture::text() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace orvel::test
