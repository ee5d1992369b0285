#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sdbus-c++/Error.h>

struct sd_bus_message;

namespace com::tavolab {

// Bytes inside a received message; valid while the message lives.
struct ByteRange {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// One call of the service's interface, read and answered through sd-bus
// itself. A string or a byte array is a view into the received message,
// found without copying, and a reply's byte array is appended whole. Used in
// the thread of the connection's loop only.
class CallMessage {
public:
    // Keeps a reference to the message until destroyed.
    explicit CallMessage(sd_bus_message* call);
    ~CallMessage();
    CallMessage(const CallMessage&) = delete;
    CallMessage& operator=(const CallMessage&) = delete;

    // The caller's unique bus name, as the bus daemon stamped it.
    std::string sender() const;

    // The next argument, in signature order. Raises InvalidArgs when the
    // message holds no such argument. Views stay valid while this object lives.
    std::string_view readString();
    bool readBool();
    std::int32_t readInt32();
    ByteRange readBytes();

    // Answer the call once. A reply that can't be made or sent is logged and,
    // where it can be, turned into an error reply: one failed reply must never
    // end the service.
    void replyEmpty() const;
    void replyString(const std::string& text) const;
    void replyBool(bool value) const;
    void replyBytes(const std::vector<std::uint8_t>& bytes) const;
    void replyError(const sdbus::Error& error) const;

private:
    template <typename Fill>
    void reply(const Fill& fill) const;

    sd_bus_message* message_;
};

}  // namespace com::tavolab
