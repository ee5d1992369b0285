/*
 * Wraps one received method call: the read functions take its arguments in order straight out of
 * the message, and the reply functions answer it through the message's own bus. Every non-error
 * reply passes through the reply template, which skips calls that asked for no answer and turns
 * any failure to build or send into a logged error reply.
 */
#include "CallMessage.hpp"

#include <systemd/sd-bus.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "ServiceError.hpp"
#include "ServiceLog.hpp"

namespace com::tavolab {
namespace {

// sd-bus returns 0 when the arguments are used up and a negative errno when reading fails; both
// become an InvalidArgs error.
[[noreturn]] void missingArgument(int error) {
    throw sdbus::Error(kInvalidArgsErrorName,
                       std::string("Can't read the call's arguments: ") +
                           (error < 0 ? std::strerror(-error) : "too few arguments"));
}

}  // namespace

// Holds its own reference, so the views handed out stay valid.
CallMessage::CallMessage(sd_bus_message* call) : message_(sd_bus_message_ref(call)) {}

CallMessage::~CallMessage() { sd_bus_message_unref(message_); }

std::string CallMessage::sender() const {
    const char* sender = sd_bus_message_get_sender(message_);
    // A message with no sender field yields an empty string.
    return sender != nullptr ? sender : "";
}

std::string_view CallMessage::readString() {
    const char* text = nullptr;
    // The returned view points into the message; no copy is made.
    const int r = sd_bus_message_read_basic(message_, 's', &text);
    if (r <= 0) {
        missingArgument(r);
    }
    return text;
}

bool CallMessage::readBool() {
    // D-Bus booleans are read into an int, and any nonzero value counts as true.
    int value = 0;
    const int r = sd_bus_message_read_basic(message_, 'b', &value);
    if (r <= 0) {
        missingArgument(r);
    }
    return value != 0;
}

std::int32_t CallMessage::readInt32() {
    std::int32_t value = 0;
    const int r = sd_bus_message_read_basic(message_, 'i', &value);
    if (r <= 0) {
        missingArgument(r);
    }
    return value;
}

ByteRange CallMessage::readBytes() {
    const void* data = nullptr;
    std::size_t size = 0;
    // An empty array is a valid argument: r is then 1 as well.
    const int r = sd_bus_message_read_array(message_, 'y', &data, &size);
    if (r <= 0) {
        missingArgument(r);
    }
    return ByteRange{static_cast<const std::uint8_t*>(data), size};
}

template <typename Fill>
void CallMessage::reply(const Fill& fill) const {
    // Callers that flagged no reply get none, and nothing is built.
    if (sd_bus_message_get_expect_reply(message_) == 0) {
        return;
    }
    try {
        sd_bus_message* raw = nullptr;
        int r = sd_bus_message_new_method_return(message_, &raw);
        if (r < 0) {
            throw std::runtime_error(std::strerror(-r));
        }
        const std::unique_ptr<sd_bus_message, decltype(&sd_bus_message_unref)> reply(raw, sd_bus_message_unref);
        fill(reply.get());
        // A null bus sends on the message's own bus.
        r = sd_bus_send(nullptr, reply.get(), nullptr);
        if (r < 0) {
            throw std::runtime_error(std::strerror(-r));
        }
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Can't send the reply to %s: %s", sender().c_str(), e.what());
        // replyError logs its own failed send rather than throwing, so this path ends here.
        replyError(serviceError(std::string("Can't send the reply: ") + e.what()));
    }
}

void CallMessage::replyEmpty() const {
    reply([](sd_bus_message*) {});
}

void CallMessage::replyBool(bool value) const {
    reply([&](sd_bus_message* m) {
        // sd-bus expects an int for a 'b' value.
        const int on = value ? 1 : 0;
        const int r = sd_bus_message_append_basic(m, 'b', &on);
        if (r < 0) {
            throw std::runtime_error(std::strerror(-r));
        }
    });
}

void CallMessage::replyString(const std::string& text) const {
    reply([&](sd_bus_message* m) {
        const int r = sd_bus_message_append_basic(m, 's', text.c_str());
        if (r < 0) {
            throw std::runtime_error(std::strerror(-r));
        }
    });
}

void CallMessage::replyBytes(const std::vector<std::uint8_t>& bytes) const {
    reply([&](sd_bus_message* m) {
        const int r = sd_bus_message_append_array(m, 'y', bytes.data(), bytes.size());
        if (r < 0) {
            throw std::runtime_error(std::strerror(-r));
        }
    });
}

void CallMessage::replyError(const sdbus::Error& error) const {
    if (sd_bus_message_get_expect_reply(message_) == 0) {
        return;
    }
    // The error reply borrows the name and message of `error` for the duration of the send.
    const sd_bus_error reply = SD_BUS_ERROR_MAKE_CONST(error.getName().c_str(), error.getMessage().c_str());
    const int r = sd_bus_reply_method_error(message_, &reply);
    if (r < 0) {
        logLine(LOG_ERR, "Can't send error reply %s to %s: %s", error.getName().c_str(), sender().c_str(),
                std::strerror(-r));
    }
}

}  // namespace com::tavolab
