#include "MorvSvcServer.hpp"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "LoginCtl.hpp"
#include "ServiceError.hpp"
#include "ServiceLog.hpp"
#include "ServiceSettings.hpp"

namespace com::tavolab {

MorvSvcServer::MorvSvcServer(BusConnection& connection, std::string objectPath)
    : MorvSvc_adaptor(connection, std::move(objectPath)),
      connection_(connection),
      config_(ServiceSettings::current().configDir),
      files_(ServiceSettings::current().dataRoot, ServiceSettings::current().adminGid),
      authorizer_(connection, ServiceSettings::current().adminGid, ServiceSettings::current().adminGroup),
      attacher_(config_) {
    // Unprivileged callers' calls, in their turns, between the bus's messages.
    connection_.setQuietWork([this] { return waiting_.runNext(); });
    registerAdaptor();

    auto& logind = LoginCtl::instance();
    logind.connect();
    {
        // Under the gate: a notification may arrive, and reach the handler
        // in logind's thread, before the handle is stored.
        std::lock_guard<std::mutex> guard(shutdownGate_->mutex);
        shutdownConnection_ = logind.prepareForShutdown.connect([this, gate = shutdownGate_](bool start) {
            std::lock_guard<std::mutex> guard(gate->mutex);
            if (!gate->objectGone) {
                onPrepareForShutdown(start);
            }
        });
        lostConnection_ = logind.connectionLost.connect([this, gate = shutdownGate_] {
            std::lock_guard<std::mutex> guard(gate->mutex);
            if (!gate->objectGone) {
                onLogindLost();
            }
        });
    }
    try {
        // Lost before the handler was there: nobody would hear the shutdown.
        if (logind.connectionIsLost()) {
            throw std::runtime_error("the connection to logind broke");
        }
        // Listening before the lists are made, holding logind's shutdown
        // back while they are: a shutdown announced meanwhile waits for them.
        attacher_.watchDevices();
        UniqueFd lock(logind.inhibit("shutdown", "Morvsvc", "Saving workplaces settings", "delay"));
        logLine(LOG_INFO, "InhibitShutdow result=%d", lock.get());
        {
            std::lock_guard<std::mutex> guard(delayLockMutex_);
            if (!shutdownFinished_) {
                delayLock_ = std::move(lock);
            }
        }
        // Asked now, so that a shutdown does not wait for it.
        logind.inhibitDelayMax();
        attacher_.planAhead();
    } catch (...) {
        stopHearingLogind();
        unregisterAdaptor();
        connection_.setQuietWork({});
        throw;
    }
}

void MorvSvcServer::stopHearingLogind() {
    shutdownConnection_.disconnect();
    lostConnection_.disconnect();
    {
        // Waits for a handler still running in logind's thread.
        std::lock_guard<std::mutex> guard(shutdownGate_->mutex);
        shutdownGate_->objectGone = true;
    }
    if (shutdownWorker_.joinable()) {
        shutdownWorker_.join();
    }
}

MorvSvcServer::~MorvSvcServer() {
    stopHearingLogind();
    unregisterAdaptor();
    connection_.setQuietWork({});
    delayLock_.reset();
}

void MorvSvcServer::onPrepareForShutdown(bool start) {
    if (!start || shutdownGate_->started) {
        logLine(LOG_INFO, "Got reboot notification.Start=%d", start ? 1 : 0);
        return;
    }
    shutdownGate_->started = true;
    const auto noticed = std::chrono::steady_clock::now();
    // The calls worked out ahead go out from here, before anything else:
    // logind's delay counts from its notice, and a thread started for them,
    // on a busy machine, would wait for a processor first. Not in the thread
    // of a reboot that logind refused: that one holds the attachment's locks,
    // and the pass is the reboot's.
    const bool sent = LoginCtl::instance().inClientThread() &&
                      attacher_.sendPlannedAttachments([this] { return !shutdownGate_->rebootRequested; },
                                                       noticed + shutdownAttachBound());
    logLine(LOG_INFO, "Got reboot notification.Start=1");
    // What is left waits for logind's answers, which this thread delivers.
    try {
        shutdownWorker_ = std::thread([this, noticed, sent] { finishShutdown(noticed, sent); });
    } catch (...) {
        if (sent) {
            attacher_.dropSentAttachments();
        }
        throw;
    }
}

void MorvSvcServer::onLogindLost() {
    // Deaf to logind, the service would let every shutdown pass without the
    // seats: it ends instead, with a failure, and is started again.
    shutdownGate_->lostLogind = true;
    connection_.leaveEventLoop();
}

bool MorvSvcServer::shutdownAnnounced() {
    std::lock_guard<std::mutex> guard(shutdownGate_->mutex);
    return shutdownGate_->started;
}

std::chrono::milliseconds MorvSvcServer::shutdownAttachBound() {
    return ServiceSettings::current().shutdownAttachBound.value_or(kShutdownAttachBound);
}

void MorvSvcServer::finishShutdown(std::chrono::steady_clock::time_point noticed, bool sent) {
    // Asked under the attachment's lock: a reboot's pass still attaching
    // when the notice came is waited for, and a save after it stays for the
    // next shutdown.
    bool attachedForTheReboot = false;
    const auto wanted = [this, &attachedForTheReboot] {
        attachedForTheReboot = shutdownGate_->rebootRequested;
        return !attachedForTheReboot;
    };
    try {
        // Bounded, so that a logind that stopped answering can't keep
        // the service, and with it the shutdown, waiting for good.
        const auto deadline = noticed + shutdownAttachBound();
        if (sent) {
            attacher_.finishSentAttachments(deadline);
        } else {
            attacher_.attachDevices({}, deadline, wanted);
        }
    } catch (const std::exception& e) {
        // The shutdown goes on regardless; the flag file stays for the next start.
        logLine(LOG_ERR, "Attaching devices before shutdown failed: %s", e.what());
    }
    if (attachedForTheReboot) {
        logLine(LOG_INFO, "The seats were attached before the reboot was asked for");
    } else {
        const auto took = std::chrono::steady_clock::now() - noticed;
        const auto delay = LoginCtl::instance().inhibitDelayMax();
        if (delay && took > *delay) {
            // logind has gone on with the shutdown meanwhile; the service was
            // kept running by its unit's stop order, which only systemd keeps.
            logLine(LOG_WARNING, "The attachment ended %.2f s after the shutdown notice, past logind's delay of %.2f s",
                    std::chrono::duration<double>(took).count(), std::chrono::duration<double>(*delay).count());
        }
    }
    shutdownConnection_.disconnect();
    logLine(LOG_INFO, "Leaving event loop");
    {
        // After the attachment and exactly once (the destructor finds -1).
        std::lock_guard<std::mutex> guard(delayLockMutex_);
        shutdownFinished_ = true;
        delayLock_.reset();
    }
    connection_.leaveEventLoop();
}

namespace {

// Answers the call with what `work` raises, when it raises: the bus library's
// own errors unchanged, any other as the service error with its text.
void answerFailures(const CallMessage& message, const std::function<void()>& work) {
    try {
        work();
    } catch (const sdbus::Error& e) {
        message.replyError(e);
    } catch (const std::exception& e) {
        message.replyError(serviceError(e.what()));
    }
}

// "40 s", or "1500 ms" for a bound that is no whole number of seconds.
std::string boundText(std::chrono::milliseconds bound) {
    return bound.count() % 1000 == 0 ? std::to_string(bound.count() / 1000) + " s"
                                     : std::to_string(bound.count()) + " ms";
}

// A path argument, refused before it is copied or kept when it is longer
// than any path can be.
std::string readPath(CallMessage& message) {
    const std::string_view path = message.readString();
    ConfinedFiles::checkPathLength(path);
    return std::string(path);
}

}  // namespace

void MorvSvcServer::waitTurn(const std::shared_ptr<CallMessage>& message, uid_t user, FairCallQueue::Call call) {
    switch (waiting_.push(user, std::move(call))) {
        case FairCallQueue::Pushed::Queued:
            return;
        case FairCallQueue::Pushed::UserFull:
            message->replyError(serviceError("Service is busy: " + std::to_string(FairCallQueue::kCallsPerUser) +
                                             " calls of this user wait already; try again later"));
            return;
        case FairCallQueue::Pushed::AllFull:
            message->replyError(serviceError("Service is busy: " + std::to_string(FairCallQueue::kCallsInAll) +
                                             " calls wait already; try again later"));
            return;
    }
}

void MorvSvcServer::serveChecked(sd_bus_message* call, Interaction interaction,
                                 const std::function<Checked(CallMessage&)>& read) {
    // Shared: the message is kept while the caller is checked, the call answered once.
    auto message = std::make_shared<CallMessage>(call);
    authorizer_.checkPrivileged(message->sender(), [this, message, interaction, read](
                                                       const sdbus::Error* failure,
                                                       const CallerAuthorizer::Caller& caller) {
        if (failure != nullptr) {
            message->replyError(*failure);
            return;
        }
        if (caller.privileged) {
            answerFailures(*message, [&] { read(*message).work(*message); });
            return;
        }
        waitTurn(message, caller.uid, [this, message, interaction, read, caller] {
            if (interaction == Interaction::Fixed) {
                // Reading a string argument costs sd-bus a pass over all of
                // it: a caller whom polkit refuses must not cost that.
                authorizer_.askPolkit(message->sender(), caller, false,
                                      [message, read](const std::optional<sdbus::Error>& refusal) {
                                          if (refusal) {
                                              message->replyError(*refusal);
                                              return;
                                          }
                                          answerFailures(*message, [&] { read(*message).work(*message); });
                                      });
                return;
            }
            answerFailures(*message, [&] {
                Checked checked = read(*message);
                authorizer_.askPolkit(
                    message->sender(), caller, checked.interactive,
                    [message, work = std::move(checked.work)](const std::optional<sdbus::Error>& refusal) {
                        if (refusal) {
                            message->replyError(*refusal);
                            return;
                        }
                        answerFailures(*message, [&] { work(*message); });
                    });
            });
        });
    });
}

void MorvSvcServer::save_config(sd_bus_message* call) {
    serveChecked(call, Interaction::Fixed, [this](CallMessage& message) {
        const std::string_view config = message.readString();
        ConfigStore::checkConfigSize(config.size());
        return Checked{false, [this, config](const CallMessage& m) {
                           config_.saveConfig(std::string(config));
                           m.replyEmpty();
                           // After the answer: the caller does not wait for
                           // the devices to be listed.
                           attacher_.planAhead();
                       }};
    });
}

void MorvSvcServer::read_config(sd_bus_message* call) {
    serveReading(call, [this](const CallMessage& message) { message.replyString(config_.readConfig()); });
}

void MorvSvcServer::seat_info_updated(sd_bus_message* call) {
    serveReading(call, [this](const CallMessage& message) { message.replyBool(config_.isSeatInfoUpdated()); });
}

void MorvSvcServer::serveReading(sd_bus_message* call, std::function<void(const CallMessage&)> reply) {
    auto message = std::make_shared<CallMessage>(call);
    const auto answer = [message, reply = std::move(reply)] {
        answerFailures(*message, [&] { reply(*message); });
    };
    authorizer_.checkPrivileged(message->sender(), [this, message, answer](const sdbus::Error* failure,
                                                                          const CallerAuthorizer::Caller& caller) {
        // Anyone may read: who the caller is decides only when. Callers whose
        // user can't be learned share one turn.
        if (failure == nullptr && caller.privileged) {
            answer();
        } else {
            waitTurn(message, caller.uid, answer);
        }
    });
}

void MorvSvcServer::reboot(sd_bus_message* call) {
    serveChecked(call, Interaction::Fixed, [this](CallMessage&) {
        return Checked{false, [this](const CallMessage& m) {
                           // Answered within a bound whatever the size of the
                           // PC, so that the caller can tell an answer from
                           // none. logind's own errors reach the caller under
                           // their own names, but for a refusal during a
                           // shutdown, which the seats just attached serve.
                           const auto bound = ServiceSettings::current().rebootWorkBound.value_or(
                               std::chrono::duration_cast<std::chrono::milliseconds>(kRebootWorkBound));
                           const auto deadline = std::chrono::steady_clock::now() + bound;
                           attacher_.attachDevices(
                               [this, deadline, bound] {
                                   const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                                       deadline - std::chrono::steady_clock::now());
                                   if (left.count() <= 0) {
                                       throwServiceError("Attach devices error: the attachment took longer than " +
                                                         boundText(bound));
                                   }
                                   try {
                                       LoginCtl::instance().reboot(left);
                                   } catch (const sdbus::Error& e) {
                                       // A shutdown started elsewhere while the seats were attached
                                       // for this reboot: they serve that one, which must not flush
                                       // and attach them again.
                                       if (!shutdownAnnounced()) {
                                           throw;
                                       }
                                       logLine(LOG_INFO, "logind refused the reboot, a shutdown being under way: %s",
                                               e.what());
                                   }
                                   shutdownGate_->rebootRequested = true;
                               },
                               deadline);
                           m.replyEmpty();
                       }};
    });
}

void MorvSvcServer::create_dir(sd_bus_message* call) {
    serveChecked(call, Interaction::Argument, [this](CallMessage& message) {
        std::string path = readPath(message);
        const bool interactive = message.readBool();
        return Checked{interactive, [this, path = std::move(path)](const CallMessage& m) {
                           files_.createDir(path);
                           m.replyEmpty();
                       }};
    });
}

void MorvSvcServer::set_permissions(sd_bus_message* call) {
    serveChecked(call, Interaction::Argument, [this](CallMessage& message) {
        std::string path = readPath(message);
        const std::int32_t permissions = message.readInt32();
        const bool interactive = message.readBool();
        return Checked{interactive, [this, path = std::move(path), permissions](const CallMessage& m) {
                           files_.setPermissions(path, permissions);
                           m.replyEmpty();
                       }};
    });
}

void MorvSvcServer::write_file(sd_bus_message* call) {
    serveChecked(call, Interaction::Argument, [this](CallMessage& message) {
        std::string path = readPath(message);
        const bool interactive = message.readBool();
        const ByteRange data = message.readBytes();
        ConfinedFiles::checkFileSize(path, data.size);
        return Checked{interactive, [this, path = std::move(path), data](const CallMessage& m) {
                           files_.writeFile(path, data.data, data.size);
                           m.replyEmpty();
                       }};
    });
}

void MorvSvcServer::read_file(sd_bus_message* call) {
    serveChecked(call, Interaction::Argument, [this](CallMessage& message) {
        std::string path = readPath(message);
        const bool interactive = message.readBool();
        return Checked{interactive, [this, path = std::move(path)](const CallMessage& m) {
                           m.replyBytes(files_.readFile(path));
                       }};
    });
}

void MorvSvcServer::remove_path(sd_bus_message* call) {
    serveChecked(call, Interaction::Argument, [this](CallMessage& message) {
        std::string path = readPath(message);
        const bool interactive = message.readBool();
        return Checked{interactive, [this, path = std::move(path)](const CallMessage& m) {
                           files_.removePath(path);
                           m.replyEmpty();
                       }};
    });
}

}  // namespace com::tavolab
