#pragma once

// An X server of a test's own (Xvfb), for real windows, real drags and
// screenshots; stopped with the object.

#include "Harness.hpp"

#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace orvel::test {

class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& screen = "1280x800x24") {
        // Xvfb picks a free display itself and names it on descriptor 3 once
        // it accepts connections. Choosing a number here raced with the other
        // tests' servers started at the same moment, and with lock files
        // left behind by servers that were killed.
        static std::atomic<int> counter{0};
        const std::string numberFile =
            testTmp() + "/xvfb-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".display";
        server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/bin/sh", "-c", "exec \"$0\" -displayfd 3 -screen 0 \"$1\" -nolisten tcp 3>\"$2\"",
            QStandardPaths::findExecutable("Xvfb").toStdString(), screen, numberFile});
        QFile file(QString::fromStdString(numberFile));
        for (int i = 0; i < 1000 && server_->running(); ++i) {
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray text = file.readAll();
                file.close();
                if (text.endsWith('\n')) {
                    display_ = ":" + text.trimmed().toStdString();
                    ready_ = true;
                    return;
                }
            }
            usleep(20000);
        }
        std::cerr << "Xvfb did not start:\n" << server_->output() << std::endl;
    }
    ~PrivateXServer() {
        // Asked to end, Xvfb removes its lock file and socket.
        if (server_ && server_->running()) {
            server_->signal(SIGTERM);
            server_->wait(std::chrono::seconds(5));
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool ready() const { return ready_; }
    std::string display() const { return display_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
    bool ready_ = false;
};

}  // namespace orvel::test
