#pragma once

// An X server of a test's own (Xvfb), for real windows, real drags and
// screenshots; stopped with the object.

#include "Harness.hpp"

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace orvel::test {

class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& screen = "1280x800x24") {
        for (int attempt = 0; attempt < 20 && !ready_; ++attempt) {
            const int number = 300 + (getpid() + attempt * 37) % 600;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (QFileInfo::exists(QString::fromStdString(socket)) ||
                QFileInfo::exists(QString("/tmp/.X%1-lock").arg(number))) {
                continue;
            }
            display_ = ":" + std::to_string(number);
            server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
                QStandardPaths::findExecutable("Xvfb").toStdString(), display_, "-screen", "0", screen, "-nolisten", "tcp"});
            for (int i = 0; i < 200 && server_->running(); ++i) {
                if (QFileInfo::exists(QString::fromStdString(socket))) {
                    ready_ = true;
                    break;
                }
                usleep(20000);
            }
        }
    }
    bool ready() const { return ready_; }
    std::string display() const { return display_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
    bool ready_ = false;
};

}  // namespace orvel::test
